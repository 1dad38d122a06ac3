#pragma once

#include <string>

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
} // namespace qs::test
