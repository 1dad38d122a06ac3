#include <gtest/gtest.h>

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
    explicit Rig (VisualizerMode mode, const std::vector<float>& left, const std::vector<float>& right)
    {
        settings.modes = {mode, mode};
        settings.linked = true;
        renderer.setSampleRate (48000.0);
        ring.write (left.data(), right.data(), (int)left.size());
        renderer.update (settings, ring);
    }

    juce::Image draw (int width, int height)
    {
        palette.background = juce::Colours::black;
        palette.left = juce::Colour (0xFF00FF00);
        palette.gridAlpha = 0.0f;
        palette.text = juce::Colours::transparentBlack;
        return qs::test::drawInto (width, height,
                                   [this, width, height] (juce::Graphics& g) {
                                       renderer.draw (g, juce::Rectangle<float> ((float)width, (float)height),
                                                      settings, palette, 1.0f);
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
    const auto sine = qs::test::makeSine (1000.0, 48000.0, 16384, 0.5f);
    Rig rig (VisualizerMode::spectrum, sine, sine);
    for (const int length : {1024, 4096, 16384})
    {
        rig.settings.fftLength = length;
        rig.renderer.update (rig.settings, rig.ring);
        const auto& levels = rig.renderer.getSpectrumLevels (0, 1);
        ASSERT_EQ ((int)levels.size(), length / 2 + 1);
        const int peak = (int)(std::max_element (levels.begin() + 1, levels.end()) - levels.begin());
        EXPECT_EQ (peak, juce::roundToInt (1000.0 * length / 48000.0)) << length;
        EXPECT_NEAR (rig.renderer.getReadouts().spectrumPeakHz.load(), 1000.0f, 48000.0f / length) << length;
    }
}

TEST (VisualizerRenderer, MonoGoniometerTraceIsTheVerticalLineAndInvertedTheHorizontal)
{
    const auto sine = qs::test::makeSine (440.0, 48000.0, 4096, 0.8f);
    Rig mono (VisualizerMode::goniometer, sine, sine);
    const auto monoInk = inkOf (mono.draw (300, 200), mono.palette.left);
    ASSERT_FALSE (monoInk.isEmpty());
    EXPECT_LE (monoInk.getWidth(), 3);
    EXPECT_NEAR (monoInk.getCentreX(), 150, 1);
    EXPECT_GT (monoInk.getHeight(), 100); // 0.8 of full scale up and down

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
    mono.palette.right = mono.palette.left;
    const auto monoInk = inkOf (mono.draw (400, 200), mono.palette.left);
    ASSERT_FALSE (monoInk.isEmpty());
    EXPECT_NEAR (monoInk.getCentreX(), 200, 3);

    Rig left (VisualizerMode::polar, sine, silence);
    left.palette.right = left.palette.left;
    const auto leftInk = inkOf (left.draw (400, 200), left.palette.left);
    ASSERT_FALSE (leftInk.isEmpty());
    EXPECT_LE (leftInk.getRight(), 201); // the quietest bins lie next to the centre
    EXPECT_LT (leftInk.getX(), 100);
    EXPECT_GT (leftInk.getY(), 150); // along the left horizontal
}

TEST (VisualizerRenderer, HalvesSplitTheAreaUnlessLinked)
{
    const juce::Rectangle<float> area (10, 20, 404, 100);
    const auto split = VisualizerRenderer::halfAreas (area, false, 4.0f);
    EXPECT_EQ (split[0], juce::Rectangle<float> (10, 20, 200, 100));
    EXPECT_EQ (split[1], juce::Rectangle<float> (214, 20, 200, 100));
    EXPECT_EQ (VisualizerRenderer::halfAreas (area, true, 4.0f)[0], area);
    const juce::Rectangle<float> plot (0, 0, 300, 96);
    EXPECT_FLOAT_EQ (VisualizerRenderer::frequencyToX (20.0f, 20000.0f, plot), 0.0f);
    EXPECT_FLOAT_EQ (VisualizerRenderer::frequencyToX (20000.0f, 20000.0f, plot), 300.0f);
    EXPECT_NEAR (VisualizerRenderer::frequencyToX (632.456f, 20000.0f, plot), 150.0f, 0.01f);
    EXPECT_FLOAT_EQ (VisualizerRenderer::levelToY (-48.0f, plot), 48.0f);
    EXPECT_FLOAT_EQ (VisualizerRenderer::levelToY (6.0f, plot), 0.0f);
}
