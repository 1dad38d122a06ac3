// Feeds arbitrary bytes to the theme pictures' decoder (damaged PNG, JPEG and GIF files). What it
// gives must be a picture within the pixel bound whose header reads, or no picture and a reason.
// In every other run (inputs of even length) a PNG's chunk checksums are made right first, so that
// mutations reach past libpng's checksum test into its decoding.
// With --write-seeds=FOLDER it writes good pictures of each format and layout as seeds.
#include "SeedFlag.h"
#include "gui/editor/PictureDecoder.h"
#include "support/PictureFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
using Bytes = std::vector<unsigned char>;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "picture decoder: %s\n", what);
    std::abort();
}

juce::uint32 bigEndian32 (const unsigned char* p)
{
    return (juce::uint32)p[0] << 24 | (juce::uint32)p[1] << 16 | (juce::uint32)p[2] << 8 | p[3];
}

void fixPngChecksums (Bytes& png)
{
    if (png.size() < 8 || std::memcmp (png.data() + 1, "PNG", 3) != 0)
        return;
    for (size_t at = 8; at + 12 <= png.size();)
    {
        const size_t length = bigEndian32 (png.data() + at);
        if (length > png.size() - at - 12)
            return;
        const auto crc = crc32 (crc32 (0, nullptr, 0), png.data() + at + 4, (uInt)(length + 4));
        for (int i = 0; i < 4; ++i)
            png[at + 8 + length + (size_t)i] = (unsigned char)(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

Bytes encoded (juce::ImageFileFormat& format, const juce::Image& image)
{
    auto bytes = qs::test::encodedPicture (format, image);
    if (bytes.empty())
        fail ("a seed could not be written");
    return bytes;
}

void writeSeeds (const std::string& folder)
{
    const juce::File target (folder);
    if (!target.createDirectory())
        fail ("the seed folder could not be made");
    juce::PNGImageFormat png;
    juce::JPEGImageFormat baseline;
    // An interlaced 3 x 2 frame of a four-colour palette, index 1 transparent, and a plain one.
    const Bytes interlacedGif{'G',  'I', 'F', '8',  '9',  'a', 3,  0,   2,    0,    0x81, 0,    0,
                              0xFF, 0,   0,   0,    0xFF, 0,   0,  0,   0xFF, 0xFF, 0xFF, 0xFF, '!',
                              0xF9, 4,   1,   0,    0,    1,   0,  ',', 0,    0,    0,    0,    3,
                              0,    2,   0,   0x40, 2,    4,   68, 20,  48,   5,    0,    ';'};
    auto plainGif = interlacedGif;
    plainGif[42] = 0; // the image's flags: not interlaced
    const std::vector<std::pair<const char*, Bytes>> seeds{
        {"rgb.png", encoded (png, qs::test::rampPicture (juce::Image::RGB))},
        {"argb.png", encoded (png, qs::test::rampPicture (juce::Image::ARGB, 19, 11))},
        {"baseline.jpg", encoded (baseline, qs::test::rampPicture (juce::Image::RGB))},
        {"progressive.jpg", qs::test::libjpegPicture (37, 21, true, 1)},
        {"progressive420.jpg", qs::test::libjpegPicture (33, 17, true, 2)},
        {"grey.jpg", qs::test::libjpegPicture (24, 9, false, 1, true)},
        {"interlaced.gif", interlacedGif},
        {"plain.gif", plainGif},
    };
    for (const auto& [name, bytes] : seeds)
        if (!target.getChildFile (name).replaceWithData (bytes.data(), bytes.size()))
            fail ("a seed could not be written");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    writeSeedsWhenAsked (*argc, *argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Bytes bytes (data, data + size);
    if (size % 2 == 0)
        fixPngChecksums (bytes);
    juce::String problem;
    const auto image = qs::gui::picture::decode (bytes.data(), bytes.size(), problem);
    if (!image.isValid())
    {
        if (problem.isEmpty())
            fail ("no picture and no reason");
        return 0;
    }
    if ((juce::int64)image.getWidth() * image.getHeight() > qs::gui::picture::largestPixelCount)
        fail ("a picture past the pixel bound");
    qs::gui::picture::Header header;
    if (qs::gui::picture::readHeader (bytes.data(), bytes.size(), header).failed())
        fail ("a picture whose header does not read");
    return 0;
}
