/*
 * Loads impulse responses from WAV files in a scratch folder, sends stereo signals through the
 * loader and compares the output with values worked out separately. The helpers recompute what the
 * loader makes of a file, its trimmed length and its gain, and a plain convolution in double
 * precision serves as reference. The usual order is load, prepare, render; several tests depart
 * from it to cover loading while running, clearing and preparing again. Many expected values rest
 * on one fact: a unit impulse gives back the input at 0.125 of its level.
 */
#include <gtest/gtest.h>

#include "dsp/modulation_space/IRLoader.h"
#include "support/AllocationCounter.h"
#include "support/EffectTestRegistry.h"
#include "support/ScopedControlSmoothing.h"
#include "support/SignalTools.h"
#include "support/WavFiles.h"

#include <random>

using qs::dsp::IRLoader;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Gives each test its own loader, parameter tree and scratch folder, so no response or parameter
// value carries over from one test to the next.
class IRLoaderTest : public ::testing::Test
{
protected:
    // Leaves irMix at the layout's own value. The direct-convolution test relies on that being
    // fully wet; tests that need another mix set it themselves.
    IRLoaderTest()
    {
        holder.setValue ("irEnabled", 1.0f);
        holder.setValue ("irOutputGain", 0.0f);
        loader.setState (&holder.tree());
    }

    // Returns the full path, ready for loadIrFile. A name used twice in one test replaces the
    // earlier file. The rate written to the file can differ from the rate the loader is prepared
    // with.
    juce::String writeIr (const juce::String& name, const juce::AudioBuffer<float>& ir, double irRate = rate)
    {
        const auto file = scratch.file (name);
        EXPECT_TRUE (qs::test::writeWav (file, ir, irRate, 32));
        return file.getFullPathName();
    }

    static juce::AudioBuffer<float> unitImpulse (int channels = 1)
    {
        juce::AudioBuffer<float> ir (channels, 1);
        ir.clear();
        for (int c = 0; c < channels; ++c)
            ir.setSample (c, 0, 1.0f);
        return ir;
    }

    // Processes stereo in blocks; returns the output channels.
    std::pair<std::vector<float>, std::vector<float>> render (std::vector<float> left,
                                                              std::vector<float> right)
    {
        for (size_t start = 0; start < left.size(); start += block)
        {
            const int n = (int)std::min<size_t> (block, left.size() - start);
            loader.processStereo (left.data() + start, right.data() + start, n);
        }
        return {std::move (left), std::move (right)};
    }

    // Members are destroyed in reverse order, so the loader goes first, while the tree it was
    // given by pointer still exists. The smoothing override is likewise in place before the loader
    // is constructed.
    qs::test::ScratchFolder scratch;
    qs::test::ScopedControlSmoothing immediateChanges{0.0f};
    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    IRLoader loader;
};

// The direct sound, then decaying noise, like a room.
juce::AudioBuffer<float> roomLikeIr (int length, unsigned seed)
{
    // The envelope falls to exp(-6.9), about 0.001, by the end. The noise deviation there is about
    // 5e-5, half the 1e-4 limit used in trimmedTail, so the tail fades through the trim threshold
    // instead of stopping above it. The fixed seed makes the noise repeatable.
    juce::AudioBuffer<float> ir (2, length);
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.05f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ir.setSample (c, i, noise (rng) * std::exp (-6.9f * (float)i / (float)length));
    ir.setSample (0, 0, 1.0f); // starts at once: nothing for the trim to take away
    ir.setSample (1, 0, 1.0f);
    return ir;
}

