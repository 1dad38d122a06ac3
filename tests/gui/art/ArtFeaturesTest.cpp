// The art's audio features, measured on known signals.
#include "gui/art/ArtAudioFeatures.h"
#include "gui/art/FinishEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qs::gui;

namespace
{
// A full ring of a generated stereo signal.
class GeneratedSource : public ArtAudioSource
{
public:
    std::vector<float> left, right;
    // Kept apart from the samples, so a test can report a history that is too short while the ring
    // itself stays full.
    std::int64_t recorded = historyLength;

    // Each function takes the time in seconds. Sample i is taken at i / rate, so rate must match
    // the one given to the analyser, or the pitches come out shifted.
    GeneratedSource (double rate, const std::function<float (double)>& l,
                     const std::function<float (double)>& r)
        : left (historyLength), right (historyLength)
    {
        for (int i = 0; i < historyLength; ++i)
        {
            left[(size_t)i] = l (i / rate);
            right[(size_t)i] = r (i / rate);
        }
    }
    std::int64_t getRecordedCount() const noexcept override { return recorded; }
    // Hands over the newest n samples, oldest first. n may not exceed historyLength, and both
    // targets need room for n values.
    void copyLatest (float* l, float* r, int n) const noexcept override
    {
        std::copy (left.end() - n, left.end(), l);
        std::copy (right.end() - n, right.end(), r);
    }
};

// The phase is worked out in double and narrowed only at the end, so late samples of a long ring
// keep their accuracy.
float tone (double t, double hz, float gain)
{
    return gain * (float)std::sin (juce::MathConstants<double>::twoPi * hz * t);
}
} // namespace

TEST (ArtAudioFeatures, ATone440GivesItsPitchAndPitchClassA)
{
    const double rate = 48000.0;
    // A tone with its first harmonics, as an instrument plays it.
    const auto note = [] (double t)
    { return tone (t, 440, 0.5f) + tone (t, 880, 0.25f) + tone (t, 1320, 0.12f); };
    GeneratedSource source (rate, note, note);
    ArtAudioAnalyser analyser;
    analyser.setSampleRate (rate);
    // The analyser reads through this pointer when compute runs, so the source has to be alive
    // until then.
    analyser.setSource (&source);
    ArtAudioFeatures f;
    analyser.compute (0.033f, true, f);
    EXPECT_TRUE (f.valid);
    EXPECT_NEAR (f.pitchHz, 440.0f, 6.0f);
    // Class 9 is A when C is 0. The strongest class is scaled to 1, and both 440 and 880 Hz fall
    // into this one, while 1320 Hz is an E.
    EXPECT_FLOAT_EQ (f.chroma[9], 1.0f);
    EXPECT_NEAR (f.pitchClass, 9.0f, 0.25f);
    EXPECT_GT (f.pitchConfidence, 0.3f);
    // Both channels come from the same function, so they correlate fully and leave no side signal.
    EXPECT_NEAR (f.correlation, 1.0f, 1e-4f);
    EXPECT_NEAR (f.sideRatio, 0.0f, 1e-4f);
    EXPECT_GT (f.peak, 0.6f);
    // The three gains add up to 0.87, a bound that the peak of the sum cannot pass.
    EXPECT_LE (f.peak, 0.87f);
}

TEST (ArtAudioFeatures, APureSineAt440Hz)
{
    const double rate = 48000.0;
    const auto sine = [] (double t) { return tone (t, 440, 1.0f); };
    GeneratedSource source (rate, sine, sine);
    ArtAudioAnalyser analyser;
    analyser.setSampleRate (rate);
    analyser.setSource (&source);
    ArtAudioFeatures f;
    analyser.compute (0.033f, true, f);
    // Within half a bin (23.4 Hz wide): a lone partial gives the product little to choose by.
    EXPECT_NEAR (f.pitchHz, 440.0f, 11.8f);
    EXPECT_FLOAT_EQ (f.chroma[9], 1.0f);
    // A full-scale sine has an RMS of 0.707, so the level is not the plain RMS.
    EXPECT_FLOAT_EQ (f.level, 1.0f);
    // The peak bin of a full-scale sine reads about 0 dB.
    EXPECT_GT (*std::max_element (std::begin (f.spectrum), std::end (f.spectrum)), 0.9f);
}

TEST (ArtAudioFeatures, SilenceAndShortHistoriesGiveTheNeutralRecord)
{
    GeneratedSource silence (
        48000.0, [] (double) { return 0.0f; }, [] (double) { return 0.0f; });
    ArtAudioAnalyser analyser;
    analyser.setSampleRate (48000.0);
    analyser.setFallbackLevel (0.3f);
    ArtAudioFeatures f;
    analyser.compute (0.03f, true, f); // no source
    EXPECT_FALSE (f.valid);
    EXPECT_FLOAT_EQ (f.level, 0.3f);
    EXPECT_FLOAT_EQ (f.onsetCentroid, 0.5f);
    EXPECT_EQ (f.sampleRate, 48000.0);

    // One sample short of a full ring is already too little, and the record stays neutral.
    silence.recorded = ArtAudioSource::historyLength - 1;
    analyser.setSource (&silence);
    analyser.compute (0.03f, true, f);
    EXPECT_FALSE (f.valid);
    // The history is still short here, and the second argument is now false as well; either way
    // the record is neutral.
    analyser.compute (0.03f, false, f);
    EXPECT_FALSE (f.valid);

    silence.recorded = ArtAudioSource::historyLength;
    // The envelope would otherwise start from 0.3 and still be falling in the next frame, and the
    // level could not be exactly zero.
    analyser.setFallbackLevel (0.0f);
    analyser.compute (0.03f, false, f); // resets the level envelope to the fallback
    analyser.compute (0.03f, true, f);
    // A full ring of silence is valid: the flag says that audio was analysed, not that there was
    // anything to hear.
    EXPECT_TRUE (f.valid);
    EXPECT_EQ (f.pitchHz, 0.0f);
    EXPECT_EQ (f.level, 0.0f);
    for (float v : f.spectrum)
        EXPECT_EQ (v, 0.0f);
    for (float v : f.bands)
        EXPECT_EQ (v, 0.0f);
}

