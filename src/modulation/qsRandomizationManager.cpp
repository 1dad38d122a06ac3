/*
 * Keeps three maps keyed by string: randomisation switches per parameter, rules per parameter and
 * a scope per strip, and moves the switches and scopes in and out of ValueTrees. The switch map is
 * sparse, so a missing entry means both switches are on. Switch setters and the tree readers end
 * in notifyChange, which tells listeners unless notifications are turned off, while setRule and
 * setScope store silently. State files wrap the same switch tree in a root element, as binary or
 * text XML. The scope map is the one guarded by a lock, and that lock is held only around map
 * access.
 */
#include "modulation/qsRandomizationManager.h"

#include "core/BinaryXml.h"
#include "core/MemoryXmlSource.h"
#include "core/SharedSettingsValues.h"

namespace
{
const juce::Identifier scopesType{"RandomizeScopes"};
const juce::Identifier scopeType{"Scope"};
const juce::Identifier keyProperty{"key"};
const juce::Identifier scopeProperty{"scope"};
const juce::Identifier statesType{"RandomizableStates"};
const juce::Identifier stateType{"State"};
const juce::Identifier versionProperty{"version"};
const juce::Identifier paramIdProperty{"paramID"};
const juce::Identifier randomizableProperty{"randomizable"};
const juce::Identifier modRandomizableProperty{"modRandomizable"};
const juce::Identifier formatVersionProperty{"formatVersion"};

constexpr int currentStatesVersion = 2;

// Keeps a scope read from a tree within the three RandomizeScope values: a stored 5 becomes 2 and
// -1 becomes 0.
int clampScope (int scope)
{
    return juce::jlimit (0, 2, scope);
}

// Removing the previous child of the same type first means that saving repeatedly into one tree
// leaves a single, current element. The null undo managers keep these edits out of any undo
// history.
void replaceChild (juce::ValueTree& parent, juce::ValueTree child)
{
    if (auto old = parent.getChildWithName (child.getType()); old.isValid())
        parent.removeChild (old, nullptr);
    parent.appendChild (child, nullptr);
}
} // namespace

qsRandomizationManager::qsRandomizationManager() = default;

qsRandomizationManager::~qsRandomizationManager() = default;

qs::core::RandomizationFlags qsRandomizationManager::getFlags (const juce::String& id) const
{
    if (const auto it = flags.find (id); it != flags.end())
        return it->second;
    return {};
}

// Creates a missing entry with both switches on and leaves an existing one untouched, so a caller
// can change one switch without disturbing the other.
qs::core::RandomizationFlags& qsRandomizationManager::entryFor (const juce::String& id)
{
    return flags.try_emplace (id).first->second;
}

void qsRandomizationManager::setRandomizable (const juce::String& id, bool shouldBeRandomizable)
{
    if (id.isEmpty())
        return;
    entryFor (id).randomizable = shouldBeRandomizable;
    notifyChange();
}

void qsRandomizationManager::setModRandomizable (const juce::String& id, bool shouldBeRandomizable)
{
    if (id.isEmpty())
        return;
    entryFor (id).modRandomizable = shouldBeRandomizable;
    notifyChange();
}

void qsRandomizationManager::toggleRandomizable (const juce::String& id)
{
    if (id.isEmpty())
        return;
    // An identifier seen for the first time starts as true, so its first toggle stores false.
    auto& entry = entryFor (id);
    entry.randomizable = !entry.randomizable;
    notifyChange();
}

void qsRandomizationManager::toggleModRandomizable (const juce::String& id)
{
    if (id.isEmpty())
        return;
    auto& entry = entryFor (id);
    entry.modRandomizable = !entry.modRandomizable;
    notifyChange();
}

void qsRandomizationManager::resetFlagsToDefaults (const juce::StringArray& excludedIds,
                                                   const juce::StringArray& modulationOnlyIds)
{
    flags.clear();

    for (const auto& id : excludedIds)
        if (id.isNotEmpty())
            entryFor (id) = {false, false};

    // Runs second on purpose: an identifier present in both lists ends as {false, true}, because
    // this assignment overwrites the full exclusion.
    for (const auto& id : modulationOnlyIds)
        if (id.isNotEmpty())
            entryFor (id) = {false, true};

    notifyChange();
}

void qsRandomizationManager::setRule (const juce::String& id, const qs::RandomizationRule& rule)
{
    if (id.isEmpty() || !rule.isValid())
        return;
    rules.insert_or_assign (id, rule);
}

const qs::RandomizationRule* qsRandomizationManager::findRule (const juce::String& id) const
{
    if (rules.empty())
        return nullptr;

    if (qs::sharedRandomizationDistribution.load() != 0)
        return nullptr;

    // The returned pointer refers to the rule inside the map. Adding other rules does not move it,
    // but a later setRule for the same identifier changes the rule it points to.
    if (const auto it = rules.find (id); it != rules.end())
        return &it->second;
    return nullptr;
}

void qsRandomizationManager::notifyChange()
{
    // sendChangeMessage is asynchronous and merges pending messages, so a burst of switch changes
    // can reach listeners as one callback, after the last change.
    if (notificationsEnabled)
        sendChangeMessage();
}

void qsRandomizationManager::setScope (const juce::String& key, int scope)
{
    if (key.isEmpty())
        return;
    const juce::SpinLock::ScopedLockType lock (scopeLock);
    scopes.insert_or_assign (key, scope);
}

