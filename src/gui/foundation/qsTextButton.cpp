/*
 * Implements two buttons and the sliding text they share. Both buttons' paintButton hands the
 * caption to ScrollingText::draw, which measures it, draws it at the offset for the elapsed time
 * and starts a timer if it does not fit. The timer asks the owning button to repaint, which leads
 * back to draw, so the animation lasts as long as the text overflows and the owner is showing.
 * Right presses are kept from the base class by a flag that is set in mouseDown and cleared in
 * mouseUp.
 */
#include "gui/foundation/qsTextButton.h"

#include "gui/foundation/IconDrawing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace qs::gui
{
float ScrollingText::offsetAt (double seconds, float overflow, float speed)
{
    const double a = overflow, v = speed;
    const double e = a / v + pauseSeconds;
    double t = std::fmod (seconds, 2.0 * e);
    // fmod keeps the sign of its first argument, so a negative time is moved up into the cycle.
    if (t < 0.0)
        t += 2.0 * e;
    if (t < pauseSeconds)
        return 0.0f;
    if (t < e)
        return (float)((t - pauseSeconds) * v);
    if (t < a / v + 2.0 * pauseSeconds)
        return (float)a;
    return (float)(a - (t - 2.0 * pauseSeconds - a / v) * v);
}

float ScrollingText::currentOffset() const
{
    return offsetAt ((juce::Time::getMillisecondCounterHiRes() - startTime) * 0.001, overflow, speed);
}

void ScrollingText::draw (juce::Graphics& g, const juce::String& newText, juce::Rectangle<float> area,
                          const juce::Font& font, juce::Justification justification)
{
    g.setFont (font);
    const float textWidth = font.getStringWidthFloat (newText);
    // The cycle restarts for a new text only; repainting the same text carries on from where the
    // clock has got to.
    if (newText != text)
    {
        text = newText;
        startTime = juce::Time::getMillisecondCounterHiRes();
    }
    overflow = textWidth - area.getWidth();
    if (overflow > 0.0f && area.getWidth() > 0.0f && area.getHeight() > 0.0f)
    {
        // Two font heights per second, but at least 8 px per second, which also keeps the divisor
        // in offsetAt above zero.
        speed = juce::jmax (8.0f, 2.0f * font.getHeight());
        const float offset = currentOffset();
        // Remembered so that timerCallback can tell how far the text has moved since it was last
        // drawn.
        lastOffset = offset;
        juce::Graphics::ScopedSaveState saved (g);
        // The text is drawn at its full width, shifted left, so without the clip it would run over
        // the rest of the button.
        g.reduceClipRegion (area.getSmallestIntegerContainer());
        // Just the vertical part of the justification is kept. Horizontally the text must be
        // left-aligned, as the offset is counted from its left edge.
        int vertical = justification.getOnlyVerticalFlags();
        if (vertical == 0)
            vertical = juce::Justification::verticallyCentred;
        g.drawText (text,
                    juce::Rectangle<float> (area.getX() - offset, area.getY(),
                                            juce::jmax (0.0f, textWidth + 1.0f), area.getHeight()),
                    juce::Justification (juce::Justification::left | vertical), false);
        // Starting a running timer would reset its countdown, so frequent repaints from elsewhere
        // could hold back the next tick.
        if (!isTimerRunning())
            startTimer (frameIntervalMs);
        return;
    }
    // Cleared because the difference is negative when the text fits, and getOverflow should then
    // report zero.
    overflow = 0.0f;
    stopTimer();
    g.drawText (text, area, justification, false);
}

void ScrollingText::timerCallback()
{
    // A hidden owner ends the timer; the next draw starts it again if the text still overflows.
    // startTime is kept, so the cycle resumes as if it had been running meanwhile.
    if (!owner.isShowing() || overflow <= 0.0f)
    {
        stopTimer();
        return;
    }
    // Skips repaints during the pauses. At the lowest speed of 8 px per second a 33 ms tick moves
    // the text 0.264 px, just over this threshold.
    if (std::abs (currentOffset() - lastOffset) >= 0.25f)
        owner.repaint();
}
} // namespace qs::gui

