#pragma once

#include "state/SoundDefinition.h"

#include <cstdint>
#include <functional>

namespace qs::dsp
{
class GraphicEQ;
class IRLoader;
class WaveshaperCurve;
} // namespace qs::dsp

namespace qs::core
{
// The chain's objects whose state travels with a sound.
struct SoundLiveObjects
{
    std::function<void()> resyncPitchShifter; // empty while the chain has no pitch shifter
    qs::dsp::GraphicEQ& eq2Graphic;
    qs::dsp::GraphicEQ& eq1Graphic;
    qs::dsp::WaveshaperCurve& waveshaperCurve;
    std::uint64_t& inputChainOrder;
    std::uint64_t& preChainOrder;
    std::uint64_t& postChainOrder;
    qs::dsp::IRLoader& irLoader;
};

bool isHostTriggerParameter (const juce::String& id);
bool isSnapshotSlotParameter (const juce::String& id);

// The product's sound: every parameter but the loopers, the limiter, the tuner switch, the slot
// selectors and the host triggers, plus six ingredients.
class TormivexSound : public SoundDefinition
{
public:
    TormivexSound (juce::AudioProcessorValueTreeState& tree, qsRandomizationManager& randomization,
                   qs::modulation::qsModulationManager& modulation, const SoundLiveObjects& live);

    bool isSoundParameter (const juce::String& id) const override;
    bool isMomentary (const juce::String& id) const override;
    bool isSoloOrListen (const juce::String& id) const override;
    int getLoadSoloListenMode() const override { return 1; }
    juce::StringArray getNonParameterChildNames() const override;
    float fixLoadedValue (const juce::String& id, float value) const override;
    void beginApply (const SoundApplyOptions& options) override;

    // What the sound applied last named but could not restore (an impulse response that is
    // missing or refused), one line each, as "its impulse response is not loaded: ...".
    const juce::StringArray& getApplyProblems() const { return applyProblems; }
    // The line for an impulse response whose load failed, added to those of the sound applied last.
    void addUnloadedIr (const juce::Result& failedLoad);

private:
    juce::StringArray applyProblems;
};
} // namespace qs::core
