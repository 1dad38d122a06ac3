/*
 * Feeds synthetic harmonic chords to the polyphonic pitch corrector and measures what comes out.
 * Notes are fractional note numbers, so 60.3 is 30 cents above 60; noteHz turns them into the
 * frequencies that chord synthesises. render streams a signal through the corrector in blocks, and
 * peakCentsFrom measures how far a note in the settled output lies from its goal. The corrector
 * keeps its state between render calls, which the last test uses to follow sound with silence.
 */
#include "dsp/pitch/PolyPitchCorrection.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

using qs::dsp::PolyPitchCorrection;
using namespace qs::test;

namespace
{
constexpr double rate = 48000.0;

double noteHz (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

// A harmonic tone: the given fundamentals, each with partials 1..4 falling by 1/h.
std::vector<float> chord (std::initializer_list<double> notes, int n, float level = 0.1f)
{
    std::vector<float> out ((size_t)n, 0.0f);
    for (double note : notes)
        for (int h = 1; h <= 4; ++h)
        {
            const auto partial = makeSine (noteHz (note) * h, rate, n, level / (float)h);
            for (int i = 0; i < n; ++i)
                out[(size_t)i] += partial[(size_t)i];
        }
    return out;
}

std::vector<float> render (PolyPitchCorrection& p, const std::vector<float>& in, int block = 512)
{
    auto left = in, right = in;
    for (size_t start = 0; start < in.size(); start += (size_t)block)
    {
        float* channels[2] = {left.data() + start, right.data() + start};
        p.process (channels, (int)std::min ((size_t)block, in.size() - start));
    }
    return left;
}

// Skips the first second so the correction has settled, then measures the next one, so out must
// hold at least 96000 samples. The 4 % search range reaches roughly 68 cents either way: a note
// left 30 cents off is still found and reported as 30.
double peakCentsFrom (const std::vector<float>& out, double expectedHz)
{
    const double f =
        dominantFrequency (out.data() + 48000, 48000, rate, expectedHz * 0.96, expectedHz * 1.04);
    return centsBetween (f, expectedHz);
}
} // namespace

TEST (PolyPitchCorrection, NearestScaleNoteTriesTheNearerSideFirst)
{
    struct Case
    {
        float p;
        int mask;
        float expected;
    };
    // Bit n of the mask allows pitch class n, so 0xAB5 holds 0, 2, 4, 5, 7, 9 and 11. 60.6 rounds
    // to 61, which is not allowed, and 60 is nearer than 62. With bit 9 alone, 66 goes up 3 to 69
    // rather than down 9 to 57. An empty mask leaves the pitch as it is.
    const std::vector<Case> cases{{60.3f, 0xAB5, 60.0f}, {61.4f, 0xAB5, 62.0f},  {61.6f, 0xAB5, 62.0f},
                                  {60.6f, 0xAB5, 60.0f}, {66.0f, 1 << 9, 69.0f}, {63.2f, 0, 63.2f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (PolyPitchCorrection::nearestScaleNote (c.p, c.mask), c.expected) << c.p;
}

TEST (PolyPitchCorrection, LatencyIsTenMillisecondsAndMixZeroIsTheAlignedInput)
{
    PolyPitchCorrection p;
    p.mix = 0.0f;
    p.prepare (rate, 512);
    EXPECT_EQ (p.getLatencySamples(), 480);
    const auto in = chord ({60.3}, 12000);
    const auto out = render (p, in);
    for (int i = 480; i < 12000; ++i)
        ASSERT_FLOAT_EQ (out[(size_t)i], in[(size_t)(i - 480)]) << i;
}

TEST (PolyPitchCorrection, EachNoteOfAChordMovesToItsScaleNote)
{
    struct Case
    {
        const char* name;
        std::vector<double> sung, expected;
        float captureSharp;
        float tolerance;
    };
    // C major: 60.3 goes to C4, 64.35 to E4 (both sharp), 67 - 0.3 to G4.
    const std::vector<Case> cases{
        {"one note 30 cents sharp", {60.3}, {60.0}, 50.0f, 0.0f},
        {"two-note chord", {60.3, 67.0 - 0.3}, {60.0, 67.0}, 50.0f, 0.0f},
        {"outside the sharp capture", {60.3}, {60.3}, 20.0f, 0.0f},
        {"within the tolerance", {60.15}, {60.15}, 50.0f, 20.0f},
    };
    for (const auto& c : cases)
    {
        PolyPitchCorrection p;
        p.captureSharpCents = c.captureSharp;
        p.toleranceCents = c.tolerance;
        p.prepare (rate, 512);
        std::vector<float> in;
        // chord takes an initializer list, which cannot be built from a vector at run time, so
        // each supported size is spelled out: one note or two.
        if (c.sung.size() == 1)
            in = chord ({c.sung[0]}, 96000);
        else
            in = chord ({c.sung[0], c.sung[1]}, 96000);
        const auto out = render (p, in);
        for (size_t i = 0; i < c.sung.size(); ++i)
            EXPECT_NEAR (peakCentsFrom (out, noteHz (c.expected[i])), 0.0, 3.0) << c.name << " note " << i;

        int count = 0;
        std::array<qs::dsp::PolyNote, 12> notes{};
        ASSERT_TRUE (p.readNotes (count, notes));
        EXPECT_EQ (count, (int)c.sung.size()) << c.name;
        // The published pitches are the sung ones, not the corrected ones. The smaller count
        // bounds the loop because the EXPECT above does not stop the test on a mismatch.
        for (int i = 0; i < std::min (count, (int)c.sung.size()); ++i)
            EXPECT_NEAR (notes[(size_t)i].pitch, c.sung[(size_t)i], 0.1)
                << c.name << " published, sorted by pitch";
    }
}

TEST (PolyPitchCorrection, NonFiniteInputBecomesZeroAndSilenceEmptiesTheNotes)
{
    PolyPitchCorrection p;
    p.prepare (rate, 512);
    auto in = chord ({60.3}, 24000);
    in[5000] = std::numeric_limits<float>::quiet_NaN();
    const auto out = render (p, in);
    EXPECT_TRUE (allFinite (out.data(), (int)out.size()));
    // One bad sample must not silence what follows: the clean tone has an RMS of about 0.084, so
    // 0.02 shows that sound came back.
    EXPECT_GT (rmsOf (out.data() + 12000, 12000), 0.02);

    render (p, std::vector<float> (48000, 0.0f));
    // Starts at -1 so that the 0 expected below can only come from readNotes.
    int count = -1;
    std::array<qs::dsp::PolyNote, 12> notes{};
    ASSERT_TRUE (p.readNotes (count, notes));
    EXPECT_EQ (count, 0);
}
