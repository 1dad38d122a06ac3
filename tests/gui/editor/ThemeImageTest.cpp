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
#include "support/PictureFiles.h"
#include "support/SpecialFiles.h"
#include "support/WavFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <zlib.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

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

// A grey PNG (colour type 0) of the given bit depth around its raw lines, each led by its filter.
Bytes greyPngAround (juce::uint32 width, juce::uint32 height, int depth, bool interlaced, const Bytes& raw)
{
    Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header (13, 0);
    put32 (header, 0, width);
    put32 (header, 4, height);
    header[8] = (unsigned char)depth;
    header[12] = interlaced ? 1 : 0;
    appendChunk (png, "IHDR", header);
    Bytes packed (compressBound ((uLong)raw.size()));
    auto packedSize = (uLongf)packed.size();
    EXPECT_EQ (compress2 (packed.data(), &packedSize, raw.data(), (uLong)raw.size(), 9), Z_OK);
    packed.resize (packedSize);
    appendChunk (png, "IDAT", packed);
    appendChunk (png, "IEND", {});
    return png;
}

// A grey PNG of the given bit depth whose line bytes value gives, unfiltered.
Bytes greyPng (juce::uint32 width, juce::uint32 height, int depth, const std::function<int (int, int)>& value)
{
    const size_t lineBytes = ((size_t)width * (size_t)depth + 7) / 8;
    Bytes raw;
    raw.reserve ((lineBytes + 1) * height);
    for (juce::uint32 y = 0; y < height; ++y)
    {
        raw.push_back (0);
        for (size_t x = 0; x < lineBytes; ++x)
            raw.push_back ((unsigned char)value ((int)x, (int)y));
    }
    return greyPngAround (width, height, depth, false, raw);
}

// A black interlaced 8-bit grey PNG: each of the seven passes its own lines.
[[maybe_unused]] Bytes interlacedBlackPng (juce::uint32 width, juce::uint32 height)
{
    const juce::uint32 passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    size_t rawSize = 0;
    for (const auto& p : passes)
    {
        const auto columns = (width + p[2] - 1 - p[0]) / p[2], lines = (height + p[3] - 1 - p[1]) / p[3];
        if (columns > 0 && lines > 0)
            rawSize += (size_t)lines * (1 + columns);
    }
    return greyPngAround (width, height, 8, true, Bytes (rawSize, 0));
}

Bytes encoded (juce::ImageFileFormat& format, const juce::Image& image)
{
    auto bytes = qs::test::encodedPicture (format, image);
    EXPECT_FALSE (bytes.empty());
    return bytes;
}

