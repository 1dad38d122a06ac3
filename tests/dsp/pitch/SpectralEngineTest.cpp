/*
 * Runs the spectral engine with a client that changes nothing, so that any difference between
 * input and output beyond the latency comes from the engine itself. The engine cuts the stream
 * into overlapping frames, hands each to the client as bands, and turns what the client spreads
 * into the output spectrum back into sound. The tests cover the derived sizes, the lookup from
 * frequency to band, reconstruction, agreement between the one- and two-channel paths, and idling
 * in silence. An engine keeps its state between process calls, so tests that compare outputs start
 * from freshly configured ones.
 */
#include "dsp/pitch/SpectralEngine.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

using qs::dsp::spectral::SpectralEngine;
using namespace qs::test;

namespace
{
// Writes every band back at its own centre: the engine then reproduces its input, delayed.
struct PassClient : SpectralEngine::Client
{
    // Called by the engine once per frame. Spreading a band at its own centre frequency means no
    // shift, for however many channels the engine has.
    void processFrame (SpectralEngine& e) noexcept override
    {
        ++frames;
        for (int c = 0; c < e.numChannels; ++c)
            e.spreadBands (c, e.bandReOf (c), e.bandImOf (c), e.bandFrequency.data());
    }
    // Asked by the engine before it goes idle; false lets it stop calling processFrame once the
    // sound has died away.
    bool keepAwake (SpectralEngine&) noexcept override { return awake; }
    // Counts processed frames, so a test can tell a running engine from an idle one even when both
    // put out silence.
    int frames = 0;
    bool awake = false;
};

SpectralEngine configured (double rate, float latencyMs = 10.0f, float overlap = 4.0f, int channels = 1)
{
    SpectralEngine e;
    SpectralEngine::Settings s;
    s.latencyMs = latencyMs;
    s.overlap = overlap;
    e.configure (channels, rate, s);
    return e;
}

// For one-channel engines only, as the pointer arrays hold a single channel. State carries over
// from one call to the next, so consecutive runs on an engine act as one continuous stream.
std::vector<float> run (SpectralEngine& e, PassClient& client, const std::vector<float>& in, int block = 256)
{
    std::vector<float> out (in.size());
    for (size_t start = 0; start < in.size(); start += (size_t)block)
    {
        const int n = (int)std::min ((size_t)block, in.size() - start);
        const float* input[1] = {in.data() + start};
        float* output[1] = {out.data() + start};
        e.process (input, output, n, client);
    }
    return out;
}
} // namespace

TEST (SpectralEngine, SizesAndBandTablesFollowRateAndLatency)
{
    struct Case
    {
        double rate;
        float latencyMs, overlap;
        int latency, hop, frame, fft, bands, tracked;
    };
    // The hop is the latency over the overlap, rounded down: 441 / 4 gives 110. The frame length
    // in these rows is twice the latency less the hop: 2 * (480 - 120) = 720 and 2 * (441 - 110) =
    // 662. At 0.1 ms the latency would be 4.8 samples and is raised to 16. A size of -1 is not
    // checked.
    const std::vector<Case> cases{
        {48000.0, 10.0f, 4.0f, 480, 120, 720, 768, 677, 417},
        {44100.0, 10.0f, 4.0f, 441, 110, 662, 768, 648, 417},
        {48000.0, 0.1f, 4.0f, 16, 4, 24, 32, -1, -1},      // latency floor
        {48000.0, 10.0f, 1.0f, 480, 240, 480, -1, -1, -1}, // overlap below 2 acts as 2
    };
    for (const auto& c : cases)
    {
        const auto e = configured (c.rate, c.latencyMs, c.overlap);
        EXPECT_EQ (e.latencySamples, c.latency) << c.rate;
        EXPECT_EQ (e.hop, c.hop) << c.rate;
        EXPECT_EQ (e.frameLength, c.frame) << c.rate;
        if (c.fft > 0)
        {
            EXPECT_EQ (e.fftSize, c.fft) << c.rate;
        }
        if (c.bands > 0)
        {
            EXPECT_EQ (e.numBands, c.bands) << c.rate;
            EXPECT_EQ (e.numTrackedBands, c.tracked) << c.rate;
        }
    }

    const auto e = configured (48000.0);
    // The lowest bands lie about 3.9 Hz apart, far closer than the 62.5 Hz between bins of a
    // 768-point transform at 48 kHz, and their spacing widens slowly.
    const float firstBands[] = {0.0f, 3.88f, 7.77f, 11.67f, 15.59f};
    for (int b = 0; b < 5; ++b)
        EXPECT_NEAR (e.bandFrequency[(size_t)b], firstBands[b], 0.01f) << b;
    EXPECT_NEAR (e.bandFrequency[417], 6675.0f, 10.0f) << "the last warped band";

    // At 8 kHz every band is warped: fewer than six lie above, so all are tracked.
    const auto low = configured (8000.0);
    EXPECT_EQ (low.numTrackedBands, low.numBands);
    // A request for no channels is raised to one.
    EXPECT_EQ (configured (48000.0, 10.0f, 4.0f, 0).numChannels, 1);
}

