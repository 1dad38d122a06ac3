/*
 * Checks the compressed form of a saved sound against envelopes built by hand and against zlib
 * itself. An envelope here is the four bytes QSZ1, the payload's length and its Adler-32 as
 * little-endian words at offsets 4 and 8, and a zlib stream from byte 12. The helpers frame a
 * sound, deflate it and put such a header in front, so a test can falsify one part and keep the
 * rest correct. Where it matters whether the envelope or its payload caused a refusal,
 * inflateStateBlob is asked separately from readStateBlob.
 */
#include <gtest/gtest.h>

#include "core/BinaryXml.h"
#include "state/StateEnvelope.h"
#include "support/XmlFramings.h"

#include <cstring>
#include <zlib.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace
{
juce::MemoryBlock framingOfSound (int numParams = 300)
{
    juce::XmlElement sound ("TormivexSound");
    sound.setAttribute ("name", "Init");
    for (int i = 0; i < numParams; ++i)
    {
        auto* p = sound.createNewChildElement ("PARAM");
        p->setAttribute ("id", "param" + juce::String (i));
        p->setAttribute ("value", std::sin (i * 0.37));
    }
    juce::MemoryBlock block;
    qs::core::writeBinaryXml (sound, block);
    return block;
}

juce::uint32 field (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}

void setField (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
{
    const auto v = juce::ByteOrder::swapIfBigEndian (value);
    block.copyFrom (&v, (int)offset, 4);
}

// An envelope header in front of arbitrary compressed bytes.
juce::MemoryBlock envelopeAround (const juce::MemoryBlock& compressed, juce::uint32 length,
                                  juce::uint32 checksum)
{
    juce::MemoryBlock blob ("QSZ1", 4);
    // The eight added bytes are zeroed, then filled by the two fields; the compressed bytes are
    // appended last, so that they start at byte 12.
    blob.setSize (12, true);
    setField (blob, 4, length);
    setField (blob, 8, checksum);
    blob.append (compressed.getData(), compressed.getSize());
    return blob;
}

// windowBits picks the wrapper as zlib defines it: 0 takes the default zlib header, 31 (15 + 16)
// writes gzip, and -15 writes raw deflate with neither header nor checksum.
juce::MemoryBlock deflated (const juce::MemoryBlock& payload, int windowBits)
{
    juce::MemoryBlock out;
    {
        // The inner scope has to close before the block is returned: the compressor is destroyed
        // first and writes the stream's end, then the memory stream trims the block to the bytes
        // written.
        juce::MemoryOutputStream stream (out, false);
        juce::GZIPCompressorOutputStream compressor (stream, 1, windowBits);
        compressor.write (payload.getData(), payload.getSize());
    }
    return out;
}

bool reads (const juce::MemoryBlock& blob)
{
    return qs::core::readStateBlob (blob.getData(), (juce::int64)blob.getSize()) != nullptr;
}
} // namespace

TEST (StateEnvelope, Adler32MatchesZlibAcrossReductionBoundaries)
{
    // Worked by hand: the low sum goes 1, 98, 196, 295 (0x127), and the high sum is 98 + 196 + 295
    // = 589 (0x24D).
    EXPECT_EQ (qs::core::adler32 ("abc", 3), 0x024D0127u);
    EXPECT_EQ (qs::core::adler32 (nullptr, 0), 1u);

    // Bytes of 0xff raise both sums fastest, which is what would overflow a 32-bit sum reduced too
    // late. zlib puts off the modulo for at most 5552 bytes, so the lengths below sit one under,
    // on and one over that, at twice it, and at 20000 with a partial last run.
    std::vector<unsigned char> bytes (20000, 0xff);
    for (size_t i = 0; i < bytes.size(); i += 7)
        bytes[i] = (unsigned char)(i * 31);
    for (const size_t length : {1u, 5551u, 5552u, 5553u, 11104u, 20000u})
        EXPECT_EQ (qs::core::adler32 (bytes.data(), length), ::adler32 (1, bytes.data(), (uInt)length))
            << length;
}

TEST (StateEnvelope, CompressedStateReadsBackAsTheElementWritten)
{
    const auto framing = framingOfSound();
    auto blob = framing;
    ASSERT_TRUE (qs::core::compressStateBlob (blob));

    ASSERT_GT (blob.getSize(), 12u);
    EXPECT_LT (blob.getSize(), framing.getSize() / 2);
    EXPECT_EQ (std::memcmp (blob.getData(), "QSZ1", 4), 0);
    EXPECT_EQ (field (blob, 4), framing.getSize());
    EXPECT_EQ (field (blob, 8), qs::core::adler32 (framing.getData(), framing.getSize()));
    EXPECT_EQ ((juce::uint8)blob[12], 0x78) << "a zlib header";
    EXPECT_EQ ((juce::uint8)blob[13], 0x01) << "compression level 1";

    std::vector<unsigned char> inflated (framing.getSize());
    uLongf inflatedSize = (uLongf)inflated.size();
    // zlib unpacks the bytes after the header on its own, so writer and reader cannot merely agree
    // with each other.
    ASSERT_EQ (::uncompress (inflated.data(), &inflatedSize, static_cast<const Bytef*> (blob.getData()) + 12,
                             (uLong)blob.getSize() - 12),
               Z_OK);
    EXPECT_EQ (juce::MemoryBlock (inflated.data(), inflatedSize), framing);

    const auto expected = qs::core::readBinaryXml (framing.getData(), framing.getSize());
    const auto back = qs::core::readStateBlob (blob.getData(), (juce::int64)blob.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (expected.get(), false));
    EXPECT_EQ (back->getChildByAttribute ("id", "param299")->getDoubleAttribute ("value"),
               std::sin (299 * 0.37));

    auto withTrailingBytes = blob;
    withTrailingBytes.append ("junk", 4);
    EXPECT_TRUE (reads (withTrailingBytes)) << "bytes after the stream's end are not looked at";
}

TEST (StateEnvelope, PlainFramingIsReadWithoutInflation)
{
    const auto framing = framingOfSound (3);
    const auto element = qs::core::readStateBlob (framing.getData(), (juce::int64)framing.getSize());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "TormivexSound");
    EXPECT_EQ (element->getNumChildElements(), 3);
}