// The response as the convolution keeps it: trailing samples below -80 dB on every channel go.
juce::AudioBuffer<float> trimmedTail (const juce::AudioBuffer<float>& ir)
{
    // Starting at 1 keeps one sample even of a silent response. Each channel is scanned backwards
    // only as far as the length already found, so the length can only grow: last loud samples at
    // index 5 on one channel and 9 on the other give 10 for both.
    int length = 1;
    for (int c = 0; c < ir.getNumChannels(); ++c)
        for (int i = ir.getNumSamples() - 1; i >= length; --i)
            if (std::abs (ir.getSample (c, i)) >= 1.0e-4f)
            {
                length = i + 1;
                break;
            }
    juce::AudioBuffer<float> kept (ir.getNumChannels(), length);
    for (int c = 0; c < ir.getNumChannels(); ++c)
        kept.copyFrom (c, 0, ir, c, 0, length);
    return kept;
}

// The convolution's normalisation: the louder channel's energy scaled to 0.125.
double normalisation (const juce::AudioBuffer<float>& ir)
{
    // Squares are summed in double so that large samples do not overflow. One gain serves both
    // channels, which keeps their balance. A channel holding 3 and 4 sums to 25, giving 0.125 / 5
    // = 0.025. The response must not be silent, or the division is by zero.
    double largest = 0.0;
    for (int c = 0; c < ir.getNumChannels(); ++c)
    {
        double sum = 0.0;
        for (int i = 0; i < ir.getNumSamples(); ++i)
            sum += (double)ir.getSample (c, i) * ir.getSample (c, i);
        largest = std::max (largest, sum);
    }
    return 0.125 / std::sqrt (largest);
}

// Computes each output sample straight from the definition, treating input before the start as
// silence: at n = 2 with five taps, k runs from 0 to 2. There must be at least one tap, since taps
// - 1 is taken as an unsigned value and would wrap at zero.
std::vector<double> directConvolution (const std::vector<float>& x, const float* h, int taps, double gain)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
    {
        double sum = 0.0;
        const int top = (int)std::min<size_t> ((size_t)taps - 1, n);
        for (int k = 0; k <= top; ++k)
            sum += (double)h[k] * x[n - (size_t)k];
        y[n] = sum * gain;
    }
    return y;
}

// Slides the input later by each lag and keeps the lag whose product sum is largest. The strict
// comparison favours the smaller lag on a tie. Lags below zero are not tried.
int delayByCrossCorrelation (const std::vector<float>& in, const std::vector<float>& out, int maxLag)
{
    int best = 0;
    double bestValue = -1.0;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (size_t i = (size_t)lag; i < out.size(); ++i)
            sum += (double)out[i] * in[i - (size_t)lag];
        if (sum > bestValue)
        {
            bestValue = sum;
            best = lag;
        }
    }
    return best;
}
} // namespace

TEST_F (IRLoaderTest, AllWetARoomLikeResponseEqualsADirectConvolutionWithoutDelay)
{
    const auto file = roomLikeIr ((int)rate, 31); // one second
    ASSERT_TRUE (loader.loadIrFile (writeIr ("room.wav", file)).wasOk());
    loader.prepare (rate, 1024);
    // The reference uses the same trimmed response as the loader, since both the length and the
    // gain depend on what remains after the trim.
    const auto ir = trimmedTail (file);
    EXPECT_EQ (loader.getCurrentIrSize(), ir.getNumSamples());
    EXPECT_GT (ir.getNumSamples(), 40000);

    std::mt19937 rng (37);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> left (12000), right (12000);
    // The channels carry different signals, noise on the left and a click every 100 samples on the
    // right, so swapped or mixed channels would show up as large errors.
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = dist (rng);
        right[i] = i % 100 == 0 ? 0.8f : 0.0f;
    }
    const auto [outLeft, outRight] = render (left, right);

    const double gain = normalisation (ir);
    const auto expectedLeft = directConvolution (left, ir.getReadPointer (0), ir.getNumSamples(), gain);
    const auto expectedRight = directConvolution (right, ir.getReadPointer (1), ir.getNumSamples(), gain);
    double worst = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
        worst = std::max (
            {worst, std::abs (outLeft[i] - expectedLeft[i]), std::abs (outRight[i] - expectedRight[i])});
    EXPECT_LT (worst, 2e-5);

    // Checks the delay twice, as reported and as measured. Noise suits the measurement because it
    // matches itself only at the right lag, whereas a sine would match again after every period.
    EXPECT_EQ (loader.getLatencySamples(), 0);
    EXPECT_EQ (delayByCrossCorrelation (left, outLeft, 300), 0);
}

