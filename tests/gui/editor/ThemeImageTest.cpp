// The theme's pictures: a damaged one or one of too many pixels is dropped with a note instead of
// ending the program, alone and in a theme the editor opens; a good one decodes as the framework's
// loaders decode it.
#include <gtest/gtest.h>

#include "gui/editor/PictureDecoder.h"
#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/editor/ThemeImage.h"
#include "gui/foundation/Theme.h"
#include "processor/ProcessorTestRig.h"
#include "support/LargeDisplay.h"
#include "support/WavFiles.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <zlib.h>

namespace
{
using Bytes = std::vector<unsigned char>;

void put32 (Bytes& bytes, size_t at, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (size_t)i] = (unsigned char)(value >> (24 - 8 * i));
}

void appendChunk (Bytes& png, const char* type, const Bytes& data)
{
    Bytes chunk (4, 0);
    put32 (chunk, 0, (juce::uint32)data.size());
    chunk.insert (chunk.end(), type, type + 4);
    chunk.insert (chunk.end(), data.begin(), data.end());
    const auto crc = crc32 (crc32 (0, nullptr, 0), chunk.data() + 4, (uInt)(data.size() + 4));
    chunk.resize (chunk.size() + 4);
    put32 (chunk, chunk.size() - 4, (juce::uint32)crc);
    png.insert (png.end(), chunk.begin(), chunk.end());
}

// A grey PNG (colour type 0) of the given bit depth whose line bytes value gives, unfiltered.
Bytes greyPng (juce::uint32 width, juce::uint32 height, int depth, const std::function<int (int, int)>& value)
{
    Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header (13, 0);
    put32 (header, 0, width);
    put32 (header, 4, height);
    header[8] = (unsigned char)depth;
    appendChunk (png, "IHDR", header);
    const size_t lineBytes = ((size_t)width * (size_t)depth + 7) / 8;
    Bytes raw;
    raw.reserve ((lineBytes + 1) * height);
    for (juce::uint32 y = 0; y < height; ++y)
    {
        raw.push_back (0);
        for (size_t x = 0; x < lineBytes; ++x)
            raw.push_back ((unsigned char)value ((int)x, (int)y));
    }
    Bytes packed (compressBound ((uLong)raw.size()));
    auto packedSize = (uLongf)packed.size();
    EXPECT_EQ (compress2 (packed.data(), &packedSize, raw.data(), (uLong)raw.size(), 9), Z_OK);
    packed.resize (packedSize);
    appendChunk (png, "IDAT", packed);
    appendChunk (png, "IEND", {});
    return png;
}

Bytes encoded (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    const auto* data = static_cast<const unsigned char*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

juce::Image testPicture (juce::Image::PixelFormat format)
{
    juce::Image image (format, 37, 21, true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 12),
                                            (juce::uint8) (x * y),
                                            (juce::uint8) (format == juce::Image::ARGB ? 40 + x * 5 : 255)));
    return image;
}

Bytes goodPng()
{
    juce::PNGImageFormat format;
    return encoded (format, testPicture (juce::Image::RGB));
}

[[maybe_unused]] size_t bigEndian (const Bytes& bytes, size_t at)
{
    return (size_t)bytes[at] << 24 | (size_t)bytes[at + 1] << 16 | (size_t)bytes[at + 2] << 8 | bytes[at + 3];
}

[[maybe_unused]] size_t findChunk (const Bytes& png, const char* type)
{
    for (size_t at = 8; at + 8 <= png.size(); at += 12 + bigEndian (png, at))
        if (std::memcmp (png.data() + at + 4, type, 4) == 0)
            return at;
    ADD_FAILURE() << "no " << type;
    return 0;
}

// The good PNG with its IHDR's size replaced and its checksum made right again, so that only the
// size is wrong.
[[maybe_unused]] Bytes resizedPng (juce::uint32 width, juce::uint32 height)
{
    auto png = goodPng();
    put32 (png, 16, width);
    put32 (png, 20, height);
    put32 (png, 29, (juce::uint32)crc32 (crc32 (0, nullptr, 0), png.data() + 12, 17));
    return png;
}

