/*
 * Turns level readings in dB into a bar height and a clipping flag, then repaints just the strip
 * that changed. The fall is smoothed per call of setLevelDb, not per unit of time, so its speed
 * follows the caller's rate. Painting reads the stored state and changes none of it.
 */
#include "gui/foundation/LevelMeter.h"

#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace qs
{
qsLevelMeter::qsLevelMeter()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void qsLevelMeter::setLevelDb (float x)
{
    // NaN would pass through the limits into the integer casts below, so the last level is kept.
    if (std::isnan (x))
        return;
    // Infinities are replaced because the next smoothing step would compute infinity minus
    // infinity. They also skip the smoothing: silence drops the bar at once.
    if (std::isinf (x))
        x = x < 0.0f ? -100.0f : 100.0f;
    else if (x <= level)
        x = (x - level) * release + level;

    const float oldPosition = position;
    const bool wasClipping = clipping;
    level = x;
    // With the default range, -27 dB gives 33 / 66 = 0.5. The two limits must differ.
    position = juce::jlimit (0.0f, 1.0f, (x - minimum) / (maximum - minimum));
    clipping = x > 0.0f;

    // A hidden meter keeps its level but asks for no drawing: the window shows it whole when it
    // comes back.
    if (qs::core::isHiddenFromView (*this))
        return;
    // The colour of the whole bar changes, so a strip is not enough.
    if (clipping != wasClipping)
    {
        repaint();
        return;
    }
    const int h = getHeight();
    const int before = (int)(oldPosition * (float)h), after = (int)(position * (float)h);
    if (before == after)
        return;
    // One pixel is added on both sides for the bar's fractional edge: at height 100, going from 40
    // to 50 repaints rows 49 to 60.
    const int top = juce::jmax (0, h - juce::jmax (before, after) - 1);
    const int bottom = juce::jmin (h - juce::jmin (before, after) + 1, h);
    if (bottom > top && getWidth() > 0)
        repaint (0, top, getWidth(), bottom - top);
}

void qsLevelMeter::paint (juce::Graphics& g)
{
    if (backgroundColour.isOpaque())
        g.fillAll (backgroundColour);
    auto* custom = findCustomLookAndFeel (*this);
    const auto body = custom != nullptr ? custom->trackColour : juce::Colour (0xFF333333);
    const auto bar = custom != nullptr ? custom->fillColour : juce::Colour (0xFF00CC88);
    const auto area = getLocalBounds().toFloat();

    g.setColour (body);
    if (custom != nullptr)
    {
        const float r = juce::jmax (
            0.0f, juce::jmin (area.getWidth() / 2.0f, area.getHeight() / 2.0f, custom->getCornerRadius()));
        if (r <= 0.0f)
            g.fillRect (area);
        else
            g.fillPath (custom->makePanelPath (area, qsCustomLookAndFeel::allCorners, r));
        // The clip makes the level bar below follow the rounded corners too.
        custom->clipToPanel (g, area);
    }
    else
        g.fillRect (area);

    if (position > 0.0f)
    {
        const float h = juce::jmin (area.getHeight(), area.getHeight() * position);
        g.setColour (clipping ? juce::Colour (0xFFFF0000) : bar);
        g.fillRect (juce::Rectangle<float> (0.0f, area.getHeight() - h, area.getWidth(), h));
    }
}
} // namespace qs
