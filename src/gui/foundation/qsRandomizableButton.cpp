/*
 * Sorts the mouse presses on a parameter's switch into plain toggles, host menu requests and flips
 * of the randomisation mark kept by the manager. The mark is mirrored into a component property
 * through publishRandomizableFlag, then randomizableChanged lets the derived switch recolour its
 * tick. Both steps need the manager and the id, so assign the manager before calling
 * setParameterId.
 */
#include "gui/foundation/qsRandomizableButton.h"

#include "gui/foundation/qsRandomizableSlider.h"
#include "modulation/qsRandomizationManager.h"

qsRandomizableButton::qsRandomizableButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

qsRandomizableButton::~qsRandomizableButton() = default;

void qsRandomizableButton::setParameterId (const juce::String& id)
{
    parameterId = id;
    updateRandomizableProperty();
}

void qsRandomizableButton::updateRandomizableProperty()
{
    qs::gui::publishRandomizableFlag (*this, randomizationManager, parameterId);
}

void qsRandomizableButton::setHostContextMenuCallback (
    std::function<void (juce::String, juce::Point<int>)> callback)
{
    hostContextMenuCallback = std::move (callback);
}

void qsRandomizableButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown() && e.mods.isLeftButtonDown())
    {
        if (hostContextMenuCallback && parameterId.isNotEmpty())
            hostContextMenuCallback (parameterId, e.getScreenPosition());
        return;
    }
    if (e.mods.isRightButtonDown())
    {
        // Set before the manager check, so the release is swallowed even when there was no mark to
        // toggle; otherwise the base class would get the release of a press it never saw.
        rightClickInProgress = true;
        if (randomizationManager != nullptr && parameterId.isNotEmpty())
        {
            randomizationManager->toggleRandomizable (parameterId);
            updateRandomizableProperty();
            randomizableChanged();
            repaint();
        }
        return;
    }
    juce::ToggleButton::mouseDown (e);
}

void qsRandomizableButton::mouseUp (const juce::MouseEvent& e)
{
    if (rightClickInProgress || (swallowEveryRightRelease && e.mods.isRightButtonDown()))
    {
        rightClickInProgress = false;
        return;
    }
    juce::ToggleButton::mouseUp (e);
}

void qsRandomizableButton::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // JUCE reports the double-click after the second release, so the default replaces whatever the
    // two toggles left.
    setToggleState (defaultValue, juce::sendNotification);
}

namespace qs::gui
{
RandomizableToggleButton::RandomizableToggleButton()
{
    swallowEveryRightRelease = true;
    setColour (juce::ToggleButton::textColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::ToggleButton::tickColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xFF00FFFF));
}

void RandomizableToggleButton::setParameterId (const juce::String& id)
{
    parameterId = id;
    setComponentID (id);
    updateRandomizableProperty();
    updateTickColour();
}

void RandomizableToggleButton::updateTickColour()
{
    // Without a manager or id the switch counts as randomizable and stays cyan; setParameterId
    // runs this last because it reads the new id.
    const bool randomizable = randomizationManager == nullptr || parameterId.isEmpty() ||
                              randomizationManager->isRandomizable (parameterId);
    setColour (juce::ToggleButton::tickDisabledColourId,
               randomizable ? juce::Colour (0xFF00FFFF) : juce::Colour (0xFFFFFFFF));
}
} // namespace qs::gui
