#pragma once

#include "state/SoundDefinition.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qs::core
{
// One complete sound: the sound parameters (normalised), one state per ingredient (index order of
// the definition), the modulation element and the randomisation flags.
class Sound
{
public:
    Sound() = default;
    Sound (const Sound& other);
    Sound& operator= (const Sound& other);
    Sound (Sound&&) noexcept = default;
    Sound& operator= (Sound&&) noexcept = default;

    static Sound capture (const SoundDefinition& definition);
    static Sound makeDefault (const SoundDefinition& definition);
    // Empty when the element is not a sound element. A sound parameter whose stored value is not a
    // number takes its default; unread, when given, receives a line naming each such value.
    static std::optional<Sound> fromXml (const juce::XmlElement& element, const SoundDefinition& definition,
                                         juce::StringArray* unread = nullptr);
    static Sound fromSlotXml (const juce::XmlElement& element, const SoundDefinition& definition);
    static SoundApplyOptions makeApplyOptions (const SoundDefinition& definition, int loadMode);

    std::unique_ptr<juce::XmlElement> toXml (const SoundDefinition& definition) const;
    std::unique_ptr<juce::XmlElement> toSlotXml (const juce::String& tagName,
                                                 const SoundDefinition& definition) const;
    void applyTo (SoundDefinition& definition, const SoundApplyOptions& options) const;

    std::vector<std::pair<juce::String, float>> parameters;
    std::vector<juce::ValueTree> ingredientStates;
    std::unique_ptr<juce::XmlElement> modulation;
    juce::ValueTree randomizableStates;
};
} // namespace qs::core
