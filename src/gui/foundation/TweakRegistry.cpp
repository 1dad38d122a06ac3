/*
 * Keeps live tweaks in four typed lists, one per kind of control, with each entry tagged by its
 * owner's address. The add calls share one path: build the common part, fill in the kind's own
 * fields, append, then bump the change counter. Removal sweeps all four lists by owner before it
 * reports, so one address is enough to withdraw everything an object published. The stored getters
 * and setters are kept here, not called, so an owner has to withdraw its entries before whatever
 * they capture goes away.
 */
#include "gui/foundation/TweakRegistry.h"

namespace qs::perf
{
namespace
{
// Shifts the kept entries forward in their old order and then cuts off the tail; an owner without
// entries leaves the list as it was.
template <typename Entry> void removeOwner (std::vector<Entry>& list, const void* owner)
{
    list.erase (
        std::remove_if (list.begin(), list.end(), [owner] (const Entry& e) { return e.owner == owner; }),
        list.end());
}

// Sets just the fields shared through TweakEntry; the kind's own fields keep their defaults until
// the caller fills them.
template <typename Entry>
Entry makeEntry (const void* owner, const juce::String& section, const juce::String& label)
{
    Entry entry;
    entry.owner = owner;
    entry.section = section;
    entry.label = label;
    return entry;
}

// A section already collected from an earlier list is skipped, so a name used by both a toggle and
// a number appears once, at its first place.
template <typename Entry> void addSections (juce::StringArray& sections, const std::vector<Entry>& list)
{
    for (const auto& entry : list)
        sections.addIfNotAlreadyThere (entry.section);
}
} // namespace

void TweakRegistry::addToggle (const void* owner, const juce::String& section, const juce::String& label,
                               std::function<bool()> getter, std::function<void (bool)> setter,
                               const juce::String& description)
{
    auto entry = makeEntry<ToggleTweak> (owner, section, label);
    entry.description = description;
    entry.getter = std::move (getter);
    entry.setter = std::move (setter);
    toggles.push_back (std::move (entry));
    ++changes;
}

void TweakRegistry::addNumber (const void* owner, const juce::String& section, const juce::String& label,
                               std::function<double()> getter, std::function<void (double)> setter,
                               double minimum, double maximum, double step, const juce::String& unit,
                               const juce::String& description)
{
    auto entry = makeEntry<NumberTweak> (owner, section, label);
    entry.unit = unit;
    entry.description = description;
    entry.getter = std::move (getter);
    entry.setter = std::move (setter);
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.step = step;
    numbers.push_back (std::move (entry));
    ++changes;
}

void TweakRegistry::addChoice (const void* owner, const juce::String& section, const juce::String& label,
                               const juce::StringArray& choiceTexts, std::function<int()> getter,
                               std::function<void (int)> setter, const juce::String& description)
{
    auto entry = makeEntry<ChoiceTweak> (owner, section, label);
    entry.description = description;
    entry.choices = choiceTexts;
    entry.getter = std::move (getter);
    entry.setter = std::move (setter);
    choices.push_back (std::move (entry));
    ++changes;
}

void TweakRegistry::addDivisorChoice (const void* owner, const juce::String& section,
                                      const juce::String& label, std::function<int()> getDivisor,
                                      std::function<void (int)> setDivisor, const juce::String& description)
{
    // Choice indices start at 0 and divisors at 1, hence the shift both ways: divisor 3 shows
    // index 2, "/3", and picking index 5 sets divisor 6.
    addChoice (
        owner, section, label, {"/1  (every tick)", "/2", "/3", "/4", "/5", "/6"},
        [get = std::move (getDivisor)] { return get() - 1; },
        [set = std::move (setDivisor)] (int index) { set (index + 1); },
        description.isEmpty()
            ? "A fraction of the ui clock's global rate: /1 every tick, /2 every other, up to /6."
            : description);
}

void TweakRegistry::addReadout (const void* owner, const juce::String& section, const juce::String& label,
                                std::function<juce::String()> text)
{
    auto entry = makeEntry<ReadoutTweak> (owner, section, label);
    entry.text = std::move (text);
    readouts.push_back (std::move (entry));
    ++changes;
}

void TweakRegistry::removeTweaks (const void* owner)
{
    removeOwner (toggles, owner);
    removeOwner (numbers, owner);
    removeOwner (choices, owner);
    removeOwner (readouts, owner);
    // The counter moves before the callback runs, so a listener that compares generations already
    // sees the new one. It also moves when the owner had no entries.
    ++changes;
    if (onOwnerRemoved)
        onOwnerRemoved (owner);
}

int TweakRegistry::tweakCount() const
{
    return (int)(toggles.size() + numbers.size() + choices.size() + readouts.size());
}

juce::StringArray TweakRegistry::tweakSections() const
{
    juce::StringArray sections;
    addSections (sections, toggles);
    addSections (sections, numbers);
    addSections (sections, choices);
    addSections (sections, readouts);
    return sections;
}
} // namespace qs::perf
