// The voice effects heard through the whole processor, each switched on by its "...Enabled"
// parameter; the latency the processor reports equals the delay measured at its output.
#include "processor/ProcessorTestRig.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/VoiceSignals.h"

#include <gtest/gtest.h>

namespace
{
using qs::test::ProcessorRig;
constexpr double rate = 48000.0;
using Settings = std::vector<std::pair<const char*, float>>;

// A processor whose settings are applied before preparation; the limiter is off.
struct Rig
{
    explicit Rig (const Settings& settings)
    {
        // Keeps the limiter's look-ahead out of the measured latencies and its gain reduction out
        // of the level comparisons.
        EXPECT_TRUE (rig.set ("limiterEnabled", 0.0f));
        for (auto& [id, value] : settings)
            EXPECT_TRUE (rig.set (id, value)) << id;
        rig->prepareToPlay (rate, 512);
    }

    std::vector<float> left (const std::vector<float>& in, bool bypassed = false)
    {
        const auto out = rig.render (in, 512, nullptr, bypassed);
        // Copied into a vector because the rendered buffer ends with this function.
        return {out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples()};
    }

    ProcessorRig rig{rate, 512};
};

// Compares the same stretch and band of two signals, so a negative result means the effect lowered
// that band. Reading `in` at the same offset assumes that neither signal is delayed much against
// the other.
double bandChangeDb (const std::vector<float>& out, const std::vector<float>& in, int from, int n, double low,
                     double high)
{
    return qs::test::bandLevelDb (out.data() + from, n, low, high, rate) -
           qs::test::bandLevelDb (in.data() + from, n, low, high, rate);
}
} // namespace

TEST (DSPChainVoiceEffects, LatencyOfTheDeEsserAndTheRobotIsTheMeasuredDelayAlsoWhenBypassed)
{
    struct Case
    {
        const char* name;
        Settings settings;
        int latency;
    };
    // A look-ahead of 10 ms is 480 samples and the robot takes 960. With both on the delays add
    // up: 5 ms are 240, plus 960 makes 1200. In the last case the settings are there but neither
    // effect is on, so the latency has to be 0. The mix of 0 lets the delayed dry signal be
    // measured.
    const std::vector<Case> cases{
        {"de-esser look-ahead",
         {{"deessEnabled", 1.0f}, {"deessLookahead", 10.0f}, {"deessMix", 0.0f}, {"deessReduction", 1.0f}},
         480},
        {"robot", {{"vocEnabled", 1.0f}, {"vocMode", 2.0f}, {"pitchRange", 2.0f}, {"vocMix", 0.0f}}, 960},
        {"both",
         {{"deessEnabled", 1.0f},
          {"deessLookahead", 5.0f},
          {"deessMix", 0.0f},
          {"deessReduction", 1.0f},
          {"vocEnabled", 1.0f},
          {"vocMode", 2.0f},
          {"pitchRange", 2.0f},
          {"vocMix", 0.0f}},
         1200},
        {"off", {{"deessLookahead", 10.0f}, {"vocMode", 2.0f}}, 0},
    };
    const auto in = qs::test::makeNoise (24000, 0.3f, 3);
    for (const auto& c : cases)
    {
        Rig on (c.settings);
        // One rig goes from processing into bypass, and the delay must not change on the way.
        for (bool bypassed : {false, true})
        {
            const auto out = on.left (in, bypassed);
            EXPECT_EQ (on.rig->getLatencySamples(), c.latency) << c.name;
            EXPECT_EQ (qs::test::delayByCrossCorrelation (in.data(), out.data(), 24000, 3000), c.latency)
                << c.name << (bypassed ? " bypassed" : "");
        }
    }
}

TEST (DSPChainVoiceEffects, ALookAheadChangeReachesTheHostAtTheNextBlock)
{
    Rig on ({{"deessEnabled", 1.0f}});
    EXPECT_EQ (on.rig->getLatencySamples(), 0);
    // 2.5 ms at 48 kHz are 120 samples. The processor is not prepared again; one block of silence
    // has to be enough for it to report the new value.
    on.rig.set ("deessLookahead", 2.5f);
    on.left (std::vector<float> (512, 0.0f));
    EXPECT_EQ (on.rig->getLatencySamples(), 120);
    // Switching the effect off must give up its latency, although the look-ahead setting stays at
    // 2.5 ms.
    on.rig.set ("deessEnabled", 0.0f);
    on.left (std::vector<float> (512, 0.0f));
    EXPECT_EQ (on.rig->getLatencySamples(), 0);
}

