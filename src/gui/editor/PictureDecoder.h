#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace qs::gui::picture
{
// Most pixels a picture may have: twice an 8K screen (7680 x 4320), about 66 million, or 265 MB
// once decoded.
constexpr juce::int64 largestPixelCount = 2LL * 7680 * 4320;

// Most memory decoding one picture may take, the decoded picture and the decoder's own whole-image
// buffers together: the largest picture at 4 bytes a pixel.
constexpr juce::int64 largestDecodingBytes = largestPixelCount * 4;

enum class Format
{
    none,
    png,
    jpeg,
    gif
};

struct Header
{
    Format format = Format::none;
    juce::int64 width = 0, height = 0;
};

// The format and size as the file's own header gives them: the PNG's IHDR, the JPEG's first frame
// header, the GIF's screen and its first image. Fails with the reason: no picture format this
// reads (or no bytes at all), a header cut short, no pixels, more than largestPixelCount pixels.
juce::Result readHeader (const void* data, size_t size, Header& header);

// Decodes a PNG, JPEG or GIF (its first frame) within largestPixelCount; a good picture decodes to
// the same pixels as the framework's own loaders give. A damaged one (a checksum that does not
// match, data cut short, a header the decoder refuses, a JPEG whose decoding would take more than
// largestDecodingBytes) gives no image and the reason, but a GIF or JPEG whose pixel data ends
// early shows what came; nothing of it can end the process.
juce::Image decode (const void* data, size_t size, juce::String& problem);
} // namespace qs::gui::picture
