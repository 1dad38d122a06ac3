// Feeds arbitrary bytes to the theme pictures' decoder (damaged PNG, JPEG and GIF files). What it
// gives must be a picture within the pixel bound whose header reads, or no picture and a reason.
// In every other run (inputs of even length) a PNG's chunk checksums are made right first, so that
// mutations reach past libpng's checksum test into its decoding.
// With --write-seeds=FOLDER it writes good pictures of each format and layout as seeds.
#include "gui/editor/PictureDecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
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

juce::Image rampPicture (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 12),
                                            (juce::uint8) (x * y),
                                            (juce::uint8) (format == juce::Image::ARGB ? 40 + x * 5 : 255)));
    return image;
}

Bytes encoded (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    if (!format.writeImageToStream (image, out))
        fail ("a seed could not be written");
    const auto* p = static_cast<const unsigned char*> (out.getData());
    return Bytes (p, p + out.getDataSize());
}

// A JPEG libjpeg writes: progressive or not, colour subsampled or not, or grey.
Bytes jpeg (int width, int height, bool progressive, int subsampling, bool grey)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error (&errors);
    jpeg_create_compress (&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest (&info, &out, &outSize);
    info.image_width = (JDIMENSION)width;
    info.image_height = (JDIMENSION)height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults (&info);
    if (!grey)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = subsampling;
    if (progressive)
        jpeg_simple_progression (&info);
    jpeg_start_compress (&info, TRUE);
    std::vector<JSAMPLE> line ((size_t)width * (size_t)info.input_components);
    for (int y = 0; y < height; ++y)
    {
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = (JSAMPLE)(i * 5 + (size_t)y * 9);
        JSAMPROW row = line.data();
        jpeg_write_scanlines (&info, &row, 1);
    }
    jpeg_finish_compress (&info);
    jpeg_destroy_compress (&info);
    Bytes bytes (out, out + outSize);
    std::free (out);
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
        {"rgb.png", encoded (png, rampPicture (juce::Image::RGB, 37, 21))},
        {"argb.png", encoded (png, rampPicture (juce::Image::ARGB, 19, 11))},
        {"baseline.jpg", encoded (baseline, rampPicture (juce::Image::RGB, 37, 21))},
        {"progressive.jpg", jpeg (37, 21, true, 1, false)},
        {"progressive420.jpg", jpeg (33, 17, true, 2, false)},
        {"grey.jpg", jpeg (24, 9, false, 1, true)},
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
    const std::string flag = "--write-seeds=";
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp ((*argv)[i], flag.c_str(), flag.size()) == 0)
        {
            writeSeeds ((*argv)[i] + flag.size());
            std::exit (0);
        }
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
