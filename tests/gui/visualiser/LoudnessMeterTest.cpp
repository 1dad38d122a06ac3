/*
 * Feeds generated 1 kHz tones and silence to the loudness meter and compares its readings with the
 * known levels, to within 0.1. Lists of segments are turned into one sample buffer, which is
 * passed as both left and right. The first tests call the meter directly, while the last sends the
 * tone through the sample ring and the renderer and reads the published values.
 */
#include <gtest/gtest.h>

#include "gui/visualiser/LoudnessMeter.h"
#include "gui/visualiser/VisualizerRenderer.h"
#include "gui/visualiser/VisualizerSampleRing.h"
#include "support/SignalTools.h"

#include <cmath>
#include <vector>

using qs::gui::LoudnessMeter;

namespace
{
struct Segment
{
    double seconds;
    double dbfs; // the sine's peak level in each channel
};

// A 1 kHz stereo sine in segments of the given levels, as the reference test signals of EBU
// Tech 3341 are built.
std::vector<float> toneSequence (const std::vector<Segment>& segments, double rate)
{
    std::vector<float> out;
    // Counts on across segments, so the sine's phase runs through each change of level and only
    // the amplitude steps.
    long long n = 0;
    for (const auto& s : segments)
    {
        // Decibels to linear peak: -20 dBFS gives 10^-1 = 0.1.
        const float amplitude = (float)std::pow (10.0, s.dbfs / 20.0);
        const auto count = (long long)std::llround (s.seconds * rate);
        for (long long i = 0; i < count; ++i, ++n)
            out.push_back (amplitude * (float)std::sin (qs::test::twoPi * 1000.0 * (double)n / rate));
    }
    return out;
}
} // namespace

TEST (LoudnessMeter, ReadsTheReferenceTonesAtTheirLevels)
{
    struct Case
    {
        const char* name;
        double rate;
        std::vector<Segment> segments;
        double momentary, shortTerm, integrated; // NaN: not checked
    };
    const double skip = std::nan ("");
    // A sine's mean square lies 3 dB under its peak and summing two equal channels adds 3 dB back,
    // so at 1 kHz the LUFS reading equals the per-channel peak in dBFS. In the -36, -23, -36 case
    // the ungated mean is about -24.2 LUFS; the relative gate 10 LU below it drops the -36 parts
    // and leaves -23.
    const Case cases[] = {
        {"1 kHz at -23 dBFS", 48000.0, {{20.0, -23.0}}, -23.0, -23.0, -23.0},
        {"1 kHz at -33 dBFS", 48000.0, {{20.0, -33.0}}, -33.0, -33.0, -33.0},
        {"1 kHz at -23 dBFS, 44.1 kHz", 44100.0, {{20.0, -23.0}}, -23.0, -23.0, -23.0},
        // Relative gating leaves out the quieter parts.
        {"-36, -23, -36 dBFS", 48000.0, {{10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}}, skip, skip, -23.0},
        // Absolute gating leaves out what lies under -70 LUFS.
        {"-72, -36, -23, -36, -72 dBFS",
         48000.0,
         {{10.0, -72.0}, {10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}, {10.0, -72.0}},
         skip,
         skip,
         -23.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoudnessMeter meter;
        meter.prepare (c.rate);
        const auto tone = toneSequence (c.segments, c.rate);
        // In uneven pieces, as the render thread takes them.
        for (size_t at = 0; at < tone.size();)
        {
            // Sizes run 1000, 2000, 4000, 8000, 8223 and so on, never above 8776, and the minimum
            // cuts the last piece to what is left.
            const int n = (int)std::min<size_t> (tone.size() - at, 1000 + at % 7777);
            meter.add (tone.data() + at, tone.data() + at, n);
            at += (size_t)n;
        }
        // A comparison with NaN fails, so unchecked readings have to be skipped.
        if (!std::isnan (c.momentary))
        {
            EXPECT_NEAR (meter.momentary(), c.momentary, 0.1);
        }
        if (!std::isnan (c.shortTerm))
        {
            EXPECT_NEAR (meter.shortTerm(), c.shortTerm, 0.1);
        }
        EXPECT_NEAR (meter.integrated(), c.integrated, 0.1);
    }
}

TEST (LoudnessMeter, SilenceReadsMinusInfinityAndResetForgets)
{
    // Used without prepare(), so the 48 kHz tone below also checks the rate the meter starts with.
    LoudnessMeter meter;
    EXPECT_TRUE (std::isinf (meter.integrated()) && meter.integrated() < 0);
    const std::vector<float> silence (48000, 0.0f);
    meter.add (silence.data(), silence.data(), 48000);
    EXPECT_TRUE (std::isinf (meter.momentary()) && meter.momentary() < 0);
    EXPECT_TRUE (std::isinf (meter.integrated()));

    meter.reset();
    const auto tone = toneSequence ({{5.0, -20.0}}, 48000.0);
    meter.add (tone.data(), tone.data(), (int)tone.size());
    EXPECT_NEAR (meter.integrated(), -20.0, 0.1);
    meter.reset();
    EXPECT_TRUE (std::isinf (meter.integrated()));
    meter.prepare (-1.0); // unusable rates fall back to 48 kHz
    EXPECT_EQ (meter.getSampleRate(), 48000.0);
}

TEST (LoudnessMeter, TheLoudnessViewMeasuresTheStreamPushedToItOnce)
{
    // The render thread takes each pushed sample once, however the pushes and frames interleave.
    qs::gui::VisualizerSampleRing ring;
    qs::gui::VisualizerRenderer renderer;
    renderer.setSampleRate (48000.0);
    qs::gui::VisualizerSettings settings;
    settings.modes = {qs::gui::VisualizerMode::waveform, qs::gui::VisualizerMode::loudness};
    renderer.update (settings, ring);
    const auto tone = toneSequence ({{15.0, -23.0}}, 48000.0);
    size_t at = 0;
    for (int frame = 0; at < tone.size(); ++frame)
    {
        // One, two or three pushes of 30 ms come before a frame, so at most 4320 samples wait in
        // the ring, well within what it keeps.
        for (int push = 0; push < 1 + frame % 3 && at < tone.size(); ++push)
        {
            const int n = (int)std::min<size_t> (1440, tone.size() - at);
            ring.write (tone.data() + at, tone.data() + at, n);
            at += (size_t)n;
        }
        renderer.update (settings, ring);
    }
    const auto& readouts = renderer.getReadouts();
    EXPECT_NEAR (readouts.momentaryLufs.load(), -23.0f, 0.1f);
    EXPECT_NEAR (readouts.shortTermLufs.load(), -23.0f, 0.1f);
    EXPECT_NEAR (readouts.integratedLufs.load(), -23.0f, 0.1f);
}
