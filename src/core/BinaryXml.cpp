/*
 * Writes an XML element as a block of marker, little-endian length, UTF-8 text and closing zero
 * byte, and turns such a block back into an element. Writing leaves the length zero until the text
 * is complete, then patches it in. Reading checks the marker and length first, then the UTF-8,
 * then the grammar and nesting through StrictXmlCheck, and hands the text to the framework's
 * parser after that; the order matters, because the parser relies on both text checks. Failures
 * come back as false or a null pointer, not as exceptions from the parse.
 */
#include "core/BinaryXml.h"

#include "core/BlockWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

namespace qs::core
{
namespace
{
// Listed as characters rather than as a string literal, so sizeof gives 4 with no terminating zero
// to be written along.
constexpr char binaryXmlMagic[] = {'V', 'C', '2', '!'};

// A strict, non-recursive check of the XML that this program's files hold: an optional prolog of
// instructions and comments, then one element of ASCII names, quoted attributes, text, the five
// named entities, numeric characters, comments and CDATA sections, with matching end tags. Text
// that passes is parsed by the framework without any of its error paths.
class StrictXmlCheck
{
public:
    // Keeps pointers into the caller's text and copies nothing, so the text must outlive the
    // check.
    StrictXmlCheck (const char* text, size_t size, int maxDepthToAllow)
        : p (text), end (text + size), maxDepth (maxDepthToAllow)
    {
    }

    bool run()
    {
        // A document type declaration matches neither prolog form; it falls through to the element
        // loop, where name() fails on the '!' and the text is refused.
        for (;;)
        {
            skipSpace();
            if (startsWith ("<?"))
            {
                if (!skipBlock ("<?", "?>"))
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                if (!skipBlock ("<!--", "-->"))
                    return false;
            }
            else
                break;
        }

        // The names of the elements still open, as views into the text. Holding them here instead
        // of recursing keeps deep nesting off the call stack.
        std::vector<std::string_view> open;
        for (;;)
        {
            if (peek() != '<')
            {
                // Text, even white space, needs an open element around it. The end is tested
                // before textCharacter(), which reads a byte unconditionally.
                if (open.empty() || atEnd() || !textCharacter())
                    return false;
                continue;
            }

            if (startsWith ("</"))
            {
                p += 2;
                std::string_view closing;
                // The name must follow "</" directly and equal the innermost open one, so
                // "<a><b></a>" fails at "</a>"; space is accepted after the name alone.
                if (open.empty() || !name (closing) || closing != open.back())
                    return false;
                skipSpace();
                if (peek() != '>')
                    return false;
                ++p;
                open.pop_back();
                // The root's end tag ends the check; what follows it is not examined.
                if (open.empty())
                    return true;
            }
            else if (startsWith ("<!--"))
            {
                if (!skipBlock ("<!--", "-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (open.empty() || !skipBlock ("<![CDATA[", "]]>"))
                    return false;
            }
            else
            {
                ++p;
                std::string_view tag;
                bool selfClosing = false;
                // Depth counts the element about to start, self-closing or not. With maxDepth 2,
                // "<a><b/></a>" passes, while a "<c/>" inside b finds two names open and is
                // refused.
                if ((int)open.size() >= maxDepth || !name (tag) || !attributes (selfClosing))
                    return false;
                if (!selfClosing)
                    open.push_back (tag);
                else if (open.empty())
                    return true;
            }
        }
    }

private:
    // The framework's parser stops at the first zero byte.
    bool atEnd() const { return p >= end || *p == 0; }
    // Returns 0 at the end, which equals no character the grammar asks for, so callers can compare
    // without testing for the end first.
    char peek() const { return atEnd() ? 0 : *p; }

    bool startsWith (const char* literal) const
    {
        const auto n = std::strlen (literal);
        return (size_t)(end - p) >= n && std::memcmp (p, literal, n) == 0;
    }

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool isNameCharacter (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == ':' || c == '.' || c == '-';
    }

    void skipSpace()
    {
        while (!atEnd() && isSpace (*p))
            ++p;
    }

    // Moves past an opener and then past the closer that follows it, as the parser searches.
    bool skipBlock (const char* opener, const char* closer)
    {
        // Stepping over the opener first keeps its characters from serving as the closer: "<!-->"
        // is still an open comment.
        p += std::strlen (opener);
        return skipPast (closer);
    }

    bool skipPast (const char* literal)
    {
        for (; !atEnd(); ++p)
            if (startsWith (literal))
            {
                p += std::strlen (literal);
                return true;
            }
        return false;
    }

    bool name (std::string_view& out)
    {
        const auto* start = p;
        while (!atEnd() && isNameCharacter (*p))
            ++p;
        out = std::string_view (start, (size_t)(p - start));
        return p != start;
    }

    // Expects p on the '&' and leaves it after the ';'. For "&#x41;" the code becomes 4 * 16 + 1 =
    // 65.
    bool entity()
    {
        ++p; // '&'
        if (peek() == '#')
        {
            ++p;
            const bool hex = peek() == 'x' || peek() == 'X';
            if (hex)
                ++p;
            juce::int64 code = 0;
            int digits = 0;
            for (; !atEnd() && *p != ';'; ++p, ++digits)
            {
                const auto value = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar)*p)
                                       : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
                // At most eight digits are taken, leading zeros included, so code cannot overflow
                // before its range is tested below.
                if (value < 0 || digits >= 8)
                    return false;
                code = code * (hex ? 16 : 10) + value;
            }
            // Refuses "&#;", which has no digits, as well as zero and anything above the last
            // Unicode code point.
            if (digits == 0 || code < 1 || code > 0x10ffff)
                return false;
        }
        else
        {
            std::string_view entityName;
            if (!name (entityName) || (entityName != "amp" && entityName != "lt" && entityName != "gt" &&
                                       entityName != "quot" && entityName != "apos"))
                return false;
        }
        if (peek() != ';')
            return false;
        ++p;
        return true;
    }

