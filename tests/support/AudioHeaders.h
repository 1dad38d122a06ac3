#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qs::test
{
// Hand-made audio files whose headers may claim what a writer never would, as byte strings.

inline std::string littleEndian (unsigned long value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += static_cast<char> ((value >> (8 * i)) & 0xff);
    return text;
}

inline std::string bigEndian (unsigned long value, int bytes)
{
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text += static_cast<char> ((value >> (8 * i)) & 0xff);
    return text;
}

// A 48 kHz integer WAV file whose header claims the channels and bits; frames of zero samples.
inline std::string wavWithHeader (int channels, int bits, int frames)
{
    const auto frameBytes = static_cast<unsigned long> (channels) * static_cast<unsigned long> (bits / 8);
    const auto format = littleEndian (1, 2) + littleEndian (static_cast<unsigned long> (channels), 2) +
                        littleEndian (48000, 4) + littleEndian (48000 * frameBytes, 4) +
                        littleEndian (frameBytes, 2) + littleEndian (static_cast<unsigned long> (bits), 2);
    const std::string data (frameBytes * static_cast<unsigned long> (frames), '\0');
    const auto chunks =
        "fmt " + littleEndian (format.size(), 4) + format + "data" + littleEndian (data.size(), 4) + data;
    return "RIFF" + littleEndian (4 + chunks.size(), 4) + "WAVE" + chunks;
}

// A 48 kHz AIFF file whose header claims the channels and bits; the samples as given.
inline std::string aiffWithHeader (int channels, int bits, int frames, const std::string& samples)
{
    const auto common = bigEndian (static_cast<unsigned long> (channels), 2) +
                        bigEndian (static_cast<unsigned long> (frames), 4) +
                        bigEndian (static_cast<unsigned long> (bits), 2) +
                        std::string ("\x40\x0e\xbb\x80\0\0\0\0\0\0", 10);
    const auto sound = bigEndian (0, 4) + bigEndian (0, 4) + samples;
    const auto chunks = "COMM" + bigEndian (18, 4) + common + "SSND" + bigEndian (sound.size(), 4) + sound;
    return "FORM" + bigEndian (4 + chunks.size(), 4) + "AIFF" + chunks;
}
// Byte strings of damaged WAV, AIFF, FLAC and MIDI files, as the bad-input tests build them.
namespace audio_bytes
{
using Bytes = std::string;

inline Bytes le32 (juce::uint32 v)
{
    return {static_cast<char> (v), static_cast<char> (v >> 8), static_cast<char> (v >> 16),
            static_cast<char> (v >> 24)};
}

inline Bytes le16 (int v)
{
    return {static_cast<char> (v), static_cast<char> (v >> 8)};
}

inline Bytes be32 (juce::uint32 v)
{
    return {static_cast<char> (v >> 24), static_cast<char> (v >> 16), static_cast<char> (v >> 8),
            static_cast<char> (v)};
}

inline Bytes be16 (int v)
{
    return {static_cast<char> (v >> 8), static_cast<char> (v)};
}

// A chunk whose size field may claim other than what it holds.
inline Bytes chunk (const char* id, const Bytes& body, std::optional<juce::uint32> claimed = {})
{
    auto bytes = Bytes (id, 4) + le32 (claimed.value_or (static_cast<juce::uint32> (body.size()))) + body;
    if (body.size() % 2 != 0 && !claimed.has_value())
        bytes += '\0';
    return bytes;
}

inline Bytes riff (const Bytes& chunks)
{
    return "RIFF" + le32 (static_cast<juce::uint32> (4 + chunks.size())) + "WAVE" + chunks;
}

inline Bytes format (int tag, int channels, juce::uint32 rate, int bits)
{
    const auto frame = channels * juce::jmax (bits, 8) / 8;
    return le16 (tag) + le16 (channels) + le32 (rate) + le32 (rate * static_cast<juce::uint32> (frame)) +
           le16 (frame) + le16 (bits);
}

inline constexpr int toneSamples = 4800;

// 0.1 s of a 16-bit mono sine at half scale.
inline Bytes toneData()
{
    Bytes data;
    for (int i = 0; i < toneSamples; ++i)
        data += le16 (static_cast<int> (std::lround (16383.0 * std::sin (0.05 * i))));
    return data;
}

inline Bytes toneFormat()
{
    return format (1, 1, 48000, 16);
}

// A format-1 MIDI file of one track: a note on, and its note off after the given ticks.
inline Bytes midiFile (int division, juce::uint32 noteTicks, juce::uint32 headerLength = 6)
{
    Bytes delta;
    for (auto v = noteTicks;; v >>= 7)
    {
        delta.insert (delta.begin(), static_cast<char> ((v & 0x7f) | (delta.empty() ? 0 : 0x80)));
        if (v < 0x80)
            break;
    }
    const auto track = Bytes ("\x00\x90\x3c\x64", 4) + delta + Bytes ("\x80\x3c\x00\x00\xff\x2f\x00", 7);
    return "MThd" + be32 (headerLength) + be16 (1) + be16 (1) + be16 (division) + "MTrk" +
           be32 (static_cast<juce::uint32> (track.size())) + track;
}

// A format-1 MIDI file of one track of the given events, ended by the file's end-of-track event.
inline Bytes midiTrackFile (const Bytes& events)
{
    const auto track = events + Bytes ("\x00\xff\x2f\x00", 4);
    return "MThd" + be32 (6) + be16 (1) + be16 (1) + be16 (960) + "MTrk" +
           be32 (static_cast<juce::uint32> (track.size())) + track;
}

// count note-ons at tick 0, cycling over the given notes and the 16 channels.
inline Bytes notesAtOnce (int count, int notes)
{
    Bytes events;
    for (int i = 0; i < count; ++i)
        events += Bytes (1, '\0') + static_cast<char> (0x90 | (i / notes) % 16) +
                  static_cast<char> (i % notes) + static_cast<char> (100);
    return midiTrackFile (events);
}

// A 48 kHz AIFF file whose header claims the given channels; the samples as given.
inline Bytes aiff (int channels, int bits, int frames, const Bytes& samples)
{
    const auto common = be16 (channels) + be32 (static_cast<juce::uint32> (frames)) + be16 (bits) +
                        Bytes ("\x40\x0e\xbb\x80\0\0\0\0\0\0", 10);
    const auto sound = be32 (0) + be32 (0) + samples;
    const auto chunks =
        "COMM" + be32 (18) + common + "SSND" + be32 (static_cast<juce::uint32> (sound.size())) + sound;
    return "FORM" + be32 (static_cast<juce::uint32> (4 + chunks.size())) + "AIFF" + chunks;
}

// A 48 kHz mono AIFF-C file of the 16-bit tone whose common chunk names the compression.
inline Bytes aifc (const char* compression)
{
    const auto common = be16 (1) + be32 (toneSamples) + be16 (16) +
                        Bytes ("\x40\x0e\xbb\x80\0\0\0\0\0\0", 10) + Bytes (compression, 4) +
                        Bytes ("\0\0", 2);
    const auto sound = be32 (0) + be32 (0) + toneData();
    const auto chunks = "FVER" + be32 (4) + be32 (0xa2805140u) + "COMM" +
                        be32 (static_cast<juce::uint32> (common.size())) + common + "SSND" +
                        be32 (static_cast<juce::uint32> (sound.size())) + sound;
    return "FORM" + be32 (static_cast<juce::uint32> (4 + chunks.size())) + "AIFC" + chunks;
}

// One second of a mono tone at half scale as FLAC.
inline Bytes flacTone (int bits = 16)
{
    juce::MemoryBlock block;
    {
        juce::AudioBuffer<float> tone (1, 48000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));
        auto* stream = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::FlacAudioFormat().createWriterFor (stream, 48000.0, 1, bits, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    return Bytes (static_cast<const char*> (block.getData()), block.getSize());
}

// The FLAC tone with its header's sample size changed; its frames still hold 16 bits.
inline Bytes flacToneWithHeaderBits (int bits)
{
    auto flac = flacTone();
    // STREAMINFO follows "fLaC" and its block header; the size less one takes five bits over
    // bytes 20 and 21.
    if (flac.size() < 22 || ((((flac[20] & 1) << 4) | ((flac[21] >> 4) & 0xf)) + 1) != 16)
        return {};
    const auto code = bits - 1;
    flac[20] = static_cast<char> ((flac[20] & ~1) | (code >> 4));
    flac[21] = static_cast<char> ((flac[21] & 0x0f) | ((code & 0xf) << 4));
    return flac;
}

// Writes the pieces at their places; what lies between them is a hole that takes no room.
inline bool writeSparse (const juce::File& file, const std::vector<std::pair<juce::int64, Bytes>>& pieces)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk())
        return false;
    for (const auto& [place, bytes] : pieces)
        if (!out.setPosition (place) || !out.write (bytes.data(), bytes.size()))
            return false;
    return true;
}

// The FLAC tone with blocks of a type put after its stream information, each of that many bytes
// (a hole), the tone's own blocks and frames after them.
inline bool writeFlacWithBlocks (const juce::File& file, int type, juce::uint32 blockBytes, int count)
{
    const auto flac = flacTone();
    const auto streamInfoIsLast = (flac[4] & 0x80) != 0;
    std::vector<std::pair<juce::int64, Bytes>> pieces{
        {0, flac.substr (0, 4) + static_cast<char> (flac[4] & 0x7f) + flac.substr (5, 37)}};
    juce::int64 place = 42;
    for (int i = 0; i < count; ++i)
    {
        const auto last = streamInfoIsLast && i == count - 1 ? 0x80 : 0;
        pieces.push_back ({place, static_cast<char> (type | last) + be32 (blockBytes).substr (1)});
        place += 4 + blockBytes;
    }
    pieces.push_back ({place, flac.substr (42)});
    return writeSparse (file, pieces);
}

// The mono 16-bit tone as AIFF whose sound chunk gives the data offset.
inline Bytes aiffWithSoundOffset (juce::uint32 offset)
{
    const auto tone = toneData();
    const auto common =
        be16 (1) + be32 (toneSamples) + be16 (16) + Bytes ("\x40\x0e\xbb\x80\0\0\0\0\0\0", 10);
    const auto sound = be32 (offset) + be32 (0) + tone;
    const auto chunks =
        "COMM" + be32 (18) + common + "SSND" + be32 (static_cast<juce::uint32> (sound.size())) + sound;
    return "FORM" + be32 (static_cast<juce::uint32> (4 + chunks.size())) + "AIFF" + chunks;
}
} // namespace audio_bytes
} // namespace qs::test
