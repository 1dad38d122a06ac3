/*
 * Decodes PNG, JPEG and GIF pictures held in memory into JUCE images, with limits on pixel count
 * and memory. decode first has readHeader recognise the format and check the size from a short
 * walk over the file, and only then calls the decoder for that format. Each decoder writes through
 * a Target, which owns the image and its open pixels. Failures travel back as an empty image with
 * a reason in problem; the libpng and libjpeg error handlers store that reason and jump to the
 * nearest setjmp frame. The GIF decoder is written out here and keeps what it has drawn when its
 * data ends early.
 */
#include "gui/editor/PictureDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <jpeglib.h>

#include <jerror.h>
#include <png.h>

// The framework's PNG loader returns from its error handler, which libpng does not allow: any
// damage in a file then jumps into a dead stack frame. Here libpng and libjpeg each jump back to
// a frame that is still live, and that frame holds nothing with a destructor: whatever must be
// destroyed lives in the caller.

namespace qs::gui::picture
{
namespace
{
juce::uint32 bigEndian32 (const unsigned char* p)
{
    return (juce::uint32)p[0] << 24 | (juce::uint32)p[1] << 16 | (juce::uint32)p[2] << 8 | p[3];
}

int bigEndian16 (const unsigned char* p)
{
    return p[0] << 8 | p[1];
}

int littleEndian16 (const unsigned char* p)
{
    return p[0] | p[1] << 8;
}

// The bound is tested by division because width * height could overflow. For positive whole
// numbers width > limit / height holds exactly when the product is over the limit: with a limit of
// 100 and a height of 30, 3 passes and 4 fails. The first check also keeps height from being zero
// in the division.
juce::Result sizeProblem (juce::int64 width, juce::int64 height)
{
    if (width < 1 || height < 1)
        return juce::Result::fail ("it has no pixels (" + juce::String (width) + " x " +
                                   juce::String (height) + ")");
    if (width > largestPixelCount / height)
        return juce::Result::fail (juce::String (width) + " x " + juce::String (height) +
                                   " pixels are more than the " + juce::String (largestPixelCount) +
                                   " a picture may have");
    return juce::Result::ok();
}

// Why a picture whose decoding would pass largestDecodingBytes is refused.
juce::String tooLargeToDecode()
{
    return "decoding it would take more than the " + juce::String (largestDecodingBytes) +
           " bytes a picture may use";
}

juce::Result cutShort()
{
    return juce::Result::fail ("its header is cut short");
}

juce::Result readPngHeader (const unsigned char* d, size_t size, Header& header)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The signature takes 8 bytes, the first chunk's length and type another 8, and the IHDR data
    // 13, so with 29 bytes every read below is in range.
    if (size < 8 + 8 + 13)
        return cutShort();
    if (std::memcmp (d, signature, 8) != 0 || bigEndian32 (d + 8) != 13 ||
        std::memcmp (d + 12, "IHDR", 4) != 0)
        return juce::Result::fail ("its PNG header is damaged");
    // The IHDR data starts at byte 16 with the width, then the height. PNG allows neither to pass
    // 2^31 - 1.
    header.width = bigEndian32 (d + 16);
    header.height = bigEndian32 (d + 20);
    if (header.width > 0x7fffffff || header.height > 0x7fffffff)
        return juce::Result::fail ("its PNG header is damaged");
    return sizeProblem (header.width, header.height);
}

// Markers C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
// conditioning). So C2, a progressive frame, counts, and C4 is stepped over like any other
// segment.
bool isFrameHeader (int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

juce::Result readJpegHeader (const unsigned char* d, size_t size, Header& header)
{
    // readHeader has already matched the two-byte start marker, so the walk begins behind it. Each
    // turn moves at forward by at least one byte, so the loop ends on any data.
    size_t at = 2;
    for (;;)
    {
        if (at >= size)
            return cutShort();
        if (d[at] != 0xFF)
            return juce::Result::fail ("its JPEG markers are damaged");
        // A marker may be preceded by any number of 0xFF fill bytes; the first other byte is its
        // code.
        while (at < size && d[at] == 0xFF)
            ++at;
        if (at >= size)
            return cutShort();
        const int marker = d[at++];
        // These markers stand alone with no length after them, so reading one would take the next
        // marker's bytes for a length.
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // At the end of the image or the start of its scan data, a frame header can no longer
        // follow in its proper place.
        if (marker == 0xD9 || marker == 0xDA)
            return juce::Result::fail ("it has no JPEG frame header");
        if (at + 2 > size)
            return cutShort();
        // The length counts its own two bytes and at still points to them, so at += length lands
        // on the next marker. A length below 2 contradicts itself. A jump past the end is caught
        // at the top of the loop.
        const auto length = (size_t)bigEndian16 (d + at);
        if (length < 2)
            return juce::Result::fail ("its JPEG markers are damaged");
        if (isFrameHeader (marker))
        {
            // From at come the length (2 bytes), the sample precision (1), the height (2) and the
            // width (2), which makes 7 bytes, with the height before the width.
            if (at + 7 > size)
                return cutShort();
            header.height = bigEndian16 (d + at + 3);
            header.width = bigEndian16 (d + at + 5);
            return sizeProblem (header.width, header.height);
        }
        at += length;
    }
}

// Walks the file as the framework's loader does: bytes between blocks that start none are skipped.
juce::Result readGifHeader (const unsigned char* d, size_t size, Header& header)
{
    if (size < 13)
        return cutShort();
    // The logical screen is checked as well as the image, although the decoded picture takes the
    // image's size.
    if (auto screen = sizeProblem (littleEndian16 (d + 6), littleEndian16 (d + 8)); screen.failed())
        return juce::Result::fail ("its screen: " + screen.getErrorMessage());
    // The fixed part is 13 bytes. If the top flag bit is set, a palette of 2 << n colours at 3
    // bytes each follows, n being the low three bits: n = 7 gives 256 colours and 768 bytes, so
    // the blocks start at 781.
    size_t at = 13;
    if ((d[10] & 0x80) != 0)
        at += 3 * (size_t)(2 << (d[10] & 7));
    for (;;)
    {
        if (at >= size)
            return cutShort();
        const auto block = d[at++];
        if (block == ';')
            return juce::Result::fail ("it holds no image");
        if (block == '!')
        {
            ++at; // the extension's label
            // An extension is a run of sub-blocks, each with a length byte in front, closed by a
            // length of 0. A jump past the end shows up at the next bounds check.
            for (;;)
            {
                if (at >= size)
                    return cutShort();
                const auto length = d[at++];
                if (length == 0)
                    break;
                at += length;
            }
            continue;
        }
        if (block != ',')
            continue;
        // The image descriptor has 9 bytes: left, top, width and height at two each, then the
        // flags.
        if (at + 9 > size)
            return cutShort();
        header.width = littleEndian16 (d + at + 4);
        header.height = littleEndian16 (d + at + 6);
        return sizeProblem (header.width, header.height);
    }
}

// The decoded image, its pixels open for writing, as the framework's loaders make it.
struct Target
{
    juce::Image image;
    std::optional<juce::Image::BitmapData> pixels;
    bool alpha = false;

    bool create (bool wantsAlpha, int width, int height, bool clear)
    {
        image = juce::Image (wantsAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, clear);
        // The image is asked what it became, since a platform's native image type need not have
        // the requested format. The row writers go by this flag and not by the request, or they
        // would write pixels of the wrong layout.
        alpha = image.hasAlphaChannel();
        pixels.emplace (image, juce::Image::BitmapData::writeOnly);
        return pixels->data != nullptr;
    }

    juce::Image finish()
    {
        // The bitmap access must end before the image is handed out, because writes may only reach
        // the image when its BitmapData is released.
        pixels.reset();
        return image;
    }
};

//==============================================================================
struct PngInput
{
    const unsigned char* data;
    size_t size;
    size_t at;
    char problem[200];
};

void pngRead (png_structp png, png_bytep out, size_t count)
{
    auto& input = *static_cast<PngInput*> (png_get_io_ptr (png));
    // at does not pass size, so the subtraction cannot wrap, whereas at + count could. png_error
    // does not return, so nothing is copied from a short file.
    if (count > input.size - input.at)
        png_error (png, "the file is cut short");
    std::memcpy (out, input.data + input.at, count);
    input.at += count;
}

// libpng requires that an error handler does not return. The message is copied, cut to the buffer
// if need be, and the jump makes the setjmp in pngReadInfo or pngReadPixels return 1.
void pngFail (png_structp png, png_const_charp message)
{
    auto& input = *static_cast<PngInput*> (png_get_error_ptr (png));
    std::snprintf (input.problem, sizeof (input.problem), "%s", message);
    png_longjmp (png, 1);
}

// libpng carries on after a warning; an empty handler keeps the text from being printed.
void pngWarn (png_structp, png_const_charp) {}

struct PngLayout
{
    png_uint_32 width, height;
    int colourType, interlace;
};

// The transforms the framework's loader asks for: 8 bits, palette and grey to RGB.
bool pngReadInfo (png_structp png, png_infop info, PngLayout& layout)
{
    // setjmp returns 0 on the direct call and non-zero when pngFail jumps back, so this branch is
    // the error exit for every libpng call below it.
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;
    png_read_info (png, info);
    int depth = 0;
    png_get_IHDR (png, info, &layout.width, &layout.height, &depth, &layout.colourType, &layout.interlace,
                  nullptr, nullptr);
    // Together with the alpha byte added in pngReadPixels, these steps bring every colour type to
    // four 8-bit channels. A 4-bit grey picture, for example, is expanded to 8 bits, then has its
    // grey repeated as red, green and blue.
    if (depth == 16)
        png_set_strip_16 (png);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE || depth < 8)
        png_set_expand (png);
    if (layout.colourType == PNG_COLOR_TYPE_GRAY || layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    return true;
}

// The source has four bytes a pixel in RGBA order. PixelARGB holds premultiplied colour, hence the
// extra step; PixelRGB has no alpha, so the 0 passed there has no effect. The destination advances
// by the image's own pixel stride, which need not be 3 or 4.
void putRgbaRow (Target& target, int y, const png_byte* source, int width)
{
    auto* dest = target.pixels->getLinePointer (y);
    const int stride = target.pixels->pixelStride;
    for (int x = 0; x < width; ++x, dest += stride, source += 4)
    {
        if (target.alpha)
        {
            reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (source[3], source[0], source[1], source[2]);
            reinterpret_cast<juce::PixelARGB*> (dest)->premultiply();
        }
        else
            reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, source[0], source[1], source[2]);
    }
}

// An interlaced picture is read whole into rows (one per line); any other line by line through row.
bool pngReadPixels (png_structp png, png_infop info, const PngLayout& layout, png_bytepp rows, png_bytep row,
                    Target& target)
{
    // A jump point of its own is needed: the one set in pngReadInfo belongs to a frame that has
    // returned.
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;
    // Turns tRNS transparency into a real alpha channel. The next call adds an opaque alpha only
    // to pictures that still have none, so each row is width * 4 bytes either way, the size the
    // buffers are made for.
    if (png_get_valid (png, info, PNG_INFO_tRNS))
        png_set_expand (png);
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    if (rows != nullptr)
    {
        png_read_image (png, rows);
        for (png_uint_32 y = 0; y < layout.height; ++y)
            putRgbaRow (target, (int)y, rows[y], (int)layout.width);
    }
    else
        for (png_uint_32 y = 0; y < layout.height; ++y)
        {
            png_read_row (png, row, nullptr);
            putRgbaRow (target, (int)y, row, (int)layout.width);
        }
    // Reads on to the end of the file's chunks, so a PNG cut off after its last line still fails
    // and gives no picture.
    png_read_end (png, info);
    return true;
}

// Frees libpng's structures on every way out of decodePng, including when the info struct could
// not be made.
struct PngReader
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr); }
};