struct DamagedCase
{
    const char* name;
    std::function<Bytes()> make;
    const char* reason; // part of the note
};

[[maybe_unused]] const std::vector<DamagedCase>& damagedCases()
{
    static const std::vector<DamagedCase> cases{
        {"bad CRC in IDAT",
         []
         {
             auto png = goodPng();
             const auto idat = findChunk (png, "IDAT");
             png[idat + 8 + bigEndian (png, idat) + 3] ^= 0x55; // its checksum
             return png;
         },
         "CRC error"},
        {"cut short",
         []
         {
             auto png = goodPng();
             png.resize (findChunk (png, "IDAT") + 20);
             return png;
         },
         "cut short"},
        {"0 x 0", [] { return resizedPng (0, 0); }, "no pixels (0 x 0)"},
        {"1 x 2147483647", [] { return resizedPng (1, 2147483647u); }, "1 x 2147483647 pixels are more than"},
        {"12000 x 12000 in a small file",
         [] { return greyPng (12000, 12000, 1, [] (int, int) { return 0; }); },
         "12000 x 12000 pixels are more than"},
    };
    return cases;
}

juce::File writeFile (const juce::File& file, const Bytes& bytes)
{
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

void expectSamePixels (const juce::Image& ours, const juce::Image& theirs, const char* name)
{
    ASSERT_TRUE (theirs.isValid()) << name;
    ASSERT_TRUE (ours.isValid()) << name;
    ASSERT_EQ (ours.getFormat(), theirs.getFormat()) << name;
    ASSERT_EQ (ours.getBounds(), theirs.getBounds()) << name;
    EXPECT_EQ ((bool)ours.getProperties()->getWithDefault ("originalImageHadAlpha", -1),
               (bool)theirs.getProperties()->getWithDefault ("originalImageHadAlpha", -1))
        << name;
    int differing = 0;
    for (int y = 0; y < ours.getHeight(); ++y)
        for (int x = 0; x < ours.getWidth(); ++x)
            differing += ours.getPixelAt (x, y) != theirs.getPixelAt (x, y);
    EXPECT_EQ (differing, 0) << name;
}
} // namespace

#if !defined(_WIN32)
// Each case in a process of its own: before, the bad checksum, the cut file and the impossible
// sizes ended the process inside libpng, and the large picture was decoded whole. (Linux only, as
// the other death tests.)
TEST (ThemeImageDeathTest, ADamagedOrOversizedPictureIsDroppedWithANote)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    qs::test::ScratchFolder folder;
    for (const auto& c : damagedCases())
    {
        const auto file = writeFile (folder.file ("picture.png"), c.make());
        EXPECT_EXIT (
            {
                qs::gui::ThemeImage picture ("background image");
                const bool dropped = !picture.forPath (file.getFullPathName()).isValid();
                const bool noted = picture.getNote().contains (file.getFullPathName()) &&
                                   picture.getNote().contains (c.reason);
                std::_Exit (dropped && noted && picture.getLoadCount() == 1 ? 0 : 1);
            },
            ::testing::ExitedWithCode (0), "")
            << c.name;
    }
}

// The theme opens and the editor paints with such a picture behind it and behind its tabs.
TEST (ThemeImageDeathTest, AThemeWithSuchAPictureOpensWithoutIt)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    qs::test::ScratchFolder folder;
    const auto& cases = damagedCases();
    const auto crcFile = writeFile (folder.file ("crc.png"), cases[0].make());
    const auto largeFile = writeFile (folder.file ("large.png"), cases[4].make());
    const auto themeFile = folder.file ("damaged.thm");
    qs::gui::Theme theme;
    theme.backgroundImagePath = crcFile.getFullPathName();
    theme.tabBackgroundImagePath = largeFile.getFullPathName();
    ASSERT_TRUE (theme.saveTo (themeFile));

    EXPECT_EXIT (
        {
            qs::test::LargeDisplay display;
            qs::test::ProcessorRig rig;
            auto& current = qs::gui::Theme::current();
            const bool opened = current.loadFromFile (themeFile);
            current.notifyListeners();
            QsEffectAudioProcessorEditor editor (*rig);
            const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds());
            const auto& background = editor.getBackgroundImage();
            std::_Exit (opened && snapshot.isValid() && !background.getImage().isValid() &&
                                background.getNote().contains ("CRC error")
                            ? 0
                            : 1);
        },
        ::testing::ExitedWithCode (0), "");
}
#endif

