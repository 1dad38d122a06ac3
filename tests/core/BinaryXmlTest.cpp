/*
 * Checks how XML is stored in a memory block and read back, and which text is let through to the
 * parser. The framing is the magic "VC2!", a little-endian 32-bit length, the text on one line and
 * a closing zero byte, and it must equal what JUCE itself writes. Round trips go through
 * writeBinaryXml and readBinaryXml, while other tests hand broken framings or dangerous text to
 * the reader and expect a null result. The text check is also tested alone, with accepted and
 * refused cases side by side. The BlockWriter test covers how a block grows during writing and is
 * cut to size when the writer is destroyed.
 */
#include <gtest/gtest.h>

#include "core/BinaryXml.h"
#include "core/BlockWriter.h"
#include "support/XmlFramings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace
{
// Builds an element that is awkward to write: its name has a non-ASCII letter, double quotes and a
// line break, all of which must survive the round trip, and its 40 children carry fractional
// values.
std::unique_ptr<juce::XmlElement> makeSound()
{
    auto sound = std::make_unique<juce::XmlElement> ("TormivexSound");
    // The literal is split because a hex escape takes in every hex digit that follows it: in one
    // piece, the 'c' of "cke" would become part of \xbc.
    sound->setAttribute ("name", juce::String (juce::CharPointer_UTF8 ("Br\xc3\xbc"
                                                                       "cke \"live\"\nline two")));
    sound->setAttribute ("version", 3);
    for (int i = 0; i < 40; ++i)
    {
        auto* p = sound->createNewChildElement ("PARAM");
        p->setAttribute ("id", "param" + juce::String (i));
        p->setAttribute ("value", i * 0.25);
    }
    return sound;
}

// Reads bytes 4 to 7, right after the magic, so the block must hold at least 8 bytes.
juce::uint32 lengthField (const juce::MemoryBlock& block)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
}
} // namespace

TEST (BinaryXml, WritesTheFrameworksOwnFramingOverLongerEarlierContent)
{
    const auto sound = makeSound();

    juce::MemoryBlock expected;
    juce::AudioProcessor::copyXmlToBinary (*sound, expected);

    juce::MemoryBlock block;
    // The block starts far larger than the result, so the comparison with the expected block fails
    // if the writer leaves old bytes or the old size behind.
    block.setSize (100000, true);
    ASSERT_TRUE (qs::core::writeBinaryXml (*sound, block));

    EXPECT_EQ (block, expected);
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    // The 9 bytes outside the length are 4 of magic, 4 of length and the closing zero.
    EXPECT_EQ (lengthField (block), block.getSize() - 9);
    EXPECT_EQ (block[block.getSize() - 1], 0);

    const auto text =
        juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int)lengthField (block));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TormivexSound "));
    // The name attribute contains a line break, so the writer has to escape it instead of putting
    // it out as it is.
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << "the framing holds its text on one line";

    const auto back = qs::core::readBinaryXml (block.getData(), block.getSize());
    ASSERT_NE (back, nullptr);
    // The false makes the order of the attributes count too.
    EXPECT_TRUE (back->isEquivalentTo (sound.get(), false));
}

TEST (BinaryXml, ReaderRefusesBrokenFramings)
{
    const auto sound = makeSound();
    juce::MemoryBlock good;
    ASSERT_TRUE (qs::core::writeBinaryXml (*sound, good));

    // Replaces only the four length bytes and keeps the text, so the length alone decides the
    // result. The value is put into little-endian order first, as the field is stored that way on
    // every machine.
    const auto withLength = [&] (juce::uint32 length)
    {
        auto copy = good;
        const auto field = juce::ByteOrder::swapIfBigEndian (length);
        copy.copyFrom (&field, 4, 4);
        return copy;
    };
    const auto withByte = [&] (size_t offset, char value)
    {
        auto copy = good;
        copy[offset] = value;
        return copy;
    };
    const auto text = [] (const char* s) { return juce::MemoryBlock (s, std::strlen (s)); };

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    // 0x80000000 has only its top bit set, so it is negative when the field is taken as a signed
    // 32-bit number.
    const Case cases[] = {
        {"wrong magic", withByte (0, 'X')},
        {"zero length", withLength (0)},
        {"negative length", withLength (0x80000000u)},
        {"header only", text ("VC2!\x05\x00\x00\x00")},
        {"not XML", text ("VC2!\x0a\x00\x00\x00not xml!!\x00")},
        {"plain XML text", text ("<?xml version=\"1.0\"?><TormivexSound/>")},
        // The parser would step past the end of the text over these.
        {"UTF-8 lead byte at the end", text ("VC2!\x10\x00\x00\x00<a>text\xf0")},
        {"UTF-8 lead byte before the end", text ("VC2!\x10\x00\x00\x00<a>te\xf0xt</a>")},
        {"stray continuation byte", text ("VC2!\x10\x00\x00\x00<a x=\"\x80\"/>")},
    };

    for (const auto& c : cases)
        EXPECT_EQ (qs::core::readBinaryXml (c.bytes.getData(), c.bytes.getSize()), nullptr) << c.what;

    // Neither a null pointer with a size nor a valid pointer without one may lead to a read of the
    // header.
    EXPECT_EQ (qs::core::readBinaryXml (nullptr, 100), nullptr);
    EXPECT_EQ (qs::core::readBinaryXml (good.getData(), 0), nullptr);

    // A length beyond the end reads what is there, as the framework does.
    const auto longer = withLength ((juce::uint32)good.getSize() + 1000);
    EXPECT_NE (qs::core::readBinaryXml (longer.getData(), longer.getSize()), nullptr);
}