juce::Image decodePng (const unsigned char* data, size_t size, const Header& header, juce::String& problem)
{
    PngInput input{data, size, 0, {}};
    PngReader reader;
    reader.png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &input, pngFail, pngWarn);
    if (reader.png == nullptr || (reader.info = png_create_info_struct (reader.png)) == nullptr)
    {
        problem = "not enough memory";
        return {};
    }
    png_set_read_fn (reader.png, &input, pngRead);
    // libpng refuses a picture larger than the size readHeader has already checked.
    png_set_user_limits (reader.png, (png_uint_32)header.width, (png_uint_32)header.height);

    PngLayout layout{};
    if (!pngReadInfo (reader.png, reader.info, layout))
    {
        problem = input.problem;
        return {};
    }
    png_bytep transparent = nullptr;
    png_color_16p transparentColour = nullptr;
    int transparentCount = 0;
    png_get_tRNS (reader.png, reader.info, &transparent, &transparentCount, &transparentColour);
    // Transparency comes either from an alpha channel in the colour type or from a tRNS chunk;
    // otherwise the target is plain RGB.
    const bool alpha = (layout.colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentCount != 0;

    // Rows arrive at 4 bytes a pixel. Held whole, they stand beside a target of 4 bytes (ARGB) or
    // 3 (RGB), which gives the factors 8 and 7 below: 1000 x 1000 interlaced with alpha counts as
    // 8,000,000 bytes.
    const size_t lineBytes = (size_t)layout.width * 4;
    const bool interlaced = layout.interlace != PNG_INTERLACE_NONE;
    // An interlaced picture is held whole before it is copied over: both count against the bound.
    if (interlaced && (juce::int64)layout.width * layout.height * (alpha ? 8 : 7) > largestDecodingBytes)
    {
        problem = tooLargeToDecode();
        return {};
    }
    // A plain picture needs one line, an interlaced one all of them, as its passes return to
    // earlier lines. The nothrow form gives null instead of an exception, which is reported as a
    // lack of memory.
    std::unique_ptr<png_byte[]> buffer (new (std::nothrow)
                                            png_byte[lineBytes * (interlaced ? (size_t)layout.height : 1)]);
    std::unique_ptr<png_bytep[]> rows (interlaced ? new (std::nothrow) png_bytep[layout.height] : nullptr);
    Target target;
    if (buffer == nullptr || (interlaced && rows == nullptr) ||
        !target.create (alpha, (int)layout.width, (int)layout.height, alpha))
    {
        problem = "not enough memory";
        return {};
    }
    target.image.getProperties()->set ("originalImageHadAlpha", target.alpha);
    if (interlaced)
        for (png_uint_32 y = 0; y < layout.height; ++y)
            rows[y] = buffer.get() + lineBytes * y;

    if (!pngReadPixels (reader.png, reader.info, layout, rows.get(), buffer.get(), target))
    {
        problem = input.problem;
        return {};
    }
    return target.finish();
}