TEST (StateEnvelope, EveryBrokenEnvelopeGivesNone)
{
    const auto framing = framingOfSound();
    const auto length = (juce::uint32)framing.getSize();
    const auto checksum = qs::core::adler32 (framing.getData(), framing.getSize());
    const auto zlib = deflated (framing, 0);
    // This control must read, or the refusals below would prove nothing about the part each row
    // changes.
    ASSERT_TRUE (reads (envelopeAround (zlib, length, checksum))) << "the hand-made envelope is sound";

    auto flipped = zlib;
    flipped[zlib.getSize() / 2] ^= 0x10;
    auto truncated = zlib;
    truncated.setSize (zlib.getSize() / 2);
    juce::MemoryBlock textPayload ("<TormivexSound/>", 16);
    // Entity a contains itself, so a reader that kept expanding it would never finish. The
    // envelope around it is correct, which leaves the refusal to the reading of the payload.
    const auto selfReference =
        qs::test::framingOfText ("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"x&a;y\">]><r>&a;</r>");

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
        // False marks an envelope that is correct in itself and whose payload is refused
        // afterwards; the direct inflate check below leaves those rows out.
        bool envelopeBroken = true;
    };
    const Case cases[] = {
        {"announced one byte less", envelopeAround (zlib, length - 1, checksum)},
        {"announced one byte more", envelopeAround (zlib, length + 1, checksum)},
        {"announced zero", envelopeAround (zlib, 0, checksum)},
        {"announced more than 1040 times the stream",
         envelopeAround (zlib, 1040 * (juce::uint32)zlib.getSize() + 1, checksum)},
        {"one bit flipped", envelopeAround (flipped, length, checksum)},
        {"checksum differs", envelopeAround (zlib, length, checksum ^ 1)},
        {"truncated stream", envelopeAround (truncated, length, checksum)},
        {"gzip stream", envelopeAround (deflated (framing, 31), length, checksum)},
        {"raw deflate stream", envelopeAround (deflated (framing, -15), length, checksum)},
        {"header alone", envelopeAround ({}, length, checksum)},
        {"payload is not a framing",
         envelopeAround (deflated (textPayload, 0), 16, qs::core::adler32 ("<TormivexSound/>", 16)), false},
        {"payload declares a self-referencing entity",
         envelopeAround (deflated (selfReference, 0), (juce::uint32)selfReference.getSize(),
                         qs::core::adler32 (selfReference.getData(), selfReference.getSize())),
         false},
        {"eleven bytes starting with QSZ1", juce::MemoryBlock ("QSZ1\x10\x00\x00\x00\x01\x02\x03", 11)},
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (reads (c.blob)) << c.what;
        if (c.envelopeBroken && c.blob.getSize() >= 12)
        {
            EXPECT_TRUE (qs::core::inflateStateBlob (c.blob.getData(), c.blob.getSize()).isEmpty()) << c.what;
        }
    }
}

