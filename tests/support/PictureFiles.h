#pragma once

// Good pictures for the decoder's tests and its fuzzer's seeds: a colour ramp, encoded by the
// framework's writers or by libjpeg with the layouts the framework's writer never makes.
// Header-only, so that the fuzzer builds it without the test support library.
#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace qs::test
{
inline juce::Image rampPicture (juce::Image::PixelFormat format, int width = 37, int height = 21)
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

// The picture in the format's file form; empty when the writer fails.
inline std::vector<unsigned char> encodedPicture (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    if (!format.writeImageToStream (image, out))
        return {};
    const auto* data = static_cast<const unsigned char*> (out.getData());
    return std::vector<unsigned char> (data, data + out.getDataSize());
}

// The ramp as a JPEG written by libjpeg: progressive or not, its colour at full size (subsampling
// 1) or halved both ways (2), or grey.
inline std::vector<unsigned char> libjpegPicture (int width, int height, bool progressive, int subsampling,
                                                  bool grey = false)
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
        for (int x = 0; x < width; ++x)
        {
            if (grey)
                line[(size_t)x] = (JSAMPLE)(x * 7 + y * 12);
            else
            {
                line[(size_t)x * 3] = (JSAMPLE)(x * 7);
                line[(size_t)x * 3 + 1] = (JSAMPLE)(y * 12);
                line[(size_t)x * 3 + 2] = (JSAMPLE)(x * y);
            }
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines (&info, &row, 1);
    }
    jpeg_finish_compress (&info);
    jpeg_destroy_compress (&info);
    std::vector<unsigned char> bytes (out, out + outSize);
    std::free (out);
    return bytes;
}
} // namespace qs::test
