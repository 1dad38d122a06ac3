/*
 * Editor for one EQ band at a time, used by ParametricEQComponent. bindToBand points one set of
 * controls at the parameters of the chosen band by rebuilding the control rows with that band's
 * index, so the same panel can move from band to band. Edits reach the parameters through the
 * binding, while connectControlCallbacks passes each change on to the callbacks that the EQ panel
 * has set. The selected type also decides which knobs are painted over as unused.
 */
#include "gui/panels/tone/ParametricEQBandEditorPanel.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/tone/ParametricEQGraph.h"

namespace qs::gui
{
const juce::StringArray& parametricBandTypes()
{
    // The position in this list is the choice value of the type parameter: 0 is "Off", 8 "Peak",
    // 11 "LP". The item ids tested in unusedKnobs() and the type numbers in
    // ParametricEQComponent.cpp depend on this order.
    static const juce::StringArray types{"Off",    "HP",    "HP 6dB", "Low Shelf",  "BP",     "AP",
                                         "AP 6dB", "Notch", "Peak",   "High Shelf", "LP 6dB", "LP"};
    return types;
}

ParametricEQBandEditorPanel::ParametricEQBandEditorPanel (qsCustomLookAndFeel* lf)
    : qsAdvancedPanel (lf, "band editor")
{
    randomisationStrip.setCustomLookAndFeel (lf);
    randomisationStrip.groupKeys = {"curveeq-band"};
    randomisationStrip.refreshScope();
    randomisationStrip.barWidth = 30;
    addAndMakeVisible (randomisationStrip);

    // Band 0's rows only serve to set the controls up; nothing is bound until bindToBand puts the
    // real band's rows in their place.
    binding.setRows (rowsFor (0));
    binding.setUp (this);
    const auto knob = [] (qsRandomizableSlider& slider, double low, double high, double step, int decimals)
    {
        slider.setRange (low, high, step);
        slider.setNumDecimalPlacesToDisplay (decimals);
    };
    knob (frequencySlider, 20.0, 20000.0, 1.0, 0);
    // The skew is worked out from the current limits, so it has to follow setRange. It puts 1000
    // Hz at the middle of the travel.
    frequencySlider.setSkewFactorFromMidPoint (1000.0);
    knob (qSlider, 0.1, 1.0, 0.01, 2);
    knob (gainSlider, -1.0, 1.0, 0.01, 2);
    updateSize();
}

ParametricEQBandEditorPanel::~ParametricEQBandEditorPanel()
{
    detachFromBand();
}

std::vector<ControlRow> ParametricEQBandEditorPanel::rowsFor (int n)
{
    const juce::String index (n);
    const TextBox box{40, 12};
    return {
        ControlRow::combo (typeBox, "Type" + index, parametricBandTypes(), "Filter type for selected band"),
        ControlRow::rotary (frequencySlider, "Freq" + index, "Freq", "Frequency for selected band", box),
        ControlRow::rotary (qSlider, "Q" + index, "Qx", "Q multiplier for this band (x Global Q)", box),
        ControlRow::rotary (gainSlider, "Gain" + index, "Gx", "Gain multiplier for this band (x Global Gain)",
                            box),
    };
}

void ParametricEQBandEditorPanel::bindToBand (int newBand, juce::AudioProcessorValueTreeState* newTree,
                                              const juce::String& newPrefix)
{
    // The old band is released before the rows change, so the controls cannot write the new band's
    // values into the old parameters. With a negative band or no tree this release is all that
    // happens.
    detachFromBand();
    if (newBand < 0 || newTree == nullptr)
        return;
    tree = newTree;
    prefix = newPrefix;
    band = newBand;
    // Titles count from 1 and identifiers from 0: band 2 shows "band 3" and uses prefix + "Freq2".
    setTitle ("band " + juce::String (band + 1));
    binding.setRows (rowsFor (band));
    binding.bind (*tree, prefix);
    const juce::String index (band);
    frequencySlider.setParameterId (prefix + "Freq" + index);
    qSlider.setParameterId (prefix + "Q" + index);
    gainSlider.setParameterId (prefix + "Gain" + index);
    typeBox.setParameterId (prefix + "Type" + index);
    for (auto* slider : {&frequencySlider, &qSlider, &gainSlider})
        slider->updateProperties();
    typeBox.updateRandomizableProperty();
    repaint();
}

void ParametricEQBandEditorPanel::detachFromBand()
{
    binding.release();
}

void ParametricEQBandEditorPanel::connectControlCallbacks()
{
    typeBox.onChange = [this]
    {
        repaint();
        if (onTypeChanged)
            onTypeChanged();
    };
    gainSlider.onValueChange = [this]
    {
        if (onGainChanged)
            onGainChanged();
    };
    qSlider.onValueChange = [this]
    {
        if (onQChanged)
            onQChanged();
    };
    frequencySlider.onValueChange = [this]
    {
        if (onFrequencyChanged)
            onFrequencyChanged();
    };
}

void ParametricEQBandEditorPanel::updateSize()
{
    const Scaled u (lookAndFeel);
    for (auto* slider : {&frequencySlider, &qSlider, &gainSlider})
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, u (40.0f), u (12.0f));
    const auto size = eqgraph::bandEditorSize (u);
    setBounds (getX(), getY(), size.x, size.y);
    // JUCE calls resized() from setBounds only when the size changes, so the explicit call lays
    // the controls out again in the other cases too.
    resized();
}

void ParametricEQBandEditorPanel::resized()
{
    const Scaled u (lookAndFeel);
    const auto b = eqgraph::layoutBandEditor (
        u, getHeight(), {randomisationStrip.getPreferredWidth(), randomisationStrip.getPreferredHeight()});
    randomisationStrip.setBounds (b["strip"]);
    typeBox.setBounds (b["type"]);
    frequencySlider.setBounds (b["Freq"]);
    qSlider.setBounds (b["Qx"]);
    gainSlider.setBounds (b["Gx"]);
}

// Id 3 ("HP 6dB") gives the Q and gain knobs, id 9 ("Peak") none, and id 1 ("Off") all three.
std::vector<juce::Component*> ParametricEQBandEditorPanel::unusedKnobs()
{
    // Item ids are choice index + 1: 1 "Off"; 3, 7, 11 the first-order types; 4, 9, 10 the
    // shelves and the peak, the only types with a gain.
    const int id = typeBox.getSelectedId();
    std::vector<juce::Component*> knobs;
    if (id == 1)
        knobs.push_back (&frequencySlider);
    if (id == 1 || id == 3 || id == 7 || id == 11)
        knobs.push_back (&qSlider);
    if (id != 4 && id != 9 && id != 10)
        knobs.push_back (&gainSlider);
    return knobs;
}

void ParametricEQBandEditorPanel::paintOverChildren (juce::Graphics& g)
{
    qsAdvancedPanel::paintOverChildren (g);
    if (veiled || lookAndFeel == nullptr)
        return;
    for (auto* knob : unusedKnobs())
        lookAndFeel->fillDisabledPattern (g, knob->getBounds().toFloat());
}

void ParametricEQBandEditorPanel::setConnectionHighlighted (bool flag)
{
    // Set ahead of the repaint, since paintOverChildren leaves out the patterns on single knobs
    // while the flag is on.
    veiled = flag;
    qsAdvancedPanel::setConnectionHighlighted (flag);
    repaint();
}
} // namespace qs::gui