TEST (ThemeImage, GoodPicturesDecodeAsTheFrameworkDecodesThem)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    // One interlaced 3 x 2 frame of a four-colour palette, index 1 transparent.
    const Bytes gif{'G',  'I', 'F', '8', '9',  'a',  3,    0,    2,    0,    0x81, 0,  0,  0xFF, 0, 0, 0,
                    0xFF, 0,   0,   0,   0xFF, 0xFF, 0xFF, 0xFF, '!',  0xF9, 4,    1,  0,  0,    1, 0, ',',
                    0,    0,   0,   0,   3,    0,    2,    0,    0x40, 2,    4,    68, 20, 48,   5, 0, ';'};
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"RGB PNG", encoded (png, testPicture (juce::Image::RGB))},
        {"ARGB PNG", encoded (png, testPicture (juce::Image::ARGB))},
        {"grey PNG", greyPng (23, 9, 8, [] (int x, int y) { return x * 11 + y; })},
        {"2-bit grey PNG", greyPng (23, 9, 2, [] (int x, int y) { return x * 37 + y * 5; })},
        {"JPEG", encoded (jpeg, testPicture (juce::Image::RGB))},
        {"GIF", gif},
    };
    qs::test::ScratchFolder folder;
    for (const auto& c : cases)
    {
        const auto file = writeFile (folder.file ("picture"), c.bytes);
        const auto theirs = juce::ImageFileFormat::loadFrom (file);
        qs::gui::ThemeImage picture;
        expectSamePixels (picture.forPath (file.getFullPathName()), theirs, c.name);
        EXPECT_EQ (picture.getNote(), "") << c.name;
    }
}

// The size as each format's header gives it, and where a header is too short or too large.
TEST (ThemeImage, HeadersGiveTheSizeOrTheReason)
{
    using qs::gui::picture::Format;
    juce::JPEGImageFormat jpeg;
    auto cutPng = goodPng();
    cutPng.resize (20);
    const struct
    {
        const char* name;
        Bytes bytes;
        Format format;
        juce::int64 width, height;
        const char* problem; // empty: read
    } cases[] = {
        {"PNG", goodPng(), Format::png, 37, 21, ""},
        {"JPEG", encoded (jpeg, testPicture (juce::Image::RGB)), Format::jpeg, 37, 21, ""},
        {"JPEG without a frame header",
         {0xFF, 0xD8, 0xFF, 0xDA, 0, 2},
         Format::jpeg,
         0,
         0,
         "no JPEG frame header"},
        {"JPEG of 0 lines",
         {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 0, 0, 16, 1, 1, 0x11, 0},
         Format::jpeg,
         16,
         0,
         "no pixels"},
        {"GIF screen of 65535 x 65535",
         {'G', 'I', 'F', '8', '7', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2},
         Format::gif,
         0,
         0,
         "more than"},
        {"PNG cut in its header", cutPng, Format::png, 0, 0, "cut short"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, Format::none, 0, 0, "no PNG, JPEG or GIF"},
    };
    for (const auto& c : cases)
    {
        qs::gui::picture::Header header;
        const auto result = qs::gui::picture::readHeader (c.bytes.data(), c.bytes.size(), header);
        EXPECT_EQ (header.format, c.format) << c.name;
        if (*c.problem == 0)
        {
            EXPECT_TRUE (result.wasOk()) << c.name << ": " << result.getErrorMessage();
            EXPECT_EQ (header.width, c.width) << c.name;
            EXPECT_EQ (header.height, c.height) << c.name;
        }
        else
            EXPECT_TRUE (result.getErrorMessage().contains (c.problem))
                << c.name << ": " << result.getErrorMessage();
    }
}
