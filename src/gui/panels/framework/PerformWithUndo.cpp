#include "gui/panels/framework/PerformWithUndo.h"

namespace qs::gui
{
bool performWithUndo (juce::AudioProcessorValueTreeState& tree, std::unique_ptr<juce::UndoableAction> action,
                      const juce::String& transactionName)
{
    if (action == nullptr)
        return false;
    auto* undo = tree.undoManager;
    if (undo == nullptr)
        return action->perform();

    // The tree flushes its pending parameter values under its own lock only while copying its state.
    juce::ignoreUnused (tree.copyState());
    undo->beginNewTransaction (transactionName);
    const bool performed = undo->perform (action.release());
    undo->beginNewTransaction();
    return performed;
}
} // namespace qs::gui