TEST_F (IRLoaderTest, MixAndOutputGainShareTheSignalAsGiven)
{
    ASSERT_TRUE (loader.loadIrFile (writeIr ("unit.wav", unitImpulse())).wasOk());
    struct Case
    {
        float mix, gainDb;
        float expectedGain; // of the input
    };
    // The unit impulse is normalised to 0.125: the wet share is the input at -18 dB too.
    const Case cases[]{{0.0f, 0.0f, 0.125f},
                       {1.0f, 0.0f, 0.125f},
                       {1.0f, 12.0f, 0.125f * 3.98107f},
                       {0.5f, 0.0f, 0.125f * (2.0f * std::sqrt (0.5f))},
                       {0.0f, -24.0f, 0.125f * 0.0630957f}};
    for (const auto& c : cases)
    {
        holder.setValue ("irMix", c.mix);
        holder.setValue ("irOutputGain", c.gainDb);
        loader.prepare (rate, 1024);
        loader.reset();
        const auto input = qs::test::makeSine (1000.0, rate, 4096, 0.5f);
        const auto [left, right] = render (input, input);
        // The sine's period is 48 samples and the step is 97, or two periods plus one sample, so
        // each check lands one sample further into the wave and covers a new phase.
        for (int i = 100; i < 4096; i += 97)
            ASSERT_NEAR (left[(size_t)i], input[(size_t)i] * c.expectedGain, 2e-6f)
                << c.mix << " " << c.gainDb;
    }
}

TEST_F (IRLoaderTest, AResponseOfHugeFloatSamplesIsNormalisedAsAnyOther)
{
    // Their squares pass the float range: a sum in floats makes the response silent.
    holder.setValue ("irMix", 1.0f);
    // With a single sample the energy is the peak squared, so the gain is 0.125 / peak and the
    // product is 0.125 whatever the peak. For 1e30 the square is 1e60, which only a double can
    // hold. The last peak lies just under the largest float.
    for (const auto peak : {1.0f, 1e10f, 1e19f, 1e30f, 3e38f})
    {
        auto ir = unitImpulse();
        ir.setSample (0, 0, peak);
        ASSERT_TRUE (loader.loadIrFile (writeIr ("huge.wav", ir)).wasOk()) << peak;
        loader.prepare (rate, 1024);
        loader.reset();
        const auto input = qs::test::makeSine (1000.0, rate, 4096, 0.5f);
        const auto [left, right] = render (input, input);
        for (int i = 100; i < 4096; i += 97)
            ASSERT_NEAR (left[(size_t)i], input[(size_t)i] * 0.125f, 2e-6f) << peak;
    }
}

TEST_F (IRLoaderTest, SwitchingOffFadesLinearlyOverTenMillisecondsThenPassesTheInputUntouched)
{
    holder.setValue ("irMix", 0.0f);
    ASSERT_TRUE (loader.loadIrFile (writeIr ("unit.wav", unitImpulse())).wasOk());
    // At 44.1 kHz the 10 ms fade is exactly 441 samples, which the expected values below divide
    // by.
    loader.prepare (44100.0, 1024);
    std::vector<float> ones (1024, 1.0f);
    // The output is dropped: this run only brings the loader to its fully processed state, so that
    // the fade below starts from d = 1.
    render (ones, ones);

    holder.setValue ("irEnabled", 0.0f);
    const auto [left, right] = render (std::vector<float> (1024, 1.0f), std::vector<float> (1024, 1.0f));
    // d falls by 1/441 per sample: out = 0.125 d + (1 - d).
    for (int i : {0, 100, 220, 440})
        EXPECT_NEAR (left[(size_t)i], 0.125f * (1.0f - (float)(i + 1) / 441.0f) + (float)(i + 1) / 441.0f,
                     1e-4f)
            << i;
    for (int i = 441; i < 1024; ++i)
        ASSERT_EQ (left[(size_t)i], 1.0f);

    // Off and faded out: every sample passes bit for bit, non-finite ones included.
    std::vector<float> odd{0.3f, -1e-30f, std::nanf ("")};
    auto l = odd, r = odd;
    loader.processStereo (l.data(), r.data(), 3);
    EXPECT_EQ (l[0], odd[0]);
    EXPECT_EQ (l[1], odd[1]);
    // NaN never equals itself, so this sample needs isnan where the other two can be compared
    // directly.
    EXPECT_TRUE (std::isnan (l[2]));

    holder.setValue ("irEnabled", 1.0f);
    const auto [back, backRight] = render (std::vector<float> (1024, 1.0f), std::vector<float> (1024, 1.0f));
    // Fading back in, the first sample has d = 1/441, so the output is 1 - 0.875/441, about 0.998.
    // Sample 600 is past the fade and sits at the processed level.
    EXPECT_NEAR (back[0], 1.0f - 0.875f / 441.0f, 1e-4f);
    EXPECT_NEAR (back[600], 0.125f, 1e-5f);
}