//==============================================================================
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char problem[JMSG_LENGTH_MAX];
    bool tooLarge; // past max_memory_to_use
};

void jpegFail (j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*> (info->err);
    // Past max_memory_to_use libjpeg asks for a backing store, which this build does not have.
    errors->tooLarge = info->err->msg_code == JERR_NO_BACKING_STORE;
    (*info->err->format_message) (info, errors->problem);
    // libjpeg expects error_exit not to return. The message is formatted first, while the
    // decompressor's error data is still in place, and jpegReadPixels then returns 1.
    std::longjmp (errors->jump, 1);
}

// Takes libjpeg's warnings and trace messages and drops them; decoding goes on after a warning.
void jpegQuiet (j_common_ptr, int) {}

void jpegStart (j_decompress_ptr) {}

// At the end of the data the decoder is handed an end marker, as libjpeg's own readers do: a file
// cut short inside its pixels shows what was there.
boolean jpegFill (j_decompress_ptr info)
{
    static const JOCTET endMarker[2] = {0xFF, JPEG_EOI};
    info->src->next_input_byte = endMarker;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void jpegSkip (j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    auto* source = info->src;
    // A skip past the end uses up what is left and then as many end markers as it takes. With 4
    // bytes left and 10 to skip, count goes 6, 4, 2 over three refills, and the last 2 are stepped
    // over in the buffer.
    while ((size_t)count > source->bytes_in_buffer)
    {
        count -= (long)source->bytes_in_buffer;
        jpegFill (info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= (size_t)count;
}

void jpegEnd (j_decompress_ptr) {}

void putRgbRow (Target& target, int y, const JSAMPLE* source, int width)
{
    auto* dest = target.pixels->getLinePointer (y);
    const int stride = target.pixels->pixelStride;
    for (int x = 0; x < width; ++x, dest += stride, source += 3)
    {
        if (target.alpha)
        {
            reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (0xff, source[0], source[1], source[2]);
            reinterpret_cast<juce::PixelARGB*> (dest)->premultiply();
        }
        else
            reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, source[0], source[1], source[2]);
    }
}

// 0: decoded; 1: libjpeg failed (the reason is in errors); 2: out of memory.
int jpegReadPixels (jpeg_decompress_struct& info, JpegErrors& errors, jpeg_source_mgr& source, Target& target)
{
    // Set before jpeg_create_decompress because that call can already fail. The source is attached
    // after it, since creating the decompressor clears the struct apart from its error manager.
    if (setjmp (errors.jump) != 0)
        return 1;
    jpeg_create_decompress (&info);
    info.src = &source;
    jpeg_read_header (&info, TRUE);
    // The frame libjpeg reads may not be the one the header walk found: checked before it
    // allocates for the whole picture.
    if (sizeProblem ((juce::int64)info.image_width, (juce::int64)info.image_height).failed())
    {
        std::snprintf (errors.problem, sizeof (errors.problem), "its frame header does not match its pixels");
        return 1;
    }
    // libjpeg's own whole-image buffers (a progressive picture's coefficients take 2 bytes a pixel
    // for each colour) share the bound with the RGB picture decoded here.
    const auto pictureBytes = (juce::int64)info.image_width * (juce::int64)info.image_height * 3;
    // Has to be set before jpeg_start_decompress, which allocates the whole-image buffers. Going
    // past it ends in jpegFail with tooLarge set.
    info.mem->max_memory_to_use = (long)(largestDecodingBytes - pictureBytes);
    // Asks for three samples a pixel, which the line buffer and putRgbRow rely on; a colour space
    // libjpeg cannot convert to RGB ends in jpegFail.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);
    const auto width = (int)info.output_width, height = (int)info.output_height;
    if (sizeProblem (width, height).failed())
    {
        std::snprintf (errors.problem, sizeof (errors.problem), "its frame header does not match its pixels");
        return 1;
    }
    // The line comes from libjpeg's image pool and is freed with the decompressor, so this frame
    // owns nothing that a jump would leak.
    JSAMPARRAY line = (*info.mem->alloc_sarray) (reinterpret_cast<j_common_ptr> (&info), JPOOL_IMAGE,
                                                 (JDIMENSION)width * 3, 1);
    if (!target.create (false, width, height, false))
        return 2;
    for (int y = 0; y < height; ++y)
    {
        // jpegFill returns TRUE each time, so the source does not suspend and each call delivers
        // one line.
        jpeg_read_scanlines (&info, line, 1);
        putRgbRow (target, y, line[0], width);
    }
    jpeg_finish_decompress (&info);
    return 0;
}

// info starts zeroed, so destroying it is harmless even if the decompressor was not fully created.
struct JpegReader
{
    jpeg_decompress_struct info{};
    ~JpegReader() { jpeg_destroy_decompress (&info); }
};

juce::Image decodeJpeg (const unsigned char* data, size_t size, juce::String& problem)
{
    JpegErrors errors{};
    // Fills in the default handlers, so the two replacements have to come after it.
    jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.emit_message = jpegQuiet;

    jpeg_source_mgr source{};
    source.next_input_byte = data;
    source.bytes_in_buffer = size;
    source.init_source = jpegStart;
    source.fill_input_buffer = jpegFill;
    source.skip_input_data = jpegSkip;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = jpegEnd;

    // Declared after errors and source, so it is destroyed before them while its pointers are
    // still valid. The error manager is attached before jpegReadPixels because creating the
    // decompressor may already report through it.
    JpegReader reader;
    reader.info.err = &errors.manager;
    Target target;
    switch (jpegReadPixels (reader.info, errors, source, target))
    {
    case 0:
        target.image.getProperties()->set ("originalImageHadAlpha", false);
        return target.finish();
    case 1:
        problem = errors.tooLarge ? tooLargeToDecode() : juce::String (errors.problem);
        return {};
    default:
        problem = "not enough memory";
        return {};
    }
}

//==============================================================================
// The first frame of a GIF, as the framework's loader draws it (the first image's size, the
// palette premultiplied, the transparent index clear, interlaced lines in their passes), with
// every read and every table step bounded: data that ends or a code out of place ends the
// picture where it is.
struct GifReader
{
    const unsigned char* data;
    size_t size, at = 0;

    // -1 marks the end of the data and cannot be mistaken for a byte, which is 0 to 255.
    int byte() { return at < size ? data[at++] : -1; }
};

// Colour bytes missing at the end of the data count as 0. The callers pass at most 2 << 7 = 256
// entries, the size of their palette.
void readGifPalette (GifReader& in, juce::PixelARGB* palette, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const int r = in.byte(), g = in.byte(), b = in.byte();
        palette[i].setARGB (0xff, (juce::uint8)juce::jmax (0, r), (juce::uint8)juce::jmax (0, g),
                            (juce::uint8)juce::jmax (0, b));
        palette[i].premultiply();
    }
}

// The image's data sub-blocks joined; false when the data ends before its terminator.
bool readGifBlocks (GifReader& in, std::vector<unsigned char>& out)
{
    for (;;)
    {
        const int length = in.byte();
        if (length < 0)
            return false;
        if (length == 0)
            return true;
        // A sub-block that is cut short still adds the bytes it has: with a length of 200 and 50
        // left, 50 are appended and false is returned.
        const auto n = juce::jmin ((size_t)length, in.size - in.at);
        out.insert (out.end(), in.data + in.at, in.data + in.at + n);
        in.at += n;
        if (n < (size_t)length)
            return false;
    }
}

// LZW decoding. Each table entry is a string stored as the code of its prefix and its last colour
// index; codes below clearCode are single colours. With codeSize 8 the clear code is 256, the end
// code 257, and the first new entry 258, read with 9 bits. Any early return leaves the remaining
// pixels as the target was created.
void decodeGifPixels (const std::vector<unsigned char>& codes, int codeSize, const juce::PixelARGB* palette,
                      Target& target, bool interlaced)
{
    constexpr int maxCodes = 4096;
    const int clearCode = 1 << codeSize, endCode = clearCode + 1;
    std::vector<int> prefix (maxCodes, 0), suffix (maxCodes, 0);
    std::vector<int> stack;
    stack.reserve (maxCodes + 1);
    for (int i = 0; i < clearCode; ++i)
        suffix[(size_t)i] = i;

    size_t bit = 0;
    const auto readCode = [&] (int bits)
    {
        // Codes are packed with the lowest bit first and may span bytes. When fewer bits are left
        // than a code needs, the data counts as ended.
        if (bit + (size_t)bits > codes.size() * 8)
            return -1;
        int code = 0;
        for (int j = 0; j < bits; ++j, ++bit)
            code |= ((codes[bit >> 3] >> (bit & 7)) & 1) << j;
        return code;
    };

    const int width = target.pixels->width, height = target.pixels->height;
    int x = 0, y = 0, step = 8, pass = 0;
    bool full = false;
    // Writes one pixel and moves on, setting full after the last line so that surplus data cannot
    // write outside the image.
    const auto put = [&] (int index)
    {
        auto* p = target.pixels->getPixelPointer (x, y);
        if (target.alpha)
            reinterpret_cast<juce::PixelARGB*> (p)->set (palette[index]);
        else
            reinterpret_cast<juce::PixelRGB*> (p)->set (palette[index]);
        if (++x < width)
            return;
        x = 0;
        if (!interlaced)
        {
            full = ++y >= height;
            return;
        }
        y += step;
        while (y >= height)
        {
            switch (++pass)
            {
            case 1:
                y = 4;
                step = 8;
                break;
            case 2:
                y = 2;
                step = 4;
                break;
            case 3:
                y = 1;
                step = 2;
                break;
            default:
                full = true;
                return;
            }
        }
    };

    int size = codeSize + 1, next = clearCode + 2, previous = -1, first = 0;
    while (!full)
    {
        const int code = readCode (size);
        if (code < 0 || code == endCode)
            return;
        if (code == clearCode)
        {
            size = codeSize + 1;
            next = clearCode + 2;
            previous = -1;
            continue;
        }
        // The first code after a clear has no prefix to extend, so it must be a single colour and
        // adds no table entry.
        if (previous < 0)
        {
            if (code >= clearCode)
                return;
            previous = first = code;
            put (code);
            continue;
        }
        int walk = code;
        stack.clear();
        // A code equal to next names the entry this very step will add: the previous string
        // followed by its own first colour. With codeSize 2, the codes 4, 1, 6 clear the table,
        // put 1, then put 1, 1. A code beyond next refers to nothing and ends the picture.
        if (code >= next)
        {
            if (code > next)
                return;
            stack.push_back (first);
            walk = previous;
        }
        // Following prefixes yields the string from its last colour to its first, hence the stack,
        // which is emptied from the top below.
        while (walk >= clearCode)
        {
            if ((int)stack.size() >= maxCodes)
                return;
            stack.push_back (suffix[(size_t)walk]);
            walk = prefix[(size_t)walk];
        }
        first = suffix[(size_t)walk];
        stack.push_back (first);
        // The new entry is the previous string plus the first colour of this one. Codes get one
        // bit wider once next no longer fits: at codeSize 2 they grow from 3 to 4 bits when next
        // becomes 8. A full table stays as it is, at 12 bits, until a clear code.
        if (next < maxCodes)
        {
            prefix[(size_t)next] = previous;
            suffix[(size_t)next] = first;
            if (++next >= (1 << size) && size < 12)
                ++size;
        }
        previous = code;
        for (auto i = stack.size(); i-- > 0 && !full;)
            put (stack[i]);
    }
}

// Finds its image by the same walk as readGifHeader, whose size check covers the width and height
// read here without another test. The two walks have to stay in step, or an unchecked size would
// reach the allocation.
juce::Image decodeGif (const unsigned char* data, size_t size, juce::String& problem)
{
    GifReader in{data, size, 10};
    juce::PixelARGB palette[256];
    std::memset (palette, 0, sizeof (palette));
    const int screenFlags = in.byte();
    in.at = 13;
    if ((screenFlags & 0x80) != 0)
        readGifPalette (in, palette, 2 << (screenFlags & 7));
    int transparent = -1;
    for (;;)
    {
        const int block = in.byte();
        if (block < 0 || block == ';')
            break;
        if (block == '!')
        {
            const int label = in.byte();
            std::vector<unsigned char> extension;
            if (label == 0xF9 && in.at < size)
            {
                // Peeks at the graphic control block without moving on, as readGifBlocks still has
                // to step over it. From its length byte, offset 1 holds the flags, whose lowest
                // bit says a transparent colour is set, and offset 4 that colour's index.
                const size_t length = data[in.at];
                if (length >= 4 && in.at + 5 <= size && (data[in.at + 1] & 1) != 0)
                    transparent = data[in.at + 4];
            }
            if (label < 0 || !readGifBlocks (in, extension))
                break;
            continue;
        }
        if (block != ',')
            continue;
        if (in.at + 9 > size)
            break;
        const int width = littleEndian16 (data + in.at + 4), height = littleEndian16 (data + in.at + 6);
        const int flags = data[in.at + 8];
        in.at += 9;
        // A local palette overwrites the first entries of the global one.
        if ((flags & 0x80) != 0)
            readGifPalette (in, palette, 2 << (flags & 7));
        Target target;
        // Created cleared, because the pixel data may end before every pixel is written.
        if (!target.create (transparent >= 0, width, height, true))
        {
            problem = "not enough memory";
            return {};
        }
        target.image.getProperties()->set ("originalImageHadAlpha", transparent >= 0);
        const int codeSize = in.byte();
        if (codeSize < 0)
            return target.finish();
        // Eight bits are the most a palette of 256 colours needs.
        if (codeSize < 1 || codeSize > 8)
        {
            problem = "its image data is damaged";
            return {};
        }
        // Done after both palettes are read, since a local one would otherwise overwrite the
        // cleared entry.
        if (transparent >= 0)
            palette[transparent].setARGB (0, 0, 0, 0);
        std::vector<unsigned char> codes;
        // The result is not needed: whatever was gathered before the data ended is drawn.
        readGifBlocks (in, codes);
        decodeGifPixels (codes, codeSize, palette, target, (flags & 0x40) != 0);
        return target.finish();
    }
    problem = "it holds no image";
    return {};
}
} // namespace