TEST (StateEnvelope, MissingInputGivesNoneWithoutTouchingTheData)
{
    EXPECT_EQ (qs::core::readStateBlob (nullptr, 100), nullptr);
    EXPECT_TRUE (qs::core::inflateStateBlob (nullptr, 100).isEmpty());

    // A pointer that must not be read: an empty or negative size never reaches it.
    const auto* poison = reinterpret_cast<const void*> (0x10);
    EXPECT_EQ (qs::core::readStateBlob (poison, 0), nullptr);
    EXPECT_EQ (qs::core::readStateBlob (poison, -5), nullptr);
}

TEST (StateEnvelope, LengthsAboveTheSignedRangeAreRefused)
{
    // Enough compressed bytes that the 1040 ratio alone would allow the announced lengths.
    juce::MemoryBlock filler (2100000, true);
    // 2100000 bytes times 1040 is 2184000000, just above 0x80000000 (2147483648), so the ratio by
    // itself does not stop that length.
    for (const juce::uint32 announced : {0x80000000u, 0xffffffffu})
    {
        const auto blob = envelopeAround (filler, announced, 1);
        EXPECT_TRUE (qs::core::inflateStateBlob (blob.getData(), blob.getSize()).isEmpty()) << announced;
        EXPECT_FALSE (reads (blob)) << announced;
    }
}

#if !defined(_WIN32)
// An address-space limit is set through POSIX.
TEST (StateEnvelopeDeathTest, AllocationFailureIsAnEmptyResult)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // Announces the largest allowed payload under an address-space limit too small for it.
    const auto run = []
    {
        // Built before the limit is set, so that the limit meets the payload's allocation and not
        // this one. 2147483647 is the highest signed 32-bit value and lies below 2100000 * 1040,
        // so neither bound refuses it beforehand.
        juce::MemoryBlock filler (2100000, true);
        auto blob = envelopeAround (filler, 2147483647u, 1);

        rlimit limit{};
        getrlimit (RLIMIT_AS, &limit);
        long pages = 0;
        // The first number in statm is the process's address space in pages. Where the file cannot
        // be read, pages stays 0.
        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose (statm);
        }
        // Leaves 512 MiB on top of what is already mapped: room to go on running, but too little
        // for a payload of nearly 2 GiB. The hard limit that getrlimit gave is kept.
        limit.rlim_cur = (rlim_t)pages * (rlim_t)sysconf (_SC_PAGESIZE) + (rlim_t)512 * 1024 * 1024;
        setrlimit (RLIMIT_AS, &limit);

        const bool empty = qs::core::inflateStateBlob (blob.getData(), blob.getSize()).isEmpty();
        const bool none = qs::core::readStateBlob (blob.getData(), (juce::int64)blob.getSize()) == nullptr;
        // Leaves at once, without static destructors or exit handlers running under the limit. An
        // exception that escaped would end the child with something other than code 0.
        std::_Exit (empty && none ? 0 : 1);
    };

    EXPECT_EXIT (run(), testing::ExitedWithCode (0), "");
}
#endif

TEST (StateEnvelope, DeeplyNestedPayloadIsRefused)
{
    // A few kilobytes that inflate to 100000 nested elements.
    const auto text = "<?xml version=\"1.0\"?> " + juce::String::repeatedString ("<a>", 100000) +
                      juce::String::repeatedString ("</a>", 100000);
    auto framing = qs::test::framingOfText (text);
    ASSERT_TRUE (qs::core::compressStateBlob (framing));
    EXPECT_LT (framing.getSize(), 8000u);

    // Inflation succeeds, so the null below comes from reading the payload: its nesting is
    // refused, not its envelope.
    EXPECT_FALSE (qs::core::inflateStateBlob (framing.getData(), framing.getSize()).isEmpty());
    EXPECT_EQ (qs::core::readStateBlob (framing.getData(), (juce::int64)framing.getSize()), nullptr);
}
