/*
 * Exercises the renderer directly, with neither a component nor a thread. Samples are written into
 * a ring, update analyses them for the given settings, and drawShapes then draws the picture and
 * leaves the labels for getTexts and drawText. That order matters: settings changed after an
 * update need another update, and the text pass takes no area or settings of its own, so it
 * depends on the shapes pass before it. The checks look at levels and readouts, at the bounds of
 * the lit pixels, or at the drawing calls counted by a context that stands between the renderer
 * and the image.
 */
#include <gtest/gtest.h>

#include "gui/foundation/Theme.h"
#include "gui/header/ContrastRules.h"
#include "gui/visualiser/VisualizerRenderer.h"
#include "gui/visualiser/VisualizerSampleRing.h"
#include "support/ImageTools.h"
#include "support/SignalTools.h"

#include <algorithm>
#include <cmath>

using namespace qs::gui;

namespace
{
// A ring holding a stereo signal and a renderer that analysed it for one view.
struct Rig
{
    // Analyses at once, so readouts can be checked straight after construction. A test that
    // changes the settings later has to call update again before it reads or draws. The number of
    // samples comes from left, so right must be at least as long.
    explicit Rig (VisualizerMode mode, const std::vector<float>& left, const std::vector<float>& right)
    {
        // Linked halves with the same mode make the whole area one plot, so pixel positions can be
        // checked against the full width.
        settings.modes = {mode, mode};
        settings.linked = true;
        renderer.setSampleRate (48000.0);
        ring.write (left.data(), right.data(), (int)left.size());
        renderer.update (settings, ring);
    }

    // Overwrites parts of the palette to leave just the trace visible on black. palette.right is
    // not touched, so a test that needs a certain colour there sets it before calling this.
    juce::Image draw (int width, int height)
    {
        palette.background = juce::Colours::black;
        palette.left = juce::Colour (0xFF00FF00);
        palette.gridAlpha = 0.0f;
        palette.text = juce::Colours::transparentBlack;
        return qs::test::drawInto (width, height,
                                   [this, width, height] (juce::Graphics& g)
                                   {
                                       // The shapes alone: the names wear the channel colours.
                                       renderer.drawShapes (
                                           g, juce::Rectangle<float> ((float)width, (float)height), settings,
                                           palette, 1.0f);
                                   });
    }

    VisualizerSettings settings;
    VisualizerPalette palette;
    VisualizerSampleRing ring;
    VisualizerRenderer renderer;
};

std::vector<float> negated (std::vector<float> x)
{
    for (auto& v : x)
        v = -v;
    return x;
}

// The bounds of the pixels that stand out from the black ground (traces only: grid and text are
// drawn invisible); a trace between two pixel columns lights both at half strength.
juce::Rectangle<int> inkOf (const juce::Image& image, juce::Colour)
{
    // Pixels are added as boxes of 1 x 1, so the right edge is one past the last lit column: a
    // single pixel at x = 5 gives 5 to 6. An image without ink gives an empty box, which the tests
    // rule out before they check positions.
    juce::Rectangle<int> box;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (qs::test::colourDifference (image.getPixelAt (x, y), juce::Colours::black) > 40)
            {
                box = any ? box.getUnion ({x, y, 1, 1}) : juce::Rectangle<int> (x, y, 1, 1);
                any = true;
            }
    return box;
}
} // namespace

TEST (VisualizerRenderer, SpectrumOfA1kHzSinePeaksInItsBin)
{
    // As many samples as the longest transform below takes, so one ring serves the three lengths.
    const auto sine = qs::test::makeSine (1000.0, 48000.0, 16384, 0.5f);
    Rig rig (VisualizerMode::spectrum, sine, sine);
    for (const int length : {1024, 4096, 16384})
    {
        rig.settings.fftLength = length;
        // The constructor analysed with the default length; the levels and the readout follow a
        // new length only after another update.
        rig.renderer.update (rig.settings, rig.ring);
        const auto& levels = rig.renderer.getSpectrumLevels (0, 1);
        // A real signal of n samples has n / 2 + 1 distinct bins, from 0 Hz up to half the sample
        // rate: 513 for 1024.
        ASSERT_EQ ((int)levels.size(), length / 2 + 1);
        // The search leaves out bin 0, the constant part, but the distance is taken from begin(),
        // so the result is still a bin number.
        const int peak = (int)(std::max_element (levels.begin() + 1, levels.end()) - levels.begin());
        // 1000 Hz lies at 21.33, 85.33 and 341.33 bins for the three lengths, so the peak belongs
        // in bin 21, 85 and 341.
        EXPECT_EQ (peak, juce::roundToInt (1000.0 * length / 48000.0)) << length;
        // The readout may be off by one bin width, which is 46.9 Hz at length 1024 and 2.9 Hz at
        // 16384.
        EXPECT_NEAR (rig.renderer.getReadouts().spectrumPeakHz.load(), 1000.0f, 48000.0f / length) << length;
    }
}