TEST (SpectralEngine, BandPositionInterpolatesBetweenCentres)
{
    const auto e = configured (48000.0);
    // Frequencies at or below zero give band 0, and those above the top give the last band, so a
    // position or index stays within the band tables whatever frequency is asked for.
    EXPECT_EQ (e.bandPosition (0.0f), 0.0f);
    EXPECT_EQ (e.bandPosition (-5.0f), 0.0f);
    EXPECT_FLOAT_EQ (e.bandPosition (e.bandFrequency[10]), 10.0f);
    EXPECT_NEAR (e.bandPosition (0.5f * (e.bandFrequency[10] + e.bandFrequency[11])), 10.5f, 1e-4f);
    EXPECT_EQ (e.bandPosition (30000.0f), (float)(e.numBands - 1));
    EXPECT_EQ (e.bandIndex (1.0e6f), e.numBands - 1);
}

TEST (SpectralEngine, WritingTheBandsBackGivesTheInputDelayedByTheLatency)
{
    for (double rate : {44100.0, 48000.0})
    {
        auto e = configured (rate);
        PassClient client;
        const auto noise = makeNoise (24000, 0.3f, 7);
        // Blocks of 100 are shorter than a hop (110 or 120 samples), so frames fall across block
        // edges and some calls complete none.
        const auto out = run (e, client, noise, 100);
        const int latency = e.latencySamples;
        EXPECT_EQ (delayByCrossCorrelation (noise.data(), out.data(), 24000, 2000), latency) << rate;

        // Tones on the tracked bands come back nearly exactly.
        auto in = makeSine (440.0, rate, 24000, 0.2f);
        const auto second = makeSine (3000.0, rate, 24000, 0.1f);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] += second[i];
        // A fresh engine, so that no noise from the run above leaks into the tones. The client can
        // be shared, since all it holds is a counter and a flag.
        auto tones = configured (rate);
        const auto tonesOut = run (tones, client, in, 100);
        std::vector<float> error (12000);
        // Compares each output sample with the input one latency earlier, starting at 8000 to
        // leave out the onset. The limit of -45 dB allows an error of about 0.6 % of the input's
        // RMS.
        for (int i = 0; i < 12000; ++i)
            error[(size_t)i] = tonesOut[(size_t)(i + 8000)] - in[(size_t)(i + 8000 - latency)];
        EXPECT_LT (toDb (rmsOf (error.data(), 12000) / rmsOf (in.data() + 8000, 12000)), -45.0) << rate;
    }
}

// Both channels spread in one pass hold exactly what spreading each alone gives, with frequencies
// out of order, shared between bands, below zero and above the top bin.
TEST (SpectralEngine, SpreadingBothChannelsAtOnceMatchesEachAlone)
{
    auto e = configured (48000.0, 10.0f, 4.0f, 2);
    const auto n = (size_t)e.numBands;
    const auto re0 = makeNoise (e.numBands, 1.0f, 3), im0 = makeNoise (e.numBands, 1.0f, 4);
    const auto re1 = makeNoise (e.numBands, 1.0f, 5), im1 = makeNoise (e.numBands, 1.0f, 6);
    auto frequencies = e.bandFrequency;
    const auto wobble = makeNoise (e.numBands, 300.0f, 7);
    // Every fifth band has the frequency of the band at half its index added, and the others move
    // by noise far wider than the spacing of the low bands, which puts them out of order. The
    // special values below are set afterwards so that this loop cannot disturb them.
    for (size_t b = 0; b < n; ++b)
        frequencies[b] += b % 5 == 0 ? frequencies[b / 2] : wobble[b];
    frequencies[3] = -20.0f;
    // Above the 24000 Hz that is the highest frequency at this rate.
    frequencies[n - 2] = 30000.0f;
    frequencies[10] = frequencies[11];

    // Both passes start from empty output spectra, so each holds only what its own calls wrote.
    const auto clear = [&]
    {
        for (int c = 0; c < 2; ++c)
        {
            std::fill (e.outputReOf (c), e.outputReOf (c) + e.paddedBins, 0.0f);
            std::fill (e.outputImOf (c), e.outputImOf (c) + e.paddedBins, 0.0f);
        }
    };
    // Joins the real and imaginary parts of channel 0, then of channel 1, in a fixed order, so
    // equal indices in two snapshots mean the same bin. The padding is included, so a stray write
    // past the last bin would show up as well.
    const auto read = [&]
    {
        std::vector<float> all;
        for (int c = 0; c < 2; ++c)
        {
            all.insert (all.end(), e.outputReOf (c), e.outputReOf (c) + e.paddedBins);
            all.insert (all.end(), e.outputImOf (c), e.outputImOf (c) + e.paddedBins);
        }
        return all;
    };
    clear();
    e.spreadBands (0, re0.data(), im0.data(), frequencies.data());
    e.spreadBands (1, re1.data(), im1.data(), frequencies.data());
    const auto separate = read();
    clear();
    e.spreadBandsToBoth (re0.data(), im0.data(), re1.data(), im1.data(), frequencies.data());
    const auto together = read();
    ASSERT_EQ (together.size(), separate.size());
    for (size_t i = 0; i < together.size(); ++i)
        ASSERT_EQ (together[i], separate[i]) << i;
    // Two empty spectra would also be equal; the sum shows that something was written.
    float sum = 0.0f;
    for (const float v : together)
        sum += std::abs (v);
    EXPECT_GT (sum, 1.0f);
}

