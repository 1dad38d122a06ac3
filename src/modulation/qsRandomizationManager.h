#pragma once

#include "modulation/RandomizationRule.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <map>

namespace qs
{
// What Randomize and Initialize of one strip affect; stored as int.
enum class RandomizeScope
{
    ParameterValues = 0,
    ValuesAndModulation = 1,
    ModulationOnly = 2
};
} // namespace qs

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
// identifier (message thread only) and a scope per strip (any thread).
class qsRandomizationManager : public juce::ChangeBroadcaster
{
public:
    // How a randomizable-state file is written and read.
    struct StateFileOptions
    {
        int format = 0; // 0: binary XML framing; anything else: XML text
        juce::String rootTag = "RandomizableStateFile";
        bool requireRootTag = true;
        int formatVersion = 1; // written as the root's "formatVersion" when at least 1
    };

    qsRandomizationManager();
    ~qsRandomizationManager() override;

    // Switches. An identifier without an entry (or an empty one) reads as {true, true}.
    qs::core::RandomizationFlags getFlags (const juce::String& id) const;
    bool isRandomizable (const juce::String& id) const { return getFlags (id).randomizable; }
    bool isModRandomizable (const juce::String& id) const { return getFlags (id).modRandomizable; }
    void setRandomizable (const juce::String& id, bool shouldBeRandomizable);
    void setModRandomizable (const juce::String& id, bool shouldBeRandomizable);
    void toggleRandomizable (const juce::String& id);
    void toggleModRandomizable (const juce::String& id);

    // Forgets every switch, then excludes the first list entirely and the second list's values only.
    void resetFlagsToDefaults (const juce::StringArray& excludedIds,
                               const juce::StringArray& modulationOnlyIds);

    // Rules. setRule ignores an empty identifier and an invalid rule, keeping any older rule.
    void setRule (const juce::String& id, const qs::RandomizationRule& rule);
    int getNumRules() const { return (int)rules.size(); }

    // The identifier's rule while the user's "randomizationDistribution" setting is curated (0);
    // none otherwise. The setting is read on every call.
    const qs::RandomizationRule* findRule (const juce::String& id) const;

    // Scopes, keyed by a strip's group keys joined with "|". Readers clamp the value to 0..2.
    void setScope (const juce::String& key, int scope);
    int getScope (const juce::String& key, int fallback) const;

    // The "RandomizeScopes" child of the host state.
    void writeScopes (juce::ValueTree& state) const;
    void readScopes (const juce::ValueTree& state);

    // The "RandomizableStates" child of a sound: every switch, in identifier order.
    void writeRandomizableStates (juce::ValueTree& tree) const;
    void readRandomizableStates (const juce::ValueTree& tree);
    // Adds the "State" children of a version 0 or 1 element, whose one switch governs both.
    void readLegacyRandomizableStates (const juce::ValueTree& states);

    // The randomizable-state file: a root element holding one "RandomizableStates" child.
    juce::MemoryBlock writeStateFile (StateFileOptions options) const;
    // False, leaving the switches as they were, when the bytes hold no element or the wrong root.
    bool readStateFile (StateFileOptions options, const void* data, size_t size);

    void setChangeNotificationsEnabled (bool shouldNotify) { notificationsEnabled = shouldNotify; }
    bool areChangeNotificationsEnabled() const { return notificationsEnabled; }

private:
    void notifyChange();
    qs::core::RandomizationFlags& entryFor (const juce::String& id);

    std::map<juce::String, qs::core::RandomizationFlags> flags;
    std::map<juce::String, qs::RandomizationRule> rules;
    std::map<juce::String, int> scopes;
    mutable juce::SpinLock scopeLock;
    bool notificationsEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsRandomizationManager)
};