// The peak readout names a frequency only when the spectrum has something above the plot's floor:
// silence, and a tone far under the floor, show no peak; a tone that shows does.
TEST (VisualizerRenderer, SpectrumShowsAPeakOnlyAboveItsFloor)
{
    struct Case
    {
        const char* name;
        float amplitude;
        bool peak;
    };
    // Amplitude and level go together by 20 log10(a): 1.0e-6 gives -120 dB and 0.5 gives about -6
    // dB. The quiet tone is not silent, so it shows that the level decides and not the mere
    // presence of a signal.
    for (const auto& c : {Case{"silence", 0.0f, false}, Case{"a tone at -120 dB", 1.0e-6f, false},
                          Case{"a tone at -6 dB", 0.5f, true}})
        for (const int length : {1024, 4096, 16384})
        {
            const auto tone = qs::test::makeSine (1000.0, 48000.0, 16384, c.amplitude);
            Rig rig (VisualizerMode::spectrum, tone, tone);
            rig.settings.fftLength = length;
            rig.renderer.update (rig.settings, rig.ring);
            // Comes from update alone; nothing has been drawn yet.
            const auto hz = rig.renderer.getReadouts().spectrumPeakHz.load();
            juce::Image image (juce::Image::ARGB, 600, 200, true);
            {
                juce::Graphics g (image);
                // Drawn for the labels it leaves behind, which getTexts returns below; the pixels
                // are not looked at.
                rig.renderer.drawShapes (g, image.getBounds().toFloat(), rig.settings, rig.palette, 1.0f);
            }
            juce::StringArray peaks;
            for (const auto& text : rig.renderer.getTexts())
                if (text.text.startsWith ("peak"))
                    peaks.add (text.text);
            if (c.peak)
            {
                EXPECT_NEAR (hz, 1000.0f, 48000.0f / length) << c.name << " " << length;
                // The halves are linked, so there is one plot and one peak label.
                EXPECT_EQ (peaks.size(), 1) << c.name << " " << length;
            }
            else
            {
                // Exactly 0 Hz stands for no peak, so this is a comparison without tolerance.
                EXPECT_EQ (hz, 0.0f) << c.name << " " << length;
                EXPECT_TRUE (peaks.isEmpty())
                    << c.name << " " << length << ": " << peaks.joinIntoString (", ");
            }
        }
}

// A theme that keeps every contrast rule may still give the text the analyser's own colour (no rule
// sets the two against each other): the channel names of every view stay readable by the rule
// the theme keeps for the channel colours on the analyser.
TEST (VisualizerRenderer, ChannelNamesKeepTheContrastRulesOfTheAnalyser)
{
    qs::gui::Theme theme;
    auto colours = theme.getRoleColours();
    // Indices into the theme's role colours. Below, track becomes the background of the plot, and
    // the other three the colours of its text and its two channels.
    constexpr int track = 2, text = 4, left = 14, right = 15;
    colours[text] = colours[track];
    qs::gui::RoleLocks locked{};
    // With both roles locked, the call below may not pull the two equal colours apart; the
    // assertion after it confirms that they are still equal, as otherwise the test would prove
    // nothing.
    locked[(size_t)text] = locked[(size_t)track] = true;
    const qs::gui::ContrastSettings settings;
    ASSERT_TRUE (qs::gui::fixContrastViolations (colours, locked, settings).empty());
    ASSERT_EQ (colours[text], colours[track]);

    const auto sine = qs::test::makeSine (440.0, 48000.0, 8192, 0.5f);
    const juce::StringArray names{"L", "R", "M", "S"};
    for (const auto mode : {VisualizerMode::spectrum, VisualizerMode::midSide, VisualizerMode::goniometer,
                            VisualizerMode::polar})
    {
        Rig rig (mode, sine, sine);
        // The palette is handed to drawShapes and not to update, so it can be filled in after the
        // rig has done its analysis.
        rig.palette.background = colours[track];
        rig.palette.text = colours[text];
        rig.palette.left = colours[left];
        rig.palette.right = colours[right];
        juce::Image image (juce::Image::ARGB, 600, 200, true);
        {
            juce::Graphics g (image);
            rig.renderer.drawShapes (g, image.getBounds().toFloat(), rig.settings, rig.palette, 1.0f);
        }
        int named = 0;
        for (const auto& label : rig.renderer.getTexts())
            if (names.contains (label.text))
            {
                ++named;
                // Text in palette.text would have a contrast ratio of 1 here, the lowest there is,
                // so a channel name drawn in that colour fails.
                EXPECT_GE (qs::gui::contrastRatio (label.colour, rig.palette.background),
                           settings.minContrast)
                    << visualizerModeName ((int)mode) << " " << label.text;
            }
        // Without a minimum number of names found, the contrast check could pass by never running.
        EXPECT_GE (named, 2) << visualizerModeName ((int)mode);
    }
}

