/*
 * Turns the levels of six host parameters into program, undo and redo requests. processTriggers
 * compares them with what the previous call saw and, unless it loads a program directly, leaves
 * the requests in atomics and raises the message trigger, whose callback runs handleRequests to
 * take them out and serve them. Until bind has run, the parameter pointers are null and no request
 * arises.
 */
#include "processor/HostRequests.h"

#include "state/ParameterTreeValues.h"

#include <cmath>

namespace qs::core
{
HostRequests::HostRequests (std::function<bool (int, bool)> loadProgram, std::function<bool()> isNonRealtime,
                            juce::UndoManager& undoManager)
    : load (std::move (loadProgram)), runsNonRealtime (std::move (isNonRealtime)), undo (undoManager),
      messageTrigger ([this] { handleRequests (runsNonRealtime()); })
{
    programList.push_back ({"init"});
}

HostRequests::~HostRequests()
{
    if (tree != nullptr)
        tree->processor.removeListener (this);
}

void HostRequests::bind (juce::AudioProcessorValueTreeState& parameterTree)
{
    // Leaves the former tree's processor first, so that a second bind does not keep this object
    // registered there.
    if (tree != nullptr)
        tree->processor.removeListener (this);
    tree = &parameterTree;
    const char* const triggerIds[] = {"presetPrev", "presetNext", "presetSelect", "init", "undo", "redo"};
    for (size_t i = 0; i < hostTriggers.size(); ++i)
    {
        hostTriggers[i] = tree->getRawParameterValue (triggerIds[i]);
        triggerParameters[i] = tree->getParameter (triggerIds[i]);
    }
    tree->processor.addListener (this);
}

void HostRequests::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    // Off the message thread the value reaches the tree at its next flush; the message thread
    // writes it there before it serves a request (syncTriggersToTree).
    if (tree == nullptr || !juce::MessageManager::existsAndIsCurrentThread())
        return;
    for (auto* parameter : triggerParameters)
        if (parameter != nullptr && parameter->getParameterIndex() == parameterIndex)
            syncTreeValueFromParameter (*tree, *parameter);
}

void HostRequests::syncTriggersToTree()
{
    if (tree != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        for (auto* parameter : triggerParameters)
            if (parameter != nullptr)
                syncTreeValueFromParameter (*tree, *parameter);
}

int HostRequests::getNumPrograms() const noexcept
{
    // Reports at least one program even when the list has been emptied, which also keeps the
    // modulo in processTriggers away from zero.
    return std::max (1, (int)programList.size());
}

const juce::String HostRequests::getProgramName (int index) const
{
    if (index < 0 || index >= (int)programList.size())
        return {};
    return programList[(size_t)index].name;
}

bool HostRequests::isRisingEdge (const std::atomic<float>* value, bool& wasHigh)
{
    // A missing parameter counts as low, so it never gives an edge.
    const auto high = value != nullptr && value->load() > 0.5f;
    const auto rising = high && !wasHigh;
    wasHigh = high;
    return rising;
}

void HostRequests::processTriggers (bool nonRealtime)
{
    const auto count = getNumPrograms();
    const auto current = currentProgram.load();
    int target = -1;

    // The edge test stands before the count test so that the remembered level is updated even with
    // a single program. Stepping wraps around: from program 0 of 5, (0 + 5 - 1) % 5 gives 4.
    if (isRisingEdge (hostTriggers[0], triggerWasHigh[0]) && count > 1)
        target = (current + count - 1) % count;
    if (isRisingEdge (hostTriggers[1], triggerWasHigh[1]) && count > 1)
        target = (current + 1) % count;
    if (hostTriggers[2] != nullptr)
    {
        const auto selected = (int)std::nearbyint (hostTriggers[2]->load());
        // This is a value, not a switch, so a change counts instead of an edge. A selection past
        // the list is remembered but loads nothing until the value changes again.
        if (selected != lastPresetSelect)
        {
            lastPresetSelect = selected;
            if (selected < count)
                target = selected;
        }
    }
    // The flags skip the selector, which has none, so from here on their index is one below the
    // trigger's. As the last test to set the target, init wins over the others in the same block.
    if (isRisingEdge (hostTriggers[3], triggerWasHigh[2]))
        target = 0;
    const auto undoEdge = isRisingEdge (hostTriggers[4], triggerWasHigh[3]);
    const auto redoEdge = isRisingEdge (hostTriggers[5], triggerWasHigh[4]);

    if (target >= 0)
    {
        if (nonRealtime)
            load (target, true);
        else
            pendingProgram.store (target);
    }
    if (undoEdge)
        ++pendingUndoCount;
    if (redoEdge)
        ++pendingRedoCount;
    // A program still waiting raises the trigger again on each call until it is taken.
    if (pendingProgram.load() >= 0 || undoEdge || redoEdge)
        trigger();
}

void HostRequests::handleRequests (bool nonRealtime)
{
    // A trigger raised on another thread is not yet in the tree: its flush must not record it as
    // the newest edit, which an undo would then take back.
    syncTriggersToTree();
    // Taking the value and leaving -1 serves a request once; of several programs asked for since
    // the last run, only the latest is loaded.
    const auto program = pendingProgram.exchange (-1);
    if (program >= 0)
        load (program, nonRealtime);

    // The first step that fails ends the loop, and the remaining count is dropped, as the exchange
    // has already cleared it.
    for (auto n = pendingUndoCount.exchange (0); n > 0; --n)
        if (undoGuard != nullptr ? !undoGuard->undo() : !undo.undo())
            break;
    for (auto n = pendingRedoCount.exchange (0); n > 0; --n)
        if (undoGuard != nullptr ? !undoGuard->redo() : !undo.redo())
            break;
}
} // namespace qs::core