juce::Image testPicture (juce::Image::PixelFormat format)
{
    return qs::test::rampPicture (format);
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

Bytes progressiveJpeg (int width, int height, int subsampling)
{
    return qs::test::libjpegPicture (width, height, true, subsampling);
}

// A 16 x 16 progressive JPEG whose frame header claims width x height, cut before its second scan:
// a few hundred bytes that decode to a blank picture of that size.
[[maybe_unused]] Bytes cutProgressiveJpeg (int width, int height)
{
    const auto whole = progressiveJpeg (16, 16, 1);
    Bytes cut;
    int scans = 0;
    for (size_t at = 2; at + 4 <= whole.size();)
    {
        const int marker = whole[at + 1];
        const auto length = (size_t)(whole[at + 2] << 8 | whole[at + 3]);
        if (marker == 0xDA && ++scans == 2)
        {
            cut.assign (whole.begin(), whole.begin() + (long)at);
            break;
        }
        at += 2 + length;
        if (marker == 0xDA) // past the scan's entropy-coded data to the next marker
            while (at + 1 < whole.size() && !(whole[at] == 0xFF && whole[at + 1] != 0))
                ++at;
    }
    for (size_t at = 2; at + 9 <= cut.size(); ++at)
        if (cut[at] == 0xFF && cut[at + 1] == 0xC2)
        {
            cut[at + 5] = (unsigned char)(height >> 8);
            cut[at + 6] = (unsigned char)height;
            cut[at + 7] = (unsigned char)(width >> 8);
            cut[at + 8] = (unsigned char)width;
            return cut;
        }
    ADD_FAILURE() << "no progressive frame header";
    return cut;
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
        {"progressive JPEG", progressiveJpeg (37, 21, 1)},
        {"progressive JPEG, chroma halved", progressiveJpeg (37, 21, 2)},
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

#if !defined(_WIN32)
namespace
{
bool makeSocket (const juce::File& place)
{
    const auto path = place.getFullPathName().toStdString();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof (address.sun_path))
        return false;
    std::memcpy (address.sun_path, path.c_str(), path.size());
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    if (fd >= 0)
        ::close (fd);
    return bound;
}

struct UnreadableCase
{
    const char* name;
    std::function<bool (const juce::File&)> make;
    const char* reason;
};

std::vector<UnreadableCase> unreadableCases()
{
    std::vector<UnreadableCase> cases{
        {"missing", [] (const juce::File&) { return true; }, "it does not exist"},
        {"empty", [] (const juce::File& file) { return file.create().wasOk(); }, "it is empty"},
        {"a socket", makeSocket, "it is a socket, not a file"},
    };
    for (const auto& special : qs::test::specialFileCasesWithLinkLoop())
        cases.push_back ({special.name,
                          [kind = special.kind] (const juce::File& file)
                          { return qs::test::makeSpecialFile (file, kind); },
                          special.reason});
    return cases;
}
} // namespace

// Before, only a file that was there and could be read got a note; a missing, empty or special one
// gave no image without a word.
TEST (ThemeImage, APictureThatCannotBeReadGetsANoteWithTheTrueReason)
{
    qs::test::ScratchFolder folder;
    int index = 0;
    for (const auto& c : unreadableCases())
    {
        const auto file = folder.file ("picture" + juce::String (index++));
        ASSERT_TRUE (c.make (file)) << c.name;
        qs::gui::ThemeImage picture ("tab background image");
        bool shown = true;
        EXPECT_TRUE (qs::test::finishesWithin (
            5000, [&] { shown = picture.forPath (file.getFullPathName()).isValid(); }, {file}))
            << c.name;
        EXPECT_FALSE (shown) << c.name;
        EXPECT_EQ (picture.getNote(), "note: the theme's tab background image " + file.getFullPathName() +
                                          " cannot be shown (" + c.reason + "); the theme opens without it\n")
            << c.name;
        picture.forPath (file.getFullPathName());
        EXPECT_EQ (picture.getLoadCount(), 1) << c.name << ": noted once per path";
    }
    qs::gui::ThemeImage none;
    EXPECT_FALSE (none.forPath ({}).isValid());
    EXPECT_EQ (none.getNote(), "") << "no path is no picture, and nothing to note";
}

TEST (ThemeImage, AThemeWhosePicturesCannotBeReadOpensAndSaysWhy)
{
    qs::test::ScratchFolder folder;
    const auto loop = folder.file ("loop.png");
    ASSERT_TRUE (qs::test::makeSpecialFile (loop, qs::test::SpecialFile::linkLoop));
    const auto themeFile = folder.file ("unreadable.thm");
    qs::gui::Theme theme;
    theme.backgroundImagePath = loop.getFullPathName();
    theme.tabBackgroundImagePath = folder.file ("unplugged/tab.png").getFullPathName();
    ASSERT_TRUE (theme.saveTo (themeFile));

    qs::test::LargeDisplay display;
    qs::test::ProcessorRig rig;
    auto& current = qs::gui::Theme::current();
    const auto before = current;
    EXPECT_TRUE (current.loadFromFile (themeFile));
    current.notifyListeners();
    {
        QsEffectAudioProcessorEditor editor (*rig);
        EXPECT_TRUE (editor.createComponentSnapshot (editor.getLocalBounds()).isValid());
        EXPECT_TRUE (editor.getBackgroundImage().getNote().contains ("its links go round in a loop"))
            << editor.getBackgroundImage().getNote();
    }
    current = before;
    current.notifyListeners();
}

// A progressive JPEG holds every coefficient of the picture until its last scan, 6 bytes a pixel
// for three full-size colours, and an interlaced PNG is held whole before it is copied over: before,
// a 7680 x 8640 JPEG of 259 bytes cut after its first scan decoded to a blank picture at about
// 600 MB, and a black interlaced PNG of that size at about 460 MB, past the bound. They are now
// refused before the decoder allocates, and the peak stays below the bound (each in a process of
// its own, so that the peak is this decode's).
TEST (ThemeImageDeathTest, ADecodersOwnBuffersCountAgainstTheBound)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto jpeg = cutProgressiveJpeg (7680, 8640);
    ASSERT_LT (jpeg.size(), 1000u);
    const auto png = interlacedBlackPng (7680, 8640);
    for (const auto* cut : {&jpeg, &png})
        EXPECT_EXIT (
            {
                rusage before{};
                rusage after{};
                getrusage (RUSAGE_SELF, &before);
                juce::String problem;
                const auto image = qs::gui::picture::decode (cut->data(), cut->size(), problem);
                getrusage (RUSAGE_SELF, &after);
                const auto grownBytes = ((juce::int64)after.ru_maxrss - before.ru_maxrss) * 1024;
                std::fprintf (stderr, "grown by %lld bytes: %s\n", (long long)grownBytes,
                              problem.toRawUTF8());
                std::_Exit (!image.isValid() &&
                                    problem.contains ("more than the 265420800 bytes a picture may use") &&
                                    grownBytes < qs::gui::picture::largestDecodingBytes
                                ? 0
                                : 1);
            },
            ::testing::ExitedWithCode (0), "")
            << (cut == &jpeg ? "JPEG" : "PNG");

    // One of a third of the pixels fits beside its coefficients, and shows what came: grey.
    juce::String problem;
    const auto third = cutProgressiveJpeg (7680, 2880);
    const auto image = qs::gui::picture::decode (third.data(), third.size(), problem);
    ASSERT_TRUE (image.isValid()) << problem;
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 7680, 2880));
    const auto small = interlacedBlackPng (61, 35);
    const auto black = qs::gui::picture::decode (small.data(), small.size(), problem);
    ASSERT_TRUE (black.isValid()) << problem;
    EXPECT_EQ (black.getPixelAt (60, 34), juce::Colours::black);
}
#endif
