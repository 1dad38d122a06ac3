// One 512-sample stereo block at 48 kHz through each modulation, delay and reverb effect, at its
// default settings and at its costliest ones, with JUCE's comparable units beside them. The
// reverb's peer outside JUCE is a Debian LV2 reverb, timed by bench/reverb_peer.sh.
#include "dsp/modulation_space/Flanger.h"
#include "dsp/modulation_space/Phaser.h"
#include "dsp/modulation_space/Reverb.h"
#include "dsp/modulation_space/SpilloverManager.h"
#include "dsp/modulation_space/StereoDelay.h"
#include "dsp/modulation_space/Tremolo.h"
#include "dsp/modulation_space/Wah.h"
#include "parameters/ParameterLayout.h"
#include "support/ParameterTreeHolder.h"

#include "StereoBenchBlock.h"

namespace
{
using qs::bench::blockSize;
using qs::bench::rate;
using qs::bench::runJuce;
using qs::bench::StereoBlock;

using Settings = std::vector<std::pair<const char*, float>>;

// An effect bound to the product's parameters with its prefix, switched on and set.
template <typename Effect> struct Bound
{
    Bound (const juce::String& prefix, const Settings& settings)
    {
        effect.setState (&holder.tree(), prefix);
        holder.setValue (prefix + "Enabled", 1.0f);
        for (const auto& [suffix, value] : settings)
            holder.setValue (prefix + suffix, value);
        effect.prepare (rate, 1024);
    }
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    Effect effect;
};

template <typename Effect>
void runBound (benchmark::State& state, const char* prefix, const Settings& settings)
{
    Bound<Effect> bound (prefix, settings);
    qs::bench::runPrepared (state, bound.effect);
}

// The reverb and the delay with six voices ringing beside the active one: six restarts of one
// snapshot, each after some input, with echoes that never die away.
template <typename Effect>
void runWithSixTails (benchmark::State& state, const char* prefix, const Settings& settings)
{
    Bound<Effect> bound (prefix, settings);
    bound.holder.setValue (juce::String (prefix) + "Spillover", 1.0f);
    qs::dsp::SpilloverManager manager;
    manager.addReverb (bound.effect); // the manager treats both effects alike
    manager.reset();
    StereoBlock block;
    for (int voice = 0; voice < 6; ++voice)
    {
        for (int i = 0; i < 20; ++i)
        {
            block.refill();
            bound.effect.processStereo (block.left.data(), block.right.data(), blockSize);
        }
        manager.restartSnapshot (0);
    }
    qs::bench::runPrepared (state, bound.effect);
    int ringing = 0;
    for (int voice = 0; voice < qs::dsp::SpilloverEffect::voiceCount; ++voice)
        ringing += bound.effect.isVoiceRinging (voice) ? 1 : 0;
    state.counters["ringing"] = ringing;
}
} // namespace

static void WahDefault (benchmark::State& state)
{
    runBound<qs::dsp::Wah> (state, "wah", {});
}
BENCHMARK (WahDefault);

static void TremoloDefault (benchmark::State& state)
{
    runBound<qs::dsp::Tremolo> (state, "tremolo", {});
}
BENCHMARK (TremoloDefault);

static void TremoloSyncedToAPlayingHost (benchmark::State& state)
{
    // Unlinked sides, each phase computed from the beat position at every sample.
    Bound<qs::dsp::Tremolo> bound ("tremolo",
                                   {{"TempoSync", 1.0f}, {"RateLinked", 0.0f}, {"RightNoteValue", 13.0f}});
    bound.effect.updateTempo (128.0);
    bound.effect.setTransport (16.0, true);
    qs::bench::runPrepared (state, bound.effect);
}
BENCHMARK (TremoloSyncedToAPlayingHost);

static void PhaserDefault (benchmark::State& state)
{
    runBound<qs::dsp::Phaser> (state, "phaser", {});
}
BENCHMARK (PhaserDefault);