TEST (DSPChainVoiceEffects, DeEsserTakesTheSibilantDownAndLeavesTheVowel)
{
    auto vowel = qs::test::makeVowel (200.0, rate, 96000, 0.3f);
    const auto burst = qs::test::makeBandNoise (6000.0, 8000.0, rate, 96000, 1.0f, 3);
    auto in = vowel;
    // The hiss covers only the second half, so the first half shows the vowel alone.
    for (int i = 48000; i < 96000; ++i)
        in[(size_t)i] += burst[(size_t)i];

    // Measuring against a rig with the effect off cancels whatever the rest of the processor does
    // to the level.
    Rig off ({});
    Rig on ({{"deessEnabled", 1.0f}, {"deessMode", 2.0f}, {"deessRange", 6.0f}, {"deessFrequency", 3000.0f}});
    const auto reference = off.left (in);
    const auto out = on.left (in);
    // Starts half a second after the hiss set in, when the reduction has settled, and stays 200 Hz
    // inside the edges of the noise band. The hiss must drop by the range of 6 dB.
    EXPECT_NEAR (bandChangeDb (out, reference, 72000, 24000, 6200.0, 7800.0), -6.0, 1.0);
    EXPECT_NEAR (bandChangeDb (out, reference, 24000, 24000, 150.0, 1500.0), 0.0, 0.2);
    // Same stretch, low band: while the hiss is being reduced the vowel must not go down with it.
    EXPECT_NEAR (bandChangeDb (out, reference, 72000, 24000, 150.0, 1500.0), 0.0, 0.2);
}

TEST (DSPChainVoiceEffects, BreathControlLowersTheBreathAfterAPhrase)
{
    auto in = qs::test::makeVowel (200.0, rate, 48000, 0.3f);
    const auto breath = qs::test::makeBandNoise (100.0, 3000.0, rate, 24000, 1.0f, 9);
    // Brings the breath to a tenth of the phrase's RMS level, 20 dB below it.
    const double scale = qs::test::rmsOf (in.data(), 48000) * 0.1 / qs::test::rmsOf (breath.data(), 24000);
    for (auto v : breath)
        in.push_back ((float)(v * scale));

    Rig off ({});
    Rig on ({{"breathEnabled", 1.0f}, {"breathMode", 1.0f}, {"breathReduction", -12.0f}});
    const auto reference = off.left (in);
    const auto out = on.left (in);
    // The phrase ends at 48000 and the window starts at 60000, which leaves a quarter of a second
    // for the gain to come down. It ends at 69600, before the signal does at 72000.
    const double change = qs::test::toDb (qs::test::rmsOf (out.data() + 60000, 9600) /
                                          qs::test::rmsOf (reference.data() + 60000, 9600));
    EXPECT_NEAR (change, -12.0, 1.0);
    // Compared sample for sample, so even a small gain change during the phrase fails. The check
    // stops 8000 samples before the phrase does.
    EXPECT_TRUE (std::equal (out.begin(), out.begin() + 40000, reference.begin()))
        << "the phrase is untouched";
}

TEST (DSPChainVoiceEffects, RobotHoldsTheVoiceOnTheNote)
{
    // Note 9 is nine semitones above C, the A of octave 4, which the tuning puts at 432 Hz instead
    // of 440.
    Rig on ({{"vocEnabled", 1.0f},
             {"vocMode", 2.0f},
             {"vocNote", 9.0f},
             {"vocOctave", 4.0f},
             {"tunerBaseFrequency", 432.0f}});
    const auto out = on.left (qs::test::makeVowel (196.0, rate, 96000, 0.3f));
    // The search range leaves out the sung 196 Hz but not its second harmonic at 392 Hz. If the
    // robot let the voice through, that would read as about 168 cents flat, far outside the 25
    // allowed.
    EXPECT_NEAR (qs::test::centsBetween (
                     qs::test::dominantFrequency (out.data() + 48000, 48000, rate, 300.0, 700.0), 432.0),
                 0.0, 25.0);
}

