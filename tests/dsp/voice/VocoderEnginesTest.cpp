// The filter bank, the talkbox and the carrier beneath the vocoder, on their own.
#include <gtest/gtest.h>

#include "dsp/core/BiquadDesigns.h"
#include "dsp/voice/Talkbox.h"
#include "dsp/voice/VocoderCarrier.h"
#include "dsp/voice/VocoderFilterBank.h"
#include "support/SignalTools.h"
#include "support/VoiceSignals.h"

using namespace qs::dsp;
using namespace qs::test;

namespace
{
// Runs the bank over a modulator with a carrier and noise of their own.
std::vector<float> runBank (VocoderFilterBank& bank, const std::vector<float>& modulator,
                            const std::vector<float>& carrier, const std::vector<float>& noise)
{
    // The modulator goes through the pre-emphasis before it reaches the bands, while carrier and
    // noise go in unchanged. Its length sets the loop, so the other two must be at least as long.
    std::vector<float> out (modulator.size());
    for (size_t i = 0; i < modulator.size(); ++i)
        out[i] = bank.process (bank.preEmphasise (modulator[i]), carrier[i], noise[i]);
    return out;
}

// Drives the talkbox in runs that end at a hop boundary or at the end of the input. Starting on a
// boundary with a hop of 480, 1000 samples are split into 480, 480 and 40. The loop moves on as
// long as getSamplesUntilHop gives at least 1.
std::vector<float> runTalkbox (Talkbox& talkbox, const std::vector<float>& modulator,
                               const std::vector<float>& carrier)
{
    std::vector<float> out (modulator.size());
    size_t i = 0;
    while (i < modulator.size())
    {
        const auto n = std::min ((size_t)talkbox.getSamplesUntilHop(), modulator.size() - i);
        for (size_t k = 0; k < n; ++k, ++i)
        {
            // The modulator sample goes in before the carrier sample of the same index is shaped.
            talkbox.pushModulator (modulator[i]);
            out[i] = talkbox.synthesise (carrier[i]);
        }
        // The position is reported once per run, after its samples. The cap on n keeps this count
        // from passing a hop boundary.
        talkbox.advance ((int)n);
    }
    return out;
}

// Noise through a narrow band-pass: a voice-like spectrum with one formant.
std::vector<float> resonantNoise (double centre, double rate, int n)
{
    Biquad bandPass;
    setBandPass (bandPass, centre, 8.0, rate);
    auto x = makeNoise (n, 0.5f, 21);
    for (auto& v : x)
        v = bandPass.process (v);
    return x;
}

} // namespace

TEST (VocoderFilterBank, BandCentresAndQForEightAndSixteenBands)
{
    VocoderFilterBank bank;
    bank.prepare (48000.0);
    bank.update (8, 0.0f);
    // The centres are spaced evenly in pitch from 100 to 8000 Hz: with eight bands the step is
    // 80^(1/7) = 1.87, so 187 follows 100. Q is 1 / (sqrt (step) - 1 / sqrt (step)), which makes
    // neighbouring bands meet: 1 / (1.3675 - 0.7313) = 1.57.
    const double eight[] = {100.0, 187.0, 350.0, 654.0, 1223.0, 2287.0, 4278.0, 8000.0};
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR (bank.getAnalysisCentre (k), eight[k], eight[k] * 0.002) << k;
    EXPECT_NEAR (bank.getQ(), 1.5716, 1.0e-4);

    // Going from 8 to 16 bands on the same bank must rebuild it. The step shrinks to 80^(1/15) =
    // 1.34, which raises Q to 3.41, while the outer centres stay at 100 and 8000 Hz.
    bank.update (16, 0.0f);
    EXPECT_EQ (bank.getBuiltCount(), 16);
    EXPECT_NEAR (bank.getQ(), 3.4109, 1.0e-4);
    EXPECT_NEAR (bank.getAnalysisCentre (0), 100.0, 1.0e-9);
    EXPECT_NEAR (bank.getAnalysisCentre (15), 8000.0, 1.0e-6);
}

TEST (VocoderFilterBank, FormantShiftsTheSynthesisCentres)
{
    VocoderFilterBank bank;
    // The low rate brings the upper limit into play: 0.9 times Nyquist is 7200 Hz, so a band
    // centred above 3600 Hz cannot move up a full octave.
    bank.prepare (16000.0);
    bank.update (8, 0.0f);
    // The band count is unchanged, so this checks that a new formant alone is enough to move the
    // synthesis centres. The amount is in octaves: 1 doubles them and -1 halves them.
    bank.update (8, 1.0f);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR (bank.getSynthesisCentre (k), std::min (2.0 * bank.getAnalysisCentre (k), 7200.0), 1.0e-6)
            << k;
    bank.update (8, -1.0f);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR (bank.getSynthesisCentre (k), 0.5 * bank.getAnalysisCentre (k), 1.0e-6) << k;
}