// Two channels carrying the same signal, then different ones, then the same again (their states
// now differ): each channel comes out exactly as a one-channel engine makes it from that channel.
TEST (SpectralEngine, ChannelsMatchOneChannelEnginesWhetherTheyAgreeOrNot)
{
    auto left = makeSine (440.0, 48000.0, 24000, 0.4f);
    const auto noise = makeNoise (24000, 0.05f, 11);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] += noise[i];
    auto right = left;
    const auto other = makeSine (660.0, 48000.0, 4000, 0.3f);
    // Only samples 8000 to 11999 differ. Before them the channels agree in both input and state;
    // after them the input agrees again while the stored audio does not, so an engine that shared
    // work on equal input alone would fail here.
    std::copy (other.begin(), other.end(), right.begin() + 8000);

    auto both = configured (48000.0, 10.0f, 4.0f, 2);
    PassClient client;
    std::vector<float> outLeft (left.size()), outRight (right.size());
    for (size_t start = 0; start < left.size(); start += 256)
    {
        const int n = (int)std::min ((size_t)256, left.size() - start);
        const float* input[2] = {left.data() + start, right.data() + start};
        float* output[2] = {outLeft.data() + start, outRight.data() + start};
        both.process (input, output, n, client);
    }
    for (const auto& [in, out] : {std::pair{&left, &outLeft}, std::pair{&right, &outRight}})
    {
        auto one = configured (48000.0);
        PassClient alone;
        // Uses run's default block of 256, the same as the stereo loop above, and the results must
        // match to the last bit.
        const auto expected = run (one, alone, *in);
        ASSERT_EQ (expected.size(), out->size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ ((*out)[i], expected[i]) << (in == &left ? "left " : "right ") << i;
    }
}

TEST (SpectralEngine, InPlaceMatchesSeparateBuffers)
{
    const auto in = makeSine (440.0, 48000.0, 8000, 0.4f);
    auto a = configured (48000.0);
    auto b = configured (48000.0);
    PassClient ca, cb;
    const auto separate = run (a, ca, in, 333);
    auto inPlace = in;
    for (size_t start = 0; start < inPlace.size(); start += 333)
    {
        const int n = (int)std::min ((size_t)333, inPlace.size() - start);
        // Input and output are the same memory, so the engine has to read each sample before it
        // writes over it. Equal block sizes leave the shared buffer as the only difference from
        // the first run.
        float* io[1] = {inPlace.data() + start};
        b.process (io, io, n, cb);
    }
    EXPECT_EQ (separate, inPlace);
}

TEST (SpectralEngine, SilenceKeepsItIdleAndTheFirstSoundWakesIt)
{
    auto e = configured (48000.0);
    PassClient client;
    const auto out = run (e, client, std::vector<float> (4800, 0.0f));
    EXPECT_EQ (client.frames, 0);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; }));

    // An impulse at sample 1000 wakes the engine there; it comes out latencySamples later.
    std::vector<float> impulse (4800, 0.0f);
    impulse[1000] = 1.0f;
    // In blocks of 64, sample 1000 is the 40th after the start of a block, so the engine has to
    // wake partway through one. The peak is then due at 1000 + 480 = 1480.
    const auto response = run (e, client, impulse, 64);
    EXPECT_GT (client.frames, 0);
    int peak = 0;
    for (int i = 0; i < 4800; ++i)
        if (std::abs (response[(size_t)i]) > std::abs (response[(size_t)peak]))
            peak = i;
    EXPECT_EQ (peak, 1000 + e.latencySamples);
    EXPECT_TRUE (std::all_of (response.begin(), response.begin() + 1000, [] (float v) { return v == 0.0f; }));

    // After the sound, silence lets a client that does not keep it awake send it idle.
    const int before = client.frames;
    run (e, client, std::vector<float> (48000, 0.0f));
    EXPECT_TRUE (e.isIdle());
    // Once idle, more silence must add no frames. That atIdle exceeds before shows that the engine
    // first went on running to play out its tail.
    const int atIdle = client.frames;
    run (e, client, std::vector<float> (4800, 0.0f));
    EXPECT_EQ (client.frames, atIdle);
    EXPECT_GT (atIdle, before);
}

TEST (SpectralEngine, UnconfiguredCopiesNothingAndInPlaceAudioPassesUnchanged)
{
    SpectralEngine e;
    PassClient client;
    // The 7s mark the output: if they survive, process wrote nothing. A caller working in place
    // would therefore keep its audio as it was.
    std::vector<float> in (64, 0.5f), out (64, 7.0f);
    const float* input[1] = {in.data()};
    float* output[1] = {out.data()};
    e.process (input, output, 64, client);
    EXPECT_EQ (out, std::vector<float> (64, 7.0f));
    EXPECT_EQ (client.frames, 0);
}
