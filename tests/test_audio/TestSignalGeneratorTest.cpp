// The test signal generator: noise colours by their spectra, tones, sweeps, impulse and step.
#include "test_audio/TestSignalGenerator.h"
#include "support/EffectTestRegistry.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

using namespace qs::test;
using Gen = qs::TestSignalGenerator;

namespace
{
constexpr double rate = 48000.0;

std::vector<float> render (Gen& gen, int type, int n, float frequency = 440.0f)
{
    gen.currentType = type;
    std::vector<float> left ((size_t)n, 0.0f), right ((size_t)n, 0.0f);
    for (int s = 0; s < n; s += 512)
        gen.process (left.data() + s, right.data() + s, std::min (512, n - s), 0.0f, frequency);
    EXPECT_EQ (left, right);
    return left;
}

// Mean power per FFT bin between lo and hi Hz, averaged over 8192-sample Hann frames, in dB.
double densityDb (const std::vector<float>& x, double lo, double hi)
{
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size);
    double sum = 0.0;
    int count = 0;
    for (size_t start = 0; start + size <= x.size(); start += size)
    {
        std::fill (data.begin(), data.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            data[(size_t)i] =
                x[start + (size_t)i] * (float)(0.5 - 0.5 * std::cos (6.283185307179586 * i / size));
        fft.performFrequencyOnlyForwardTransform (data.data(), true);
        for (int k = (int)(lo * size / rate); k <= (int)(hi * size / rate); ++k)
        {
            sum += (double)data[(size_t)k] * data[(size_t)k];
            ++count;
        }
    }
    return 10.0 * std::log10 (sum / std::max (1, count) + 1e-30);
}
} // namespace

TEST (TestSignalGenerator, NoiseColoursHaveTheirSpectralSlopes)
{
    struct Case
    {
        int type;
        double slopePerOctave, tolerance;
    };
    // Density slope over the four octaves from 150 Hz to 2.4 kHz; the differences rise by 6 dB
    // per order at low frequencies, the leaky integral falls by 6.
    for (const auto& c : {Case{Gen::white, 0.0, 0.5}, Case{Gen::pink, -3.0, 1.0}, Case{Gen::brown, -6.0, 1.0},
                          Case{Gen::blue, 6.0, 1.0}, Case{Gen::violet, 12.0, 1.5}})
    {
        Gen gen;
        gen.prepare (rate);
        const auto x = render (gen, c.type, 8192 * 24);
        const auto slope = (densityDb (x, 1800.0, 3000.0) - densityDb (x, 112.0, 188.0)) / 4.0;
        EXPECT_NEAR (slope, c.slopePerOctave, c.tolerance) << Gen::getTypeNames()[c.type];
        EXPECT_LE (peakOf (x.data(), (int)x.size()), 1.5f) << Gen::getTypeNames()[c.type];
    }
}

TEST (TestSignalGenerator, ShapedNoisesHaveTheirStructure)
{
    Gen gen;
    gen.prepare (rate);
    // Green: a resonance near 540 Hz, well above its surroundings.
    const auto green = render (gen, Gen::green, 8192 * 16);
    const auto at = densityDb (green, 450.0, 650.0);
    EXPECT_GT (at - densityDb (green, 60.0, 120.0), 12.0);
    EXPECT_GT (at - densityDb (green, 4000.0, 8000.0), 12.0);

    // Velvet: sparse ±1 pulses 7 to 21 samples apart, zeros between.
    gen.reset();
    const auto velvet = render (gen, Gen::velvet, 20000);
    int last = -1;
    for (int i = 0; i < 20000; ++i)
    {
        const auto v = velvet[(size_t)i];
        ASSERT_TRUE (v == 0.0f || v == 1.0f || v == -1.0f) << i;
        if (v != 0.0f)
        {
            if (last >= 0)
            {
                EXPECT_TRUE (i - last >= 7 && i - last <= 21) << i - last;
            }
            last = i;
        }
    }
    EXPECT_NE (velvet[0], 0.0f) << "the first pulse comes right after a reset";

    // Black: a pulse at once, then a whisper for at least 11025 samples.
    gen.reset();
    const auto black = render (gen, Gen::black, 11000);
    EXPECT_GE (std::abs (black[0]), 0.3f);
    EXPECT_LE (peakOf (black.data() + 1, 10999), 0.001f);

    // Vinyl: crackles at the default wear, silence at wear 0.
    gen.reset();
    const auto hiss = render (gen, Gen::vinyl, 48000);
    EXPECT_GT (rmsOf (hiss.data(), 48000), 0.001);
    ParameterTreeHolder holder (productLayout());
    holder.setValue ("testGenType", (float)Gen::vinyl);
    holder.setValue ("testGenVinylWear", 0.0f);
    gen.attachToState (&holder.tree());
    gen.reset();
    const auto worn = render (gen, Gen::vinyl, 48000);
    EXPECT_EQ (peakOf (worn.data(), 48000), 0.0f);
}