TEST (VisualizerRenderer, MonoGoniometerTraceIsTheVerticalLineAndInvertedTheHorizontal)
{
    const auto sine = qs::test::makeSine (440.0, 48000.0, 4096, 0.8f);
    // Equal channels have no side part, so the trace keeps to the middle column, x = 150 of 300.
    // Up to three columns are allowed for its thickness and smoothed edges.
    Rig mono (VisualizerMode::goniometer, sine, sine);
    const auto monoInk = inkOf (mono.draw (300, 200), mono.palette.left);
    ASSERT_FALSE (monoInk.isEmpty());
    EXPECT_LE (monoInk.getWidth(), 3);
    EXPECT_NEAR (monoInk.getCentreX(), 150, 1);
    EXPECT_GT (monoInk.getHeight(), 100); // 0.8 of full scale up and down

    // With the right channel negated the mid part is zero and the side part is all that is left,
    // which turns the line by 90 degrees onto the middle row, y = 100 of 200.
    Rig inverted (VisualizerMode::goniometer, sine, negated (sine));
    const auto sideInk = inkOf (inverted.draw (300, 200), inverted.palette.left);
    ASSERT_FALSE (sideInk.isEmpty());
    EXPECT_LE (sideInk.getHeight(), 3);
    EXPECT_NEAR (sideInk.getCentreY(), 100, 1);
    EXPECT_GT (sideInk.getWidth(), 100);
}

TEST (VisualizerRenderer, CorrelationReadsPlusOneForMonoAndMinusOneForAnInvertedChannel)
{
    const auto sine = qs::test::makeSine (1000.0, 48000.0, 4096, 0.5f);
    const auto noiseA = qs::test::makeNoise (4096, 0.5f, 3);
    const auto noiseB = qs::test::makeNoise (4096, 0.5f, 4);
    struct Case
    {
        const char* name;
        std::vector<float> l, r;
        float expected, tolerance;
    };
    const Case cases[] = {{"mono", sine, sine, 1.0f, 1e-5f},
                          {"inverted", sine, negated (sine), -1.0f, 1e-5f},
                          {"independent", noiseA, noiseB, 0.0f, 0.06f}};
    for (const auto& c : cases)
    {
        Rig rig (VisualizerMode::correlation, c.l, c.r);
        EXPECT_NEAR (rig.renderer.getReadouts().correlation.load(), c.expected, c.tolerance) << c.name;
    }
}

TEST (VisualizerRenderer, PolarPutsMonoOnTheCentreLineAndAHardLeftToneOnTheLeft)
{
    const auto sine = qs::test::makeSine (1000.0, 48000.0, 8192, 0.5f);
    const std::vector<float> silence (8192, 0.0f);
    Rig mono (VisualizerMode::polar, sine, sine);
    // draw sets the left colour and leaves the right one as it is; giving both the same green
    // makes ink of either colour stand out from the black ground.
    mono.palette.right = mono.palette.left;
    const auto monoInk = inkOf (mono.draw (400, 200), mono.palette.left);
    ASSERT_FALSE (monoInk.isEmpty());
    EXPECT_NEAR (monoInk.getCentreX(), 200, 3);

    Rig left (VisualizerMode::polar, sine, silence);
    left.palette.right = left.palette.left;
    const auto leftInk = inkOf (left.draw (400, 200), left.palette.left);
    ASSERT_FALSE (leftInk.isEmpty());
    // The right edge is one past the last lit column, so column 200, the centre, may still be lit
    // but nothing to the right of it.
    EXPECT_LE (leftInk.getRight(), 201); // the quietest bins lie next to the centre
    // The trace has to reach more than halfway from the centre to the left edge, and the next
    // check keeps it in the lowest quarter of the height.
    EXPECT_LT (leftInk.getX(), 100);
    EXPECT_GT (leftInk.getY(), 150); // along the left horizontal
}