TEST (DSPChainVoiceEffects, VocoderPlaysTheChordThroughTheVoicesBands)
{
    // "C" major in octave 4: C4, E4 and G4 (each with its octave-down square) carry the vowel.
    Rig on ({{"vocEnabled", 1.0f},
             {"vocCarrier", 2.0f},
             {"vocOctave", 4.0f},
             {"vocDetune", 0.0f},
             {"vocSibilance", 0.0f}});
    // The harmonics nearest to the chord are 240 and 360 Hz, more than 20 Hz away from 261.6,
    // 329.6 and 392 Hz, so the input has next to nothing at the notes measured.
    const auto in = qs::test::makeVowel (120.0, rate, 96000, 0.3f); // no harmonic near the chord
    const auto out = on.left (in);
    // C4 is nine semitones below A4, about 261.6 Hz. The third and the fifth lie four and seven
    // semitones above it.
    const double c4 = 440.0 * std::pow (2.0, -9.0 / 12.0);
    for (double note : {c4, c4 * std::pow (2.0, 4.0 / 12.0), c4 * std::pow (2.0, 7.0 / 12.0)})
        EXPECT_GT (qs::test::toDb (qs::test::amplitudeAt (out.data() + 48000, 48000, note, rate)) -
                       qs::test::toDb (qs::test::amplitudeAt (in.data() + 48000, 48000, note, rate)),
                   20.0)
            << note;
}

TEST (DSPChainVoiceEffects, ExciterLiftsTheTopAndLeavesTheLows)
{
    Rig off ({});
    Rig on ({{"airEnabled", 1.0f},
             {"airAirGain", 12.0f},
             {"airAirFreq", 4000.0f},
             {"airDynamics", 0.0f},
             {"airHarmonics", -60.0f}});
    // One tone on each side of the 4 kHz setting, far enough apart to be measured separately in a
    // single render.
    auto in = qs::test::makeSine (150.0, rate, 48000, 0.2f);
    const auto high = qs::test::makeSine (12000.0, rate, 48000, 0.05f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] += high[i];
    const auto reference = off.left (in), out = on.left (in);
    const auto at = [&] (const std::vector<float>& x, double f)
    { return qs::test::toDb (qs::test::amplitudeAt (x.data() + 24000, 24000, f, rate)); };
    // The 12 dB are the set gain, read well above its frequency.
    EXPECT_NEAR (at (out, 12000.0) - at (reference, 12000.0), 12.0, 1.0);
    EXPECT_NEAR (at (out, 150.0) - at (reference, 150.0), 0.0, 0.1);
}

TEST (DSPChainVoiceEffects, DoublerAddsADelayedVoiceOnTheLeftAndMixZeroChangesNothing)
{
    const auto in = qs::test::makeNoise (48000, 0.2f, 4);
    Rig off ({});
    const auto reference = off.rig.render (in, 512);
    {
        // At mix 0 even four running voices must leave both channels identical to the reference in
        // every sample, which also rules out a gain on the dry path.
        Rig on ({{"dblEnabled", 1.0f}, {"dblMix", 0.0f}, {"dblVoices", 4.0f}});
        const auto out = on.rig.render (in, 512);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (std::equal (out.getReadPointer (ch), out.getReadPointer (ch) + 48000,
                                     reference.getReadPointer (ch)));
    }
    // One voice without drift or detune and with its filters wide open is close to a plain delayed
    // copy of the input.
    Rig on ({{"dblEnabled", 1.0f},
             {"dblMix", 1.0f},
             {"dblVoices", 1.0f},
             {"dblDrift", 0.0f},
             {"dblDetune", 0.0f},
             {"dblLowCut", 20.0f},
             {"dblHighCut", 20000.0f}});
    const auto out = on.rig.render (in, 512);
    EXPECT_TRUE (
        std::equal (out.getReadPointer (1), out.getReadPointer (1) + 48000, reference.getReadPointer (1)))
        << "voice 0 sits fully left";
    std::vector<float> wet (48000), dry (reference.getReadPointer (0), reference.getReadPointer (0) + 48000);
    // Taking the reference away leaves the voice alone. This works because the dry signal passes
    // undelayed and at full level.
    for (int i = 0; i < 48000; ++i)
        wet[(size_t)i] = out.getSample (0, i) - reference.getSample (0, i);
    // Style "Tight": 0.7 x 14 ms.
    EXPECT_NEAR (qs::test::delayByCrossCorrelation (dry.data(), wet.data(), 48000, 2000), 0.0098 * rate, 1.5);
    // The delay belongs to the added voice, not to the dry signal, so the host must not be told
    // about it.
    EXPECT_EQ (on.rig->getLatencySamples(), 0);
}