//==============================================================================
qsTextButton::qsTextButton() : qsTextButton (juce::String()) {}

qsTextButton::qsTextButton (const juce::String& buttonText) : juce::TextButton (buttonText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

qsTextButton::~qsTextButton()
{
    scrollingText.stop();
}

void qsTextButton::setIcon (const juce::String& svgText)
{
    icon = qs::gui::parseSvgIcon (svgText);
    repaint();
}

void qsTextButton::clearHighlight()
{
    iconColourOverride = false;
    repaint();
}

void qsTextButton::mouseDown (const juce::MouseEvent& e)
{
    // Tested first and not passed on to the base class, whether or not a callback is set.
    if (e.mods.isAltDown() && e.mods.isLeftButtonDown())
    {
        if (altClickCallback)
            altClickCallback (e.getScreenPosition());
        return;
    }
    if (e.mods.isRightButtonDown())
    {
        // Stays set until mouseUp, so that the drag and release belonging to this press are also
        // kept from the base class. Of the two callbacks one at most runs, and the one taking a
        // position has precedence.
        rightClickInProgress = true;
        if (rightClickAtCallback)
            rightClickAtCallback (e.getScreenPosition());
        else if (rightClickPlainCallback)
            rightClickPlainCallback();
        setState (juce::Button::buttonOver);
        return;
    }
    juce::TextButton::mouseDown (e);
}

void qsTextButton::mouseDrag (const juce::MouseEvent& e)
{
    // The base class would otherwise put the button into its pressed state during the drag.
    if (rightClickInProgress)
        return;
    juce::TextButton::mouseDrag (e);
}

void qsTextButton::mouseUp (const juce::MouseEvent& e)
{
    if (rightClickInProgress)
    {
        rightClickInProgress = false;
        setState (isMouseOver (true) ? juce::Button::buttonOver : juce::Button::buttonNormal);
        return;
    }
    juce::TextButton::mouseUp (e);
}

void qsTextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Null when another kind of look and feel is in use; the code below then falls back to plain
    // values or to the base class.
    auto* laf = dynamic_cast<qsCustomLookAndFeel*> (&getLookAndFeel());
    const auto background =
        findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    const int w = getWidth(), h = getHeight();
    if (icon != nullptr)
    {
        getLookAndFeel().drawButtonBackground (g, *this, background, highlighted, down);
        juce::Colour colour (0xFFFFFFFF);
        if (iconColourOverride)
            colour = highlightIconColour;
        else if (laf != nullptr)
            colour = iconUsesTextColour ? laf->textColour : laf->buttonTextColour;
        // The margin is at the top and left only. At scale 1 a 44 x 30 button has the area (4, 4,
        // 40, 26), so with an iconScale of 0.34 the icon is fitted into an 8.84 px square centred
        // at (24, 17).
        const float m = laf != nullptr ? 4.0f * laf->uiScale : 0.0f;
        const juce::Rectangle<float> area (m, m, juce::jmax (0.0f, (float)w - m),
                                           juce::jmax (0.0f, (float)h - m));
        const float d = juce::jmin (area.getWidth(), area.getHeight()) * iconScale;
        if (d < 1.0f)
            return;
        // Recoloured at paint time, so a changed theme or highlight colour shows at the next
        // repaint without parsing the SVG again.
        auto copy = qs::gui::recolouredIcon (*icon, colour);
        copy->drawWithin (g, juce::Rectangle<float> (d, d).withCentre (area.getCentre()),
                          juce::RectanglePlacement::centred, 1.0f);
        return;
    }
    if (scrollingTextEnabled && laf != nullptr)
    {
        const float e = isEnabled() ? 1.0f : 0.5f;
        getLookAndFeel().drawButtonBackground (
            g, *this, background.withAlpha (juce::jmin (1.0f, background.getFloatAlpha() * e)), highlighted,
            down);
        const auto textColour = findColour (getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
        g.setColour (textColour.withAlpha (juce::jmin (1.0f, textColour.getFloatAlpha() * e)));
        const float s = laf->uiScale;
        // At scale 1 a 100 x 30 button gives a = 4, b = 2 and v = 4, so the text area is (6, 8,
        // 92, 18).
        const int a = (int)(4.0f * s), b = (int)(2.0f * s);
        const int v = juce::jmin (juce::roundToInt (0.3f * (float)h), a);
        scrollingText.draw (g, getButtonText(),
                            juce::Rectangle<int> (a + b, a + v, w - a - 2 * b, h - a - 2 * v).toFloat(),
                            laf->getScaledFont(), juce::Justification::centred);
        return;
    }
    juce::TextButton::paintButton (g, highlighted, down);
}

//==============================================================================
qsFileLabelButton::qsFileLabelButton()
{
    setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

qsFileLabelButton::~qsFileLabelButton()
{
    scrollingText.stop();
}

void qsFileLabelButton::setRandomizable (bool shouldBeRandomizable)
{
    randomizable = shouldBeRandomizable;
    // paintButton looks at whether this property exists, not at its value. From the first call on
    // the body stays inset by 4 px, even with false, so switching the mark does not move it;
    // before that there is neither inset nor mark.
    getProperties().set ("randomizable", randomizable);
    repaint();
}

void qsFileLabelButton::setFont (const juce::Font& newFont)
{
    font = newFont;
    customFont = true;
    repaint();
}

void qsFileLabelButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        rightClickInProgress = true;
        if (rightClickCallback)
            rightClickCallback (e);
        return;
    }
    juce::TextButton::mouseDown (e);
}

