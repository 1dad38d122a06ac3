/*
 * Keeps a table of which snapshot owns each voice slot and moves all registered effects to the
 * same slot together. A snapshot change first gives the playing slot to the snapshot being left,
 * then resumes the slot the new snapshot still owns, or picks a replacement by how little would be
 * lost. An owner of -1 marks a slot whose tail no snapshot can take back.
 */
#include "dsp/modulation_space/SpilloverManager.h"

#include <algorithm>

namespace qs::dsp
{
SpilloverManager::SpilloverManager()
{
    owners.fill (-1);
}

void SpilloverManager::reset() noexcept
{
    owners.fill (-1);
    int slot = 0;
    if (!reverbs.empty())
        slot = reverbs.front()->getActiveVoice();
    else if (!delays.empty())
        slot = delays.front()->getActiveVoice();
    activeSlot = std::clamp (slot, 0, slotCount - 1);
}

bool SpilloverManager::slotRings (int slot) const noexcept
{
    for (const auto* list : {&reverbs, &delays})
        for (const auto* effect : *list)
            if (effect->isVoiceRinging (slot))
                return true;
    return false;
}

float SpilloverManager::slotLevel (int slot) const noexcept
{
    float level = 0.0f;
    for (const auto* list : {&reverbs, &delays})
        for (const auto* effect : *list)
            if (effect->isVoiceRinging (slot))
                level = std::max (level, effect->getVoicePeak (slot));
    return level;
}

int SpilloverManager::findVoiceForSnapshot() const noexcept
{
    int ownedSilent = -1;
    int quietestTail = -1;
    float quietestLevel = 0.0f;
    for (int i = 0; i < slotCount; ++i)
    {
        if (i == activeSlot)
            continue;
        const bool rings = slotRings (i);
        const bool owned = owners[(size_t)i] != -1;
        // The smallest loss wins: a silent slot without an owner, then a silent owned one, then
        // the quietest ringing one without an owner.
        if (!rings && !owned)
            return i;
        if (!rings)
        {
            if (ownedSilent < 0)
                ownedSilent = i;
        }
        else if (!owned)
        {
            const float level = slotLevel (i);
            if (quietestTail < 0 || level < quietestLevel)
            {
                quietestTail = i;
                quietestLevel = level;
            }
        }
    }
    if (ownedSilent >= 0)
        return ownedSilent;
    if (quietestTail >= 0)
        return quietestTail;
    // Reached only when all the other slots both ring and have an owner; slot 6 wraps to 0.
    return (activeSlot + 1) % slotCount;
}

void SpilloverManager::activateVoice (int slot, int snapshot, bool resume) noexcept
{
    owners[(size_t)slot] = snapshot;
    for (const auto* list : {&reverbs, &delays})
        for (auto* effect : *list)
            effect->activateVoice (slot, resume);
    activeSlot = slot;
}

void SpilloverManager::switchSnapshot (int from, int to) noexcept
{
    if (from < 0 || from >= snapshotCount || to < 0 || to >= snapshotCount || from == to)
        return;

    // An older claim of `from` goes first, so that it ends up owning just the active slot.
    for (auto& owner : owners)
        if (owner == from)
            owner = -1;
    owners[(size_t)activeSlot] = from;

    for (int i = 0; i < slotCount; ++i)
    {
        // After a switch from 0 to 2, the way back finds 0's slot here, even if it has fallen
        // silent since.
        if (i != activeSlot && owners[(size_t)i] == to)
        {
            activateVoice (i, to, true);
            return;
        }
    }
    activateVoice (findVoiceForSnapshot(), to, false);
}

void SpilloverManager::restartSnapshot (int snapshot) noexcept
{
    if (snapshot < 0 || snapshot >= snapshotCount)
        return;

    // With these claims gone, a later return to the snapshot cannot resume the sound from before
    // the restart.
    for (auto& owner : owners)
        if (owner == snapshot)
            owner = -1;
    owners[(size_t)activeSlot] = -1;
    activateVoice (findVoiceForSnapshot(), snapshot, false);
}
} // namespace qs::dsp