TEST (VocoderFilterBank, SilentVoiceGivesSilenceWhateverTheCarrier)
{
    VocoderFilterBank bank;
    bank.prepare (48000.0);
    bank.update (16, 0.0f);
    const std::vector<float> silence (24000, 0.0f);
    // Carrier and noise are both at full level, so a leak from either would break the exact zero.
    const auto out = runBank (bank, silence, makeNoise (24000, 1.0f, 1), makeNoise (24000, 1.0f, 2));
    EXPECT_EQ (peakOf (out.data(), 24000), 0.0f);
}

TEST (VocoderFilterBank, BandEnvelopesPlayTheCarrierAndTheTopBandsPlayNoise)
{
    const double rate = 48000.0;
    const int n = 48000;
    VocoderFilterBank bank;
    bank.prepare (rate);
    // A per-sample decay with a time constant of 25 ms: at 48 kHz that is 1200 samples, or exp (-1
    // / 1200) = 0.99917.
    bank.setReleaseCoefficient ((float)std::exp (-1.0 / (0.025 * rate)));
    bank.update (16, 0.0f);

    // A voice with one formant near 1 kHz and a bright carrier: the output carries the formant.
    const auto voice = resonantNoise (1000.0, rate, n);
    const auto carrier = makeNoise (n, 0.5f, 3);
    // With the noise input silent, what is heard in this part comes from the carrier.
    const std::vector<float> noNoise (n, 0.0f);
    const auto out = runBank (bank, voice, carrier, noNoise);
    // The second half is measured, once the envelopes have settled on the voice.
    EXPECT_GT (bandLevelDb (out.data() + n / 2, n / 2, 900.0, 1100.0, rate) -
                   bandLevelDb (out.data() + n / 2, n / 2, 2800.0, 3400.0, rate),
               15.0);

    // A broadband voice with a silent carrier: only the two highest bands (noise) sound.
    bank.reset();
    // The bank has just been reset, so the formant of the first part does not carry over into this
    // measurement.
    bank.update (16, 0.0f);
    const auto noisy = makeNoise (n, 0.5f, 4);
    const std::vector<float> silentCarrier (n, 0.0f);
    const auto top = runBank (bank, noisy, silentCarrier, makeNoise (n, 0.5f, 5));
    // The upper range holds the highest centre, 8000 Hz. The lower one lies among bands that play
    // the carrier, which is silent here, hence the wide margin of 30 dB.
    EXPECT_GT (bandLevelDb (top.data() + n / 2, n / 2, 6500.0, 8500.0, rate) -
                   bandLevelDb (top.data() + n / 2, n / 2, 800.0, 1200.0, rate),
               30.0);
}

TEST (SibilanceHighPass, CornerIsSixKilohertzOrNinePercentBelowNyquist)
{
    // The corner is the lower of 6000 Hz and 0.9 times Nyquist. At 48 kHz the second would be
    // 21600 Hz, so 6000 holds; at 8 kHz it is 3600 Hz and takes over.
    for (const auto& [rate, corner] :
         std::vector<std::pair<double, double>>{{48000.0, 6000.0}, {8000.0, 3600.0}})
    {
        SibilanceHighPass filter;
        filter.prepare (rate);
        EXPECT_EQ (filter.getCornerHz(), corner);
        // One second of sine at the corner. Its second half is measured, past the filter's start,
        // and divided by the input amplitude of 0.5 to give the gain.
        auto x = makeSine (corner, rate, (int)rate, 0.5f);
        for (auto& v : x)
            v = filter.process (v);
        // A fourth-order Butterworth is 3 dB down at its corner.
        EXPECT_NEAR (toDb (amplitudeAt (x.data() + (int)rate / 2, (int)rate / 2, corner, rate) / 0.5), -3.0,
                     0.3)
            << rate;
    }
}

TEST (Talkbox, OrderAndHopFollowTheRate)
{
    struct Case
    {
        double rate;
        int order, hop;
    };
    // The hop is 10 ms. The order is the rate divided by 2000, kept between 8 and 48: 44100 gives
    // 22, 8000 would give 4 and is raised to 8, and 192000 would give 96 and is held at 48.
    for (const auto& c : std::vector<Case>{{8000.0, 8, 80},
                                           {44100.0, 22, 441},
                                           {48000.0, 24, 480},
                                           {96000.0, 48, 960},
                                           {192000.0, 48, 1920}})
    {
        Talkbox talkbox;
        talkbox.prepare (c.rate);
        EXPECT_EQ (talkbox.getOrder(), c.order) << c.rate;
        EXPECT_EQ (talkbox.getHop(), c.hop) << c.rate;
    }
}

