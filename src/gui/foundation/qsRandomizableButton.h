#pragma once

#include "modulation/RandomizableControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class qsRandomizationManager;

// A switch that stands for one parameter: right-clicks toggle its randomisation mark, alt+left opens
// the host menu, a double-click restores the default state.
class qsRandomizableButton : public juce::ToggleButton, public qs::RandomizableButtonControl
{
public:
    qsRandomizableButton();
    ~qsRandomizableButton() override;

    virtual void setParameterId (const juce::String& id);
    const juce::String& getParameterId() const noexcept { return parameterId; }
    void updateRandomizableProperty();
    // Replaces the callback that alt+left clicks call with the parameter id and the screen position.
    void setHostContextMenuCallback (std::function<void (juce::String, juce::Point<int>)> callback);

    juce::String getRandomizationId() const override { return parameterId; }
    juce::StringArray getGroupKeys() const override { return groups; }
    const qsRandomizationManager* getShownManager() const override { return randomizationManager; }
    bool getDefaultToggle() const override { return defaultValue; }
    void applyToggle (bool state) override { setToggleState (state, juce::sendNotification); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    juce::StringArray groups;
    bool defaultValue = false;
    qsRandomizationManager* randomizationManager = nullptr;
    std::function<void (juce::String, juce::Point<int>)> hostContextMenuCallback;

protected:
    virtual void randomizableChanged() {}
    // Every right-button release is swallowed, not only the one after a right-click.
    bool swallowEveryRightRelease = false;

    juce::String parameterId;

private:
    bool rightClickInProgress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsRandomizableButton)
};

namespace qs::gui
{
// The modulation window's switch: its tick shows the randomisation mark (cyan when randomizable).
class RandomizableToggleButton : public qsRandomizableButton
{
public:
    RandomizableToggleButton();

    void setParameterId (const juce::String& id) override;
    void updateTickColour();

private:
    void randomizableChanged() override { updateTickColour(); }
};
} // namespace qs::gui
