/*
 * Switches snapshots from a row of buttons by two routes. A slot button asks the snapshot manager
 * directly, while previous and next raise a host parameter to 1 and leave a later message to put
 * it back to 0. The clicks do not colour the buttons themselves: refresh() derives the highlight
 * from the manager, after a slot click and on each clock tick. The parameter tree and the manager
 * are borrowed through attach() and may be null, and a left click that needs the missing one then
 * does nothing.
 */
#include "gui/panels/test_audio/SnapshotSelector.h"

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/PanelTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/test_audio/TransportIcons.h"
#include "state/ParameterTreeValues.h"
#include "state/SnapshotManager.h"

namespace qs::gui
{
namespace
{
// A step to another snapshot is no edit: neither half of its pulse is an undo step.
void pulseOutsideUndo (juce::AudioProcessorValueTreeState& tree, juce::RangedAudioParameter& parameter,
                       float value)
{
    qs::core::changeOutsideUndo (tree, [&parameter, value] { parameter.setValueNotifyingHost (value); });
}
} // namespace

SnapshotSelector::SnapshotSelector (qsCustomLookAndFeel* lookAndFeelToUse) : laf (lookAndFeelToUse)
{
    // Gives a button the host's context menu for one parameter. The alt-click takes a copy of the
    // right-click callback, so it has to be assigned second.
    const auto hostMenu = [this] (qsTextButton& button, const juce::String& id)
    {
        button.rightClickAtCallback = [this, id] (juce::Point<int> at) { showHostMenu (id, at); };
        button.altClickCallback = button.rightClickAtCallback;
    };

    addChildComponent (copyButton);
    copyButton.setTooltip ("Copy current settings to clipboard (for pasting into another snapshot)");
    copyButton.onClick = [this]
    {
        if (snapshots != nullptr)
            snapshots->storeCompareSound();
    };
    addChildComponent (pasteButton);
    pasteButton.setTooltip ("Paste copied settings into current snapshot");
    pasteButton.onClick = [this]
    {
        if (snapshots != nullptr && snapshots->hasCompareSound())
            snapshots->recallCompareSound();
    };

    // The step buttons stand on the window's background: their icons take the text colour.
    for (auto* step : {&previousButton, &nextButton})
        step->iconUsesTextColour = true;
    addAndMakeVisible (previousButton);
    previousButton.setIcon (transport::previousIcon);
    previousButton.setTooltip ("Previous snapshot");
    previousButton.onClick = [this] { pulseParameter ("snapshotSlotPrev"); };
    hostMenu (previousButton, "snapshotSlotPrev");

    for (int i = 0; i < numSlots; ++i)
    {
        auto& button = slotButtons[(size_t)i];
        addAndMakeVisible (button);
        button.setButtonText (letterOf (i));
        // The slot reacts to the press, not to the release.
        button.setTriggeredOnMouseDown (true);
        button.onClick = [this, i] { selectSlot (i); };
        // The parameter name is built from the letter, so slot 0 opens the menu of "selectSlotA"
        // and slot 5 that of "selectSlotF".
        hostMenu (button, "selectSlot" + letterOf (i));
    }

    addAndMakeVisible (nextButton);
    nextButton.setIcon (transport::nextIcon);
    nextButton.setTooltip ("Next snapshot");
    nextButton.onClick = [this] { pulseParameter ("snapshotSlotNext"); };
    hostMenu (nextButton, "snapshotSlotNext");

    const Scaled scaled (laf);
    // Setting the size runs resized(), so the children are already in place by now. The colours
    // follow before the clock starts.
    setSize (getPreferredWidth(), scaled (24.0f));
    refresh();
    start (33, false);
}

SnapshotSelector::~SnapshotSelector()
{
    // The clock stops first so that no tick calls refresh() during the teardown. The tree must
    // still exist here, because an unfinished pulse is written back to it.
    stopTimer();
    // A pulse whose reset message has not arrived yet is ended here.
    if (tree != nullptr)
        for (auto [id, pending] :
             {std::pair{"snapshotSlotPrev", previousPending}, std::pair{"snapshotSlotNext", nextPending}})
            if (pending)
                if (auto* parameter = tree->getParameter (id))
                    pulseOutsideUndo (*tree, *parameter, 0.0f);
    clearLookAndFeelRecursively (this);
}

// Both pointers are kept without ownership and may be null. The refresh shows the new manager's
// slot at once instead of on the next tick.
void SnapshotSelector::attach (juce::AudioProcessorValueTreeState* treeToUse,
                               qs::core::SnapshotManager* manager)
{
    tree = treeToUse;
    snapshots = manager;
    refresh();
}

juce::String SnapshotSelector::letterOf (int index)
{
    // Clamping keeps the result a valid letter: 2 gives "C", 9 gives "F" and -1 gives "A".
    return juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, numSlots - 1, index)));
}

int SnapshotSelector::getHighlightedSlot() const
{
    if (snapshots == nullptr)
        return 0;
    // A negative pending slot means that no switch is waiting. With current slot 2 and pending
    // slot 4 the result is 4, so E lights up before the switch is done.
    const auto pending = snapshots->getPendingSlot();
    return pending >= 0 ? pending : snapshots->getCurrentSlot();
}

