/*
 * Draws and handles two buttons, one that reports where it was pressed and one that starts a
 * randomisation. For the first, mouseDown stores the amount and calls the owner, and paint reads
 * the stored amount back for the bar. The second reaches perform through the base class's click
 * handling, which right presses are kept away from.
 */
#include "gui/foundation/qsGradientButton.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationController.h"

qsGradientButton::qsGradientButton (const juce::String& caption) : text (caption)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

qsGradientButton::~qsGradientButton() = default;

void qsGradientButton::mouseDown (const juce::MouseEvent& e)
{
    // The width check protects the division in amountAt.
    if (e.mods.isLeftButtonDown() && getWidth() > 0)
    {
        lastAmount = amountAt (e.getPosition().x, getWidth());
        if (onAmount)
            onAmount (lastAmount);
    }
    repaint();
}

void qsGradientButton::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    auto body = bodyColour, caption = textColour, fill = fillColour;
    // A look, when set, replaces the button's own three colours.
    if (lookAndFeel != nullptr)
    {
        body = lookAndFeel->trackColour;
        caption = lookAndFeel->buttonTextColour;
        fill = lookAndFeel->fillColour;
        lookAndFeel->clipToPanel (g, getLocalBounds().toFloat());
    }
    g.setColour (body);
    g.fillRect (0, 0, w, h);

    const auto& source = juce::Desktop::getInstance().getMainMouseSource();
    // The held state is read from the mouse source at paint time, so no flag has to be reset on
    // release.
    const bool held = source.isDragging() && source.getComponentUnderMouse() == this;
    if (held && lastAmount > 0.0f)
    {
        g.setColour (fill);
        g.fillRect (0.0f, 0.0f, juce::jmax (0.0f, lastAmount * (float)w), (float)h);
    }

    g.setColour (caption);
    if (lookAndFeel != nullptr)
        g.setFont (lookAndFeel->getScaledFont());
    g.drawText (text, 0, 0, w, h, juce::Justification::centred, true);

    if (isMouseOver (false) && w > 0)
    {
        const int px = getMouseXYRelative().x;
        // With a width of 200, a pointer at 50 gives 0.25 and a line at 50. Positions outside are
        // clamped to the ends.
        const int x = (int)((float)w * amountAt (px, w));
        g.setColour (fill);
        g.fillRect (x, 1, 1, juce::jmax (0, h - 2));
    }
}

//==============================================================================
qsRandomizationButton::qsRandomizationButton (const juce::String& name) : juce::TextButton (name)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    onClick = [this] { perform(); };
}

qsRandomizationButton::~qsRandomizationButton() = default;

void qsRandomizationButton::perform()
{
    // Without a controller or groups a click has no effect.
    if (controller != nullptr && !groups.isEmpty())
        controller->randomize (groups, 1.0f);
}

void qsRandomizationButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // The base class doesn't see this press, so the flag makes mouseUp swallow the matching
        // release as well.
        rightClickInProgress = true;
        return;
    }
    juce::TextButton::mouseDown (e);
}

void qsRandomizationButton::mouseUp (const juce::MouseEvent& e)
{
    if (rightClickInProgress)
    {
        rightClickInProgress = false;
        return;
    }
    juce::TextButton::mouseUp (e);
}
