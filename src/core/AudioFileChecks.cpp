#include "core/AudioFileChecks.h"

#include "core/BoundedRead.h"

#include <FLAC/stream_decoder.h>

#include <cstring>
#include <utility>

namespace qs::core
{
namespace
{
constexpr juce::int64 formatBytesKept = 40; // the extensible format's size

bool isId (const char* bytes, const char* id)
{
    return std::memcmp (bytes, id, 4) == 0;
}

juce::String idText (const char* bytes)
{
    juce::String text;
    for (int i = 0; i < 4; ++i)
        text << (bytes[i] >= 0x20 && bytes[i] < 0x7f ? juce::String::charToString ((juce::juce_wchar)bytes[i])
                                                     : "?");
    return text;
}

// Where the format and the samples of a WAV file lie.
struct WavLayout
{
    juce::MemoryBlock format; // the start of the "fmt " chunk
    juce::int64 dataStart = -1;
    juce::uint64 dataBytes = 0; // as the file claims
    juce::int64 fileSize = 0;
};

struct ScanResult
{
    bool isWav = false;
    juce::String problem; // empty: readable
};

// Reads an opened file through a window of it, so that a walk over thousands of small chunks
// costs a read of the file per window rather than one per chunk.
class ChunkReader
{
public:
    explicit ChunkReader (OpenedFile& f) : file (f), size (f.getSize()) {}

    juce::int64 getSize() const { return size; }

    // Reads exactly count bytes at position; false when the file ends first or cannot be read.
    bool readAt (juce::uint64 position, void* destination, int count)
    {
        if (count <= 0)
            return true;
        if (position + static_cast<juce::uint64> (count) > static_cast<juce::uint64> (size))
            return false;
        const auto start = static_cast<juce::int64> (position);
        if (count > windowSize)
            return readWhole (start, destination, count);
        if (start < windowStart || start + count > windowStart + windowBytes)
        {
            windowStart = start;
            windowBytes = 0;
            const auto wanted = static_cast<int> (juce::jmin<juce::int64> (windowSize, size - start));
            if (!readWhole (start, window.getData(), wanted))
                return false;
            windowBytes = wanted;
        }
        std::memcpy (destination, window.getData() + (start - windowStart), static_cast<size_t> (count));
        return true;
    }

private:
    bool readWhole (juce::int64 position, void* destination, int count)
    {
        auto* out = static_cast<char*> (destination);
        for (int done = 0; done < count;)
        {
            const auto got = file.readAt (position + done, out + done, count - done);
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    }

    static constexpr int windowSize = 1 << 16;
    OpenedFile& file;
    const juce::int64 size;
    juce::HeapBlock<char> window{windowSize};
    juce::int64 windowStart = 0;
    int windowBytes = 0;
};

// One chunk of a RIFF or IFF file: its id, the size its header gives, where its content starts.
struct Chunk
{
    char id[4];
    juce::uint64 size = 0;
    juce::uint64 contentStart = 0;
};

// Walks the chunks between two places of a file, sizes in the byte order of the format; each
// chunk is followed by the next one after its content and pad byte.
class ChunkWalk
{
public:
    ChunkWalk (ChunkReader& r, juce::uint64 start, juce::uint64 end, bool bigEndian)
        : in (r), position (start), walkEnd (end), isBigEndian (bigEndian)
    {
    }

    // The next chunk; false at the end or where no whole header is left.
    bool next (Chunk& chunk)
    {
        char header[8];
        if (position + 8 > walkEnd || !in.readAt (position, header, 8))
            return false;
        std::memcpy (chunk.id, header, 4);
        chunk.size = isBigEndian ? juce::ByteOrder::bigEndianInt (header + 4)
                                 : juce::ByteOrder::littleEndianInt (header + 4);
        chunk.contentStart = position + 8;
        continueAfter (chunk, chunk.size);
        return true;
    }

