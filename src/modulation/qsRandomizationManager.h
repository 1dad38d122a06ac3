#pragma once

#include "modulation/RandomizationRule.h"

#include <juce_events/juce_events.h>

#include <map>

namespace qs::core
{
// The two randomisation switches of one parameter.
struct RandomizationFlags
{
    bool randomizable = true;
    bool modRandomizable = true;

    bool operator== (const RandomizationFlags& other) const = default;
};
} // namespace qs::core

// Per-processor register of what randomisation may touch: switches and rules per parameter
// identifier. Used on the message thread only.
class qsRandomizationManager : public juce::ChangeBroadcaster
{
public:
    qsRandomizationManager();
    ~qsRandomizationManager() override;

    // Switches. An identifier without an entry (or an empty one) reads as {true, true}.
    qs::core::RandomizationFlags getFlags (const juce::String& id) const;
    bool isRandomizable (const juce::String& id) const { return getFlags (id).randomizable; }
    bool isModRandomizable (const juce::String& id) const { return getFlags (id).modRandomizable; }
    void setRandomizable (const juce::String& id, bool shouldBeRandomizable);
    void setModRandomizable (const juce::String& id, bool shouldBeRandomizable);

    // Forgets every switch, then excludes the first list entirely and the second list's values only.
    void resetFlagsToDefaults (const juce::StringArray& excludedIds,
                               const juce::StringArray& modulationOnlyIds);

    // Rules. setRule ignores an empty identifier and an invalid rule, keeping any older rule.
    void setRule (const juce::String& id, const qs::RandomizationRule& rule);
    int getNumRules() const { return (int)rules.size(); }

    // The identifier's rule while the user's "randomizationDistribution" setting is curated (0);
    // none otherwise. The setting is read on every call.
    const qs::RandomizationRule* findRule (const juce::String& id) const;

    void setChangeNotificationsEnabled (bool shouldNotify) { notificationsEnabled = shouldNotify; }
    bool areChangeNotificationsEnabled() const { return notificationsEnabled; }

private:
    void notifyChange();
    qs::core::RandomizationFlags& entryFor (const juce::String& id);

    std::map<juce::String, qs::core::RandomizationFlags> flags;
    std::map<juce::String, qs::RandomizationRule> rules;
    bool notificationsEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsRandomizationManager)
};
