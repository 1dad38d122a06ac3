/*
 * Declares a listener that follows one parameter at a time and hands its value on as a whole
 * number.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qs::core
{
// Keeps the per-instance random seed (0..999999) in step with its parameter.
class InstanceSeedParameter : public juce::AudioProcessorParameter::Listener
{
public:
    InstanceSeedParameter() = default;
    ~InstanceSeedParameter() override;

    // Replaces any earlier binding; a null parameter just detaches.
    void bind (juce::RangedAudioParameter* newParameter, std::function<void (int)> callback);
    void setSeed (int seed);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // Not owned: it must outlive the binding, since bind and the destructor unregister through it.
    juce::RangedAudioParameter* parameter = nullptr;
    std::function<void (int)> onSeedChanged;

private:
    JUCE_DECLARE_NON_COPYABLE (InstanceSeedParameter)
};
} // namespace qs::core