TEST (BlockWriter, GrowsByDoublingAndTrimsToWhatWasWritten)
{
    juce::MemoryBlock block;
    block.setSize (10, true);
    {
        qs::core::BlockWriter writer (block);
        EXPECT_EQ (block.getSize(), 4096u) << "capacity floor";
        // The writer only appends; a request to move its position is refused, even one to where it
        // already stands.
        EXPECT_FALSE (writer.setPosition (0));

        // 4000 + 3 + 1 bytes bring the position to 4004, still inside the first 4096. The next 100
        // end at 4104, so the block doubles to 8192.
        writer.writeRepeatedByte (0xab, 4000);
        writer.write ("xyz", 3);
        writer.writeByte ('!');
        writer.writeRepeatedByte (0x11, 100); // past 4096: doubles
        EXPECT_EQ (block.getSize(), 8192u);
        EXPECT_EQ (writer.getPosition(), 4104);

        // The position becomes 4104 + 20000 = 24104. Doubling 8192 gives only 16384, so the block
        // grows to exactly what is needed.
        writer.writeRepeatedByte (0x22, 20000); // larger than the double
        EXPECT_EQ (block.getSize(), 24104u);
        EXPECT_FALSE (writer.hasFailed());
    }
    ASSERT_EQ (block.getSize(), 24104u);
    // The cast is needed where char is signed: 0xab would compare as a negative number. 0x11 and
    // 0x22 below stay positive either way.
    EXPECT_EQ ((juce::uint8)block[3999], 0xab);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (block.getData()) + 4000, "xyz!", 4), 0);
    EXPECT_EQ (block[4004], 0x11);
    EXPECT_EQ (block[24103], 0x22);

    juce::MemoryBlock hinted;
    {
        // A hint above the floor of 4096 sets the first capacity. Nothing is written, so the block
        // ends up empty, however much was reserved.
        qs::core::BlockWriter writer (hinted, 10000);
        EXPECT_EQ (hinted.getSize(), 10000u);
    }
    EXPECT_EQ (hinted.getSize(), 0u);
}

namespace
{
// Puts the inside text at the innermost of the given number of <a> levels, with every level closed
// again.
juce::String nested (int depth, const juce::String& inside = {})
{
    return juce::String::repeatedString ("<a>", depth) + inside +
           juce::String::repeatedString ("</a>", depth);
}

} // namespace