TEST (ArtAudioFeatures, BinLimitsAt48kHz)
{
    // A tone at 16 kHz (bin 682.67) reaches the centroid's last bin; one at 17 kHz does not.
    const double rate = 48000.0;
    // Builds a new source and analyser for each tone, so no smoothing carries over from one
    // frequency to the next.
    const auto centroidOf = [rate] (double hz)
    {
        GeneratedSource source (
            rate, [hz] (double t) { return tone (t, hz, 0.5f); },
            [hz] (double t) { return tone (t, hz, 0.5f); });
        ArtAudioAnalyser analyser;
        analyser.setSampleRate (rate);
        analyser.setSource (&source);
        ArtAudioFeatures f;
        analyser.compute (0.03f, true, f);
        return f.centroid;
    };
    // 15990 Hz is bin 682.24, right beside the last bin that counts. The 17500 Hz tone below is
    // bin 746.7, well past it.
    EXPECT_NEAR (centroidOf (15990.0), 1.0f, 0.01f);
    EXPECT_LT (centroidOf (17500.0), 0.99f); // only leakage below bin 682 counts
    // Confirms the arithmetic behind the limit: a bin is 48000 / 2048 = 23.4375 Hz wide, which
    // puts bin 682 at 15984.375 Hz.
    EXPECT_NEAR (23.4375f * 682.0f, 15984.375f, 1e-3f);
}

TEST (FinishEffect, VignetteAloneMakesOneImageLayerWithAnUntouchedCentre)
{
    ArtLayerList layers;
    juce::Path full;
    full.addRectangle (0, 0, 200, 100);
    addArtPath (layers, std::move (full), 1, 1, true);
    addArtText (layers, "kept", 12, {0, 0, 50, 20}, 36, 1);
    FinishEffect finish;
    FinishSettings settings;
    settings.vignette = 1.0f;
    ArtAudioFeatures features;
    finish.apply (layers, settings, features, 0.03f, {0, 0, 200, 100}, 1.0f, juce::Colours::white,
                  juce::Colours::black, 1.0f);
    // The path is turned into an image and the text stays a layer of its own after it, so the text
    // is not part of the pixels.
    ASSERT_EQ (layers.size(), 2u);
    ASSERT_TRUE (layers[0].isImage());
    EXPECT_TRUE (layers[1].isText());
    const auto& image = layers[0].image;
    EXPECT_EQ (image.getPixelAt (100, 50).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (100, 50).getRed(), 255);
    // The corners keep about a quarter: 1 - smoothstep ((1 - 0.45) / 0.8).
    EXPECT_NEAR (image.getPixelAt (0, 0).getAlpha(), 59, 4);
    EXPECT_NEAR (image.getPixelAt (199, 99).getAlpha(), 59, 4);
    // Within 0.45 of the half diagonal the art is untouched.
    EXPECT_EQ (image.getPixelAt (100 + 40, 50 + 20).getAlpha(), 255);

    // All amounts 0, or only text: unchanged.
    ArtLayerList plain;
    juce::Path p;
    p.addRectangle (0, 0, 10, 10);
    addArtPath (plain, std::move (p), 1, 1, true);
    finish.apply (plain, {}, features, 0.03f, {0, 0, 200, 100}, 1.0f, juce::Colours::white,
                  juce::Colours::black, 1);
    EXPECT_FALSE (plain[0].isImage());
    ArtLayerList texts;
    addArtText (texts, "only", 12, {0, 0, 50, 20}, 36, 1);
    finish.apply (texts, settings, features, 0.03f, {0, 0, 200, 100}, 1.0f, juce::Colours::white,
                  juce::Colours::black, 1);
    // The vignette is still on in these settings, so the text is left alone because there is no
    // art to turn into an image.
    EXPECT_EQ (texts.size(), 1u);
    EXPECT_TRUE (texts[0].isText());
}

TEST (FinishEffect, RenderScaleIsCappedAtFour)
{
    ArtLayerList layers;
    juce::Path p;
    p.addRectangle (0, 0, 20, 10);
    addArtPath (layers, std::move (p), 1, 1, true);
    FinishEffect finish;
    FinishSettings settings;
    // One amount above zero is needed, since with all at zero the path would be kept as it is.
    settings.aberration = 0.5f;
    finish.apply (layers, settings, {}, 0.03f, {0, 0, 20, 10}, 8.0f, juce::Colours::white,
                  juce::Colours::black, 1);
    ASSERT_TRUE (layers[0].isImage());
    // A scale of 8 would make the image 160 px wide; the cap gives 20 x 4 = 80. The scale is
    // stored with the layer so that its size on the page can be recovered.
    EXPECT_EQ (layers[0].image.getWidth(), 80);
    EXPECT_EQ (layers[0].imageScale, 4.0f);
}