int qsRandomizationManager::getScope (const juce::String& key, int fallback) const
{
    const juce::SpinLock::ScopedLockType lock (scopeLock);
    if (const auto it = scopes.find (key); it != scopes.end())
        return it->second;
    return fallback;
}

void qsRandomizationManager::writeScopes (juce::ValueTree& state) const
{
    juce::ValueTree element (scopesType);
    {
        const juce::SpinLock::ScopedLockType lock (scopeLock);
        for (const auto& [key, scope] : scopes)
            element.appendChild (juce::ValueTree (scopeType, {{keyProperty, key}, {scopeProperty, scope}}),
                                 nullptr);
    }
    replaceChild (state, element);
}

void qsRandomizationManager::readScopes (const juce::ValueTree& state)
{
    // A state without this element keeps the current scopes and sends no notification.
    const auto element = state.getChildWithName (scopesType);
    if (!element.isValid())
        return;

    // Parsing into a local map keeps the tree work outside the spin lock, which then covers just
    // the swap. The old scopes end up in this map and are freed after the lock is released.
    std::map<juce::String, int> read;
    for (const auto& child : element)
    {
        const auto key = child.getProperty (keyProperty).toString();
        if (child.hasType (scopeType) && key.isNotEmpty())
            read.insert_or_assign (key, clampScope ((int)child.getProperty (scopeProperty, 0)));
    }

    {
        const juce::SpinLock::ScopedLockType lock (scopeLock);
        scopes.swap (read);
    }
    notifyChange();
}

void qsRandomizationManager::writeRandomizableStates (juce::ValueTree& tree) const
{
    juce::ValueTree element (statesType, {{versionProperty, currentStatesVersion}});
    for (const auto& [id, entry] : flags)
        element.appendChild (juce::ValueTree (stateType, {{paramIdProperty, id},
                                                          {randomizableProperty, entry.randomizable},
                                                          {modRandomizableProperty, entry.modRandomizable}}),
                             nullptr);
    replaceChild (tree, element);
}

void qsRandomizationManager::readRandomizableStates (const juce::ValueTree& tree)
{
    // Cleared before the element is looked up: a tree with no element, or with a version not
    // handled below, leaves every parameter at {true, true} instead of keeping the previous
    // sound's switches.
    flags.clear();

    if (const auto element = tree.getChildWithName (statesType); element.isValid())
    {
        // An element without a version property reads as 0 and so takes the legacy path.
        const auto version = (int)element.getProperty (versionProperty, 0);
        if (version == 0 || version == 1)
        {
            readLegacyRandomizableStates (element);
        }
        else if (version == currentStatesVersion)
        {
            for (const auto& child : element)
            {
                const auto id = child.getProperty (paramIdProperty).toString();
                if (child.hasType (stateType) && id.isNotEmpty())
                    flags.insert_or_assign (id, qs::core::RandomizationFlags{
                                                    (bool)child.getProperty (randomizableProperty, true),
                                                    (bool)child.getProperty (modRandomizableProperty, true)});
            }
        }
    }

    notifyChange();
}

void qsRandomizationManager::readLegacyRandomizableStates (const juce::ValueTree& states)
{
    for (const auto& child : states)
    {
        if (!child.hasType (stateType))
            continue;
        const auto id = child.getProperty (paramIdProperty).toString();
        // A missing switch means false here, whereas the current format treats it as true. The one
        // value fills both flags, so a stored 0 gives {false, false}.
        const auto randomizable = (bool)child.getProperty (randomizableProperty, false);
        if (id.isNotEmpty())
            flags.insert_or_assign (id, qs::core::RandomizationFlags{randomizable, randomizable});
    }
}

juce::MemoryBlock qsRandomizationManager::writeStateFile (StateFileOptions options) const
{
    juce::ValueTree root (options.rootTag.isNotEmpty() ? juce::Identifier (options.rootTag)
                                                       : juce::Identifier ("RandomizableStateFile"));
    // This number belongs to the root and is separate from the version on the states element,
    // which is what selects the reading path. A value of 0 or less leaves the property out.
    if (options.formatVersion >= 1)
        root.setProperty (formatVersionProperty, options.formatVersion, nullptr);
    writeRandomizableStates (root);

    const auto element = root.createXml();
    juce::MemoryBlock bytes;
    if (element == nullptr)
        return bytes;

    if (options.format == 0)
    {
        qs::core::writeBinaryXml (*element, bytes);
        return bytes;
    }

    const auto text = element->toString();
    // The byte count excludes the terminating null, so the block holds the XML text alone.
    bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return bytes;
}

bool qsRandomizationManager::readStateFile (StateFileOptions options, const void* data, size_t size)
{
    const auto element =
        options.format == 0 ? qs::core::readBinaryXml (data, size) : qs::core::parseXmlBytes (data, size);
    if (element == nullptr)
        return false;

    // Both root checks come before readRandomizableStates because that call clears the switches
    // straight away; returning earlier is what preserves them on failure.
    if (options.requireRootTag && !element->hasTagName (options.rootTag))
        return false;

    const auto tree = juce::ValueTree::fromXml (*element);
    if (options.requireRootTag && !tree.isValid())
        return false;

    readRandomizableStates (tree);
    return true;
}
