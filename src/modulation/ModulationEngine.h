#pragma once

#include "modulation/ModulationMapping.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>

namespace qs::modulation
{
// Audio-thread half of the modulation system. So far it holds the per-parameter states and the
// processing list through which the parameter readers find a parameter's modulation; the sources
// and the per-sample tick come with the rest of the modulation engine.
class ModulationEngine
{
public:
    static constexpr int maxListedParameters = 1024;

    struct ParameterState
    {
        juce::String id;
        juce::NormalisableRange<float> range;
        bool semitoneUnits = false;
        const std::atomic<float>* rateScale = nullptr;
        const std::atomic<float>* depthScale = nullptr;

        // Derived at the settings hand-over on the audio thread.
        int mappingMode = 0;
        bool semitone = false;

        // Results, in the parameter's own units.
        std::atomic<float> offset { 0.0f };
        std::atomic<float> displayValue { 0.0f };
    };

    ModulationEngine() = default;
    ~ModulationEngine() = default;

    // Message thread: creates the parameter's state, or updates range, units and scale pointers.
    void registerParameter (const juce::String& id,
                            juce::NormalisableRange<float> range,
                            bool semitoneUnits,
                            const std::atomic<float>* rateScale,
                            const std::atomic<float>* depthScale);
    bool hasParameterState (const juce::String& id) const;

    // Lock-free; the list only grows while the engine lives.
    int getNumListedParameters() const noexcept { return listedCount.load (std::memory_order_acquire); }
    ParameterState* getListedParameter (int index) const noexcept;

    // Copies what a reader needs; a null state gives the default mapping (no modulation).
    ModulationMapping readModulation (const ParameterState* state) const noexcept;

private:
    mutable juce::SpinLock engineLock;
    std::map<juce::String, std::unique_ptr<ParameterState>> parameterTable;
    std::array<std::atomic<ParameterState*>, maxListedParameters> processingList {};
    std::atomic<int> listedCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationEngine)
};
} // namespace qs::modulation
