#include "modulation/qsRandomizationManager.h"

#include "core/SharedSettingsValues.h"

qsRandomizationManager::qsRandomizationManager() = default;

qsRandomizationManager::~qsRandomizationManager() = default;

qs::core::RandomizationFlags qsRandomizationManager::getFlags (const juce::String& id) const
{
    if (const auto it = flags.find (id); it != flags.end())
        return it->second;
    return {};
}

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

void qsRandomizationManager::resetFlagsToDefaults (const juce::StringArray& excludedIds,
                                                   const juce::StringArray& modulationOnlyIds)
{
    flags.clear();

    for (const auto& id : excludedIds)
        if (id.isNotEmpty())
            entryFor (id) = {false, false};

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

    if (const auto it = rules.find (id); it != rules.end())
        return &it->second;
    return nullptr;
}

void qsRandomizationManager::notifyChange()
{
    if (notificationsEnabled)
        sendChangeMessage();
}