TEST (TestSignalGenerator, TonesAreBandLimitedAndClamped)
{
    Gen gen;
    gen.prepare (44100.0);
    // A 20 kHz square at 44.1 kHz is its fundamental alone: 4/π × the sine.
    render (gen, Gen::sine, 1024, 20000.0f); // past the frequency glide
    gen.reset();
    const auto square = render (gen, Gen::square, 2048, 20000.0f);
    gen.reset();
    const auto sine = render (gen, Gen::sine, 2048, 20000.0f);
    for (int i = 0; i < 2048; i += 97)
        EXPECT_NEAR (square[(size_t)i], sine[(size_t)i] * 1.2732395f, 1.0e-4f) << i;

    gen.prepare (32000.0);
    for (int type : {Gen::triangle, Gen::saw, Gen::square})
    {
        const auto x = render (gen, type, 1024, 20000.0f);
        EXPECT_EQ (peakOf (x.data(), 1024), 0.0f) << "no harmonic below half the rate";
    }

    gen.prepare (rate);
    render (gen, Gen::sine, 64, 25000.0f);
    EXPECT_EQ (gen.currentFrequency.load(), 20000.0f);
    Gen fresh;
    fresh.prepare (rate);
    const auto tone = render (fresh, Gen::saw, 48000, 0.0f);
    EXPECT_NEAR (dominantFrequency (tone.data(), 48000, rate, 100.0, 1000.0), 440.0, 1.0);
}

TEST (TestSignalGenerator, SweepsFollowTheirInstantaneousFrequencyAndFadeAtTheRestart)
{
    struct Case
    {
        int type;
        double seconds, expectedHz;
    };
    // One second from 20 Hz to 20 kHz: linear at half way 10010 Hz, logarithmic 632 Hz.
    for (const auto& c : {Case{Gen::sweepLinear, 0.5, 10010.0}, Case{Gen::sweepLinear, 0.25, 5015.0},
                          Case{Gen::sweepLog, 0.5, 632.46}, Case{Gen::sweepLog, 0.75, 3556.6}})
    {
        Gen gen;
        gen.prepare (rate);
        const auto x = render (gen, c.type, 48000);
        const auto centre = (int)(c.seconds * rate);
        const auto measured = dominantFrequency (x.data() + centre - 512, 1024, rate, 10.0, 22000.0);
        EXPECT_NEAR (measured / c.expectedHz, 1.0, 0.03) << c.type << " at " << c.seconds;
    }

    Gen gen;
    gen.prepare (rate);
    const auto x = render (gen, Gen::sweepLinear, 49000);
    EXPECT_GT (peakOf (x.data() + 47000, 500), 0.9f);
    EXPECT_LT (peakOf (x.data() + 47990, 20), 0.05f) << "faded out over the last 240 samples";
    EXPECT_LT (peakOf (x.data() + 48000, 10), 0.05f) << "restarts faded in";
    EXPECT_GT (peakOf (x.data() + 48300, 600), 0.9f);
}

TEST (TestSignalGenerator, ImpulseFiresOnceAndStepHoldsADcOffset)
{
    Gen gen;
    gen.prepare (rate);
    gen.impulsePending = true;
    gen.impulsePending = true;
    const auto x = render (gen, Gen::impulse, 1024);
    EXPECT_EQ (x[0], 1.0f);
    EXPECT_EQ (peakOf (x.data() + 1, 1023), 0.0f);

    // The step adds gain × 1 to every sample; the new gain glides there over 20 ms.
    gen.stepOn = true;
    gen.currentType = Gen::step;
    std::vector<float> left (2048, 0.25f), right (2048, 0.25f);
    for (int s = 0; s < 2048; s += 512)
        gen.process (left.data() + s, right.data() + s, 512, -6.0f, 440.0f);
    EXPECT_NEAR (left[2047], 0.25f + std::pow (10.0f, -6.0f / 20.0f), 1.0e-5f);
    EXPECT_GT (left[100], left[2047]) << "still on its way down from the impulse's 0 dB";
}

