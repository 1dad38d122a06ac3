/*
 * Tests the filter-band denoiser from its band layout to its output. Direct tests cover learning,
 * which mutes the output for one second while floors are measured, unity gain after learning
 * silence, and the expansion of bands that lie below their limit. The last test runs the denoiser
 * beside ReferenceDenoiser, a plain scalar model using std::pow, with the same settings and
 * learned signal. Both keep filter and gain state, so they must receive the same samples and
 * parameter changes at the same positions, or the comparison loses its meaning.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/FilterBandDenoiser.h"
#include "support/ReferenceRenders.h"
#include "support/SignalTools.h"
#include "support/VoiceSignals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using qs::dsp::FilterBandDenoiser;

namespace
{
// Processes both channels in place. The length comes from l alone, so r must be at least as long;
// the last block may be shorter.
void runBlocks (FilterBandDenoiser& d, std::vector<float>& l, std::vector<float>& r, int block = 512)
{
    for (size_t start = 0; start < l.size(); start += (size_t)block)
    {
        const int n = (int)std::min ((size_t)block, l.size() - start);
        d.process (l.data() + start, r.data() + start, n);
    }
}
} // namespace

TEST (FilterBandDenoiser, BandLayoutAt44100)
{
    FilterBandDenoiser d;
    d.setSampleRate (44100.0);
    d.design();
    // The range from 20 to 20000 Hz in 32 equal ratios gives a step of 1000^(1/32), about 1.241,
    // and band 31 lies one step below the top: 20000 / 1.241, about 16117 Hz.
    EXPECT_NEAR (d.getBandCentre (31), 16100.0f, 60.0f);
    EXPECT_NEAR (d.getBandQ(), 4.62f, 0.01f);
    EXPECT_FLOAT_EQ (d.getBandCentre (0), 20.0f);
    EXPECT_FLOAT_EQ (d.getFloor (0, 5), 0.001f);
}

TEST (FilterBandDenoiser, LearnsForOneSecondWithSilentOutput)
{
    FilterBandDenoiser d;
    d.setSampleRate (48000.0);
    d.design();
    d.startLearning();
    EXPECT_TRUE (d.isLearning());

    // 48000 is not a multiple of 512: the block starting at 47616 holds 384 samples of learning
    // and 128 of normal processing, so the change has to happen inside a block.
    auto l = qs::test::makeSine (440.0, 48000.0, 48000 + 512, 0.1f);
    auto r = l;
    runBlocks (d, l, r);
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (l[(size_t)i], 0.0f) << i;
    EXPECT_FALSE (d.isLearning());
    EXPECT_FLOAT_EQ (d.getLearnProgress(), 1.0f);
    // The band around 440 Hz learned a floor near the sine's level.
    float highest = 0.0f;
    for (int j = 0; j < FilterBandDenoiser::numBands; ++j)
        highest = std::max (highest, d.getFloor (0, j));
    EXPECT_GT (highest, 0.05f);
    EXPECT_NE (l[48000 + 511], 0.0f);
}

TEST (FilterBandDenoiser, EqualBandGainsPassTheInputUnchanged)
{
    FilterBandDenoiser d;
    d.setSampleRate (48000.0);
    // The floors learned from silence are 1e-6, and a threshold of 0 dB leaves the limit at that
    // same value, where expansion is switched off.
    d.setParameters (0.0f, 3.0f, 1.0f, 10.0f);
    d.design();
    d.startLearning();
    std::vector<float> silenceL (48000, 0.0f), silenceR (48000, 0.0f);
    runBlocks (d, silenceL, silenceR); // floors become 1e-6: no band is below its limit

    auto l = qs::test::makeSine (300.0, 48000.0, 24000, 0.3f);
    auto r = qs::test::makeSine (5000.0, 48000.0, 24000, 0.2f);
    const auto inL = l, inR = r;
    runBlocks (d, l, r);
    // The gains settle within one float step of unity.
    for (int i = 12000; i < 24000; ++i)
    {
        ASSERT_NEAR (l[(size_t)i], inL[(size_t)i], 1e-6f) << i;
        ASSERT_NEAR (r[(size_t)i], inR[(size_t)i], 1e-6f) << i;
    }
}

TEST (FilterBandDenoiser, ExpandsBandsBelowTheirFloorAndKeepsLoudOnes)
{
    const double rate = 48000.0;
    // Starts with a fresh denoiser for each amplitude, so no gain is carried over, and returns
    // output over input at 1000 Hz, measured on the second half once the gains have moved.
    auto measure = [rate] (float amplitude)
    {
        FilterBandDenoiser d;
        d.setSampleRate (rate);
        // Nothing is learned here, so the default floor of 0.001 applies; 6 dB doubles it to a
        // limit of about 0.002. An amplitude of 0.5 is far above that, 0.0005 is a quarter of it.
        d.setParameters (6.0f, 10.0f, 1.0f, 100.0f);
        d.design();
        auto l = qs::test::makeSine (1000.0, rate, 24000, amplitude);
        auto r = l;
        runBlocks (d, l, r);
        return qs::test::amplitudeAt (l.data() + 12000, 12000, 1000.0, rate) / amplitude;
    };
    EXPECT_NEAR (qs::test::toDb (measure (0.5f)), 0.0, 0.5);
    EXPECT_LT (qs::test::toDb (measure (0.0005f)), -20.0);
}

namespace
{
// The denoiser's arithmetic as it was before its powers were approximated, one sample at a time:
// each band's target from std::pow, the output summed in band order with the last band first.
class ReferenceDenoiser
{
public:
    static constexpr int bands = FilterBandDenoiser::numBands;

    // Computes the filters once for a fixed rate. Each band has a band-pass detector that measures
    // its level, and each pair of neighbours has a low-pass that splits the signal between them.
    explicit ReferenceDenoiser (double sampleRate) : rate (sampleRate)
    {
        const double pi = 3.141592653589793;
        // Keeps the top band below half the rate: 20000 Hz at 44100, but 15200 Hz at 32000,
        // because the tangents below grow without bound there.
        const double fmax = std::min (rate * 0.5 * 0.95, 20000.0);
        const double perOctave = bands / std::log2 (fmax / 20.0);
        // The Q whose bandwidth is one band step, with edges half a step below and above the
        // centre, so that neighbouring detectors meet.
        const double q =
            1.0 / (std::pow (2.0, 1.0 / (2.0 * perOctave)) - std::pow (2.0, -1.0 / (2.0 * perOctave)));
        for (int j = 0; j < bands; ++j)
        {
            const double fc = std::clamp (20.0 * std::pow (2.0, j / perOctave), 20.0, fmax);
            const double t = std::tan (pi * fc / rate);
            const double norm = 1.0 + t / q + t * t;
            // A band-pass with a gain of 1 at its centre. Its middle feed-forward coefficient is 0
            // and its last is -b0, which is why detect needs no more than b0.
            b0[j] = (float)((t / q) / norm);
            a1[j] = (float)(2.0 * (t * t - 1.0) / norm);
            a2[j] = (float)((1.0 - t / q + t * t) / norm);
        }
        // One split fewer than bands, placed half a step above centre j, which is the geometric
        // middle between two neighbours. The sqrt (2) damping makes each low-pass a second-order
        // Butterworth.
        for (int j = 0; j < bands - 1; ++j)
        {
            const double fs = std::clamp (20.0 * std::pow (2.0, (j + 0.5) / perOctave), 1.0, 0.45 * rate);
            const double h = std::tan (pi * fs / rate);
            const double g = 1.0 / ((h + std::sqrt (2.0)) * h + 1.0);
            sa1[j] = (float)g;
            sa2[j] = (float)(g * h);
            sa3[j] = (float)(h * h * g);
        }
        for (auto& c : ch)
            c.floors.fill (0.001f);
    }

    void setParameters (float thresholdDb, float newRatio, float attackMs, float releaseMs)
    {
        limitScale = std::pow (10.0f, thresholdDb / 20.0f);
        ratio = std::max (newRatio, 1.0f);
        // The factor by which a distance shrinks per sample: 1 ms at 48000 Hz is 48 samples, so
        // exp (-1/48), about 0.979.
        attack = std::exp (-1.0f / ((float)rate * attackMs / 1000.0f));
        release = std::exp (-1.0f / ((float)rate * releaseMs / 1000.0f));
    }

    // One second of both channels; the output is silent meanwhile.
    void learn (const float* l, const float* r)
    {
        std::array<float, bands> maxima[2]{};
        for (int i = 0; i < (int)rate; ++i)
            for (int c = 0; c < 2; ++c)
            {
                const float x = (c == 0 ? l : r)[i];
                for (int j = 0; j < bands; ++j)
                    maxima[c][(size_t)j] = std::max (maxima[c][(size_t)j], std::abs (detect (c, j, x)));
                // The results are dropped, but the split filters must still run: otherwise their
                // state would lag behind the signal when step takes over after learning.
                for (int j = 0; j < bands - 1; ++j)
                    split (c, j, x);
            }
        // The lower bound keeps a floor above zero after silence, so the limit that step divides
        // by is not zero.
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < bands; ++j)
                ch[c].floors[(size_t)j] = std::max (maxima[c][(size_t)j], 0.000001f);
    }

    // Advances one channel by one sample. The gains are updated from the detectors first and then
    // applied to the same sample, so there is no look-ahead and no delay.
    float step (int c, float x)
    {
        auto& s = ch[c];
        for (int j = 0; j < bands; ++j)
        {
            const float e = std::abs (detect (c, j, x));
            const float limit = limitScale * s.floors[(size_t)j];
            // Example: e = 0.001 under a limit of 0.002 with ratio 3 gives 0.5^3 = 0.125, so 6 dB
            // below the limit becomes 18 dB of reduction. Limits of 1e-6 or less switch the
            // expansion off.
            const float target = (limit > e && limit > 0.000001f) ? std::pow (e / limit, ratio) : 1.0f;
            auto& g = s.gains[(size_t)j];
            // Attack applies while the gain rises, that is while the band opens; release applies
            // while it closes.
            g = (g - target) * (target > g ? attack : release) + target;
        }
        // Equal to giving band j the difference of two neighbouring low-passes. With three bands:
        // g0 * lp0 + g1 * (lp1 - lp0) + g2 * (x - lp1). When the gains are equal, the differences
        // vanish and x passes with no filter colouring.
        float y = x * s.gains[bands - 1];
        for (int j = 0; j < bands - 1; ++j)
            y += (s.gains[(size_t)j] - s.gains[(size_t)j + 1]) * split (c, j, x);
        return y;
    }

    float gain (int c, int band) const { return ch[c].gains[(size_t)band]; }
    float floor (int c, int band) const { return ch[c].floors[(size_t)band]; }

private:
    float detect (int c, int j, float x)
    {
        auto& s = ch[c];
        float y = b0[j] * x + s.s1[(size_t)j];
        // Flushes tiny outputs, so that a decaying filter reaches zero instead of lingering in
        // denormal numbers. The flushed value also goes into the state below.
        y = std::abs (y) <= 1e-8f ? 0.0f : y;
        s.s1[(size_t)j] = s.s2[(size_t)j] - a1[j] * y;
        s.s2[(size_t)j] = -b0[j] * x - a2[j] * y;
        return y;
    }

    // One step of a state-variable low-pass. Both outputs must be computed from the old ic1 and
    // ic2 before either is overwritten.
    float split (int c, int j, float x)
    {
        auto& s = ch[c];
        auto& ic1 = s.ic1[(size_t)j];
        auto& ic2 = s.ic2[(size_t)j];
        const float d = x - ic2;
        const float bp = sa1[j] * ic1 + sa2[j] * d;
        const float lp = ic2 + sa2[j] * ic1 + sa3[j] * d;
        ic1 = 2.0f * bp - ic1;
        ic2 = 2.0f * lp - ic2;
        return lp;
    }

    struct Channel
    {
        // The gains start at 0, so a fresh channel opens from silence at the attack speed.
        std::array<float, bands> s1{}, s2{}, floors{}, gains{}, ic1{}, ic2{};
    };
    double rate;
    float b0[bands]{}, a1[bands]{}, a2[bands]{}, sa1[bands]{}, sa2[bands]{}, sa3[bands]{};
    float limitScale = 1.0f, ratio = 1.0f, attack = 0.0f, release = 0.0f;
    Channel ch[2];
};

struct Settings
{
    // The case table fills this by position, so the order of the fields matters.
    float thresholdDb, ratio, attackMs, releaseMs;
};

// Spoken syllables over a steady background noise: vowels on a gliding pitch that rise and fall
// in level, sibilant bursts, pauses. The first second is the background alone.
std::vector<float> makeSpeechInNoise (double rate, int length, unsigned seed)
{
    auto out = qs::test::makeBandNoise (80.0, 12000.0, rate, length, 0.01f, seed);
    const auto hiss = qs::test::makeBandNoise (3000.0, 9000.0, rate, length, 0.3f, seed + 1);
    const double f0s[] = {110.0, 145.0, 190.0, 230.0, 125.0};
    const int syllable = (int)(0.22 * rate), gap = (int)(0.09 * rate);
    int k = 0;
    // A syllable that would not fit is left out. With 2.5 s at 48000 Hz the starts are about 14880
    // samples apart and five syllables fit, so the quiet one and two sibilants do occur.
    for (int start = (int)rate; start + syllable < length; start += syllable + gap, ++k)
    {
        const auto vowel = qs::test::makeVowel (f0s[k % 5] * (1.0 + 0.04 * (k % 3)), rate, syllable, 0.4f);
        for (int i = 0; i < syllable; ++i)
        {
            // Half a sine period, squared below: the level starts and ends at 0 without a click
            // and peaks in the middle. Each fourth syllable is 20 dB quieter.
            const double shape = std::sin (qs::test::twoPi * 0.5 * i / syllable);
            const float level = (float)(shape * shape * (k % 4 == 3 ? 0.1 : 1.0));
            // Every third syllable starts with a sibilant.
            const float sibilant = (k % 3 == 0 && i < syllable / 4) ? hiss[(size_t)(start + i)] : 0.0f;
            out[(size_t)(start + i)] += level * vowel[(size_t)i] + sibilant;
        }
    }
    return out;
}

double gainDb (float g)
{
    // Gains below -120 dB all read as -120 dB.
    return 20.0 * std::log10 (std::max ((double)g, 1.0e-6));
}
} // namespace

// The band gains (and so the output) stay within 0.01 dB of the reference arithmetic with exact
// powers, on the stored renders' input at the settings of their gate renders and on speech in
// noise, through blocks of changing lengths.
TEST (FilterBandDenoiser, GainsStayWithinAHundredthOfADecibelOfExactPowers)
{
    struct Case
    {
        const char* name;
        double rate;
        std::vector<Settings> settings; // the second, if any, from halfway
        float inputScale;
        bool learnFromSignal;
        bool speech;
    };
    const Case cases[] = {
        {"renders' input, gate defaults", 48000.0, {{24, 3, 1, 10}}, 1.0f, false, false},
        {"renders' input, learned floors", 48000.0, {{3, 3, 1, 10}}, 1.0f, true, false},
        {"renders' input, quiet", 48000.0, {{24, 2.5f, 1, 10}}, 0.01f, false, false},
        {"renders' input, every band, moved",
         48000.0,
         {{48, 3, 1, 10}, {30, 2.5f, 5, 300}},
         1.0f,
         false,
         false},
        {"speech in noise, learned", 48000.0, {{6, 3, 1, 10}}, 1.0f, true, true},
        {"speech in noise, steep and fast",
         44100.0,
         {{12, 10, 0.1f, 100}, {24, 100, 0.1f, 1000}},
         1.0f,
         true,
         true},
        {"speech in noise, gentle", 96000.0, {{18, 1.3f, 20, 500}}, 1.0f, true, true},
    };
    // Lengths such as 1, 7 and 33 leave remainders for code that works in groups of samples, and
    // the state has to carry over between uneven blocks.
    const int blockSizes[] = {1, 7, 32, 100, 512, 33};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int learnLength = (int)c.rate;
        // One second for learning and 1.5 s for comparison; cases without learning compare the
        // full length.
        const int length = learnLength + (int)(c.rate * 1.5);
        std::vector<float> l, r;
        if (c.speech)
        {
            l = makeSpeechInNoise (c.rate, length, 11);
            r = makeSpeechInNoise (c.rate, length, 12);
        }
        else
        {
            const auto signal = qs::test::referenceTestSignal (length);
            l.assign (signal.getReadPointer (0), signal.getReadPointer (0) + length);
            r.assign (signal.getReadPointer (1), signal.getReadPointer (1) + length);
        }
        for (size_t i = 0; i < l.size(); ++i)
            l[i] *= c.inputScale, r[i] *= c.inputScale;

        FilterBandDenoiser d;
        d.setSampleRate (c.rate);
        ReferenceDenoiser ref (c.rate);
        auto set = [&] (const Settings& s)
        {
            d.setParameters (s.thresholdDb, s.ratio, s.attackMs, s.releaseMs);
            ref.setParameters (s.thresholdDb, s.ratio, s.attackMs, s.releaseMs);
        };
        set (c.settings[0]);
        d.design();
        int start = 0;
        if (c.learnFromSignal)
        {
            d.startLearning();
            // process works in place and silences what it learns from, so it gets copies and the
            // reference reads the untouched input.
            auto ll = l, rr = r;
            d.process (ll.data(), rr.data(), learnLength);
            ref.learn (l.data(), r.data());
            ASSERT_FALSE (d.isLearning());
            // The learned floors must match exactly, so that later differences come from the gains
            // and not from different limits.
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < FilterBandDenoiser::numBands; ++j)
                    ASSERT_EQ (d.getFloor (ch, j), ref.floor (ch, j)) << ch << " " << j;
            start = learnLength;
        }

        double worstGain = 0.0, worstOutput = 0.0, peak = 0.0;
        int expanded = 0, looked = 0;
        bool moved = false;
        for (int k = 0; start < length; ++k)
        {
            // The change falls on the first block border at or after the middle and reaches both
            // sides before the same sample.
            if (c.settings.size() > 1 && !moved && start >= length / 2)
            {
                set (c.settings[1]);
                moved = true;
            }
            const int n = std::min (blockSizes[k % 6], length - start);
            std::vector<float> outL (l.begin() + start, l.begin() + start + n);
            std::vector<float> outR (r.begin() + start, r.begin() + start + n);
            d.process (outL.data(), outR.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const float refL = ref.step (0, l[(size_t)(start + i)]);
                const float refR = ref.step (1, r[(size_t)(start + i)]);
                worstOutput = std::max ({worstOutput, (double)std::abs (outL[(size_t)i] - refL),
                                         (double)std::abs (outR[(size_t)i] - refR)});
                peak = std::max ({peak, (double)std::abs (l[(size_t)(start + i)]),
                                  (double)std::abs (r[(size_t)(start + i)])});
            }
            // Gains are compared at block ends, the output at each sample. The reference has by
            // now taken the same n samples.
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < FilterBandDenoiser::numBands; ++j)
                {
                    worstGain = std::max (worstGain,
                                          std::abs (gainDb (d.getGain (ch, j)) - gainDb (ref.gain (ch, j))));
                    const double g = gainDb (ref.gain (ch, j));
                    // Counts gains that are clearly reduced but not close to the -120 dB floor,
                    // where gainDb would hide a difference.
                    expanded += (g > -100.0 && g < -0.5) ? 1 : 0;
                    ++looked;
                }
            start += n;
        }
        // Many gains in the range that matters: the bands are being expanded.
        EXPECT_GT (expanded, looked / 10);
        EXPECT_LE (worstGain, 0.01);
        // A hundredth of a decibel is about 0.12 % of the level.
        EXPECT_LE (worstOutput, 0.0012 * peak);
        ::testing::Test::RecordProperty (std::string (c.name) + ": worst gain difference (dB)",
                                         std::to_string (worstGain));
    }
}