    // Passes one byte or one whole entity. Bytes of a multi-byte character pass singly, since
    // readBinaryXml validates the UTF-8 beforehand. The caller must not be at the end.
    bool textCharacter()
    {
        if (*p == '&')
            return entity();
        ++p;
        return true;
    }

    bool attributes (bool& selfClosing)
    {
        for (;;)
        {
            // Noted before the space is skipped, because an attribute needs space ahead of it:
            // a="1"b="2" is refused, while "/>" and ">" may follow directly.
            const bool spaced = isSpace (peek());
            skipSpace();
            if (startsWith ("/>"))
            {
                p += 2;
                selfClosing = true;
                return true;
            }
            if (peek() == '>')
            {
                ++p;
                return true;
            }

            std::string_view attribute;
            if (!spaced || !name (attribute))
                return false;
            skipSpace();
            if (peek() != '=')
                return false;
            ++p;
            skipSpace();
            const auto quote = peek();
            if (quote != '"' && quote != '\'')
                return false;
            ++p;
            // The value runs to the same kind of quote that opened it, so the other kind may
            // appear inside. At the end of the text peek() differs from the quote, and atEnd()
            // then stops the loop.
            while (peek() != quote)
                if (atEnd() || *p == '<' || !textCharacter())
                    return false;
            ++p;
        }
    }

    const char* p;
    const char* end;
    int maxDepth;
};
} // namespace

// Whether some element holds a text child followed by an element child.
bool hasElementAfterText (const juce::XmlElement& element)
{
    // Kept per element, so order among siblings decides: "<a>x<b/></a>" gives true, "<a><b/>x</a>"
    // false.
    bool sawText = false;
    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            sawText = true;
        else if (sawText || hasElementAfterText (*child))
            return true;
    }
    return false;
}

bool isXmlTextSafeToParse (const void* text, size_t size, int maxDepth)
{
    // Empty text is refused too, as run() needs a complete root element.
    return text != nullptr && StrictXmlCheck (static_cast<const char*> (text), size, maxDepth).run();
}

