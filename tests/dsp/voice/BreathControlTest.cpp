#include <gtest/gtest.h>

#include "dsp/voice/BreathControl.h"
#include "support/EffectRendering.h"
#include "support/SignalTools.h"
#include "support/VoiceSignals.h"

#include <initializer_list>
#include <utility>

using qs::dsp::BreathControl;
using namespace qs::test;

namespace
{
constexpr double rate = 48000.0;

std::unique_ptr<BreathControl> makeBreathControl (EffectSettings settings)
{
    return makePreparedEffect<BreathControl> ("breath", settings, rate);
}

// A sung phrase, then a breath (noise below 3 kHz) the given number of dB below the phrase's level.
struct PhraseAndBreath
{
    static constexpr int phraseLength = 48000, breathLength = 24000, length = phraseLength + breathLength;

    explicit PhraseAndBreath (double breathBelowDb, double lowPassHz = 3000.0, double highPassHz = 100.0)
    {
        signal = makeVowel (200.0, rate, phraseLength, 0.3f);
        const double phraseRms = rmsOf (signal.data(), phraseLength);
        auto noise = makeBandNoise (highPassHz, lowPassHz, rate, breathLength, 1.0f, 9);
        const double scale =
            phraseRms * std::pow (10.0, -breathBelowDb / 20.0) / rmsOf (noise.data(), breathLength);
        for (auto v : noise)
            signal.push_back ((float)(v * scale));
    }
    std::vector<float> signal;
};

struct Rendered
{
    std::vector<float> left;
    float deepestReduction = 0.0f;
    bool everLeftIdle = false;
};

Rendered render (BreathControl& effect, const std::vector<float>& in)
{
    Rendered out{in, 0.0f, false};
    auto right = in;
    for (size_t start = 0; start < in.size(); start += 256)
    {
        const int n = (int)std::min<size_t> (256, in.size() - start);
        effect.processStereo (out.left.data() + start, right.data() + start, n);
        out.deepestReduction = std::min (out.deepestReduction, effect.getReductionDb());
        out.everLeftIdle = out.everLeftIdle || effect.getDetectorState() != BreathControl::idle;
    }
    return out;
}
} // namespace

TEST (BreathControl, SteadySungVowelPassesUnchanged)
{
    auto effect = makeBreathControl ({});
    const auto vowel = makeVowel (220.0, rate, 96000, 0.3f);
    const auto out = render (*effect, vowel);
    EXPECT_EQ (out.left, vowel);
    EXPECT_FALSE (out.everLeftIdle);
}

TEST (BreathControl, BreathIsBroughtToTheTargetBelowTheVoiceOrReducedByTheFixedAmount)
{
    struct Case
    {
        double breathBelowDb;
        float mode, expectedDb;
    };
    // Mode "Target" with Target -30: 20 dB below the voice loses 10 dB; 35 dB below is left alone.
    // Mode "Gain" takes the fixed Reduction (-12) whatever the level.
    const std::vector<Case> cases{{20.0, 0.0f, -10.0f}, {35.0, 0.0f, 0.0f}, {20.0, 1.0f, -12.0f}};
    for (const auto& c : cases)
    {
        auto effect = makeBreathControl ({{"Mode", c.mode}});
        const PhraseAndBreath input (c.breathBelowDb);
        const auto out = render (*effect, input.signal);
        EXPECT_TRUE (out.everLeftIdle) << c.breathBelowDb;

        const int from = PhraseAndBreath::phraseLength + 12000, n = 9600;
        const double changeDb =
            toDb (rmsOf (out.left.data() + from, n) / rmsOf (input.signal.data() + from, n));
        // The voice level falls 3 dB per second after the phrase; the breath starts 0.25 s in.
        EXPECT_NEAR (changeDb, c.expectedDb, 1.5) << c.breathBelowDb << " " << c.mode;
        EXPECT_LE (out.deepestReduction, 0.0f);
        // The phrase itself is untouched.
        EXPECT_TRUE (std::equal (out.left.begin(), out.left.begin() + 40000, input.signal.begin()));
    }
}

