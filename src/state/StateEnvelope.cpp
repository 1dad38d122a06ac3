/*
 * Packs a state blob into a compressed envelope with a checksum and turns blobs back into XML.
 * readStateBlob chooses the path by the first bytes: an envelope goes through inflateStateBlob and
 * then readBinaryXml, anything else straight to readBinaryXml. inflateStateBlob signals each
 * failure by an empty block, which is why it refuses an announced length of 0. Running out of
 * memory becomes a failed result in both directions instead of an exception.
 */
#include "state/StateEnvelope.h"

#include "core/BinaryXml.h"
#include "core/BlockWriter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qs::core
{
namespace
{
constexpr char envelopeMagic[] = {'Q', 'S', 'Z', '1'};
constexpr juce::uint64 largestInflationRatio = 1040;
constexpr int inflateChunkSize = 1048576;

bool startsWithEnvelopeMagic (const void* data, size_t size)
{
    return size >= sizeof (envelopeMagic) && std::memcmp (data, envelopeMagic, sizeof (envelopeMagic)) == 0;
}

void writeLittleEndian (juce::OutputStream& out, juce::uint32 value)
{
    // writeInt puts the low byte first on every platform, and the cast keeps the bit pattern.
    out.writeInt ((int)value);
}
} // namespace

juce::uint32 adler32 (const void* data, size_t length) noexcept
{
    constexpr juce::uint32 modulus = 65521;
    // The most bytes that can be added before b could overflow 32 bits when both sums start below
    // the modulus. The costly remainder is therefore taken once per run, not once per byte.
    constexpr size_t longestRun = 5552;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::uint32 a = 1, b = 0;

    while (length > 0)
    {
        const auto run = std::min (length, longestRun);
        for (size_t i = 0; i < run; ++i)
        {
            a += bytes[i];
            b += a;
        }
        a %= modulus;
        b %= modulus;
        bytes += run;
        length -= run;
    }

    // For the single byte 97, a is 98 and b is 98, giving 0x00620062. No bytes at all give 1.
    return (b << 16) | a;
}

bool compressStateBlob (juce::MemoryBlock& block)
{
    const auto size = block.getSize();
    if ((juce::uint64)size > std::numeric_limits<juce::uint32>::max())
        return false;

    try
    {
        // Built beside the original, so any failure leaves the block untouched; the price is that
        // both exist at once.
        juce::MemoryBlock envelope;
        bool written = false;
        {
            BlockWriter writer (envelope,
                                std::max (BlockWriter::minimumCapacity, size / 4 + stateEnvelopeHeaderSize));
            writer.write (envelopeMagic, sizeof (envelopeMagic));
            writeLittleEndian (writer, (juce::uint32)size);
            writeLittleEndian (writer, adler32 (block.getData(), size));

            {
                // The inner scope ends the compressor before the writer is asked whether it
                // failed, so the stream's last bytes are counted too. The outer scope ends the
                // writer before its target is swapped away.
                juce::GZIPCompressorOutputStream compressor (writer, 1);
                compressor.write (block.getData(), size);
                compressor.flush();
            }

            written = !writer.hasFailed();
        }

        if (!written)
            return false;

        block.swapWith (envelope);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

juce::MemoryBlock inflateStateBlob (const void* data, size_t size)
{
    if (data == nullptr || size < stateEnvelopeHeaderSize || !startsWithEnvelopeMagic (data, size))
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const juce::uint64 announced = juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto storedChecksum = juce::ByteOrder::littleEndianInt (bytes + 8);

    // The announced length is checked before it decides an allocation. With 100 compressed bytes,
    // at most 104000 may be announced.
    if (announced == 0 || announced > maximumStatePayload ||
        announced > largestInflationRatio * (juce::uint64) (size - stateEnvelopeHeaderSize))
        return {};

    try
    {
        juce::MemoryInputStream compressed (bytes + stateEnvelopeHeaderSize, size - stateEnvelopeHeaderSize,
                                            false);
        juce::GZIPDecompressorInputStream inflater (&compressed, false,
                                                    juce::GZIPDecompressorInputStream::zlibFormat);

        // Left uninitialised, since the loop below either fills every byte or gives the block up.
        juce::MemoryBlock payload ((size_t)announced, false);
        auto* dest = static_cast<char*> (payload.getData());

        for (juce::uint64 done = 0; done < announced;)
        {
            // read takes an int, so the 64-bit remainder is cut into chunks of at most 1048576
            // bytes.
            const auto wanted = (int)std::min<juce::uint64> (announced - done, inflateChunkSize);
            const auto got = inflater.read (dest + done, wanted);
            // The stream ended or broke before the announced length was reached.
            if (got <= 0)
                return {};
            done += (juce::uint64)got;
        }

        // Asking for one byte more reveals a stream that is longer than announced.
        char extra;
        if (inflater.read (&extra, 1) > 0)
            return {};

        if (adler32 (payload.getData(), payload.getSize()) != storedChecksum)
            return {};

        return payload;
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, juce::int64 size, juce::String* fault)
{
    const auto failure = [fault] (const char* reason)
    {
        if (fault != nullptr)
            *fault = reason;
        return std::unique_ptr<juce::XmlElement>();
    };
    if (data == nullptr || size <= 0)
        return failure ("it is empty");

    try
    {
        const auto byteCount = (size_t)size;
        if (byteCount >= stateEnvelopeHeaderSize && startsWithEnvelopeMagic (data, byteCount))
        {
            const auto payload = inflateStateBlob (data, byteCount);
            if (payload.isEmpty() || payload.getSize() > maximumStatePayload)
                return failure ("its compressed envelope is damaged");
            return readBinaryXml (payload.getData(), payload.getSize(), fault);
        }

        auto element = readBinaryXml (data, byteCount, fault);
        const auto framed = byteCount >= 4 && std::memcmp (data, "VC2!", 4) == 0;
        // The reader's own reason is kept only for data with its framing mark. Data that still
        // starts with the envelope magic here must be shorter than the 12-byte header, or the
        // branch above would have taken it.
        if (element == nullptr && fault != nullptr && !framed)
            *fault = startsWithEnvelopeMagic (data, byteCount)
                         ? "its compressed envelope is cut short"
                         : "it begins with neither \"VC2!\" nor \"QSZ1\"";
        return element;
    }
    catch (...)
    {
        // Nothing from a blob may reach the host.
        return failure ("it cannot be read");
    }
}
} // namespace qs::core