    // Where the walk goes on when the chunk's content takes other than its header's size.
    void continueAfter (const Chunk& chunk, juce::uint64 contentBytes)
    {
        position = chunk.contentStart + contentBytes + (contentBytes & 1);
    }

private:
    ChunkReader& in;
    juce::uint64 position, walkEnd;
    bool isBigEndian;
};

// Walks the chunks of a RIFF or RF64 WAVE file without trusting a size the file cannot hold.
ScanResult scanWav (ChunkReader& in, WavLayout& layout)
{
    layout.fileSize = in.getSize();
    char head[12];
    if (!in.readAt (0, head, 12) || !(isId (head, "RIFF") || isId (head, "RF64")) || !isId (head + 8, "WAVE"))
        return {};

    const auto fileSize = static_cast<juce::uint64> (layout.fileSize);
    const auto isRF64 = isId (head, "RF64");
    juce::uint64 riffEnd = 8 + static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt (head + 4));
    juce::uint64 rf64DataBytes = 0;
    juce::uint64 position = 12;

    if (isRF64)
    {
        char chunk[36];
        if (!in.readAt (12, chunk, 36) || !isId (chunk, "ds64") ||
            juce::ByteOrder::littleEndianInt (chunk + 4) < 28)
            return {true, "its RF64 header has no size chunk"};
        const auto size = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt (chunk + 4));
        if (20 + size > fileSize)
            return {true, "its size chunk claims more bytes than the file holds"};
        const auto riffSize = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (chunk + 8));
        riffEnd = riffSize < fileSize ? 8 + riffSize : fileSize;
        rf64DataBytes = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (chunk + 16));
        position = 20 + size + (size & 1);
    }

    ChunkWalk walk (in, position, juce::jmin (riffEnd, fileSize), false);
    Chunk chunk;
    while ((layout.format.isEmpty() || layout.dataStart < 0) && walk.next (chunk))
    {
        const auto left = fileSize - chunk.contentStart;
        if (isId (chunk.id, "data"))
        {
            const auto claimed = isRF64 && chunk.size == 0xffffffffu ? rf64DataBytes : chunk.size;
            if (layout.dataStart < 0)
            {
                layout.dataStart = static_cast<juce::int64> (chunk.contentStart);
                layout.dataBytes = claimed;
            }
            if (claimed > left)
                break; // cut short: nothing can follow
            walk.continueAfter (chunk, claimed);
            continue;
        }

        if (chunk.size > left)
            return {true, "its \"" + idText (chunk.id) + "\" chunk claims " + juce::String (chunk.size) +
                              " bytes, more than the file holds"};

        if (isId (chunk.id, "fmt ") && layout.format.isEmpty())
        {
            if (chunk.size < 16)
                return {true, "its format chunk is too short"};
            const auto kept =
                static_cast<size_t> (juce::jmin (static_cast<juce::int64> (chunk.size), formatBytesKept));
            layout.format.setSize (kept);
            if (!in.readAt (chunk.contentStart, layout.format.getData(), static_cast<int> (kept)))
                return {true, "its format chunk is cut short"};
        }
    }

    if (layout.format.isEmpty())
        return {true, "it has no format chunk"};
    if (layout.dataStart < 0)
        return {true, "it has no data chunk"};
    return {true, {}};
}

