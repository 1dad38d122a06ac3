#pragma once

#include "state/EffectIngredients.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <optional>

namespace qs::core
{
// The process-wide holder of the last copied effect settings.
class EffectClipboard : public juce::ChangeBroadcaster
{
public:
    // One effect's settings taken out of a processor.
    struct Clip
    {
        struct ParameterEntry
        {
            juce::String key;
            float value = 0.0f;
            std::optional<juce::ValueTree> modulation;
            juce::String linkGroup;
            std::optional<RandomizationFlags> flags;
        };

        struct ExtraEntry
        {
            juce::String key;
            juce::ValueTree data;
            std::optional<RandomizationFlags> flags;
        };

        juce::String plugin;
        juce::String type;
        std::vector<ParameterEntry> parameters;
        std::vector<ExtraEntry> extras;
        int modulationInstance = 0;

        void capture (const EffectIngredients& row, const EffectContext& context,
                      const juce::String& pluginTag);
        // Scope: 0 values, 1 values and modulation, 2 modulation only. False, changing nothing, for a
        // clip of another type, an empty clip or a context without parameters.
        bool pasteTo (const EffectIngredients& row, const EffectContext& context, int scope,
                      const juce::String& transactionName) const;
    };

    EffectClipboard() = default;
    ~EffectClipboard() override = default;

    static std::shared_ptr<EffectClipboard> getShared();

    void setClip (Clip clip);
    std::optional<Clip> getClipFor (const juce::String& type, const juce::String& plugin) const;

private:
    std::optional<Clip> clip;
};
} // namespace qs::core
