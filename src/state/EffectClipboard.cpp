/*
 * Copies the state of one effect row and pastes it onto another row of the same type.
 * Clip::capture stores parameter values, modulation, randomization flags and extras under
 * row-independent keys, and pasteTo maps those keys back to the ids of the target row. In between,
 * setClip keeps the clip and notifies listeners, and getClipFor hands out a copy when effect type
 * and plugin tag both match. All users of getShared work on the same clipboard as long as one of
 * them holds it.
 */
#include "state/EffectClipboard.h"

#include "modulation/ModulationSettingsXml.h"
#include "modulation/ModulationUndoActions.h"
#include "modulation/qsModulationManager.h"

#include <map>

namespace qs::core
{
namespace
{
// The gesture calls bracket the change so that the host sees one complete edit.
void setParameter (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}
} // namespace

// Entries are appended to what the clip already holds, so capture expects a fresh Clip. Without a
// parameter tree it records just the plugin, type and instance, and pasteTo refuses such a clip.
void EffectClipboard::Clip::capture (const EffectIngredients& row, const EffectContext& context,
                                     const juce::String& pluginTag)
{
    plugin = pluginTag;
    type = row.type;
    auto* modulation = context.modulationManager;
    modulationInstance = modulation != nullptr ? modulation->getInstanceNumber() : 0;
    if (context.parameters == nullptr)
        return;

    for (const auto& id : row.parameterIds)
    {
        auto* parameter = context.parameters->getParameter (id);
        if (parameter == nullptr)
            continue;
        ParameterEntry entry;
        entry.key = row.keyForParameterId (id);
        entry.value = parameter->getValue();
        if (modulation != nullptr && modulation->hasSettings (id))
        {
            entry.modulation = modulation::writeModulationSettings (modulation->getSettings (id));
            entry.linkGroup = modulation->getLinkGroup (id);
        }
        if (context.randomizationManager != nullptr)
            entry.flags = context.randomizationManager->getFlags (id);
        parameters.push_back (std::move (entry));

        // The companions are stored by value alone, directly after their parameter. If the
        // parameter itself is not found, they are left out too.
        for (const auto& companion : {id + "_modRate", id + "_modDepth"})
            if (auto* companionParameter = context.parameters->getParameter (companion))
                parameters.push_back (
                    {row.keyForParameterId (companion), companionParameter->getValue(), {}, {}, {}});
    }

    for (const auto& extra : row.extras)
    {
        if (!extra.capture)
            continue;
        auto data = extra.capture();
        // Invalid data means there is nothing to copy, so the extra gets no entry and a paste
        // leaves the target's own one alone.
        if (!data.isValid())
            continue;
        ExtraEntry entry{extra.key, data, {}};
        if (extra.randomizationId.isNotEmpty() && context.randomizationManager != nullptr)
            entry.flags = context.randomizationManager->getFlags (extra.randomizationId);
        extras.push_back (std::move (entry));
    }
}

bool EffectClipboard::Clip::pasteTo (const EffectIngredients& row, const EffectContext& context, int scope,
                                     const juce::String& transactionName) const
{
    // Every refusal happens here, before an undo transaction is opened or anything is changed.
    if (type != row.type || (parameters.empty() && extras.empty()) || context.parameters == nullptr)
        return false;

    // Translates keys to the target's ids, companions included. A clip entry whose key the target
    // lacks is skipped later on.
    std::map<juce::String, juce::String> idForKey;
    for (const auto& id : row.parameterIds)
        for (const auto& x : {id, id + "_modRate", id + "_modDepth"})
            idForKey[row.keyForParameterId (x)] = x;

    auto* manager = context.modulationManager;
    // Link group names are reused only within the manager they were captured from. Instance 0
    // stands for a capture without a manager and does not match.
    const auto sameInstance =
        manager != nullptr && modulationInstance != 0 && modulationInstance == manager->getInstanceNumber();
    // Scope 0 pastes values, 1 pastes values and modulation, 2 pastes modulation alone.
    const auto values = scope == 0 || scope == 1;
    const auto modulationToo = scope == 1 || scope == 2;

    context.notifyActionBoundary();
    // Gathers the undoable actions of the whole paste in one transaction, so they are undone
    // together.
    if (context.undoManager != nullptr)
        context.undoManager->beginNewTransaction (transactionName);

    // Maps each captured link group to the one created for this paste. Two parameters that shared
    // a group in the source thus share a new one here, instead of getting one each.
    std::map<juce::String, juce::String> newGroups;
    for (const auto& entry : parameters)
    {
        const auto found = idForKey.find (entry.key);
        if (found == idForKey.end())
            continue;
        const auto& id = found->second;
        auto* parameter = context.parameters->getParameter (id);
        if (parameter == nullptr)
            continue;
        const auto value = juce::jlimit (0.0f, 1.0f, entry.value);

        // Companions belong to the modulation side, so a paste of values alone leaves them
        // untouched.
        if (isModulationCompanionId (id))
        {
            if (modulationToo)
                setParameter (*parameter, value);
            continue;
        }
        if (values)
            setParameter (*parameter, value);
        if (entry.flags.has_value())
            context.applyRandomizationFlags (id, *entry.flags, scope != 2, scope != 0);
        if (!modulationToo || manager == nullptr)
            continue;

        // The order is to leave the old link group, replace the settings, then join the new group.
        // That way the settings are exchanged while the parameter is in neither group.
        if (entry.modulation.has_value())
        {
            if (manager->getLinkGroup (id).isNotEmpty())
                performUndoableAction (context.undoManager, std::make_unique<modulation::LinkGroupAction> (
                                                                manager, id, juce::String()));
            performUndoableAction (context.undoManager,
                                   std::make_unique<modulation::ModulationSettingsAction> (
                                       manager, id, manager->getSettings (id),
                                       modulation::readModulationSettings (*entry.modulation)));
            auto group = entry.linkGroup;
            if (group.isNotEmpty() && !sameInstance)
            {
                auto& mapped = newGroups[group];
                if (mapped.isEmpty())
                    mapped = manager->createLinkGroup ({});
                group = mapped;
            }
            if (group.isNotEmpty())
                performUndoableAction (context.undoManager,
                                       std::make_unique<modulation::LinkGroupAction> (manager, id, group));
        }
        else if (manager->hasSettings (id))
        {
            performUndoableAction (context.undoManager,
                                   std::make_unique<modulation::ModulationRemoveAction> (manager, id));
        }
    }

    for (const auto& extra : extras)
        for (const auto& rowEntry : row.extras)
        {
            if (rowEntry.key != extra.key)
                continue;
            // Scope 2 leaves the extra's data alone, but its randomization flags below are still
            // handed on with the scope.
            if (values && rowEntry.apply)
                rowEntry.apply (extra.data, context.undoManager);
            if (extra.flags.has_value() && rowEntry.randomizationId.isNotEmpty())
                context.applyRandomizationFlags (rowEntry.randomizationId, *extra.flags, scope != 2,
                                                 scope != 0);
        }

    context.notifyActionBoundary();
    return true;
}

// The static pointer is weak, so the clipboard goes away with its last user and the next call
// creates an empty one. The lock makes lookup and creation one step; otherwise two simultaneous
// callers could each end up with their own clipboard.
std::shared_ptr<EffectClipboard> EffectClipboard::getShared()
{
    static juce::SpinLock lock;
    static std::weak_ptr<EffectClipboard> shared;
    const juce::SpinLock::ScopedLockType guard (lock);
    if (auto existing = shared.lock())
        return existing;
    auto created = std::make_shared<EffectClipboard>();
    shared = created;
    return created;
}

void EffectClipboard::setClip (Clip newClip)
{
    clip = std::move (newClip);
    sendChangeMessage();
}

std::optional<EffectClipboard::Clip> EffectClipboard::getClipFor (const juce::String& wantedType,
                                                                  const juce::String& plugin) const
{
    // Returned by value, so a later setClip does not alter a clip that is being pasted.
    if (clip.has_value() && clip->type == wantedType && clip->plugin == plugin)
        return clip;
    return std::nullopt;
}
} // namespace qs::core