static void PhaserTwelveStagesBarberpole (benchmark::State& state)
{
    // 24 stages per channel, a tangent each per sample.
    runBound<qs::dsp::Phaser> (state, "phaser",
                               {{"Stages", 12.0f}, {"Mode", 1.0f}, {"RateLinked", 0.0f}, {"Feedback", 0.7f}});
}
BENCHMARK (PhaserTwelveStagesBarberpole);

static void JucePhaser (benchmark::State& state)
{
    juce::dsp::Phaser<float> phaser;
    phaser.setRate (1.0f);
    phaser.setDepth (1.0f);
    phaser.setFeedback (0.5f);
    phaser.setMix (0.5f);
    runJuce (state, phaser);
}
BENCHMARK (JucePhaser);

static void FlangerDefault (benchmark::State& state)
{
    runBound<qs::dsp::Flanger> (state, "flanger", {});
}
BENCHMARK (FlangerDefault);

static void FlangerBarberpoleWithFeedback (benchmark::State& state)
{
    runBound<qs::dsp::Flanger> (state, "flanger", {{"Mode", 2.0f}, {"RateLinked", 0.0f}, {"Feedback", 0.9f}});
}
BENCHMARK (FlangerBarberpoleWithFeedback);

static void JuceChorus (benchmark::State& state)
{
    juce::dsp::Chorus<float> chorus;
    chorus.setRate (0.5f);
    chorus.setDepth (0.5f);
    chorus.setCentreDelay (7.0f);
    chorus.setFeedback (0.5f);
    chorus.setMix (0.5f);
    runJuce (state, chorus);
}
BENCHMARK (JuceChorus);

static void DelayDefault (benchmark::State& state)
{
    runBound<qs::dsp::StereoDelay> (state, "delay", {});
}
BENCHMARK (DelayDefault);

static void DelaySixRingingVoices (benchmark::State& state)
{
    runWithSixTails<qs::dsp::StereoDelay> (state, "delay", {{"Feedback", 1.0f}, {"RightTime", 375.0f}});
}
BENCHMARK (DelaySixRingingVoices);

static void JuceDelayLines (benchmark::State& state)
{
    // Two linearly interpolated lines with feedback: the delay's voice without its tone filters.
    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;
    Line left (240001), right (240001);
    for (auto* line : {&left, &right})
    {
        line->prepare ({rate, (juce::uint32)blockSize, 1});
        line->setDelay (24000.0f);
    }
    StereoBlock block;
    for (auto _ : state)
    {
        block.refill();
        for (int i = 0; i < blockSize; ++i)
        {
            const float l = left.popSample (0);
            const float r = right.popSample (0);
            left.pushSample (0, block.left[(size_t)i] + 0.5f * l);
            right.pushSample (0, block.right[(size_t)i] + 0.5f * r);
            block.left[(size_t)i] = 0.7071f * (block.left[(size_t)i] + l);
            block.right[(size_t)i] = 0.7071f * (block.right[(size_t)i] + r);
        }
        benchmark::DoNotOptimize (block.left.data());
    }
}
BENCHMARK (JuceDelayLines);

static void ReverbDefault (benchmark::State& state)
{
    runBound<qs::dsp::Reverb> (state, "reverb", {});
}
BENCHMARK (ReverbDefault);

static void ReverbSixRingingVoices (benchmark::State& state)
{
    // A large, undamped room keeps the six tails above the silence limit for the whole run.
    runWithSixTails<qs::dsp::Reverb> (state, "reverb", {{"RoomSize", 1.0f}, {"Damping", 0.0f}});
}
BENCHMARK (ReverbSixRingingVoices)->Iterations (1000);

static void JuceReverb (benchmark::State& state)
{
    juce::dsp::Reverb reverb;
    juce::dsp::Reverb::Parameters parameters;
    parameters.wetLevel = 0.3f;
    parameters.dryLevel = 0.7f;
    reverb.setParameters (parameters);
    runJuce (state, reverb);
}
BENCHMARK (JuceReverb);
