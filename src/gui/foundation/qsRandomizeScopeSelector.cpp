/*
 * Shows which of three scopes is chosen and steps to the next one on a click. A mouse press goes
 * through setScope, which stores the number, rebuilds the tooltip, asks for a repaint and then
 * reports to onChange. paint takes its two squares from computeGeometry and picks the swatch's
 * colours from the stored scope. The look and feel may be null, in which case fixed colours and
 * square corners are used.
 */
#include "gui/foundation/qsRandomizeScopeSelector.h"

#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs
{
qsRandomizeScopeSelector::qsRandomizeScopeSelector()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateTooltip();
}

qsRandomizeScopeSelector::~qsRandomizeScopeSelector() = default;

juce::String qsRandomizeScopeSelector::scopeName (int value)
{
    switch (value)
    {
    case 0:
        return "parameter values";
    case 1:
        return "values + modulation";
    case 2:
        return "modulation only";
    default:
        return {};
    }
}

void qsRandomizeScopeSelector::setScope (int newScope, bool notify)
{
    // An unchanged scope does not reach onChange, even when notify is true.
    if (newScope == scope)
    {
        updateTooltip();
        return;
    }
    // Stored before onChange runs, so a handler that calls getScope sees the new value.
    scope = newScope;
    updateTooltip();
    repaint();
    if (notify && onChange)
        onChange ((qs::RandomizeScope)scope);
}

void qsRandomizeScopeSelector::setLabel (const juce::String& text)
{
    label = text;
    updateTooltip();
}

void qsRandomizeScopeSelector::setCustomLookAndFeel (qsCustomLookAndFeel* newLookAndFeel)
{
    laf = newLookAndFeel;
    repaint();
}

void qsRandomizeScopeSelector::updateTooltip()
{
    setTooltip (label + ": " + scopeName (scope) +
                "  (click to cycle)\nBlue = parameter values\nGreen = modulation\nBlue + green = both");
}

void qsRandomizeScopeSelector::mouseDown (const juce::MouseEvent&)
{
    // Steps 0, 1, 2 and back to 0. setScope does not limit its argument, so the extra + 3 brings
    // negative values into range too: from -5, -4 % 3 is -1, and (-1 + 3) % 3 gives 2.
    setScope (((scope + 1) % 3 + 3) % 3, true);
}

qsRandomizeScopeSelector::Geometry
qsRandomizeScopeSelector::computeGeometry (float width, float height, const qsCustomLookAndFeel* lookAndFeel)
{
    const float c = juce::jmin (width, height);
    const float x0 = (width - c) / 2.0f, y0 = (height - c) / 2.0f;
    const float s = lookAndFeel != nullptr ? lookAndFeel->uiScale : 1.0f;
    // At scale 1 with a look and feel, a 40 x 30 component gives c = 30, x0 = 5 and y0 = 0, so the
    // background is 26 square at (9, 4) and the inner swatch 18 square at (13, 8).
    const float m = lookAndFeel != nullptr ? 4.0f * s : 2.0f;
    const float n = 4.0f * s;
    Geometry g;
    // The margin is taken at the top and left only, as the look and feel's buttons do.
    g.background = {x0 + m, y0 + m, juce::jmax (0.0f, c - m), juce::jmax (0.0f, c - m)};
    g.inner = g.background.reduced (n);
    return g;
}

void qsRandomizeScopeSelector::paint (juce::Graphics& g)
{
    const auto geometry = computeGeometry ((float)getWidth(), (float)getHeight(), laf);
    const auto background = geometry.background;
    float radius = 0.0f;
    g.setColour (laf != nullptr ? laf->trackColour : juce::Colour (0xFF424242));
    if (laf != nullptr)
        radius = juce::jmax (0.0f, juce::jmin (background.getWidth() / 2.0f, background.getHeight() / 2.0f,
                                               laf->getCornerRadius()));
    if (radius > 0.0f)
        g.fillPath (laf->makePanelPath (background, qsCustomLookAndFeel::allCorners, radius));
    else
        g.fillRect (background);

    const auto inner = geometry.inner;
    if (inner.getWidth() <= 0.0f || inner.getHeight() <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    if (laf != nullptr && laf->cornerRadius > 0.0f)
    {
        // The swatch lies n inside the background, so its corner radius shrinks by n to keep the
        // two curves parallel.
        const float n = 4.0f * laf->uiScale;
        g.reduceClipRegion (
            laf->makePanelPath (inner, qsCustomLookAndFeel::allCorners, juce::jmax (0.0f, radius - n)));
    }
    const auto values = laf != nullptr ? laf->randomizableColour : juce::Colour (0xFF0080FF);
    const auto modulation = laf != nullptr ? laf->modulationColour : juce::Colour (0xFF7FDE00);
    // A scope outside 0..2 matches neither branch and leaves the bare background.
    if (scope == 0 || scope == 2)
    {
        g.setColour (scope == 0 ? values : modulation);
        g.fillRect (inner);
    }
    else if (scope == 1)
    {
        juce::Path upper, lower;
        upper.addTriangle (inner.getTopLeft(), inner.getTopRight(), inner.getBottomLeft());
        lower.addTriangle (inner.getTopRight(), inner.getBottomRight(), inner.getBottomLeft());
        g.setColour (values);
        g.fillPath (upper);
        g.setColour (modulation);
        g.fillPath (lower);
    }
}
} // namespace qs
