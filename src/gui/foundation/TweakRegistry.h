#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qs::perf
{
struct TweakEntry
{
    const void* owner = nullptr; // identity only
    juce::String section, label;
};

struct ToggleTweak : TweakEntry
{
    juce::String description;
    std::function<bool()> getter;
    std::function<void (bool)> setter;
};

struct NumberTweak : TweakEntry
{
    juce::String unit, description;
    std::function<double()> getter;
    std::function<void (double)> setter;
    double minimum = 0.0, maximum = 1.0, step = 0.0;
};

struct ChoiceTweak : TweakEntry
{
    juce::String description;
    juce::StringArray choices;
    std::function<int()> getter;
    std::function<void (int)> setter;
};

struct ReadoutTweak : TweakEntry
{
    std::function<juce::String()> text;
};

// Live developer settings and readings published by their owners; nothing is stored. Message
// thread only. Every add and remove bumps the generation, so a panel built from older entries knows
// it must be rebuilt before it calls any of them.
class TweakRegistry
{
public:
    void addToggle (const void* owner, const juce::String& section, const juce::String& label,
                    std::function<bool()> getter, std::function<void (bool)> setter,
                    const juce::String& description = {});
    void addNumber (const void* owner, const juce::String& section, const juce::String& label,
                    std::function<double()> getter, std::function<void (double)> setter, double minimum,
                    double maximum, double step, const juce::String& unit = {},
                    const juce::String& description = {});
    void addChoice (const void* owner, const juce::String& section, const juce::String& label,
                    const juce::StringArray& choices, std::function<int()> getter,
                    std::function<void (int)> setter, const juce::String& description = {});
    // A choice among the clock divisors 1 to 6.
    void addDivisorChoice (const void* owner, const juce::String& section, const juce::String& label,
                           std::function<int()> getDivisor, std::function<void (int)> setDivisor,
                           const juce::String& description = {});
    void addReadout (const void* owner, const juce::String& section, const juce::String& label,
                     std::function<juce::String()> text);
    void removeTweaks (const void* owner);

    int tweakCount() const;
    // Section names in order of first appearance: toggles, numbers, choices, then readouts.
    juce::StringArray tweakSections() const;
    std::uint64_t generation() const noexcept { return changes; }

    // Called with the owner after its entries are removed (the open panel drops its rows).
    std::function<void (const void*)> onOwnerRemoved;

    std::vector<ToggleTweak> toggles;
    std::vector<NumberTweak> numbers;
    std::vector<ChoiceTweak> choices;
    std::vector<ReadoutTweak> readouts;

private:
    std::uint64_t changes = 0;
};
} // namespace qs::perf