TEST_F (IRLoaderTest, OnlyTheFirstTwoChannelsOfAFileFormTheResponse)
{
    juce::AudioBuffer<float> four (4, 64);
    // A newly sized JUCE buffer holds undefined samples, so it is cleared before the four impulses
    // are set. Each channel has its impulse at its own position, so the output shows which
    // channels were used.
    four.clear();
    four.setSample (0, 0, 1.0f);  // left: unit impulse
    four.setSample (1, 10, 1.0f); // right: 10 samples late
    four.setSample (2, 30, 1.0f);
    four.setSample (3, 40, 1.0f);
    ASSERT_TRUE (loader.loadIrFile (writeIr ("four.wav", four)).wasOk());
    loader.prepare (rate, 1024);
    std::vector<float> click (256, 0.0f);
    click[0] = 1.0f;
    auto [left, right] = render (click, click);
    EXPECT_NEAR (left[0], 0.125f, 1e-6f);
    EXPECT_NEAR (right[10], 0.125f, 1e-6f);
    for (int i : {30, 40})
        EXPECT_NEAR (left[(size_t)i] + right[(size_t)i], 0.0f, 1e-6f) << i;

    // A mono file gives one response for both channels.
    ASSERT_TRUE (loader.loadIrFile (writeIr ("mono.wav", unitImpulse())).wasOk());
    loader.prepare (rate, 512); // a new block size rebuilds at once
    std::tie (left, right) = render (click, click);
    EXPECT_NEAR (left[0], 0.125f, 1e-6f);
    EXPECT_NEAR (right[0], 0.125f, 1e-6f);
    // The four-channel file put the right impulse at sample 10. Silence there shows that its
    // response is gone.
    EXPECT_NEAR (right[10], 0.0f, 1e-6f);
}