juce::Result readHeader (const void* data, size_t size, Header& header)
{
    header = {};
    if (size == 0)
        return juce::Result::fail ("it is empty");
    const auto* d = static_cast<const unsigned char*> (data);
    // The first byte is left to readPngHeader, so a file with only that byte wrong is reported as
    // a damaged PNG and not as an unknown format.
    if (size >= 4 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G')
    {
        header.format = Format::png;
        return readPngHeader (d, size, header);
    }
    if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
    {
        header.format = Format::jpeg;
        return readJpegHeader (d, size, header);
    }
    if (size >= 6 && (std::memcmp (d, "GIF87a", 6) == 0 || std::memcmp (d, "GIF89a", 6) == 0))
    {
        header.format = Format::gif;
        return readGifHeader (d, size, header);
    }
    return juce::Result::fail ("it is no PNG, JPEG or GIF picture");
}

juce::Image decode (const void* data, size_t size, juce::String& problem)
{
    problem = {};
    Header header;
    // Nothing is allocated for pixels until the header has passed its size check.
    if (const auto read = readHeader (data, size, header); read.failed())
    {
        problem = read.getErrorMessage();
        return {};
    }
    const auto* d = static_cast<const unsigned char*> (data);
    juce::Image image;
    if (header.format == Format::png)
        image = decodePng (d, size, header, problem);
    else if (header.format == Format::jpeg)
        image = decodeJpeg (d, size, problem);
    else
        image = decodeGif (d, size, problem);
    if (!image.isValid() && problem.isEmpty())
        problem = "it could not be decoded";
    return image;
}
} // namespace qs::gui::picture
