#pragma once

#include <memory>

#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace qs::core
{
class SnapshotManager;
}

namespace qs::gui
{
// The editor's row that switches among the six snapshots: previous, A to F, next, and the copy
// and paste buttons, which start hidden. The highlight follows the snapshot manager on every
// UI-clock tick, so changes made by the host or by parameters show too.
class SnapshotSelector : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    static constexpr int numSlots = 6;

    explicit SnapshotSelector (qsCustomLookAndFeel* lookAndFeelToUse);
    ~SnapshotSelector() override;

    using RandomizableEffectComponent::attach;
    void attach (juce::AudioProcessorValueTreeState* tree, qs::core::SnapshotManager* manager);
    void refresh();
    int getPreferredWidth() const;
    // The slot shown as selected: the pending one while a switch is under way, else the current one.
    int getHighlightedSlot() const;
    // The letter of a slot, the index clamped to 0..5.
    static juce::String letterOf (int index);

    void selectSlot (int index);
    void pulseParameter (const juce::String& id);

    void paint (juce::Graphics&) override {}
    void resized() override;
    void timerCallback() override { refresh(); }

    qsTextButton copyButton{"c"}, pasteButton{"p"}, previousButton;
    std::array<qsTextButton, numSlots> slotButtons;
    qsTextButton nextButton;

private:
    void showHostMenu (const juce::String& id, juce::Point<int> screenPosition);

    qsCustomLookAndFeel* const laf;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    qs::core::SnapshotManager* snapshots = nullptr;
    bool previousPending = false, nextPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotSelector)
};

struct PanelContext;
struct PanelRow;
// The row's factory: the row bound to the processor's snapshot slots.
std::unique_ptr<RandomizableEffectComponent> makeSnapshotSelector (const PanelContext& context,
                                                                   const PanelRow& row);
} // namespace qs::gui
