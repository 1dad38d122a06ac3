#pragma once

#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/MeteredEffectPanel.h"

namespace qs::gui
{
// The voice effects' panels: the metered panel scheme with a slider table and a combo table, an
// optional mode box whose change re-dims or re-shows the controls it governs, and the
// gain-reduction bar with its text. A panel gives its tables, its layout and its readouts.
class VoicePanel : public MeteredEffectPanel
{
public:
    // Binds the tables to prefix + suffix and the switch to prefix + "Enabled", installs the mode
    // callback and runs it once; returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::EffectBase* effectToShow,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);

    // The reduction display: the bar in the track colour, filled from the top by the fraction,
    // outlined, and the text right-aligned in its own rectangle.
    static void paintReductionDisplay (juce::Graphics& g, qsCustomLookAndFeel& lookAndFeel,
                                       const juce::Component* owner, juce::Rectangle<int> bar, float fraction,
                                       juce::Rectangle<int> textArea, const juce::String& text);

protected:
    VoicePanel (qsCustomLookAndFeel* lookAndFeelToUse, const juce::String& title,
                const juce::String& idPrefix, const juce::String& enableTooltip, int widthUnits);

    // Fresh on every call, in binding order.
    virtual std::vector<ControlRow> getSliderTable() = 0;
    virtual std::vector<ControlRow> getComboTable() { return {}; }
    // Rows after the combos (a panel's own switches).
    virtual std::vector<ControlRow> getExtraRows() { return {}; }
    // The box whose change runs updateModeControls; none by default.
    virtual juce::ComboBox* getModeBox() { return nullptr; }
    // Every box whose change runs updateModeControls: the mode box unless a panel names more.
    virtual std::vector<juce::ComboBox*> getModeBoxes();
    virtual void updateModeControls() {}

    // Sliders that take no modulation; call after finishConstruction.
    static void withoutModulation (std::initializer_list<qsRandomizableSlider*> sliders);

    // Draws the panel's readouts under the veil.
    virtual void paintReadouts (juce::Graphics&) {}
    void paintOverChildren (juce::Graphics& g) override;

private:
    std::vector<ControlRow> getControlTable() final;
};
} // namespace qs::gui