TEST (BreathControl, BrightSibilantIsNeverTakenForABreath)
{
    auto effect = makeBreathControl ({});
    const PhraseAndBreath input (20.0, 12000.0, 6000.0);
    const auto out = render (*effect, input.signal);
    EXPECT_FALSE (out.everLeftIdle);
    EXPECT_EQ (out.left, input.signal);
}

TEST (BreathControl, ListenModesShowTheGateOrWhatIsRemoved)
{
    const PhraseAndBreath input (20.0);
    const int from = PhraseAndBreath::phraseLength + 12000, n = 9600;
    {
        // Delta: silent over the phrase, the removed part over the breath.
        auto effect = makeBreathControl ({{"Listen", 2.0f}});
        const auto out = render (*effect, input.signal);
        // (after the restart dip that setting the listen mode asked for)
        EXPECT_EQ (peakOf (out.left.data() + 1024, 40000), 0.0f);
        // 10 dB of reduction removes 1 - 10^(-0.5) of the breath.
        EXPECT_NEAR (rmsOf (out.left.data() + from, n) / rmsOf (input.signal.data() + from, n), 1.0 - 0.316,
                     0.08);
    }
    {
        // Breaths: the input weighted by the gate, which is fully open inside a confirmed breath.
        auto effect = makeBreathControl ({{"Listen", 1.0f}});
        const auto out = render (*effect, input.signal);
        EXPECT_EQ (peakOf (out.left.data() + 1024, 40000), 0.0f);
        EXPECT_NEAR (rmsOf (out.left.data() + from, n) / rmsOf (input.signal.data() + from, n), 1.0, 0.01);
    }
}

TEST (BreathControl, HighToneLeavesTheLowsAlone)
{
    auto effect = makeBreathControl ({{"Mode", 1.0f}, {"Reduction", -24.0f}, {"Tone", 1.0f}});
    const PhraseAndBreath input (20.0);
    const auto out = render (*effect, input.signal);
    const int from = PhraseAndBreath::phraseLength + 12000, n = 9600;
    // Well below the 2 kHz low-pass the breath keeps most of its level; above it, the reduction.
    EXPECT_GT (bandLevelDb (out.left.data() + from, n, 150.0, 300.0, rate) -
                   bandLevelDb (input.signal.data() + from, n, 150.0, 300.0, rate),
               -1.5);
    EXPECT_LT (bandLevelDb (out.left.data() + from, n, 2500.0, 2900.0, rate) -
                   bandLevelDb (input.signal.data() + from, n, 2500.0, 2900.0, rate),
               -4.0);
}

TEST (BreathControl, SwitchingToneOrListenDipsToDryAndBack)
{
    auto effect = makeBreathControl ({});
    EXPECT_FALSE (effect->enableFade.restartRequested.load()) << "values read at attach do not dip";
    effect->parameterChanged ("breathTone", 1.0f);
    EXPECT_TRUE (effect->enableFade.restartRequested.exchange (false));
    effect->parameterChanged ("breathListen", 2.0f);
    EXPECT_TRUE (effect->enableFade.restartRequested.exchange (false));
    effect->parameterChanged ("breathTarget", -20.0f);
    EXPECT_FALSE (effect->enableFade.restartRequested.load());
}

TEST (BreathControl, FrameRingAndBandsFollowTheRate)
{
    for (const auto& [r, frames] : std::vector<std::pair<double, int>>{{44100.0, 3}, {48000.0, 4}})
    {
        BreathControl effect;
        effect.prepare (r, 1024);
        EXPECT_EQ (effect.getRingLength(), frames) << r;
    }
    BreathControl effect;
    effect.prepare (48000.0, 1024);
    const float centres[] = {300.0f, 518.5f, 896.3f, 1549.2f, 2677.7f, 4628.4f, 8000.0f};
    for (int j = 0; j < BreathControl::numBands; ++j)
        EXPECT_NEAR (effect.getBandCentre (j), centres[j], 0.1f) << j;
}