void SnapshotSelector::selectSlot (int index)
{
    // The manager's request is claimed by a compare-and-exchange: a click while a switch is under
    // way, or on the current slot, is ignored.
    if (snapshots != nullptr && index >= 0 && index < numSlots && index != snapshots->getCurrentSlot())
        snapshots->requestSlot (index);
    // A request that was accepted shows as pending straight away, without waiting for the clock.
    refresh();
}

// Sends a rising edge now and the falling edge in a later message, so that listeners see the value
// 1 before it returns to 0. An id other than "snapshotSlotPrev" is booked as the next button's
// pulse. An id the tree does not know is ignored.
void SnapshotSelector::pulseParameter (const juce::String& id)
{
    auto* parameter = tree != nullptr ? tree->getParameter (id) : nullptr;
    if (parameter == nullptr)
        return;
    const bool previous = id == "snapshotSlotPrev";
    pulseOutsideUndo (*tree, *parameter, 1.0f);
    (previous ? previousPending : nextPending) = true;
    // The message may arrive after the selector is gone. It then does nothing, as the destructor
    // has already ended the pulse with the help of the pending flag.
    juce::Component::SafePointer<SnapshotSelector> selector (this);
    juce::MessageManager::callAsync (
        [selector, parameter, previous]
        {
            if (selector == nullptr)
                return;
            if (selector->tree != nullptr)
                pulseOutsideUndo (*selector->tree, *parameter, 0.0f);
            (previous ? selector->previousPending : selector->nextPending) = false;
        });
}

void SnapshotSelector::showHostMenu (const juce::String& id, juce::Point<int> screenPosition)
{
    if (hostContextMenuCallback)
        hostContextMenuCallback (id, screenPosition);
}

// Runs on every tick, so colours are compared first and written only when they differ, which
// spares needless repaints. A theme change is picked up the same way, since the wanted colours are
// read afresh from the look and feel.
void SnapshotSelector::refresh()
{
    if (laf == nullptr)
        return;
    const auto highlighted = getHighlightedSlot();
    for (int i = 0; i < numSlots; ++i)
    {
        auto& button = slotButtons[(size_t)i];
        const bool on = i == highlighted;
        const auto fill = on ? laf->fillColour : laf->backgroundColour;
        const auto text = on ? laf->backgroundColour : laf->textColour;
        if (button.findColour (juce::TextButton::buttonColourId) != fill ||
            button.findColour (juce::TextButton::textColourOffId) != text)
        {
            button.setColour (juce::TextButton::buttonColourId, fill);
            button.setColour (juce::TextButton::textColourOffId, text);
            button.setColour (juce::TextButton::textColourOnId, text);
        }
    }
    // The step buttons have no selected state: they keep a transparent body, and only their text
    // colour follows the theme.
    for (auto* button : {&previousButton, &nextButton})
    {
        if (button->findColour (juce::TextButton::buttonColourId) == juce::Colours::transparentBlack &&
            button->findColour (juce::TextButton::textColourOffId) == laf->textColour)
            continue;
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        button->setColour (juce::TextButton::textColourOffId, laf->textColour);
        button->setColour (juce::TextButton::textColourOnId, laf->textColour);
        button->clearHighlight();
    }
}

int SnapshotSelector::getPreferredWidth() const
{
    const Scaled s (laf);
    const int a = s (25.0f), g = s (2.0f), w = s (30.0f), G = s (8.0f);
    // Must add up to what resized() lays out. At scale 1 that is 304 with copy and paste shown
    // (100 + 16 + 180 + 8) and 244 without them (50 + 14 + 180). Visibility of the copy button
    // stands for both buttons.
    return copyButton.isVisible() ? 4 * a + 8 * g + 6 * w + G : 2 * a + 7 * g + 6 * w;
}

void SnapshotSelector::resized()
{
    const Scaled s (laf);
    const int h = getHeight(), a = s (25.0f), g = s (2.0f), w = s (30.0f), G = s (8.0f);
    int x = 0;
    if (copyButton.isVisible())
    {
        copyButton.setBounds (0, 0, a, h);
        pasteButton.setBounds (g + a, 0, a, h);
        // Copy and paste, the small gap between them and the wide gap after them push the row
        // right by 60 at scale 1. When they are hidden the row starts at 0.
        x = g + 2 * a + G;
    }
    previousButton.setBounds (x, 0, a, h);
    x += a + g;
    for (auto& button : slotButtons)
    {
        button.setBounds (x, 0, w, h);
        x += w + g;
    }
    nextButton.setBounds (x, 0, a, h);
}

std::unique_ptr<RandomizableEffectComponent> makeSnapshotSelector (const PanelContext& context,
                                                                   const PanelRow& row)
{
    auto selector = std::make_unique<SnapshotSelector> (context.lookAndFeel);
    selector->setGroupName (row.group);
    selector->attach (context.services.parameters, context.services.snapshots);
    return selector;
}
} // namespace qs::gui
