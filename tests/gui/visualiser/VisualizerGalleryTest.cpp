// Writes the visualiser in every display mode (and both halves side by side) at UI scales 1 and 2
// into <build>/gallery/visualiser, fed with a recorded-like stereo signal, and checks that every mode
// draws a picture of its own at twice the size at scale 2.
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/visualiser/VisualizerComponent.h"
#include "state/SettingsManager.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/SignalTools.h"

#include <map>

using namespace qs::gui;

namespace
{
// Two tones and a little noise, the upper tone panned left and the lower one partly out of phase.
void makeSignal (std::vector<float>& l, std::vector<float>& r, int n)
{
    // The two tones together stay within 0.55 on the left and 0.34 on the right (0.8 x 0.35 + 0.3
    // x 0.2), which leaves room for the noise below full scale.
    const auto low = qs::test::makeSine (110.0, 48000.0, n, 0.35f);
    const auto high = qs::test::makeSine (1760.0, 48000.0, n, 0.2f);
    const auto noiseA = qs::test::makeNoise (n, 0.03f, 11);
    const auto noiseB = qs::test::makeNoise (n, 0.03f, 12);
    l.resize ((size_t)n);
    r.resize ((size_t)n);
    for (int i = 0; i < n; ++i)
    {
        // Swings between 0 and 1 at 0.7 Hz, so the upper tone fades in and out about four times in
        // six seconds and the views with a history have something that changes.
        const float wobble = 0.5f + 0.5f * (float)std::sin (qs::test::twoPi * 0.7 * i / 48000.0);
        l[(size_t)i] = low[(size_t)i] + high[(size_t)i] * wobble + noiseA[(size_t)i];
        r[(size_t)i] = 0.8f * low[(size_t)i] + 0.3f * high[(size_t)i] * wobble + noiseB[(size_t)i];
    }
}

// Brings the one shared component to a scale and a view, plays the whole signal through it and
// returns a fresh image of it. The look and feel keeps the new scale afterwards.
juce::Image shoot (VisualizerComponent& v, qsCustomLookAndFeel& laf, float scale,
                   const VisualizerSettings& view)
{
    // The scale and the fonts are changed before the component is told, so that what it reads on
    // the change is already new.
    laf.uiScale = scale;
    laf.invalidateFonts();
    v.sendLookAndFeelChange();
    v.setBounds (0, 0, juce::roundToInt (760 * scale), juce::roundToInt (115 * scale));
    v.setPaused (false);
    // The link is set before the modes, so the right half is already free when an unlinked view
    // gives it a mode of its own.
    v.setLinked (view.linked);
    v.setMode (0, (int)view.modes[0]);
    v.setMode (1, (int)view.modes[1]);
    v.setWaveformSync (view.waveformSync);
    // Six seconds in frames of 40 ms: the histories and the loudness fill up.
    std::vector<float> l, r;
    makeSignal (l, r, 48000 * 6);
    // 1920 samples are 40 ms at 48 kHz, so the 288000 samples make exactly 150 blocks. Waiting for
    // a frame after each block lets the histories grow step by step instead of in one jump.
    for (int at = 0; at + 1920 <= (int)l.size(); at += 1920)
    {
        v.pushSamples (l.data() + at, r.data() + at, 1920);
        EXPECT_TRUE (v.waitForFrame (qs::test::hangCeilingMs, qs::test::pumpOneMessage));
    }
    juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
    {
        // The inner scope ends the drawing before the image is handed out.
        juce::Graphics g (image);
        g.fillAll (laf.backgroundColour); // the bottom section's ground
        v.paintEntireComponent (g, true);
    }
    return image;
}
} // namespace

TEST (VisualiserGallery, WritesEveryModeAtScaleOneAndTwo)
{
    juce::TemporaryFile settingsFile (".json");
    qs::SettingsManager store (settingsFile.getFile());
    qsCustomLookAndFeel laf;
    VisualizerComponent visualizer (store);
    visualizer.setLookAndFeel (&laf);
    // Matches the rate the signal is made for; another one would shift the tones in the frequency
    // views.
    visualizer.setSampleRate (48000.0f);
    const auto folder = qs::test::galleryFolder ("visualiser");
    ASSERT_TRUE (qs::test::makeGalleryFolder (folder));

    std::vector<std::pair<juce::String, VisualizerSettings>> views;
    for (int m = 0; m < numVisualizerModes; ++m)
    {
        VisualizerSettings view;
        view.modes = {(VisualizerMode)m, (VisualizerMode)m};
        view.linked = true;
        view.waveformSync = m == (int)VisualizerMode::waveform;
        // The name becomes part of a file name, where a slash would be read as a folder: a/b turns
        // into a-b.
        views.push_back ({visualizerModeName (m).replace ("/", "-"), view});
    }
    views.push_back ({"halves", VisualizerSettings()});

    // Copies of a juce::Image share their pixels, but shoot makes a new image on each call, so a
    // picture kept here is not drawn over later.
    std::map<juce::String, juce::Image> atOne;
    // Scale 1 has to come first: the checks at scale 2 look up the pictures stored by that pass.
    for (const float scale : {1.0f, 2.0f})
        for (const auto& [name, view] : views)
        {
            const auto image = shoot (visualizer, laf, scale, view);
            const auto file = folder.getChildFile (name + "_x" + juce::String ((int)scale) + ".png");
            // A juce::FileOutputStream appends to a file that exists, so the picture of an earlier
            // run is removed first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
            if (scale == 1.0f)
                atOne[name] = image;
            else
            {
                EXPECT_EQ (image.getWidth(), 2 * atOne[name].getWidth()) << name;
                EXPECT_EQ (image.getHeight(), 2 * atOne[name].getHeight()) << name;
            }
        }
    // The condition a < b takes each pair of names once and never compares a picture with itself.
    // 500 differing pixels are about 0.6 percent of the 760 x 115 picture.
    for (const auto& [a, imageA] : atOne)
        for (const auto& [b, imageB] : atOne)
            if (a < b)
            {
                EXPECT_GT (qs::test::countDifferingPixels (imageA, imageB), 500) << a << " looks like " << b;
            }
    visualizer.setLookAndFeel (nullptr);
}
