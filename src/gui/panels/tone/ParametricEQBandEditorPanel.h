#pragma once

#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/qsAdvancedPanel.h"

#include <functional>

namespace qs::gui
{
// The band types in choice order.
const juce::StringArray& parametricBandTypes();

// Edits the one band selected in a parametric EQ panel: its type, frequency, Q and gain
// multipliers, with a strip that randomises or initialises just that band (through the callbacks
// the EQ panel sets). Floats below the EQ panel in its band editor host.
class ParametricEQBandEditorPanel : public qs::qsAdvancedPanel
{
public:
    explicit ParametricEQBandEditorPanel (qsCustomLookAndFeel* lookAndFeel);
    ~ParametricEQBandEditorPanel() override;

    // Binds the controls to the band's parameters; a negative band only releases them.
    void bindToBand (int band, juce::AudioProcessorValueTreeState* tree, const juce::String& prefix);
    void detachFromBand();
    void connectControlCallbacks();

    void updateSize() override;
    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void setConnectionHighlighted (bool flag) override;

    int getBand() const noexcept { return band; }
    bool isVeiled() const noexcept { return veiled; }
    // The knobs the selected type does not use, as the panel dims them.
    std::vector<juce::Component*> unusedKnobs();

    std::function<void (float, bool)> onRandomiseBand;
    std::function<void (bool)> onInitialiseBand;
    std::function<void()> onFrequencyChanged, onQChanged, onGainChanged, onTypeChanged;

    qsRandomizationManager* randomizationManager = nullptr;
    qsRandomizationController* randomizationController = nullptr;

    qs::qsRandomizationControlStrip randomisationStrip;
    qsRandomizableComboBox typeBox;
    qsRandomizableSlider frequencySlider, qSlider, gainSlider;

private:
    std::vector<ControlRow> rowsFor (int bandIndex);

    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String prefix;
    int band = -1;
    bool veiled = false;
    ControlBinding binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParametricEQBandEditorPanel)
};
} // namespace qs::gui
