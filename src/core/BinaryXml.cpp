#include "core/BinaryXml.h"

#include "core/BlockWriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <new>

namespace qs::core
{
namespace
{
constexpr char binaryXmlMagic[] = {'V', 'C', '2', '!'};

// Walks the text's non-zero bytes, so UTF-16 markup reads like ASCII.
class MarkupCursor
{
public:
    MarkupCursor (const void* text, size_t size) : next (static_cast<const char*> (text)), end (next + size)
    {
    }

    // The next non-zero byte, or 0 at the end.
    char take()
    {
        while (next < end)
            if (const auto c = *next++; c != 0)
                return c;
        return 0;
    }

    char peek()
    {
        auto* p = next;
        while (p < end && *p == 0)
            ++p;
        return p < end ? *p : 0;
    }

    bool takeIfNext (const char* literal)
    {
        auto* saved = next;
        for (auto* l = literal; *l != 0; ++l)
            if (take() != *l)
            {
                next = saved;
                return false;
            }
        return true;
    }

    // Moves past the next occurrence of the literal; false when the text ends first.
    bool skipPast (const char* literal)
    {
        while (peek() != 0)
        {
            if (takeIfNext (literal))
                return true;
            take();
        }
        return false;
    }

    // Moves past the '>' that ends a tag or declaration, skipping quoted values and bracketed
    // parts; returns the byte before that '>' (0 when the text ends first).
    char skipTag()
    {
        char previous = 0;
        int brackets = 0;
        for (auto c = take(); c != 0; c = take())
        {
            if (c == '"' || c == '\'')
            {
                const auto quote = c;
                for (c = take(); c != 0 && c != quote; c = take())
                {
                }
                if (c == 0)
                    return 0;
            }
            else if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (c == '>' && brackets <= 0)
                return previous;
            previous = c;
        }
        return 0;
    }

private:
    const char* next;
    const char* end;
};

bool startsName (char c)
{
    const auto u = (unsigned char)c;
    return std::isalpha (u) || c == '_' || c == ':' || u >= 0x80;
}
} // namespace

bool isXmlTextSafeToParse (const void* text, size_t size, int maxDepth)
{
    if (text == nullptr)
        return true;

    MarkupCursor cursor (text, size);
    int depth = 0;

    for (auto c = cursor.take(); c != 0; c = cursor.take())
    {
        if (c != '<')
            continue;

        if (cursor.takeIfNext ("!--"))
            cursor.skipPast ("-->");
        else if (cursor.takeIfNext ("![CDATA["))
            cursor.skipPast ("]]>");
        else if (cursor.takeIfNext ("?"))
        {
            // Inside an element, an instruction followed by text sends the parser round forever.
            if (depth > 0)
                return false;
            cursor.skipPast ("?>");
        }
        else if (cursor.peek() == '!')
            return false;
        else if (cursor.peek() == '/')
        {
            cursor.skipTag();
            depth = std::max (0, depth - 1);
        }
        else if (startsName (cursor.peek()))
        {
            if (++depth > maxDepth)
                return false;
            if (cursor.skipTag() == '/')
                --depth;
        }
    }
    return true;
}

bool writeBinaryXml (const juce::XmlElement& element, juce::MemoryBlock& block)
{
    bool written = false;

    try
    {
        {
            BlockWriter writer (block, block.getSize());
            writer.write (binaryXmlMagic, sizeof (binaryXmlMagic));
            writer.writeRepeatedByte (0, 4);
            element.writeTo (writer, juce::XmlElement::TextFormat().singleLine());
            writer.writeByte (0);
            written = !writer.hasFailed();
        }

        const auto textLength = block.getSize() - (binaryXmlHeaderSize + 1);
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

    block.reset();
    return false;
}

std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, size_t size)
{
    if (data == nullptr || size <= binaryXmlHeaderSize || std::memcmp (data, binaryXmlMagic, 4) != 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (juce::int32)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    const auto textSize = std::min ((size_t)length, size - binaryXmlHeaderSize);
    // The framework's parser steps over a broken UTF-8 sequence by its lead byte alone and can run
    // past the end of the text.
    if (!juce::CharPointer_UTF8::isValidString (bytes + binaryXmlHeaderSize, (int)textSize) ||
        !isXmlTextSafeToParse (bytes + binaryXmlHeaderSize, textSize))
        return {};

    try
    {
        return juce::parseXML (juce::String::fromUTF8 (bytes + binaryXmlHeaderSize, (int)textSize));
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}
} // namespace qs::core
