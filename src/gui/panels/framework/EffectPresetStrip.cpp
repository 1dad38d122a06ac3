/*
 * Lays out and paints a strip of six preset buttons followed by a scope selector, and passes
 * clicks and scope changes on to the owner's callbacks. The static size functions and resized
 * build on the same scaled pieces, so the size set by the constructor fits the children exactly.
 * Sizes follow the look and feel's UI scale, or a scale of 1 without one. The load button's
 * tooltip also holds the current preset's name, which makes the order of the two naming setters
 * matter.
 */
#include "gui/panels/framework/EffectPresetStrip.h"

#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace qs::gui
{
namespace
{
// An open chevron pointing right; previous is the same drawing mirrored.
const char* const nextIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path d="M8 3 L17 12 L8 21" fill="none" stroke="#000000" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)";
const char* const previousIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path d="M16 3 L7 12 L16 21" fill="none" stroke="#000000" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)";

float scaleOf (qsCustomLookAndFeel* laf)
{
    return laf != nullptr ? laf->uiScale : 1.0f;
}

// Drops the fraction, so 22 at scale 1.25 gives 27, not 27.5. Sums must add pieces scaled one by
// one, as scaling a total could differ by some pixels.
int scaled (float value, float s)
{
    return (int)(value * s);
}
} // namespace

EffectPresetStrip::EffectPresetStrip (qsCustomLookAndFeel* lf) : laf (lf)
{
    previousButton.setIcon (previousIcon);
    nextButton.setIcon (nextIcon);
    previousButton.iconScale = nextButton.iconScale = 0.5f; // as tall as the letters beside them
    // Pointers to the callback members, not copies: the owner can assign or replace a callback
    // after construction and the next click finds it. An empty one is ignored.
    const std::pair<qsTextButton*, std::function<void()>*> buttons[] = {
        {&saveButton, &onSave}, {&previousButton, &onPrevious}, {&loadButton, &onLoad},
        {&nextButton, &onNext}, {&copyButton, &onCopy},         {&pasteButton, &onPaste}};
    for (const auto& [button, callback] : buttons)
    {
        addAndMakeVisible (*button);
        button->onClick = [callback = callback]
        {
            if (*callback)
                (*callback)();
        };
    }
    scopeSelector.setCustomLookAndFeel (laf);
    scopeSelector.setLabel ("Paste, load and the arrows apply");
    scopeSelector.onChange = [this] (qs::RandomizeScope scope)
    {
        if (onScopeChanged)
            onScopeChanged ((int)scope);
    };
    addAndMakeVisible (scopeSelector);
    if (laf != nullptr)
        setLookAndFeel (laf);
    setEffectName ("panel");
    const auto size = getStripSize (laf);
    setSize (size.x, size.y);
}

EffectPresetStrip::~EffectPresetStrip()
{
    // JUCE requires a component to let go of its look and feel before either is destroyed.
    setLookAndFeel (nullptr);
}

// Rewrites the load tooltip from scratch, which drops a preset name shown there; call
// setCurrentPresetName again afterwards to keep it.
void EffectPresetStrip::setEffectName (const juce::String& name)
{
    saveButton.setTooltip ("Save this " + name + "'s settings to a file");
    previousButton.setTooltip ("Load the previous " + name + " preset in the folder");
    loadButton.setTooltip ("Load a " + name + " preset");
    nextButton.setTooltip ("Load the next " + name + " preset in the folder");
    copyButton.setTooltip ("Copy this " + name + "'s settings");
    pasteButton.setTooltip ("Paste the copied " + name + " settings here");
}

void EffectPresetStrip::setCurrentPresetName (const juce::String& name)
{
    // The tooltip is the only store of the name, so an old suffix is cut off before a new one is
    // added and names never pile up. An empty name leaves just the base text.
    const auto current = loadButton.getTooltip();
    auto base =
        current.contains ("  (now:") ? current.upToFirstOccurrenceOf ("  (now:", false, false) : current;
    if (name.isNotEmpty())
        base << "  (now: " << name << ")";
    loadButton.setTooltip (base);
}

void EffectPresetStrip::setPasteEnabled (bool enabled)
{
    pasteButton.setEnabled (enabled);
}

void EffectPresetStrip::setScope (int scope)
{
    scopeSelector.setScope (scope, false);
}

int EffectPresetStrip::getChildHeight (qsCustomLookAndFeel* lf)
{
    return scaled (22.0f, scaleOf (lf));
}

// One width for all six buttons: one and a half times the height, or more if a letter needs it. At
// height 27 the first term is 40.5 and becomes 40.
int EffectPresetStrip::getButtonWidth (qsCustomLookAndFeel* lf)
{
    const float s = scaleOf (lf);
    const int h = getChildHeight (lf);
    // Half-way values go to the even neighbour.
    int width = (int)std::nearbyint (1.5 * h);
    if (lf == nullptr)
        return width;
    const auto font = lf->getScaledFont();
    for (const auto* letter : {"s", "l", "c", "p"})
    {
        // At scale 1 and height 22, a letter 7 wide needs 19, is raised to 22 and gives 30, so the
        // starting 33 stays. A letter 14 wide gives 26 + 8 = 34 and wins.
        const int t = (int)std::ceil (font.getStringWidthFloat (letter));
        // The smallest w >= h with w - 4s - 2 * 2s >= t + 4s.
        const int w = juce::jmax (h, t + scaled (4.0f, s) + scaled (4.0f, s) + 2 * scaled (2.0f, s));
        width = juce::jmax (width, w + scaled (8.0f, s));
    }
    return width;
}

// Must match the steps in resized. At scale 1 with buttons 33 wide: 22 + 198 + 12 + 8 + 6 = 246
// wide and 22 + 8 = 30 high.
juce::Point<int> EffectPresetStrip::getStripSize (qsCustomLookAndFeel* lf)
{
    const float s = scaleOf (lf);
    const int h = getChildHeight (lf), b = getButtonWidth (lf);
    return {h + 6 * b + 6 * scaled (2.0f, s) + 2 * scaled (4.0f, s) + scaled (6.0f, s),
            h + 2 * scaled (4.0f, s)};
}

void EffectPresetStrip::resized()
{
    const float s = scaleOf (laf);
    const int h = getChildHeight (laf), b = getButtonWidth (laf);
    const int y = (getHeight() - h) / 2, gap = scaled (2.0f, s);
    int x = scaled (4.0f, s);
    for (auto* button : {&saveButton, &previousButton, &loadButton, &nextButton, &copyButton, &pasteButton})
    {
        button->setBounds (x, y, b, h);
        x += b + gap;
        // The extra space sets copy and paste apart from the file buttons; getStripSize counts it
        // once.
        if (button == &nextButton)
            x += scaled (6.0f, s);
    }
    scopeSelector.setBounds (x, y, h, h);
}

void EffectPresetStrip::paint (juce::Graphics& g)
{
    if (laf == nullptr)
        return;
    const auto area = getLocalBounds().toFloat();
    // Capped at half of each side, so a large corner radius cannot exceed what a low strip can
    // hold.
    const float radius = juce::jmin (area.getWidth() / 2.0f, area.getHeight() / 2.0f, laf->getCornerRadius());
    g.setColour (laf->groupBkgColour.withAlpha (1.0f));
    if (radius > 0.0f)
        g.fillRoundedRectangle (area, radius);
    else
        g.fillRect (area);
    g.setColour (laf->outlineColour);
    laf->drawPanelWithOutline (g, area, 1.0f);
}
} // namespace qs::gui