TEST (VisualizerRenderer, HalvesSplitTheAreaUnlessLinked)
{
    const juce::Rectangle<float> area (10, 20, 404, 100);
    // The gap of 4 is taken off first and the rest is shared: (404 - 4) / 2 = 200 for each half.
    // The second one starts at 10 + 200 + 4 = 214 and ends at 414, the right edge of the area.
    const auto split = VisualizerRenderer::halfAreas (area, false, 4.0f);
    EXPECT_EQ (split[0], juce::Rectangle<float> (10, 20, 200, 100));
    EXPECT_EQ (split[1], juce::Rectangle<float> (214, 20, 200, 100));
    EXPECT_EQ (VisualizerRenderer::halfAreas (area, true, 4.0f)[0], area);
    const juce::Rectangle<float> plot (0, 0, 300, 96);
    EXPECT_FLOAT_EQ (VisualizerRenderer::frequencyToX (20.0f, 20000.0f, plot), 0.0f);
    EXPECT_FLOAT_EQ (VisualizerRenderer::frequencyToX (20000.0f, 20000.0f, plot), 300.0f);
    // The frequency axis is logarithmic: 632.456 is the square root of 20 x 20000, the geometric
    // middle of the range, and so lies at half the width.
    EXPECT_NEAR (VisualizerRenderer::frequencyToX (632.456f, 20000.0f, plot), 150.0f, 0.01f);
    // -48 dB lies halfway down the plot of 96, and a level of +6 dB lies on its top edge, not
    // above it.
    EXPECT_FLOAT_EQ (VisualizerRenderer::levelToY (-48.0f, plot), 48.0f);
    EXPECT_FLOAT_EQ (VisualizerRenderer::levelToY (6.0f, plot), 0.0f);
}

namespace
{
// Forwards to the software renderer and counts what reaches it: shapes (rectangles, paths,
// images, lines), glyphs and fonts set.
class CountingContext : public juce::LowLevelGraphicsContext
{
public:
    // The inner renderer draws into the pixels of the given image, so the picture comes out as it
    // would without the counting.
    explicit CountingContext (const juce::Image& image) : inner (image) {}

    // The counters are never reset, so the shapes pass and the text pass each get a context of
    // their own.
    int shapes = 0, glyphs = 0, fonts = 0;

    // The calls for clipping, transforms, fills and saved states are passed on uncounted, since
    // they put nothing on the image themselves.
    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override { inner.setOrigin (o); }
    void addTransform (const juce::AffineTransform& t) override { inner.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override
    {
        return inner.clipToRectangleList (r);
    }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        inner.clipToPath (p, t);
    }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override
    {
        inner.clipToImageAlpha (i, t);
    }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override
    {
        return inner.clipRegionIntersects (r);
    }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override { inner.saveState(); }
    void restoreState() override { inner.restoreState(); }
    void beginTransparencyLayer (float opacity) override { inner.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { inner.endTransparencyLayer(); }
    void setFill (const juce::FillType& f) override { inner.setFill (f); }
    void setOpacity (float o) override { inner.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override
    {
        inner.setInterpolationQuality (q);
    }
    void fillAll() override
    {
        ++shapes;
        inner.fillAll();
    }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        ++shapes;
        inner.fillRect (r, replace);
    }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        ++shapes;
        inner.fillRect (r);
    }
    void fillRectList (const juce::RectangleList<float>& r) override
    {
        ++shapes;
        inner.fillRectList (r);
    }
    // Counts calls, not size: a trace filled as one path adds 1, however many points it has.
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        ++shapes;
        inner.fillPath (p, t);
    }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        ++shapes;
        inner.drawImage (i, t);
    }
    void drawLine (const juce::Line<float>& l) override
    {
        ++shapes;
        inner.drawLine (l);
    }
    // Counted apart from the glyphs, so that a pass which merely sets a font and draws no letter
    // is noticed too.
    void setFont (const juce::Font& f) override
    {
        ++fonts;
        inner.setFont (f);
    }
    const juce::Font& getFont() override { return inner.getFont(); }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        ++glyphs;
        inner.drawGlyph (glyph, t);
    }

