#pragma once

#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/RenderingEngineFollower.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsComponentFader.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/header/VendorLink.h"
#include "gui/header/qsAbout.h"
#include "gui/header/qsSettingsPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class qsCustomLookAndFeel;
class qsDesktopTooltip;
class qsRandomizationController;
class qsRandomizationManager;
namespace qs::modulation
{
class qsModulationManager;
}

// The editor's header bar: preset buttons, undo and redo, the input gain with its meter, the global
// modulation sliders and randomisation strip, the tuner, learn and tooltip switches, the maker
// link, and the settings and about overlays. What it needs of the processor is handed in through
// setters and callbacks.
class qsHeader : public juce::Component, public qs::core::ClockedTimer
{
public:
    explicit qsHeader (qsCustomLookAndFeel* lookAndFeel);
    ~qsHeader() override;

    static constexpr int designWidth = 1400, designHeight = 930;
    // The height the editor gives the header at scale 1: two rows of controls.
    static constexpr int barHeight = 70;

    // Gives the strip the controller and the four sliders the manager whose flags they show.
    void attachRandomisation (qsRandomizationController* controller, qsRandomizationManager* manager);

    void attachToState (juce::AudioProcessorValueTreeState& state);
    void setGlobalModulationSource (qs::modulation::qsModulationManager* manager);
    void setTooltipWindow (qsDesktopTooltip* tooltip) { tooltipWindow = tooltip; }
    void setHostContextMenuCallback (std::function<void (juce::String, juce::Point<int>)> callback);

    void setParameterArtEnabled (bool on);
    void setAdaaEnabled (bool on);
    void setLooperLargeIcons (bool on);
    void setOversamplingFactor (int index);
    void setDisplaySignalLevels (bool on);
    void setCheckForUpdatesOnStartup (bool on);
    void setLooperMode (int mode);
    void setTooltipMode (int mode);
    // Undo and redo are dimmed, and say so, when the sounding snapshot has no step to take.
    void showUndoAvailability (bool canUndo, bool canRedo);
    void addSettingsToggle (const juce::String& text, const juce::String& tooltip,
                            std::function<bool()> getter, std::function<void (bool)> setter);

    void setPresetName (const juce::String& name);
    void setLearnProgress (bool learning, float progress);

    void showSettings();
    void showAbout();
    void applyUiScale (float factor);

    // The "Ratio" slider's text for a value.
    static juce::String ratioText (double value);

    // One tick of the input meter: reads both level sources (linear) and shows them in dB.
    void refreshInputMeter();
    void timerCallback() override { refreshInputMeter(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (bool)> onParameterArtChanged, onAdaaChanged, onLooperLargeIconsChanged,
        onDisplaySignalLevelsChanged, onCheckForUpdatesChanged, onTooltipsToggled;
    std::function<void (int)> onOversamplingChanged, onLooperModeChanged, onTooltipModeChanged;
    std::function<void()> onSaveRandomizableState, onLoadRandomizableState, onResetRandomizableState,
        onThemeEditorRequested, onPerformanceMonitorRequested;
    std::function<void()> onUndoClicked, onRedoClicked, onResetClicked, onCopyClicked, onPasteClicked,
        onTunerClicked, onLearnClicked, onLoadPresetClicked, onSavePresetClicked, onPreviousPresetClicked,
        onNextPresetClicked;
    // The input meter's sources: the input peak before and after the input gain, linear.
    std::function<float()> getInputLevelBeforeGain, getInputLevelAfterGain;

    qsTextButton previousPresetButton{"<"}, loadButton{"load"}, nextPresetButton{">"},
        savePresetButton{"save"}, undoButton{"undo"}, redoButton{"redo"}, resetButton{"reset"},
        copyButton{"c"}, pasteButton{"p"}, tunerButton{"tuner"}, learnButton{"learn"},
        tooltipsButton{"tooltips"}, settingsButton{"settings"}, aboutButton{"about"};
    qsRandomizableSlider rateSlider, ratioSlider, smoothSlider;
    // The editor ties this one to "inputGain"; the header only shows it.
    qsRandomizableSlider inputGainSlider;
    qs::qsLevelMeter inputMeterBeforeGain, inputMeterAfterGain;
    qs::qsRandomizationControlStrip randomizationStrip;
    qs::gui::VendorLink vendorLink;

    std::unique_ptr<qs::gui::qsSettingsPanel> settingsPanel;
    std::unique_ptr<qsModalOverlay> settingsOverlay;
    std::unique_ptr<qsAbout> about;
    std::unique_ptr<qsModalOverlay> aboutOverlay;
    qs::gui::qsSettingsPanel::Sections sections;

    // The values the settings panel shows.
    bool parameterArtEnabled = true, adaaEnabled = true, looperLargeIcons = false, displaySignalLevels = true,
         checkForUpdatesOnStartup = true;
    int oversamplingFactor = 2, looperMode = 1, tooltipMode = 0;

private:
    struct ExtraToggle
    {
        juce::String text, tooltip;
        std::function<bool()> getter;
        std::function<void (bool)> setter;
        juce::ToggleButton* button = nullptr;
    };

    void forward (const std::function<void()>& callback) const
    {
        if (callback)
            callback();
    }
    void connectSettingsPanel();
    juce::Component* overlayParent();

    qsCustomLookAndFeel* laf;
    qsDesktopTooltip* tooltipWindow = nullptr;
    qs::modulation::qsModulationManager* modulationSource = nullptr;
    juce::AudioProcessorValueTreeState* state = nullptr;
    std::function<void (juce::String, juce::Point<int>)> hostContextMenu;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> rateAttachment, ratioAttachment,
        smoothAttachment, tunerBaseAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> tunerAttachment;
    std::unique_ptr<ExtraToggle> extraToggle;
    qs::gui::RenderingEngineFollower renderingFollower{*this};
};
