/*
 * Every method holds the same lock for its whole body and hands values over by value, so no caller
 * is left with a reference into the set once the lock is released.
 */
#include "core/LockedPropertySet.h"

namespace qs::core
{
int LockedPropertySet::getInt (const juce::Identifier& name, int defaultValue) const
{
    const juce::ScopedLock sl (lock);
    // This points into the set itself, so the conversion must finish before the lock goes.
    if (const auto* value = values.getVarPointer (name))
        return (int)*value;
    return defaultValue;
}

juce::var LockedPropertySet::get (const juce::Identifier& name, const juce::var& defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return values.getWithDefault (name, defaultValue);
}

void LockedPropertySet::set (const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedLock sl (lock);
    values.set (name, value);
}

void LockedPropertySet::setString (const juce::Identifier& name, const juce::String& value)
{
    const juce::ScopedLock sl (lock);
    if (value.isEmpty())
        values.remove (name);
    else
        values.set (name, value);
}

juce::NamedValueSet LockedPropertySet::copy() const
{
    const juce::ScopedLock sl (lock);
    // The result is copied before sl unlocks, so a concurrent set cannot change it halfway.
    return values;
}

void LockedPropertySet::replace (juce::NamedValueSet newValues)
{
    const juce::ScopedLock sl (lock);
    values = std::move (newValues);
}
} // namespace qs::core
