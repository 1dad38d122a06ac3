// The modulation, delay and reverb effects in the generic effect checks.
#include "dsp/modulation_space/Flanger.h"
#include "dsp/modulation_space/Phaser.h"
#include "dsp/modulation_space/Reverb.h"
#include "dsp/modulation_space/StereoDelay.h"
#include "dsp/modulation_space/Tremolo.h"
#include "dsp/modulation_space/Wah.h"
#include "support/EffectTestRegistry.h"

namespace
{
using qs::test::BoundEffectHarness;

// Returns a factory that builds the harness for one parameter prefix and then sets the listed
// values on its holder. Each id is the prefix followed by the suffix, so "wah" and "Q" set wahQ to
// 20. Parameters that are not listed are left as the harness set them up.
template <typename Effect>
qs::test::EffectFactory withValues (juce::String prefix, std::vector<std::pair<juce::String, float>> values)
{
    // The captures are copies because the factory runs after withValues has returned and its
    // parameters are gone. Each call builds a new harness, so no state carries over from one to
    // the next.
    return [prefix, values]
    {
        auto harness = std::make_unique<BoundEffectHarness<Effect>> (qs::test::productLayout, prefix);
        for (const auto& [suffix, value] : values)
            harness->holder.setValue (prefix + suffix, value);
        return harness;
    };
}
} // namespace

QS_REGISTER_EFFECT_TEST (Wah, withValues<qs::dsp::Wah> ("wah", {{"Q", 20.0f}, {"Position", 0.2f}}));
QS_REGISTER_EFFECT_TEST (Tremolo,
                         withValues<qs::dsp::Tremolo> ("tremolo", {{"Depth", 1.0f}, {"Waveform", 2.0f}}));
QS_REGISTER_EFFECT_TEST (Phaser,
                         withValues<qs::dsp::Phaser> ("phaser", {{"Feedback", 0.95f}, {"Stages", 12.0f}}));
// The same class bound to the parameters under phaser2; Mode 2 is the barberpole sweep that falls.
QS_REGISTER_EFFECT_TEST (PhaserBarberpole,
                         withValues<qs::dsp::Phaser> ("phaser2", {{"Mode", 2.0f}, {"RateLinked", 0.0f}}));
QS_REGISTER_EFFECT_TEST (Flanger,
                         withValues<qs::dsp::Flanger> ("flanger", {{"Feedback", 0.95f}, {"Mix", 1.0f}}));
QS_REGISTER_EFFECT_TEST (FlangerBarberpole,
                         withValues<qs::dsp::Flanger> ("flanger2", {{"Mode", 1.0f}, {"RateLinked", 0.0f}}));
QS_REGISTER_EFFECT_TEST (StereoDelay, withValues<qs::dsp::StereoDelay> ("delay", {{"LeftTime", 30.0f},
                                                                                  {"RightTime", 45.0f},
                                                                                  {"Feedback", 0.9f}}));
QS_REGISTER_EFFECT_TEST (Reverb,
                         withValues<qs::dsp::Reverb> ("reverb", {{"Mix", 0.5f}, {"HPFFreq", 200.0f}}));
