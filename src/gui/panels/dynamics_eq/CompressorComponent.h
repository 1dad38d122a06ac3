#pragma once

#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/MeteredEffectPanel.h"
#include "gui/panels/framework/qsExpandablePanelHost.h"

#include <array>
#include <memory>

namespace qs::dsp
{
class MultibandCompressor;
}

namespace qs::gui
{
class CompressorAdvancedPanel;

// The multiband compressor's panel ("comp" on the Pre page, "comp2" on the Post page). It edits
// one band at a time (Low, Mid, High or Master) on the same five dials and three switches; the
// bands it does not show join Randomize and Initialize through a group hook.
class CompressorComponent : public MeteredEffectPanel
{
public:
    explicit CompressorComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~CompressorComponent() override;

    // Binds the whole-compressor controls to prefix + suffix and the band controls to the Master
    // band. Returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::MultibandCompressor* compressorToShow,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);

    void randomise() override;
    void refreshFromParameters() override;
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void resized() override;
    void moved() override;
    void timerCallback() override;

    void setMultibandMode (int mode);
    void selectBand (int index);
    void randomiseAllBands (float amount);
    void initialiseAllBands();
    void toggleAdvancedPanel();

    int getShownBand() const noexcept { return shownBand; }
    int getMode() const noexcept { return mode; }
    juce::String bandPrefix (int band) const;
    CompressorAdvancedPanel* getAdvancedPanel() const;
    qs::qsExpandablePanelHost& getAdvancedHost() noexcept { return advancedHost; }

    qsRandomizableButton multibandButton;
    qsRandomizableComboBox bandBox;
    juce::TextButton soloButton{"S"};
    qs::qsRandomizationControlStrip bandStrip;
    qsRandomizableSlider thresholdSlider, ratioSlider, attackSlider, releaseSlider, makeupSlider;
    juce::Label autoLabel{{}, "auto:"};
    qsRandomizableButton autoAttackButton, programReleaseButton, autoMakeupButton;
    qs::gui::TwoValueRotarySlider crossoverSlider;
    qs::gui::SvgIconButton gearButton{"Advanced settings"};

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;

private:
    struct BandControl
    {
        juce::Component* control;
        const char* suffix;
    };
    std::array<BandControl, 8> bandControls();

    void showSelectedBand();
    void bindBandControls (int band);
    void updateEnabledState();
    void updateModeDimming();
    void onSoloClicked();

    qs::dsp::MultibandCompressor* compressor = nullptr;
    int shownBand = 3, mode = 0;
    int groupHookId = 0;
    bool attaching = false; // while attachToState binds, the mode switch does not re-lay out
    std::unique_ptr<juce::ButtonParameterAttachment> soloAttachment;
    qs::qsExpandablePanelHost advancedHost;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorComponent)
};
} // namespace qs::gui
