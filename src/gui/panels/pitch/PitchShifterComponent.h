#pragma once

#include "gui/foundation/BarSlider.h"
#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/MeteredEffectPanel.h"
#include "gui/panels/pitch/PitchShifterAdvancedHost.h"

#include <memory>

namespace qs::dsp
{
class PitchShifter;
}

namespace qs::gui
{
struct PanelContext;
struct PanelRow;

// The pitch shifter's panel on the Pre page: Pitch, the algorithm, "Delay Dry", the five octave
// mixes and the dry mix, and the icon that opens the chosen algorithm's engine settings. Its
// identifiers are fixed ("ps..."), its own key is "pitchshifter".
class PitchShifterComponent : public MeteredEffectPanel
{
public:
    explicit PitchShifterComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~PitchShifterComponent() override;

    juce::StringArray attachToState (qs::dsp::PitchShifter* effectToShow,
                                     juce::AudioProcessorValueTreeState* state);
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    // Over the panel's own key, whatever the page.
    void randomise() override;
    juce::StringArray getRandomisationGroups() const override;
    // Also the settings only the advanced panel shows.
    void refreshFromParameters() override;
    void setHostContextMenuCallback (HostContextMenuCallback callback) override;

    void toggleAdvancedPanel();
    void showControls();
    PitchShifterAdvancedHost& getAdvanced() noexcept { return advanced; }
    void moved() override;
    void resized() override;

    // The parameters only the advanced panel shows.
    static const juce::StringArray& hiddenParameterIds();
    static constexpr const char* ownKey = "pitchshifter";

    qsRandomizableSlider pitch;
    qsRandomizableComboBox algorithmBox;
    qsRandomizableButton delayDry;
    VerticalBar octMinus2, octMinus1, octBase, octPlus1, octPlus2, dryBar;
    SvgIconButton advancedButton{"Advanced settings"};

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;

private:
    void updateAdvancedServices();
    void keepOwnKey();

    qs::dsp::PitchShifter* shifter = nullptr;
    PitchShifterAdvancedHost advanced;
};

// The panel table's factory: the panel over the chain's pitch shifter, by its fixed identifiers.
std::unique_ptr<RandomizableEffectComponent> makePitchShifterPanel (const PanelContext& context,
                                                                    const PanelRow& row);
} // namespace qs::gui
