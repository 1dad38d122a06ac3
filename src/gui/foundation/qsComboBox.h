#pragma once

#include "modulation/RandomizableControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class qsRandomizationManager;

// The program's combo box: pointing-hand cursor, wheel stepping at most ten items a second, and an
// optional popup that reports a pick of the item already selected.
class qsComboBox : public juce::ComboBox
{
public:
    qsComboBox();
    ~qsComboBox() override;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void childrenChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void showPopup() override;

    // The item menu with every item ticked exactly when its id is the selected one.
    juce::PopupMenu makeTickedMenuCopy();
    // What the reannouncing popup does with the id the user picked (0: dismissed).
    void applyPopupPick (int pickedId, int selectedIdWhenShown);

    juce::uint32 lastWheelStepTime = 0;
    bool reannounceSamePick = false;

    static constexpr juce::uint32 wheelStepIntervalMs = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsComboBox)
};

// A combo box that stands for one choice parameter.
class qsRandomizableComboBox : public qsComboBox, public qs::RandomizableChoiceControl
{
public:
    qsRandomizableComboBox();
    ~qsRandomizableComboBox() override;

    void setParameterId (const juce::String& id);
    const juce::String& getParameterId() const noexcept { return parameterId; }
    void updateRandomizableProperty();
    void randomize();

    juce::String getRandomizationId() const override { return parameterId; }
    juce::StringArray getGroupKeys() const override { return groups; }
    const qsRandomizationManager* getShownManager() const override { return randomizationManager; }
    int getDefaultChoiceId() const override { return defaultValue; }
    int getNumChoices() const override { return getNumItems(); }
    int getChoiceIdAt (int index) const override { return getItemId (index); }
    void applyChoiceId (int itemId) override { setSelectedId (itemId, juce::sendNotificationSync); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    juce::StringArray groups;
    int defaultValue = 0;
    qsRandomizationManager* randomizationManager = nullptr;
    std::function<void (juce::String, juce::Point<int>)> hostContextMenuCallback;

private:
    juce::String parameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsRandomizableComboBox)
};
