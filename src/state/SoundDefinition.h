#pragma once

#include "core/SoundIngredient.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class qsRandomizationManager;

namespace qs::modulation
{
class qsModulationManager;
}

namespace qs::core
{
enum SoundLoadMode : int
{
    snapshot = SoundApplyOptions::snapshot,
    preset = SoundApplyOptions::preset,
    fullState = SoundApplyOptions::fullState
};

// What a sound of this program is made of: which parameters travel with it, which pieces that are
// not parameters (the ingredients, in index order) and the hooks around applying one.
class SoundDefinition
{
public:
    SoundDefinition (juce::AudioProcessorValueTreeState* tree, qsRandomizationManager* randomization,
                     qs::modulation::qsModulationManager* modulation)
        : parameterTree (tree), randomizationManager (randomization), modulationManager (modulation)
    {
    }
    virtual ~SoundDefinition() = default;

    virtual bool isSoundParameter (const juce::String& id) const = 0;
    virtual bool isMomentary (const juce::String& id) const = 0;
    virtual bool isSoloOrListen (const juce::String& id) const = 0;
    virtual int getLoadSoloListenMode() const = 0;
    virtual juce::StringArray getNonParameterChildNames() const { return {}; }
    virtual float fixLoadedValue (const juce::String&, float value) const { return value; }
    virtual void upgradeSoundTree (juce::ValueTree&) const {}
    virtual const juce::XmlElement* findModulationElement (const juce::XmlElement& sound) const
    {
        return sound.getChildByName ("Modulation");
    }
    virtual void beginApply (const SoundApplyOptions&) {}
    virtual void endApply() {}
    virtual float getDefaultValue (const juce::RangedAudioParameter& parameter) const
    {
        return parameter.getDefaultValue();
    }

    void addIngredient (std::unique_ptr<SoundIngredient> ingredient)
    {
        if (ingredient != nullptr)
            ingredients.push_back (std::move (ingredient));
    }

    // The parameter entries of a stored sound or state: "PARAM" children by their "id", older
    // children by their tag; reserved and non-parameter children are skipped. A value that is not
    // a finite number goes to unreadable, when given, with its text.
    void forEachStoredParameter (
        const juce::ValueTree& tree, const std::function<void (const juce::String&, float)>& visit,
        const std::function<void (const juce::String&, const juce::String&)>& unreadable = {}) const;
    // A "PARAM" child for every parameter outside the sound, momentary ones included.
    void writeNonSoundParameters (juce::XmlElement& element) const;
    // Restores the stored parameters that are neither in the sound nor momentary; one whose value
    // is not a number takes its default and is named in the lines returned.
    juce::StringArray applyNonSoundParameters (const juce::ValueTree& tree) const;

    // Ranged parameters of the processor, in its order.
    std::vector<juce::RangedAudioParameter*> getRangedParameters() const;

    juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    qsRandomizationManager* randomizationManager = nullptr;
    qs::modulation::qsModulationManager* modulationManager = nullptr;
    std::vector<std::unique_ptr<SoundIngredient>> ingredients;

    JUCE_DECLARE_NON_COPYABLE (SoundDefinition)
};

// A stored value as a double narrowed to float (limited to the float range); none for a value that
// is not a finite number ("nan", "inf", "1e999") and for text that does not start with a number
// ("abc", "").
std::optional<float> readStoredValue (const juce::var& stored);
// The line that names a stored value that is not a number and says what became of it.
juce::String describeUnreadValue (const juce::String& id, const juce::String& text);
// Plain value of a parameter: a float parameter's stored value, otherwise its snapped conversion.
float getPlainValue (const juce::RangedAudioParameter& parameter);
// The normalised value whose plain value comes nearest, searched up to 8 float steps either way.
float toNearestNormalisedValue (const juce::RangedAudioParameter& parameter, float plainValue);
// The plain value that restoring the parameter's plain value gives back: that of its nearest
// normalised value. A float parameter's default may lie between two normalised steps; a state
// that stored it as it is would come back one step off and save differently.
float getRestorablePlainValue (const juce::RangedAudioParameter& parameter);
} // namespace qs::core