TEST (TestSignalGenerator, StartsAtItsSetGainAndGlidesOnlyToANewOne)
{
    const auto gainOf = [] (float db) { return std::pow (10.0f, db / 20.0f); };
    const auto limit = [] (float gain) { return gain * std::pow (10.0f, 0.1f / 20.0f); };
    // Blocks of 128 from the first sample of a start; the step and the impulse are exactly the
    // gain, the sine and white noise never above it.
    const auto start = [] (Gen& gen, int type, float db, int n = 1920)
    {
        gen.currentType = type;
        gen.stepOn = type == Gen::step;
        gen.impulsePending = type == Gen::impulse;
        std::vector<float> left ((size_t)n, 0.0f);
        for (int s = 0; s < n; s += 128)
            gen.process (left.data() + s, left.data() + s, std::min (128, n - s), db, 1000.0f);
        return left;
    };
    for (const auto type : {Gen::step, Gen::impulse, Gen::sine, Gen::white})
        for (const float db : {-48.0f, -40.0f, -20.0f, -6.0f, 0.0f, 6.0f, 12.0f})
        {
            SCOPED_TRACE (testing::Message() << "type " << type << ", " << db << " dB");
            const auto check = [&] (const std::vector<float>& x)
            {
                EXPECT_LE (peakOf (x.data(), (int)x.size()), limit (gainOf (db)));
                if (type == Gen::step || type == Gen::impulse)
                {
                    EXPECT_NEAR (x[0], gainOf (db), gainOf (db) * 1.0e-5f) << "at its level at once";
                }
                if (type == Gen::sine)
                {
                    EXPECT_GT (peakOf (x.data(), 48), gainOf (db) * 0.97f) << "not rising from below";
                }
            };
            Gen prepared;
            prepared.prepare (rate);
            check (start (prepared, type, db));

            // Switched off (as the chain tells it, or by type Off) and on again at another gain.
            for (const bool byType : {false, true})
            {
                Gen running;
                running.prepare (rate);
                start (running, type, db > -20.0f ? -40.0f : 12.0f);
                if (byType)
                    start (running, Gen::off, 0.0f, 128);
                else
                    running.pause();
                check (start (running, type, db));
            }
        }

    // While running a new gain glides linearly over 20 ms: 959 samples at 48 kHz, the 0.02 s
    // being taken in single precision.
    Gen gen;
    gen.prepare (rate);
    start (gen, Gen::step, -6.0f, 256);
    const auto glide = start (gen, Gen::step, -26.0f, 1280);
    const auto from = gainOf (-6.0f), to = gainOf (-26.0f);
    for (const int i : {0, 479, 957})
        EXPECT_NEAR (glide[(size_t)i], from + (to - from) * (float)(i + 1) / 959.0f, 1.0e-4f) << i;
    EXPECT_NEAR (glide[958], to, 1.0e-6f);
    EXPECT_NEAR (glide[1279], to, 1.0e-6f);
}

TEST (TestSignalGenerator, LevelShowsEachBlockAtOnceHoldsAPeakForASpanAndReadsNothingWhileOff)
{
    // A 1 kHz sine in blocks of 128; a block's level is the peak of its samples.
    const auto run = [] (Gen& gen, int type, float db, int n)
    {
        gen.currentType = type;
        std::vector<float> x ((size_t)n, 0.0f);
        for (int s = 0; s < n; s += 128)
            gen.process (x.data() + s, x.data() + s, std::min (128, n - s), db, 1000.0f);
        return toDb (peakOf (x.data(), n));
    };
    for (const bool byType : {false, true})
    {
        SCOPED_TRACE (byType ? "set to Off" : "switched off");
        Gen gen;
        gen.prepare (rate);
        gen.measuring = true;
        run (gen, Gen::sine, 12.0f, 4800);
        EXPECT_NEAR (gen.getLevelDb(), 12.0f, 0.1f);

        // Off at +12 dB, on at -40 dB: the first block reads its own level.
        if (byType)
            run (gen, Gen::off, 0.0f, 128);
        else
            gen.pause();
        EXPECT_EQ (gen.getLevelDb(), -100.0f) << "nothing while off";
        const auto firstBlock = run (gen, Gen::sine, -40.0f, 128);
        EXPECT_NEAR (gen.getLevelDb(), firstBlock, 0.01);
        EXPECT_NEAR (gen.getLevelDb(), -40.0f, 0.1f);

        // Back down after a louder block: its peak stays for at least a span of 50 ms, then the
        // level follows.
        run (gen, Gen::sine, -40.0f, 4800);
        const auto louder = run (gen, Gen::sine, -6.0f, 128);
        for (int s = 0; s < 2400; s += 128)
        {
            run (gen, Gen::sine, -40.0f, 128);
            EXPECT_GE (gen.getLevelDb(), louder - 0.01) << s + 128 << " samples on";
        }
        run (gen, Gen::sine, -40.0f, 4800);
        EXPECT_NEAR (gen.getLevelDb(), -40.0f, 0.1f);
    }

    // A rise shows after the first block of the louder signal (gliding up from -40 dB), wherever
    // it falls in a span.
    for (const int lead : {1, 7, 13, 40})
    {
        Gen gen;
        gen.prepare (rate);
        gen.measuring = true;
        run (gen, Gen::sine, -40.0f, 128 * lead);
        const auto louder = run (gen, Gen::sine, -6.0f, 128);
        EXPECT_GT (louder, -30.0);
        EXPECT_NEAR (gen.getLevelDb(), louder, 0.01) << "after " << lead << " quiet blocks";
    }
}