TEST_F (IRLoaderTest, RefusedFilesLeaveThePreviousResponseAndSayWhy)
{
    const auto good = writeIr ("good.wav", unitImpulse());
    ASSERT_TRUE (loader.loadIrFile (good).wasOk());
    // Preparing at the test files' own 8 kHz also fixes the fade at 80 samples, which the last
    // check counts on.
    loader.prepare (8000.0, 1024);

    // 20.5 s at 8 kHz: one half second too long.
    juce::AudioBuffer<float> longIr (1, 164000);
    longIr.clear();
    longIr.setSample (0, 0, 1.0f);
    const auto tooLong = writeIr ("long.wav", longIr, 8000.0);
    const auto text = scratch.file ("text.wav");
    text.replaceWithText ("not audio");

    struct Case
    {
        juce::String path;
        const char* message;
    };
    const Case cases[]{{tooLong, "longer than 20 seconds"},
                       {text.getFullPathName(), "not an audio file"},
                       {scratch.get().getFullPathName(), "is not an impulse-response file: it is a folder"},
                       {scratch.file ("missing.wav").getFullPathName(), "No impulse-response file"},
                       {{}, "No impulse-response file"}};
    // After every refusal both the stored path and the built response must still be those of
    // good.wav, so the cases can run one after another on the same loader.
    for (const auto& c : cases)
    {
        const auto result = loader.loadIrFile (c.path);
        EXPECT_TRUE (result.failed()) << c.path;
        EXPECT_TRUE (result.getErrorMessage().contains (c.message)) << result.getErrorMessage();
        EXPECT_EQ (loader.getIrFilePath(), good);
        EXPECT_TRUE (loader.isLoaded());
    }
    // Exactly 20 s is taken.
    longIr.setSize (1, 160000, true);
    EXPECT_TRUE (loader.loadIrFile (writeIr ("twenty.wav", longIr, 8000.0)).wasOk());

    // A stored file that disappears is no longer reported.
    ASSERT_TRUE (juce::File (loader.getIrFilePath()).deleteFile());
    EXPECT_EQ (loader.getExistingIrFilePath(), juce::String());
    // Unlike a refused loadIrFile, a failed reload drops the response that was in use.
    EXPECT_TRUE (loader.reloadIrFile().failed());
    EXPECT_FALSE (loader.isLoaded());
    std::vector<float> in (256, 0.5f);
    const auto [left, right] = render (in, in);
    // Nothing loaded: unchanged once the 10 ms fade (80 samples at 8 kHz) is over.
    EXPECT_EQ (std::vector<float> (left.begin() + 80, left.end()),
               std::vector<float> (in.begin() + 80, in.end()));
}

TEST_F (IRLoaderTest, AResponseLoadedWhileRunningIsSwitchedInByTheConvolution)
{
    ASSERT_TRUE (loader.loadIrFile (writeIr ("unit.wav", unitImpulse())).wasOk());
    loader.prepare (rate, 1024);
    // Two samples long, so the reported size alone tells the new response from the one-sample unit
    // impulse.
    juce::AudioBuffer<float> half (1, 2);
    half.clear();
    half.setSample (0, 0, 0.5f);
    half.setSample (0, 1, 1.0f);
    ASSERT_TRUE (loader.loadIrFile (writeIr ("two.wav", half)).wasOk());

    // Built on the loading thread: the next block switches to it, whenever the block comes.
    EXPECT_EQ (loader.getCurrentIrSize(), 1);
    // Silence is enough here: the switch depends on a block being processed, not on what it
    // contains.
    std::vector<float> silence (block, 0.0f);
    auto l = silence, r = silence;
    loader.processStereo (l.data(), r.data(), block);
    EXPECT_EQ (loader.getCurrentIrSize(), 2);
}

// A first response loaded after preparation comes in from the next block on: the processed share
// over the 10 ms on/off fade, the convolution's own fade of 50 ms from silence within it, then
// convolved with.
TEST_F (IRLoaderTest, AFirstResponseLoadedAfterPrepareIsConvolved)
{
    holder.setValue ("irMix", 1.0f);
    loader.prepare (rate, 1024);
    const auto input = qs::test::makeSine (1000.0, rate, 4096, 0.5f);
    EXPECT_EQ (render (input, input).first, input); // nothing loaded: unchanged
    EXPECT_EQ (loader.getCurrentIrSize(), 0);

    ASSERT_TRUE (loader.loadIrFile (writeIr ("unit.wav", unitImpulse())).wasOk());
    const auto output = render (input, input).first;
    EXPECT_EQ (loader.getCurrentIrSize(), 1);
    const int onOff = (int)(0.01 * rate), fade = (int)(0.05 * rate);
    // The indices lie on both sides of the two fade ends, 480 and 2400 samples.
    for (int i : {0, 100, 479, 480, 1000, 2000, fade - 1, fade, 3000, 4000})
    {
        // Both fades start with the same sample and multiply. At i = 479 the processed share has
        // reached 1 while the wet level is still 0.125 * 480/2400 = 0.025, so the output dips well
        // below its final 0.125 before rising to it.
        const float processed = std::min (1.0f, (float)(i + 1) / (float)onOff);
        const float wet = 0.125f * std::min (1.0f, (float)(i + 1) / (float)fade);
        // The fades step in single precision: their shares drift by a few parts in 1e5.
        EXPECT_NEAR (output[(size_t)i], input[(size_t)i] * (processed * wet + 1.0f - processed), 5e-5f) << i;
    }
}