TEST (BinaryXml, OnlyPlainWellFormedShallowTextIsParsed)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool safe;
    };
    // The limit comes from the code under test, so the cases just at it and one above it move
    // along if it is changed.
    const auto deep = qs::core::maximumXmlNesting;
    // Depth means levels open at the same time, so 10000 siblings pass. Tags in comments and CDATA
    // are text: in the case behind CDATA, each </a> closes nothing and deep + 1 levels stay open.
    // In "<?><a/>?><b><c></b>" the first "?>" must not share its question mark with the opening
    // "<?". If it did, <a/> would pass as the whole document and the mismatched <b><c></b> would
    // go unseen.
    const Case cases[] = {
        {"at the depth limit", nested (deep), true},
        {"one deeper", nested (deep + 1), false},
        {"many siblings", "<r>" + juce::String::repeatedString ("<a/><b x=\"1\" y='2'></b>", 5000) + "</r>",
         true},
        {"prolog, entities, comments and CDATA",
         "<?xml version=\"1.0\"?> <!-- c --><r a=\"&lt;&amp;&#10;&#x41;\">t &gt; &quot;<!-- </r> -->"
         "<![CDATA[</r><x>]]></r> trailing",
         true},
        {"levels inside CDATA are text", nested (10, "<![CDATA[" + nested (deep + 1) + "]]>"), true},
        {"levels inside comments are text", "<r><!-- " + nested (deep + 1) + " --></r>", true},
        {"levels hidden behind CDATA", juce::String::repeatedString ("<a><![CDATA[</a>]]>", deep + 1), false},
        {"'<' in an attribute value", "<r x=\"</r>\"></r>", false},
        {"a document type declaration", "<?xml version=\"1.0\"?><!DOCTYPE r><r/>", false},
        {"a self-referencing entity", "<!DOCTYPE r [<!ENTITY a \"x&a;y\">]><r>&a;</r>", false},
        {"an unknown entity", "<r>&a;</r>", false},
        {"a character zero", "<r>&#0;</r>", false},
        {"an instruction inside an element", "<r><?pi?>text</r>", false},
        {"an instruction's end searched after its start", "<?><a/>?><b><c></b>", false},
        {"a comment's end searched after its start", "<!--><a/>--><b><c></b>", false},
        {"a mismatched end tag", "<r><a></b></r>", false},
        {"an unterminated element", "<r><a>", false},
        {"an unquoted attribute", "<r x=1/>", false},
        {"attributes without a blank between", "<r x=\"1\"y=\"2\"/>", false},
        {"a non-ASCII name", juce::String (juce::CharPointer_UTF8 ("<r\xe2\x82\xac/>")), false},
        {"text before the element", "x<r/>", false},
        {"nothing", "", false},
    };

    // The length is in bytes without the closing zero, so the empty case arrives with a length of
    // 0.
    for (const auto& c : cases)
        EXPECT_EQ (qs::core::isXmlTextSafeToParse (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8()), c.safe)
            << c.what;
}

// The check has to run before the parser here. Should one of these texts get through, the test
// would not fail with a message but crash or hang the whole run.
TEST (BinaryXml, TextThatBreaksTheFrameworksParserIsRefused)
{
    const std::pair<const char*, juce::String> cases[] = {
        {"100000 levels overflow an 8 MiB stack", "<?xml version=\"1.0\"?> " + nested (100000)},
        {"an instruction followed by text loops forever",
         "<?xml version=\"1.0\"?> <TormivexSound><?pi?>text</TormivexSound>"},
        {"a self-referencing entity recurses forever", "<!DOCTYPE r [<!ENTITY a \"x&a;y\">]><r>&a;</r>"},
    };
    for (const auto& [what, text] : cases)
    {
        const auto framing = qs::test::framingOfText (text);
        EXPECT_EQ (qs::core::readBinaryXml (framing.getData(), framing.getSize()), nullptr) << what;
    }

    // The same helper with 100 levels is accepted, which shows that the refusals above come from
    // the text and not from the way it was framed.
    const auto shallow = qs::test::framingOfText ("<?xml version=\"1.0\"?> " + nested (100));
    EXPECT_NE (qs::core::readBinaryXml (shallow.getData(), shallow.getSize()), nullptr);
}

TEST (BinaryXml, TextFollowedByElementsIsWrittenOnOneLine)
{
    // The framework's single-line writer crashes on a text child followed by a nested element.
    juce::XmlElement sound ("TormivexSound");
    // Text stands before and after a nested element, and the nested element holds one of its own,
    // so the writer meets text and elements side by side.
    sound.addTextElement ("before");
    auto* child = sound.createNewChildElement ("Child");
    // A long attribute followed by a second one would make a writer that wraps its attributes
    // start a new line, which the check for line breaks below catches.
    child->setAttribute ("long", juce::String::repeatedString ("x", 100));
    child->setAttribute ("other", "y");
    child->createNewChildElement ("Grandchild")->addTextElement ("inner");
    sound.addTextElement ("after");

    juce::MemoryBlock block;
    ASSERT_TRUE (qs::core::writeBinaryXml (sound, block));
    const auto text =
        juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int)block.getSize() - 9);
    // <Child follows "before" directly. A blank added between them would become part of the text
    // and make the element read back differ from the one written.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TormivexSound>before<Child "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto back = qs::core::readBinaryXml (block.getData(), block.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (&sound, false));
}
