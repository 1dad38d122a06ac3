/*
 * Gives the voice panels one way to assemble their controls, bind them, react to mode boxes and
 * draw gain reduction. getControlTable gathers the derived class's rows, attachToState binds the
 * effect and then hooks the mode boxes to updateModeControls, and paintOverChildren fits the
 * readouts into the base class's painting. paintReductionDisplay is static and works from its
 * arguments alone.
 */
#include "gui/panels/voice/VoicePanel.h"

#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs::gui
{
VoicePanel::VoicePanel (qsCustomLookAndFeel* lookAndFeelToUse, const juce::String& title,
                        const juce::String& idPrefix, const juce::String& enableTooltip, int widthUnits)
    : MeteredEffectPanel (lookAndFeelToUse, title, enableTooltip, widthUnits, idPrefix)
{
}

std::vector<ControlRow> VoicePanel::getControlTable()
{
    // Each table is a fresh vector, so its rows can be moved out. The order of the three blocks is
    // the binding order.
    auto rows = getSliderTable();
    for (auto& row : getComboTable())
        rows.push_back (std::move (row));
    for (auto& row : getExtraRows())
        rows.push_back (std::move (row));
    return rows;
}

juce::StringArray VoicePanel::attachToState (qs::dsp::EffectBase* effectToShow,
                                             juce::AudioProcessorValueTreeState* state,
                                             const juce::String& idPrefix)
{
    // Binding comes before the callbacks, so on a first attach its selections do not run them; the
    // single call below then sets the controls once, however many boxes there are. Identifiers
    // that could not be bound do not stop the rest.
    auto missing = bindEffect (effectToShow, state, idPrefix);
    const auto boxes = getModeBoxes();
    // The attachment selects through a notification, so automation and presets re-dim too.
    for (auto* box : boxes)
        box->onChange = [this] { updateModeControls(); };
    if (!boxes.empty())
        updateModeControls();
    return missing;
}

std::vector<juce::ComboBox*> VoicePanel::getModeBoxes()
{
    if (auto* box = getModeBox())
        return {box};
    return {};
}

void VoicePanel::withoutModulation (std::initializer_list<qsRandomizableSlider*> sliders)
{
    for (auto* slider : sliders)
    {
        slider->modulationSupported = false;
        slider->updateProperties();
    }
}

void VoicePanel::paintOverChildren (juce::Graphics& g)
{
    // The base class paints second so that its veil also dims the readouts.
    paintReadouts (g);
    MeteredEffectPanel::paintOverChildren (g);
}

void VoicePanel::paintReductionDisplay (juce::Graphics& g, qsCustomLookAndFeel& lookAndFeel,
                                        const juce::Component* owner, juce::Rectangle<int> bar,
                                        float fraction, juce::Rectangle<int> textArea,
                                        const juce::String& text)
{
    const auto radiusFor = [&] (float w, float h) {
        return std::min ({w / 2.0f, h / 2.0f, lookAndFeel.getCornerRadius()});
    };
    const auto fill = [&] (juce::Rectangle<float> area, float radius)
    {
        if (radius > 0.0f)
            g.fillPath (lookAndFeel.makePanelPath (area, qsCustomLookAndFeel::allCorners, radius));
        else
            g.fillRect (area);
    };
    if (bar.getWidth() > 0 && bar.getHeight() > 0)
    {
        const auto area = bar.toFloat();
        const float w = area.getWidth(), h = area.getHeight();
        g.setColour (lookAndFeel.trackColour);
        fill (area, radiusFor (w, h));
        if (fraction > 0.0f)
        {
            const float filled = h * std::min (fraction, 1.0f);
            g.setColour (lookAndFeel.fillColour);
            // The radius is worked out again for the filled part: a bar 10 wide and 94 high at
            // 0.04 fills 3.76, which allows a radius of at most 1.88 instead of 5.
            fill (area.withHeight (filled), radiusFor (w, filled));
        }
        const float thickness = std::max (1.0f, lookAndFeel.uiScale);
        // A stroke is centred on its path, so the path moves in by half the thickness to stay
        // within the bar, and the radius shrinks by the same amount to keep the corners parallel.
        const auto outline = area.reduced (thickness / 2.0f);
        const float radius = radiusFor (w, h) - thickness / 2.0f;
        g.setColour (lookAndFeel.outlineColour);
        if (radius > 0.0f)
            g.strokePath (lookAndFeel.makePanelPath (outline, qsCustomLookAndFeel::allCorners, radius),
                          juce::PathStrokeType (thickness));
        else
            g.drawRect (outline, thickness);
    }
    g.setFont (lookAndFeel.getScaledFont());
    g.setColour (lookAndFeel.textColour);
    drawTextMeasured (g, owner, text, textArea, juce::Justification::centredRight, true);
}
} // namespace qs::gui
