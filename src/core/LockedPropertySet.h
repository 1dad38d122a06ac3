#pragma once

#include <juce_core/juce_core.h>

namespace qs::core
{
// A named-value set under a critical section: the editor's per-instance properties.
class LockedPropertySet
{
public:
    int getInt (const juce::Identifier& name, int defaultValue) const;
    juce::var get (const juce::Identifier& name, const juce::var& defaultValue = {}) const;
    void set (const juce::Identifier& name, const juce::var& value);
    // An empty text removes the property.
    void setString (const juce::Identifier& name, const juce::String& value);
    juce::NamedValueSet copy() const;
    void replace (juce::NamedValueSet newValues);

private:
    juce::CriticalSection lock;
    juce::NamedValueSet values;
};
} // namespace qs::core