// The sample forms the framework's WAV reader decodes: integers of 8, 16, 24 or 32 bits and
// 32-bit floats, plainly or in the extensible format.
juce::String formatProblem (const juce::MemoryBlock& format)
{
    const auto* bytes = static_cast<const char*> (format.getData());
    const auto tag = juce::ByteOrder::littleEndianShort (bytes);
    const auto channels = juce::ByteOrder::littleEndianShort (bytes + 2);
    const auto bits = juce::ByteOrder::littleEndianShort (bytes + 14);

    bool isFloat = tag == 3;
    bool known = tag == 1 || tag == 3;
    if (tag == 0xfffe && format.getSize() >= 40)
    {
        // The sub-format's GUID: its first two bytes give the kind, the rest is shared.
        static constexpr unsigned char pcmTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                      0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
        static constexpr unsigned char ambisonicTail[14] = {0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86,
                                                            0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00};
        const auto kind = juce::ByteOrder::littleEndianShort (bytes + 24);
        const auto* tail = bytes + 26;
        if ((kind == 1 || kind == 3) && std::memcmp (tail, pcmTail, 14) == 0)
        {
            known = true;
            isFloat = kind == 3;
        }
        else if (kind == 1 && std::memcmp (tail, ambisonicTail, 14) == 0)
            known = true;
    }

    const auto bitsOk = isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!known || !bitsOk)
        return "its samples (format " + juce::String::toHexString (static_cast<int> (tag)) + ", " +
               juce::String (bits) + " bits) are of a kind it cannot read";
    if (channels < 1)
        return "it has no channels";
    const auto rate = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (rate == 0)
        return "it has no sample rate";
    // The framework's reader takes the layout from the channels and bits alone.
    const auto frameBytes = static_cast<juce::uint64> (channels) * (bits / 8u);
    const auto blockAlign = juce::ByteOrder::littleEndianShort (bytes + 12);
    const auto byteRate = juce::ByteOrder::littleEndianInt (bytes + 8);
    if (blockAlign != frameBytes)
        return "its format chunk gives frames of " + juce::String (blockAlign) +
               " bytes, but its channels and bits make " + juce::String (frameBytes);
    if (byteRate != frameBytes * rate)
        return "its format chunk gives " + juce::String (byteRate) +
               " bytes per second, but its rate and frames make " + juce::String (frameBytes * rate);
    return {};
}

// A plain WAV header of the file's format and samples.
juce::MemoryBlock wavHeader (const WavLayout& layout)
{
    juce::MemoryBlock header;
    juce::MemoryOutputStream out (header, false);
    const auto formatSize = static_cast<int> (layout.format.getSize());
    const auto pad = formatSize & 1;
    const auto rf64 = layout.dataBytes > 0xffffff00u;
    const auto riffSize =
        static_cast<juce::uint64> (4 + (rf64 ? 36 : 0) + 8 + formatSize + pad + 8) + layout.dataBytes;

    out.write (rf64 ? "RF64" : "RIFF", 4);
    out.writeInt (rf64 ? -1 : static_cast<int> (riffSize));
    out.write ("WAVE", 4);
    if (rf64)
    {
        out.write ("ds64", 4);
        out.writeInt (28);
        out.writeInt64 (static_cast<juce::int64> (riffSize));
        out.writeInt64 (static_cast<juce::int64> (layout.dataBytes));
        out.writeInt64 (0);
        out.writeInt (0);
    }
    out.write ("fmt ", 4);
    out.writeInt (formatSize);
    out.write (layout.format.getData(), layout.format.getSize());
    if (pad != 0)
        out.writeByte (0);
    out.write ("data", 4);
    out.writeInt (rf64 ? -1 : static_cast<int> (layout.dataBytes));
    out.flush();
    return header;
}