private:
    juce::LowLevelGraphicsSoftwareRenderer inner;
};
} // namespace

TEST (VisualizerRenderer, ShapesPassUsesNoFontAndTextPassDrawsOnlyGlyphs)
{
    const auto sine = qs::test::makeSine (440.0, 48000.0, 16384, 0.5f);
    const auto noise = qs::test::makeNoise (16384, 0.2f, 5);
    for (const bool linked : {true, false})
        for (int m = 0; m < numVisualizerModes; ++m)
            for (const float scale : {1.0f, 2.0f})
            {
                Rig rig ((VisualizerMode)m, sine, noise);
                rig.settings.linked = linked;
                // The right half takes the next mode, and the last mode wraps round to mode 0, so
                // the unlinked runs pair two different modes. In the linked runs this value must
                // not show.
                rig.settings.modes[1] = (VisualizerMode)((m + 1) % numVisualizerModes);
                // The rig analysed for two linked halves of the same mode, so the changed view
                // needs its own analysis before it is drawn.
                rig.renderer.update (rig.settings, rig.ring);
                const auto label =
                    visualizerModeName (m) + (linked ? " linked x" : " halves x") + juce::String (scale);
                juce::Image image (juce::Image::ARGB, juce::roundToInt (800 * scale),
                                   juce::roundToInt (90 * scale), true);
                const auto area = image.getBounds().toFloat();
                CountingContext shapes (image);
                {
                    juce::Graphics g (shapes);
                    rig.renderer.drawShapes (g, area, rig.settings, rig.palette, scale);
                }
                EXPECT_GT (shapes.shapes, 0) << label;
                EXPECT_EQ (shapes.glyphs, 0) << label;
                EXPECT_EQ (shapes.fonts, 0) << label;

                // Every view but the waveform has labels.
                const bool labelled = m != (int)VisualizerMode::waveform || !linked;
                // Labels are missing in one case, the linked waveform. When the halves are split,
                // the other half shows the next mode and brings its own labels.
                EXPECT_EQ (rig.renderer.getTexts().empty(), !labelled) << label;
                CountingContext text (image);
                {
                    juce::Graphics g (text);
                    // Gets nothing but the context: which labels to draw, and where, was settled
                    // by the drawShapes call above.
                    rig.renderer.drawText (g);
                }
                EXPECT_EQ (text.shapes, 0) << label;
                // Compares two truths, so it also fails when a view without labels draws glyphs.
                // Fonts are not checked in this pass, as text cannot be drawn without one.
                EXPECT_EQ (text.glyphs > 0, labelled) << label;
            }
}

TEST (VisualizerRenderer, TextStaysInsideItsHalf)
{
    // A loudness half too narrow for its scale, whose labels then crowd at its right edge: they are
    // cut there, not drawn into the gap or the waveform half (which has no text of its own).
    const auto sine = qs::test::makeSine (440.0, 48000.0, 8192, 0.5f);
    Rig rig (VisualizerMode::loudness, sine, sine);
    // The rig starts out linked, so the halves have to be split, and the view analysed again,
    // before there is a gap and a neighbour to spill into.
    rig.settings.linked = false;
    rig.settings.modes = {VisualizerMode::loudness, VisualizerMode::waveform};
    rig.renderer.update (rig.settings, rig.ring);
    rig.palette.text = juce::Colours::white;
    // A width of 84 less the gap of 4 leaves 40 for each half: the left one covers the columns 0
    // to 39, the right one starts at 44.
    const juce::Rectangle<float> area (0, 0, 84, 60);
    juce::Image image (juce::Image::ARGB, 84, 60, true);
    {
        juce::Graphics g (image);
        rig.renderer.drawShapes (g, area, rig.settings, rig.palette, 1.0f);
    }
    // Wipes the shapes back to transparent, so that a pixel with any alpha after the text pass is
    // text. The shapes pass was still needed, because it sets up the labels.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        rig.renderer.drawText (g);
    }
    const auto left = VisualizerRenderer::halfAreas (area, false, 4.0f)[0].getSmallestIntegerContainer();
    // Each pixel with ink adds to exactly one of the two counters, depending on whether it lies in
    // the left half.
    int inside = 0, outside = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++(left.contains (x, y) ? inside : outside);
    // Shows that text was drawn at all; on an empty image the check for nothing outside would pass
    // by itself.
    EXPECT_GT (inside, 20);
    EXPECT_EQ (outside, 0);
}