TEST_F (IRLoaderTest, ClearingForgetsTheFileAndALaterResponseStartsFromSilence)
{
    ASSERT_TRUE (loader.loadIrFile (writeIr ("room.wav", roomLikeIr (4800, 41))).wasOk());
    loader.prepare (rate, 1024);
    // The loud signal fills the convolution with history: the 4800-sample response would go on
    // sounding after this input ends.
    std::vector<float> loud (2048, 0.5f);
    render (loud, loud);

    loader.clearIr();
    EXPECT_EQ (loader.getIrFilePath(), juce::String());
    EXPECT_FALSE (loader.isLoaded());
    const auto [passed, passedRight] = render (loud, loud);
    // Unchanged once the 10 ms fade (480 samples) is over.
    EXPECT_EQ (std::vector<float> (passed.begin() + 480, passed.end()),
               std::vector<float> (loud.begin() + 480, loud.end()));

    ASSERT_TRUE (loader.loadIrFile (writeIr ("unit.wav", unitImpulse())).wasOk());
    loader.prepare (44100.0, 1024);
    std::vector<float> silence (4096, 0.0f);
    const auto [left, right] = render (silence, silence);
    // The input is silent, so anything other than exact zero could only come from earlier audio.
    EXPECT_EQ (qs::test::peakOf (left.data(), 4096), 0.0f); // no tail of the earlier response
}

// A new rate builds the response once, at that rate (no more work than a first prepare), and a
// cleared response is not built again.
TEST_F (IRLoaderTest, PreparingAgainBuildsOnceAndNotAClearedResponse)
{
    // Both loaders read this one file and end at 44.1 kHz, so their allocation counts and response
    // sizes can be compared directly.
    const auto file = writeIr ("room.wav", roomLikeIr (30000, 43));
    IRLoader first;
    first.setState (&holder.tree());
    ASSERT_TRUE (first.loadIrFile (file).wasOk());
    std::size_t firstPrepare = 0;
    {
        // The counter lives only in this scope, so loading the file is not counted. A second build
        // during prepare would add allocations and push the later count above this one.
        const qs::test::AllocationCounter allocations;
        first.prepare (44100.0, 1024);
        firstPrepare = allocations.count();
    }

    ASSERT_TRUE (loader.loadIrFile (file).wasOk());
    loader.prepare (rate, 1024);
    std::size_t newRate = 0;
    {
        const qs::test::AllocationCounter allocations;
        loader.prepare (44100.0, 1024);
        newRate = allocations.count();
    }
    EXPECT_LE (newRate, firstPrepare);
    // Equal sizes show that the loader prepared twice ends with a response as long as one built
    // for 44.1 kHz from the start.
    EXPECT_EQ (loader.getCurrentIrSize(), first.getCurrentIrSize());

    loader.clearIr();
    loader.prepare (rate, 1024);
    EXPECT_EQ (loader.getCurrentIrSize(), 0);
    EXPECT_FALSE (loader.isLoaded());
}

TEST_F (IRLoaderTest, APathSetBeforePrepareIsLoadedByPrepare)
{
    // Loading succeeds before any rate is known, yet isLoaded stays false: it reports a built
    // response, and building waits for prepare.
    ASSERT_TRUE (loader.loadIrFile (writeIr ("unit.wav", unitImpulse())).wasOk());
    EXPECT_FALSE (loader.isLoaded());
    loader.prepare (rate, 1024);
    EXPECT_TRUE (loader.isLoaded());
    EXPECT_EQ (loader.getCurrentIrSize(), 1);
}