TEST (Talkbox, ImposesTheVoicesFormantOnTheCarrierAndFadesOutWithIt)
{
    for (double rate : {44100.0, 96000.0, 192000.0})
    {
        const int n = (int)rate;
        Talkbox talkbox;
        talkbox.prepare (rate);
        auto voice = resonantNoise (1200.0, rate, n);
        // The voice stops halfway while the carrier goes on, so sound after this point would be
        // the carrier leaking through.
        std::fill (voice.begin() + n / 2, voice.end(), 0.0f);
        const auto carrier = makeNoise (n, 0.5f, 7);
        const auto out = runTalkbox (talkbox, voice, carrier);

        ASSERT_TRUE (allFinite (out.data(), n)) << rate;
        // The second quarter: late enough for the analysis to have settled, and before the voice
        // stops.
        std::vector<float> voiced (out.begin() + n / 4, out.begin() + n / 2);
        EXPECT_GT (bandLevelDb (voiced.data(), (int)voiced.size(), 1100.0, 1300.0, rate) -
                       bandLevelDb (voiced.data(), (int)voiced.size(), 4000.0, 5000.0, rate),
                   8.0)
            << rate;
        // Two hops after the voice stops, every frame is below the energy limit: silence.
        const int quiet = n / 2 + 3 * talkbox.getHop();
        EXPECT_EQ (peakOf (out.data() + quiet, n - quiet), 0.0f) << rate;
        EXPECT_EQ (talkbox.getTargetGain(), 0.0) << rate;
    }
}

TEST (Talkbox, SilentVoiceStaysSilent)
{
    Talkbox talkbox;
    talkbox.prepare (48000.0);
    const std::vector<float> silence (48000, 0.0f);
    const auto out = runTalkbox (talkbox, silence, makeNoise (48000, 1.0f, 8));
    EXPECT_EQ (peakOf (out.data(), 48000), 0.0f);
}

TEST (Talkbox, ReflectionCoefficientsStayWithinTheStableLimit)
{
    Talkbox talkbox;
    talkbox.prepare (48000.0);
    // A pure low sine drives the prediction to its limits.
    const auto voice = makeSine (110.0, 48000.0, 24000, 0.9f);
    runTalkbox (talkbox, voice, makeNoise (24000, 1.0f, 9));
    double largest = 0.0;
    // The coefficients are numbered from 1 up to and including the order.
    for (int j = 1; j <= talkbox.getOrder(); ++j)
        largest = std::max (largest, std::abs (talkbox.getTargetReflection (j)));
    // An all-pole lattice is stable while its reflection coefficients stay below 1 in magnitude,
    // and 0.995 keeps a margin. The lower bound of 0.5 shows that the sine did load the predictor;
    // coefficients left at zero would pass the first check.
    EXPECT_LE (largest, 0.995);
    EXPECT_GT (largest, 0.5);
}

TEST (VocoderCarrier, NoteCarrierSoundsTheNoteAndTheOctaveBelow)
{
    const double rate = 48000.0;
    VocoderCarrier carrier;
    carrier.prepare (rate);
    carrier.source = VocoderCarrier::note;
    carrier.noteFrequency = 440.0;
    carrier.voicedOrRecent = true;
    // One second at 48 kHz holds a whole number of cycles of the frequencies measured below, so a
    // strong partial does not spill into the reading at another one.
    std::vector<float> out (48000);
    for (auto& v : out)
        v = carrier.next (carrier.nextNoise());
    const double fundamental = toDb (amplitudeAt (out.data(), 48000, 440.0, rate));
    const double sub = toDb (amplitudeAt (out.data(), 48000, 220.0, rate));
    const double between = toDb (amplitudeAt (out.data(), 48000, 330.0, rate)); // third harmonic of the sub
    EXPECT_GT (fundamental, -10.0);
    EXPECT_GT (sub, -10.0);
    // 300 Hz is not a multiple of 220 Hz, so a carrier made of the note and its lower octave has
    // next to nothing there.
    EXPECT_LT (toDb (amplitudeAt (out.data(), 48000, 300.0, rate)), fundamental - 40.0);
    EXPECT_LT (between, sub);
}

TEST (VocoderCarrier, UnvoicedSoundsTurnTheCarrierTowardsNoise)
{
    VocoderCarrier carrier;
    carrier.prepare (48000.0);
    carrier.source = VocoderCarrier::note;
    carrier.unvoicedAmount = 0.8f;
    carrier.voicedOrRecent = false;
    for (int i = 0; i < 480; ++i) // the blend moves by at most 1 per 10 ms
        carrier.next (carrier.nextNoise());
    EXPECT_NEAR (carrier.getBlend(), 0.8f, 1.0e-4f);
    carrier.voicedOrRecent = true;
    // Voiced sound sets the target to 0, and 240 samples are 5 ms, half the time a full step
    // takes. The blend therefore falls by 0.5, from 0.8 to 0.3, and is caught on its way down.
    for (int i = 0; i < 240; ++i)
        carrier.next (carrier.nextNoise());
    EXPECT_NEAR (carrier.getBlend(), 0.3f, 1.0e-3f);

    // With noise as the source the given sample must come out unchanged, even though the blend
    // still stands near 0.3.
    carrier.source = VocoderCarrier::noise;
    const float x = carrier.nextNoise();
    EXPECT_EQ (carrier.next (x), x);
}