// The file as the framework's reader sees it: a header made here, then the bytes of the file
// from where its samples lie.
class SplicedView : public juce::InputStream
{
public:
    SplicedView (OpenedFile& file, juce::MemoryBlock headerMade, juce::int64 start, juce::uint64 bytes)
        : source (file.createStream()), header (std::move (headerMade)), dataStart (start)
    {
        total = static_cast<juce::int64> (header.getSize()) + static_cast<juce::int64> (bytes);
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit<juce::int64> (0, total, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int done = 0;
        const auto headerSize = static_cast<juce::int64> (header.getSize());
        if (position < headerSize && maxBytes > 0)
        {
            const auto n = static_cast<int> (juce::jmin<juce::int64> (headerSize - position, maxBytes));
            std::memcpy (out, static_cast<const char*> (header.getData()) + position,
                         static_cast<size_t> (n));
            position += n;
            done += n;
        }
        const auto wanted = static_cast<int> (juce::jmin<juce::int64> (maxBytes - done, total - position));
        if (wanted > 0 && source->setPosition (dataStart + position - headerSize))
        {
            const auto got = source->read (out + done, wanted);
            if (got > 0)
            {
                position += got;
                done += got;
            }
        }
        return done;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    juce::MemoryBlock header;
    juce::int64 dataStart = 0;
    juce::int64 position = 0;
    juce::int64 total = 0;
};

// Most bytes the metadata blocks of a FLAC file may take: several pictures of the largest size a
// block holds (16 MB) fit, and no real file comes near it.
constexpr juce::uint64 largestFlacMetadata = 64 << 20;

// Where the parts of a FLAC file lie, from its metadata blocks' headers alone.
struct FlacLayout
{
    bool isFlac = false; // "fLaC" at the start, or after an ID3v2 tag
    juce::String problem;
    char streamInfo[34] = {};
    juce::uint64 claimedSamples = 0; // as the stream information gives them: 36 bits
    juce::int64 framesStart = -1;
};

FlacLayout flacLayout (ChunkReader& in)
{
    FlacLayout layout;
    const auto fileSize = static_cast<juce::uint64> (in.getSize());
    juce::uint64 position = 0;
    char head[10];
    if (in.readAt (0, head, 10) && std::memcmp (head, "ID3", 3) == 0)
    {
        // Its size: four bytes of seven bits each, then a footer of ten bytes when flagged.
        juce::uint64 size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | static_cast<juce::uint64> (head[i] & 0x7f);
        position = 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
    }
    char mark[4];
    if (!in.readAt (position, mark, 4) || !isId (mark, "fLaC"))
        return layout;
    layout.isFlac = true;
    position += 4;
    const auto metadataStart = position;

    char block[4];
    if (!in.readAt (position, block, 4) || (block[0] & 0x7f) != 0 ||
        !in.readAt (position + 4, layout.streamInfo, 34))
    {
        layout.problem = "its FLAC header cannot be read";
        return layout;
    }
    const auto* info = reinterpret_cast<const juce::uint8*> (layout.streamInfo);
    layout.claimedSamples = (static_cast<juce::uint64> (info[13] & 0x0f) << 32) |
                            static_cast<juce::uint64> (juce::ByteOrder::bigEndianInt (info + 14));

    // Each block's header gives its size; the blocks themselves are never read.
    for (auto last = false; !last;)
    {
        if (!in.readAt (position, block, 4))
        {
            layout.problem = "its metadata ends before its audio starts";
            return layout;
        }
        last = (block[0] & 0x80) != 0;
        // The stream information comes once; zeros after it (a hole) read as more of it.
        if (position > metadataStart && (block[0] & 0x7f) == 0)
        {
            layout.problem = "its FLAC stream is damaged after 0 of " +
                             juce::String (static_cast<juce::int64> (layout.claimedSamples)) + " samples";
            return layout;
        }
        const auto size = (static_cast<juce::uint64> (static_cast<juce::uint8> (block[1])) << 16) |
                          (static_cast<juce::uint64> (static_cast<juce::uint8> (block[2])) << 8) |
                          static_cast<juce::uint64> (static_cast<juce::uint8> (block[3]));
        const auto end = position + 4 + size;
        if (end > fileSize)
        {
            layout.problem = "its metadata block at byte " + juce::String (position) + " claims " +
                             juce::String (size) + " bytes, more than the file holds";
            return layout;
        }
        if (end - metadataStart > largestFlacMetadata)
        {
            layout.problem = "its metadata takes more than " + juce::String (largestFlacMetadata) +
                             " bytes, more than any FLAC file needs";
            return layout;
        }
        position = end;
    }
    layout.framesStart = static_cast<juce::int64> (position);
    return layout;
}

// The stream information alone, then the frames: the other metadata blocks are nothing a
// reader of the samples needs.
juce::MemoryBlock flacHeader (const FlacLayout& layout)
{
    juce::MemoryBlock header;
    header.append ("fLaC", 4);
    const char block[4] = {static_cast<char> (0x80), 0, 0, 34};
    header.append (block, 4);
    header.append (layout.streamInfo, 34);
    return header;
}

std::unique_ptr<SplicedView> flacView (OpenedFile& file, const FlacLayout& layout)
{
    return std::make_unique<SplicedView> (file, flacHeader (layout), layout.framesStart,
                                          static_cast<juce::uint64> (file.getSize() - layout.framesStart));
}

// Decodes the FLAC stream up to the samples its header claims: the framework's reader pads with
// silence where its decoder stops, keeps the decoder's complaints to itself and scales every
// frame by the header's sample size and channels, whatever the frame holds. What follows the
// claimed samples (a tag, padding) is never read by the framework, so it is not looked at.
juce::String flacProblem (OpenedFile& file, const FlacLayout& layout, const juce::AudioFormatReader& reader)
{
    const auto claimedSamples = layout.claimedSamples;
    if (claimedSamples == 0)
        return {}; // the framework's reader counted them by decoding the stream already
    const auto view = flacView (file, layout);
    struct Check
    {
        juce::InputStream& stream;
        juce::int64 position = 0;
        // Where the last frame was read to, and the most a frame with what the decoder reads
        // ahead may take: zeros in a frame's residual read as an endless code, so a frame cut
        // short and followed by a hole is never done otherwise.
        juce::int64 lastFrameEnd = 0, frameBound = 0;
        juce::uint64 claimed = 0, decoded = 0;
        bool damaged = false, complete = false;
        unsigned int headerBits = 0, headerChannels = 0;
        juce::String disagreement;
    } check{*view, 0, 0, 0, 0, 0, false, false, 0, 0, {}};
    check.claimed = claimedSamples;
    check.headerBits = reader.bitsPerSample;
    check.headerChannels = reader.numChannels;
    check.frameBound = 65535LL * reader.numChannels * (reader.bitsPerSample + 1) / 8 + (2 << 20);

    const auto read = [] (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
    {
        auto& c = *static_cast<Check*> (data);
        // A damaged stream is refused whatever follows, and a frame that takes more than any frame
        // can is damaged; the decoder would read all of it (a hole of gigabytes).
        if (c.damaged || c.position - c.lastFrameEnd > c.frameBound)
        {
            c.damaged = true;
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }
        const auto got = c.stream.setPosition (c.position)
                             ? c.stream.read (buffer, static_cast<int> (juce::jmin<size_t> (*bytes, 1 << 20)))
                             : -1;
        *bytes = got > 0 ? static_cast<size_t> (got) : 0;
        c.position += juce::jmax (got, 0);
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                       : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    };
    const auto write =
        [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* data)
    {
        auto& c = *static_cast<Check*> (data);
        const auto& header = frame->header;
        if (c.disagreement.isEmpty() && header.bits_per_sample != c.headerBits)
            c.disagreement = "its frames hold samples of " + juce::String (header.bits_per_sample) +
                             " bits, but its header gives " + juce::String (c.headerBits);
        else if (c.disagreement.isEmpty() && header.channels != c.headerChannels)
            c.disagreement = "its frames hold " + juce::String (header.channels) +
                             " channels, but its header gives " + juce::String (c.headerChannels);
        if (c.disagreement.isNotEmpty())
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        c.decoded += header.blocksize;
        c.lastFrameEnd = c.position;
        // Every claimed sample is here: the audio is whole, whatever follows it.
        c.complete = !c.damaged && c.decoded >= c.claimed;
        return c.complete ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
                          : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
    { static_cast<Check*> (data)->damaged = true; };

    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return "its decoder cannot be made";
    auto ok =
        FLAC__stream_decoder_init_stream (decoder, read, nullptr, nullptr, nullptr, nullptr, write, nullptr,
                                          error, &check) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    ok = ok && FLAC__stream_decoder_process_until_end_of_stream (decoder);
    FLAC__stream_decoder_delete (decoder);

    const auto claimedText = juce::String (static_cast<juce::int64> (claimedSamples));
    if (check.complete)
        return {};
    if (check.disagreement.isNotEmpty())
        return check.disagreement;
    if (!ok || check.damaged)
        return "its FLAC stream is damaged after " + juce::String (check.decoded) + " of " + claimedText +
               " samples";
    return "its FLAC stream breaks off after " + juce::String (check.decoded) + " of " + claimedText +
           " samples";
}

// Ogg holding FLAC, which the framework reads under no name: its first packet starts "\x7fFLAC".
bool isOggFlac (ChunkReader& in)
{
    char page[27];
    if (!in.readAt (0, page, 27) || !isId (page, "OggS"))
        return false;
    char packet[5];
    return in.readAt (27 + static_cast<juce::uint8> (page[26]), packet, 5) && std::memcmp (packet,
                                                                                           "\x7f"
                                                                                           "FLAC",
                                                                                           5) == 0;
}

// What an AIFF file's chunks say about reading it.
struct AiffLayout
{
    juce::String soundProblem;       // what is wrong with its sound chunk
    juce::int64 dataStart = -1;      // where the samples start
    juce::String compressionProblem; // a compression its reader decodes none of
};

// The compression an AIFF-C common chunk names when the framework's reader decodes none of it,
// in words ("µ-law (ulaw)"); empty otherwise.
juce::String compressionProblem (ChunkReader& in, const Chunk& common)
{
    char kind[4];
    if (common.size <= 18 || !in.readAt (common.contentStart + 18, kind, 4))
        return {};
    for (const auto* decoded : {"NONE", "twos", "sowt", "fl32", "FL32"})
        if (isId (kind, decoded))
            return {};
    static const std::pair<const char*, const char*> names[] = {
        {"ulaw", "\u00b5-law"}, {"ULAW", "\u00b5-law"},           {"alaw", "A-law"},
        {"ALAW", "A-law"},      {"fl64", "64-bit float"},         {"FL64", "64-bit float"},
        {"ima4", "IMA ADPCM"},  {"in24", "little-endian 24-bit"}, {"in32", "little-endian 32-bit"}};
    juce::String named;
    for (const auto& [id, words] : names)
        if (isId (kind, id))
            named = juce::String (juce::CharPointer_UTF8 (words)) + " ";
    return "its AIFF-C compression " + named + "(" + idText (kind) + ") is not supported";
}

// The framework's AIFF reader takes the sound chunk's data offset as a signed number and reads
// wherever it points, before the chunk or past the file, as samples. Its walk ends where the
// FORM chunk says, and the last sound chunk there gives the samples; the first common chunk of an
// AIFF-C file names its compression.
AiffLayout aiffLayout (ChunkReader& in)
{
    AiffLayout layout;
    const auto fileSize = static_cast<juce::uint64> (in.getSize());
    char head[12];
    if (!in.readAt (0, head, 8))
        return layout;
    const auto isAifc = in.readAt (0, head, 12) && isId (head + 8, "AIFC");
    ChunkWalk walk (
        in, 12,
        juce::jmin (fileSize, 8 + static_cast<juce::uint64> (juce::ByteOrder::bigEndianInt (head + 4))),
        true);
    auto commonSeen = false;
    for (Chunk chunk; walk.next (chunk);)
    {
        if (isAifc && !commonSeen && isId (chunk.id, "COMM"))
        {
            commonSeen = true;
            layout.compressionProblem = compressionProblem (in, chunk);
        }
        if (!isId (chunk.id, "SSND") || layout.soundProblem.isNotEmpty())
            continue;
        char offsetBytes[4];
        if (chunk.size < 8 || !in.readAt (chunk.contentStart, offsetBytes, 4))
        {
            layout.soundProblem = "its sound chunk is cut short";
            continue;
        }
        const auto offset = static_cast<juce::uint64> (juce::ByteOrder::bigEndianInt (offsetBytes));
        if (chunk.contentStart + 8 + offset > fileSize)
            layout.soundProblem = "its sound data offset of " + juce::String (offset) +
                                  " bytes points past the end of the file";
        else if (offset > chunk.size - 8)
            layout.soundProblem = "its sound data offset of " + juce::String (offset) +
                                  " bytes points past the end of its sound chunk";
        else
            layout.dataStart = static_cast<juce::int64> (chunk.contentStart + 8 + offset);
    }
    return layout;
}

// Why no basic format made a reader for the file, from its first bytes and its name.
juce::String unreadableReason (juce::AudioFormatManager& formats, const juce::File& file, ChunkReader& in)
{
    if (in.getSize() == 0)
        return "it is empty";
    char head[12] = {};
    const auto got = in.readAt (0, head, 12) ? 12 : in.readAt (0, head, 4) ? 4 : 0;
    const auto kindOf = [&]() -> std::pair<juce::String, juce::String> // as said, and the format's name
    {
        if (got >= 12 && isId (head, "FORM") && (isId (head + 8, "AIFF") || isId (head + 8, "AIFC")))
            return {"AIFF", juce::AiffAudioFormat().getFormatName()};
        if (got >= 4 && isId (head, "fLaC"))
            return {"FLAC", juce::FlacAudioFormat().getFormatName()};
        if (got >= 4 && isId (head, "OggS"))
            return {"Ogg Vorbis", juce::OggVorbisAudioFormat().getFormatName()};
        return {};
    };
    const auto [kind, formatName] = kindOf();
    if (kind.isEmpty())
        return "it is not a WAV, AIFF, FLAC or Ogg Vorbis file";
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        if (auto* format = formats.getKnownFormat (i);
            format->getFormatName() == formatName && !format->canHandleFile (file))
            return "it holds " + kind + " audio, but its name does not end in " +
                   format->getFileExtensions().joinIntoString (" or ");
    if (kind == "AIFF")
        if (const auto compression = aiffLayout (in).compressionProblem; compression.isNotEmpty())
            return compression;
    return "its " + kind + " header cannot be read";
}
} // namespace

namespace
{
// A FLAC file's reader sees its stream information and frames alone, and only once its metadata
// is known to end within the file and the bound.
std::unique_ptr<juce::AudioFormatReader> makeBasicReader (const juce::File& name, OpenedFile& file,
                                                          const FlacLayout& flac)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (!format->canHandleFile (name))
            continue;
        const auto isFlac = format->getFormatName() == juce::FlacAudioFormat().getFormatName();
        if (isFlac && (!flac.isFlac || flac.problem.isNotEmpty()))
            continue;
        // Buffered: the framework's readers walk a file's chunks a few bytes at a time.
        std::unique_ptr<juce::InputStream> source;
        if (isFlac)
            source = flacView (file, flac);
        else
            source = file.createStream();
        auto stream = std::make_unique<juce::BufferedInputStream> (source.release(), 1 << 16, true);
        if (auto* reader = format->createReaderFor (stream.get(), false))
        {
            stream.release();
            std::unique_ptr<juce::AudioFormatReader> made (reader);
            // The framework keeps 32 bits of the 36 the stream information gives; a count of 0
            // it has counted from the frames.
            if (isFlac && flac.claimedSamples > 0)
                made->lengthInSamples = static_cast<juce::int64> (flac.claimedSamples);
            return made;
        }
    }
    return nullptr;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> createBasicReader (const juce::File& name, OpenedFile& file)
{
    ChunkReader in (file);
    return makeBasicReader (name, file, flacLayout (in));
}

juce::String audioHeaderProblem (const juce::AudioFormatReader& reader)
{
    if (reader.numChannels < 1)
        return "it has no channels";
    if (reader.numChannels > static_cast<unsigned int> (largestAudioFileChannels))
        return "it has " + juce::String (reader.numChannels) + " channels, more than " +
               juce::String (largestAudioFileChannels);

    if (reader.getFormatName() == juce::AiffAudioFormat().getFormatName())
    {
        const auto bits = reader.bitsPerSample;
        const auto decoded =
            reader.usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
        if (!decoded)
            return "its samples (" + juce::String (bits) +
                   (reader.usesFloatingPointData ? "-bit floats" : " bits") +
                   ") are of a kind it cannot read";
    }
    return {};
}

juce::Result openCheckedAudioFile (const juce::File& file, CheckedAudioFile& opened, bool checkHeld,
                                   double longestSeconds)
{
    opened = {};
    const auto refuse = [&opened] (const juce::String& problem)
    {
        opened.reader.reset();
        return juce::Result::fail (problem);
    };
    // Checked before a whole FLAC stream is decoded.
    const auto isTooLong = [&opened, longestSeconds]
    {
        opened.tooLong = longestSeconds > 0.0 &&
                         (double)opened.reader->lengthInSamples > longestSeconds * opened.reader->sampleRate;
        return opened.tooLong;
    };
    const auto tooLong = "it is longer than " + juce::String (longestSeconds) + " seconds";
    std::shared_ptr<OpenedFile> source;
    if (const auto open = OpenedFile::open (file, source); open.failed())
    {
        opened.notOpened = true;
        return open;
    }
    ChunkReader in (*source);

    auto& samplesHeld = opened.samplesHeld;
    WavLayout layout;
    if (const auto scan = scanWav (in, layout); scan.isWav)
    {
        if (scan.problem.isNotEmpty())
            return refuse (scan.problem);
        if (const auto problem = formatProblem (layout.format); problem.isNotEmpty())
            return refuse (problem);

        auto view =
            std::make_unique<SplicedView> (*source, wavHeader (layout), layout.dataStart, layout.dataBytes);
        opened.reader.reset (juce::WavAudioFormat().createReaderFor (view.get(), false));
        if (opened.reader == nullptr)
        {
            opened.noFormat = true;
            return refuse ("its WAV header cannot be read");
        }
        view.release();
        if (const auto problem = audioHeaderProblem (*opened.reader); problem.isNotEmpty())
            return refuse (problem);
        if (isTooLong())
            return refuse (tooLong);

        const auto frameBytes =
            static_cast<juce::uint64> (opened.reader->numChannels) * (opened.reader->bitsPerSample / 8);
        const auto heldBytes =
            juce::jmin (layout.dataBytes, static_cast<juce::uint64> (layout.fileSize - layout.dataStart));
        samplesHeld = static_cast<juce::int64> (heldBytes / juce::jmax<juce::uint64> (frameBytes, 1));
    }
    else
    {
        if (isOggFlac (in))
        {
            opened.noFormat = true;
            return refuse ("it holds FLAC audio in an Ogg stream, which is not supported");
        }
        const auto flac = flacLayout (in);
        if (flac.problem.isNotEmpty())
            return refuse (flac.problem);
        opened.reader = makeBasicReader (file, *source, flac);
        if (opened.reader == nullptr)
        {
            opened.noFormat = true;
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            return refuse (unreadableReason (formats, file, in));
        }
        if (const auto problem = audioHeaderProblem (*opened.reader); problem.isNotEmpty())
            return refuse (problem);
        if (isTooLong())
            return refuse (tooLong);
        samplesHeld = opened.reader->lengthInSamples;
        const auto formatName = opened.reader->getFormatName();
        if (formatName == juce::FlacAudioFormat().getFormatName())
            if (const auto problem = flacProblem (*source, flac, *opened.reader); problem.isNotEmpty())
                return refuse (problem);
        if (formatName == juce::AiffAudioFormat().getFormatName())
        {
            const auto aiff = aiffLayout (in);
            if (aiff.soundProblem.isNotEmpty())
                return refuse (aiff.soundProblem);
            // The framework pads what the file does not hold with silence.
            const auto frameBytes = static_cast<juce::int64> (opened.reader->numChannels) *
                                    static_cast<juce::int64> (opened.reader->bitsPerSample / 8);
            if (aiff.dataStart >= 0 && frameBytes > 0)
                samplesHeld = juce::jmin (samplesHeld, (source->getSize() - aiff.dataStart) / frameBytes);
        }
    }

    const auto claimed = opened.reader->lengthInSamples;
    if (claimed < 0)
        return refuse ("its header claims " + juce::String (claimed) + " samples");
    if (const auto problem = heldSamplesProblem (opened); checkHeld && problem.isNotEmpty())
        return refuse (problem);
    return juce::Result::ok();
}

juce::String heldSamplesProblem (const CheckedAudioFile& opened)
{
    if (opened.reader == nullptr || opened.samplesHeld >= opened.reader->lengthInSamples)
        return {};
    return "its header claims " + juce::String (opened.reader->lengthInSamples) +
           " samples, the file holds " + juce::String (opened.samplesHeld);
}
} // namespace qs::core
