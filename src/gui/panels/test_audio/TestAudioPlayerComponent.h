#pragma once

#include <memory>

#include "gui/foundation/BarSlider.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "gui/panels/looper/LooperWaveformComponent.h"
#include "gui/panels/test_audio/SourceLevelMeter.h"

namespace qs
{
class TestAudioPlayer;
}

namespace qs::gui
{
// Whole seconds of a time as minutes ":" two-digit seconds; negative times read 0:00.
juce::String formatMinutesSeconds (double seconds);

// The Input page's panel of the test-file player: the switch, the strip, the transport row whose
// buttons pulse the player's trigger parameters, load and save, the file button, the time, the
// waveform with its loop region, the volume bar and the player's level meter.
class TestAudioPlayerComponent : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    static constexpr int designWidth = 440, designHeight = 135;

    explicit TestAudioPlayerComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~TestAudioPlayerComponent() override;

    // The identifiers are fixed ("testPlayer" + suffix); returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::TestAudioPlayer* playerToUse,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& = {});

    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override;
    bool isEffectEnabled() const override { return enableButton.getToggleState(); }
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void applyTextBoxStyle() override;
    void setModulationManager (qs::modulation::qsModulationManager* manager) override;
    const ControlBinding* getControlBinding() const override { return &binding; }

    // Randomisation may replace the file only while this is on (the file button's right click).
    bool isFileRandomizable() const noexcept { return fileRandomizable; }
    void maybeLoadRandomFile (float amount);
    void updateTransportButtons();
    void updateSpeedButtons();
    void refreshFileLabel();
    void applyThemeColours();
    void chooseAudioFile();
    void saveRecording();
    void pulseTrigger (const juce::String& id);

    void visibilityChanged() override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override { applyThemeColours(); }
    void timerCallback() override;

    juce::GroupComponent frame;
    qsRandomizableButton enableButton;
    qs::qsRandomizationControlStrip strip;
    qsTextButton previousButton, reverseButton, recordButton, playButton, nextButton, halfSpeedButton,
        doubleSpeedButton, loadButton, saveButton;
    qsFileLabelButton fileButton;
    VerticalBar gainBar;
    juce::Label timeLabel;
    LooperWaveformComponent waveform;
    SourceLevelMeter meter;

private:
    void showHostContextMenu (const juce::String& id, juce::Point<int> screenPosition);
    juce::File startFolder() const;
    void loadChosen (const juce::File& chosen);
    void writeChosen (const juce::File& file);

    qsCustomLookAndFeel* const laf;
    qs::TestAudioPlayer* player = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    bool fileRandomizable = true;
    int shownSpeedStep = 2;
    ControlBinding binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestAudioPlayerComponent)
};

struct PanelContext;
struct PanelRow;
// The row's factory: the panel bound to the chain's player.
std::unique_ptr<RandomizableEffectComponent> makeTestPlayerPanel (const PanelContext& context,
                                                                  const PanelRow& row);
} // namespace qs::gui