// A setting that dips the output when changed while running, set before the first preparation
// (an editor opened before the host starts audio), leaves no dip pending: the first block is what
// a processor gives that got the same setting once running, without its dip.
TEST (DSPChainVoiceEffects, RestartingSettingsMadeBeforeTheFirstPreparationGiveNoDip)
{
    struct Case
    {
        const char* enabledId;
        const char* id;
        float value;
        // Picks the fade of the effect that the case is about. It is a function because each rig
        // has its own processor to look it up in.
        qs::dsp::EnableFade& (*fade) (QsEffectAudioProcessor&);
    };
    const Case cases[] = {
        {"vocEnabled", "vocMode", 2.0f,
         [] (QsEffectAudioProcessor& p) -> qs::dsp::EnableFade& { return p.dspChain.vocoder.enableFade; }},
        {"vocEnabled", "vocCarrier", 2.0f,
         [] (QsEffectAudioProcessor& p) -> qs::dsp::EnableFade& { return p.dspChain.vocoder.enableFade; }},
        {"atuneEnabled", "atuneEngine", 1.0f,
         [] (QsEffectAudioProcessor& p) -> qs::dsp::EnableFade&
         { return p.dspChain.pitchCorrection.enableFade; }},
        {"breathEnabled", "breathTone", 1.0f,
         [] (QsEffectAudioProcessor& p) -> qs::dsp::EnableFade&
         { return p.dspChain.breathControl.enableFade; }},
        {"breathEnabled", "breathListen", 1.0f,
         [] (QsEffectAudioProcessor& p) -> qs::dsp::EnableFade&
         { return p.dspChain.breathControl.enableFade; }},
        {"harmEnabled", "pitchRange", 1.0f,
         [] (QsEffectAudioProcessor& p) -> qs::dsp::EnableFade& { return p.dspChain.harmonizer.enableFade; }},
    };
    // Exactly one block, the one in which a leftover dip would be heard.
    const auto in = qs::test::makeVowel (200.0, rate, 512, 0.3f);
    for (const auto& c : cases)
    {
        // Both rigs start unprepared, so the time of the setting is the only difference: `early`
        // gets it before preparation and `running` after.
        ProcessorRig early (qs::test::Preparation::neverPrepared);
        ProcessorRig running (qs::test::Preparation::neverPrepared);
        for (auto* rig : {&early, &running})
        {
            EXPECT_TRUE (rig->set ("limiterEnabled", 0.0f));
            EXPECT_TRUE (rig->set (c.enabledId, 1.0f)) << c.enabledId;
        }
        EXPECT_TRUE (early.set (c.id, c.value)) << c.id;
        // Confirms that the setting does ask for a dip, otherwise the check after preparation
        // would prove nothing.
        EXPECT_TRUE (c.fade (*early).restartRequested.load()) << c.id << " asks for a dip";
        for (auto* rig : {&early, &running})
        {
            (*rig)->setNonRealtime (true);
            (*rig)->setRateAndBufferSizeDetails (rate, 512);
            (*rig)->prepareToPlay (rate, 512);
        }
        // Preparation must have dropped the request, as there is no running sound yet for a dip to
        // cover.
        EXPECT_FALSE (c.fade (*early).restartRequested.load()) << c.id;

        EXPECT_TRUE (running.set (c.id, c.value));
        // Reads the request and clears it in one step. The running rig then takes over the new
        // setting without its dip and serves as the reference.
        ASSERT_TRUE (c.fade (*running).restartRequested.exchange (false)) << c.id << " dips when running";

        const auto a = early.render (in, 512);
        const auto b = running.render (in, 512);
        // The comparison is exact on both channels: any fade in the first block of `early` would
        // make them differ.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (
                std::equal (a.getReadPointer (ch), a.getReadPointer (ch) + 512, b.getReadPointer (ch)))
                << c.id << " channel " << ch;
    }
}