bool writeBinaryXml (const juce::XmlElement& element, juce::MemoryBlock& block)
{
    bool written = false;

    try
    {
        {
            BlockWriter writer (block, block.getSize());
            writer.write (binaryXmlMagic, sizeof (binaryXmlMagic));
            // Room for the length, which is known after the text has been written.
            writer.writeRepeatedByte (0, 4);
            if (hasElementAfterText (element))
            {
                // The framework's single-line form hands a null line end to such elements.
                writer << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
                // The declaration was just written by hand, so the format must not add a second
                // one.
                auto format = juce::XmlElement::TextFormat().withoutHeader();
                // An empty line end, unlike a null one, is a valid string, and still adds no line
                // breaks to the text.
                format.newLineChars = "";
                format.lineWrapLength = std::numeric_limits<int>::max();
                element.writeTo (writer, format);
            }
            else
            {
                element.writeTo (writer, juce::XmlElement::TextFormat().singleLine());
            }
            writer.writeByte (0);
            written = !writer.hasFailed();
        }

        // Leaves out the header and the closing zero: a block of 49 bytes holds 40 bytes of text.
        // After a failed write the subtraction may wrap, so written is tested before the result is
        // used.
        const auto textLength = block.getSize() - (binaryXmlHeaderSize + 1);
        // The reader takes the length as a signed 32-bit number; a larger one would come back
        // negative and be refused.
        if (written && textLength <= (size_t)std::numeric_limits<juce::int32>::max())
        {
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32)textLength);
            block.copyFrom (&length, (int)binaryXmlHeaderSize - 4, sizeof (length));
            return true;
        }
    }
    catch (const std::bad_alloc&)
    {
    }

    // Reached after a failed write, an oversized text or a lack of memory; no partial block is
    // left to the caller.
    block.reset();
    return false;
}

// The fault text is set on failure alone; after a success it keeps what it held.
std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, size_t size, juce::String* fault)
{
    const auto failure = [fault] (const juce::String& reason)
    {
        if (fault != nullptr)
            *fault = reason;
        return std::unique_ptr<juce::XmlElement>();
    };
    if (data == nullptr || size == 0)
        return failure ("it is empty");
    if (size < 4 || std::memcmp (data, binaryXmlMagic, 4) != 0)
        return failure ("it does not begin with \"VC2!\"");
    if (size <= binaryXmlHeaderSize)
        return failure ("its header is cut short");

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (juce::int32)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return failure ("its header announces " + juce::String (length) + " bytes of XML");

    // Bytes beyond the announced length, such as the closing zero, are ignored. With 40 announced
    // and 30 bytes in all, 22 remain after the header and are tried.
    const auto textSize = std::min ((size_t)length, size - binaryXmlHeaderSize);
    // A text shorter than announced is read as far as it goes, as the framework does; only when it
    // cannot be read is it called cut short.
    const auto whyNot = [&] (const juce::String& reason)
    {
        if ((size_t)length > textSize)
            return failure ("its XML is cut short: the header announces " + juce::String (length) +
                            " bytes, the file holds " + juce::String ((juce::uint64)textSize));
        return failure (reason);
    };
    // The framework's parser steps over a broken UTF-8 sequence by its lead byte alone and can run
    // past the end of the text.
    if (!juce::CharPointer_UTF8::isValidString (bytes + binaryXmlHeaderSize, (int)textSize))
        return whyNot ("its XML is not valid UTF-8");
    if (!isXmlTextSafeToParse (bytes + binaryXmlHeaderSize, textSize))
    {
        // Checked again without the depth limit only to tell the two reasons apart.
        if (fault != nullptr &&
            isXmlTextSafeToParse (bytes + binaryXmlHeaderSize, textSize, std::numeric_limits<int>::max()))
            return failure ("its XML is nested deeper than " + juce::String (maximumXmlNesting) + " levels");
        // Goes through whyNot because a cut-off text usually fails here, with its last elements
        // still open, and the missing bytes are then the better reason.
        return whyNot ("its XML is not well-formed");
    }

    try
    {
        if (auto element =
                juce::parseXML (juce::String::fromUTF8 (bytes + binaryXmlHeaderSize, (int)textSize)))
            return element;
        return whyNot ("its XML is not well-formed");
    }
    catch (const std::bad_alloc&)
    {
        return failure ("there is not enough memory to read it");
    }
}
} // namespace qs::core