void qsFileLabelButton::mouseUp (const juce::MouseEvent& e)
{
    if (rightClickInProgress)
    {
        rightClickInProgress = false;
        return;
    }
    juce::TextButton::mouseUp (e);
}

void qsFileLabelButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto* laf = dynamic_cast<qsCustomLookAndFeel*> (&getLookAndFeel());
    const int w = getWidth(), h = getHeight();
    const bool hasMark = getProperties().contains ("randomizable");
    const int inset = hasMark ? 4 : 0;
    const juce::Rectangle<float> body ((float)inset, (float)inset, (float)juce::jmax (0, w - inset),
                                       (float)juce::jmax (0, h - inset));
    auto colour = findColour (bodyColourId);
    if (down)
        colour = colour.darker (0.2f);
    else if (highlighted)
        colour = colour.brighter (0.1f);
    g.setColour (colour);
    // Limited to half the shorter side, so that opposite corners cannot overlap.
    const float r = laf != nullptr
                        ? juce::jmax (0.0f, juce::jmin (body.getWidth() / 2.0f, body.getHeight() / 2.0f,
                                                        laf->getCornerRadius()))
                        : 0.0f;
    if (r > 0.0f)
        g.fillPath (laf->makePanelPath (body, qsCustomLookAndFeel::allCorners, r));
    else
        g.fillRect (body);

    if (randomizable && hasMark)
    {
        if (laf != nullptr)
        {
            g.setColour (laf->randomizableColour);
            laf->drawCornerRandomizeMark (g, getLocalBounds().toFloat(), 4.0f, 2.0f, -1.0f);
        }
        else
        {
            // Without the custom look and feel the mark is two 2 px bars, which fit into the 4 px
            // the body leaves free at the top and left.
            g.setColour (juce::Colour (0xFF007FFF));
            g.fillRect (0, 0, w, 2);
            g.fillRect (0, 0, 2, h);
        }
    }

    const auto textColour = findColour (textColourId);
    g.setColour (textColour.withAlpha (textColour.getFloatAlpha() * (isEnabled() ? 1.0f : 0.5f)));
    // Leaves 4 px on both sides of the text within the body: a marked button 100 px wide has its
    // body from 4 to 100 and its text from 8 to 96. Until setFont is called, the font already set
    // in the graphics context is used.
    scrollingText.draw (
        g, getButtonText(),
        juce::Rectangle<int> (inset + 4, inset, juce::jmax (0, w - inset - 8), juce::jmax (0, h - inset))
            .toFloat(),
        customFont ? font : g.getCurrentFont(), juce::Justification::centred);
}
