// Pictures in memory the display shares, and the display's copies of them into a window (a real X
// server: run under xvfb-run; the copy is read back from the screen, so it runs with the tests that
// have the display to themselves).
#include <gtest/gtest.h>

#include "platform/ScreenCapture.h"
#include "platform/SharedImage.h"
#include "platform/WindowPicture.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The picture drawn into: four known colours, one in each quarter.
void drawQuarters (juce::Image& picture)
{
    juce::Graphics g (picture);
    const auto r = picture.getBounds();
    g.setColour (juce::Colour (0xFF3366CC));
    g.fillRect (r.withTrimmedRight (r.getWidth() / 2).withTrimmedBottom (r.getHeight() / 2));
    g.setColour (juce::Colour (0xFFE76942));
    g.fillRect (r.withTrimmedLeft (r.getWidth() / 2).withTrimmedBottom (r.getHeight() / 2));
    g.setColour (juce::Colour (0xFF22AA55));
    g.fillRect (r.withTrimmedRight (r.getWidth() / 2).withTrimmedTop (r.getHeight() / 2));
    g.setColour (juce::Colour (0xFFF0E68C));
    g.fillRect (r.withTrimmedLeft (r.getWidth() / 2).withTrimmedTop (r.getHeight() / 2));
}

struct BlackWindow : juce::Component
{
    BlackWindow()
    {
        setOpaque (true);
        setBounds (120, 90, 200, 160);
        addToDesktop (0);
        setVisible (true);
        toFront (false);
    }
    ~BlackWindow() override { removeFromDesktop(); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        ++paints;
    }
    int paints = 0;
};
} // namespace

// Only 32-bit ARGB pictures are shared; they draw, copy and read like any software image.
TEST (SharedImage, HoldsARGBPicturesInSharedMemory)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        bool shared;
    };
#if defined(_WIN32)
    const bool sharing = false;
#else
    const bool sharing = true;
#endif
    for (const auto c : {Case{juce::Image::ARGB, sharing}, Case{juce::Image::RGB, false},
                         Case{juce::Image::SingleChannel, false}})
    {
        SCOPED_TRACE (c.format);
        juce::Image picture (c.format, 64, 48, true, qs::platform::SharedImageType());
        const auto pixels = qs::platform::sharedPixelsOf (picture);
        EXPECT_EQ (pixels.segment >= 0, c.shared);
        if (c.shared)
        {
            const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
            EXPECT_EQ (pixels.address, (void*)data.data);
            EXPECT_EQ (data.lineStride, 64 * 4);
            EXPECT_EQ (picture.getPixelAt (10, 10).getARGB(), 0u) << "a new picture is clear";
        }
        if (c.format == juce::Image::SingleChannel)
            continue;
        drawQuarters (picture);
        const auto copy = picture.createCopy();
        juce::Graphics (picture).fillAll (juce::Colours::white);
        EXPECT_EQ (copy.getPixelAt (5, 5).getARGB(), 0xFF3366CCu);
        EXPECT_EQ (copy.getPixelAt (60, 44).getARGB(), 0xFFF0E68Cu);
        EXPECT_EQ (picture.getPixelAt (5, 5).getARGB(), 0xFFFFFFFFu);
    }
}

// The display copies the parts of a shared picture asked for to their place in the window and
// answers once they are done; a picture it cannot read where it is is refused, with nothing sent.
TEST (WindowPicture, TheDisplayCopiesAPicturesPartsIntoTheWindow)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    if (!qs::platform::WindowPicture::isAvailable())
        GTEST_SKIP() << "the display shares no memory";
    BlackWindow window;
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return window.paints > 0; }));
    auto* handle = window.getPeer()->getNativeHandle();
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return qs::platform::WindowPicture::copiesDone (handle); }));

    qs::platform::WindowPicture shower;
    ASSERT_TRUE (shower.prepare (handle));
    juce::Image plain (juce::Image::ARGB, 80, 60, true, juce::SoftwareImageType());
    bool ran = false;
    EXPECT_FALSE (shower.show (plain, juce::RectangleList<int> (plain.getBounds()), {}, [&] { ran = true; }));
    EXPECT_FALSE (ran);

    juce::Image picture (juce::Image::ARGB, 80, 60, true, qs::platform::SharedImageType());
    drawQuarters (picture);
    // The left half and the bottom right quarter, at (30, 20) in the window.
    juce::RectangleList<int> parts;
    parts.add ({0, 0, 40, 60});
    parts.add ({40, 30, 40, 30});
    ASSERT_TRUE (shower.show (picture, parts, {30, 20}, [&] { ran = true; }));
    EXPECT_TRUE (ran);
    EXPECT_FALSE (qs::platform::WindowPicture::copiesDone (handle)) << "counted as the window's paint";
    EXPECT_FALSE (shower.prepare (handle)) << "nothing more before the display's answer";
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return qs::platform::WindowPicture::copiesDone (handle); }));

    const auto origin = window.getScreenPosition() + juce::Point<int> (30, 20);
    const auto shown = qs::platform::captureScreenArea (origin.x, origin.y, 80, 60);
    ASSERT_FALSE (shown.empty());
    struct Spot
    {
        int x, y;
        std::uint32_t argb;
    };
    for (const auto spot : {Spot{5, 5, 0xFF3366CC}, Spot{5, 55, 0xFF22AA55}, Spot{75, 55, 0xFFF0E68C},
                            Spot{75, 5, 0xFF000000}}) // the top right quarter was not asked for
        EXPECT_EQ (shown.at (spot.x, spot.y), spot.argb) << spot.x << ", " << spot.y;
    EXPECT_TRUE (shower.prepare (handle));
}
