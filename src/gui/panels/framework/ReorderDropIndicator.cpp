/*
 * Draws the drop marker as an outline that stays inside its component's bounds, and refreshes its
 * sizes from the look and feel's scale.
 */
#include "gui/panels/framework/ReorderDropIndicator.h"

#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs::gui
{
ReorderDropIndicator::ReorderDropIndicator()
{
    setInterceptsMouseClicks (false, false);
}

ReorderDropIndicator::~ReorderDropIndicator() = default;

void ReorderDropIndicator::paint (juce::Graphics& g)
{
    g.setColour (colour);
    const auto t = (float)thickness;
    const auto bounds = getLocalBounds().toFloat();
    const float r = juce::jmin (cornerRadius, bounds.getWidth() / 2.0f, bounds.getHeight() / 2.0f);
    // The stroke is centred on its path, so the path's radius is the outer one less half the
    // thickness: radius 8 and thickness 3 give 6.5. At zero or below a plain rectangle is drawn.
    const float corner = r - t / 2.0f;
    if (corner <= 0.0f)
    {
        g.drawRect (bounds, t);
        return;
    }
    const auto inner = bounds.reduced (t / 2.0f);
    g.drawRoundedRectangle (inner, corner, t);
}

void applySectionMetrics (ReorderDropIndicator& indicator, const qsCustomLookAndFeel& lookAndFeel)
{
    const float s = lookAndFeel.uiScale;
    // Sizes truncate: at scale 1.5 the thickness is 4.5, so 4. The lower limit keeps a line at
    // small scales.
    indicator.thickness = juce::jmax (1, (int)(3.0f * s));
    indicator.inset = juce::jmax (0, (int)(4.0f * s));
    indicator.minimumLength = juce::jmax (1, (int)(6.0f * s));
    indicator.defaultLength = juce::jmax (0, (int)(20.0f * s));
    indicator.cornerRadius = lookAndFeel.getCornerRadius();
    indicator.repaint();
}
} // namespace qs::gui
