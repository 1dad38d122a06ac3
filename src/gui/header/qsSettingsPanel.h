#pragma once

#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsTextButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class qsCustomLookAndFeel;

namespace qs::gui
{
// The "Settings" overlay's content: one column of switches, choices, two sliders, the instance
// seed and the randomizable-state commands. It owns no setting: changes go to the settings store,
// a parameter, or one of its callbacks.
class qsSettingsPanel : public juce::Component
{
public:
    class ValueSlider : public juce::Slider
    {
    };

    struct Sections
    {
        bool parameterArt = true, looperLargeIcons = true, displaySignalLevels = true, checkForUpdates = true,
             looperMode = true, adaa = true, oversampling = true, uiScale = true, tooltips = true,
             randomize = true, randomizableState = true, tunerBase = false, renderer = false,
             smoothing = true, seed = false;
    };

    explicit qsSettingsPanel (qsCustomLookAndFeel* lookAndFeel);
    ~qsSettingsPanel() override;

    void setSections (const Sections& sections);
    const Sections& getSections() const noexcept { return sections; }
    juce::ToggleButton* addToggle (const juce::String& text, const juce::String& tooltip,
                                   std::function<void (bool)> onToggle);
    void bindSeedParameter (juce::RangedAudioParameter* parameter);
    // In design units; the overlay multiplies it by the UI scale.
    juce::Point<int> getPreferredSize() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // The scale box shows the scale the editor took; when that is less than the chosen one (the
    // display has no room for it), its tooltip says it is the largest that fits.
    void showUiScale (float taken, float chosen);

    // Fills the renderer choice from the renderers the framework offers the panel's window.
    void showRenderers (const juce::StringArray& renderers);

    // The UI-scale factors of the choice's ids 1 to 6.
    static constexpr float uiScaleFactors[6] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

    std::function<void (bool)> onParameterArtChanged, onLooperLargeIconsChanged, onDisplaySignalLevelsChanged,
        onCheckForUpdatesChanged, onAdaaChanged;
    std::function<void (int)> onLooperModeChanged, onOversamplingChanged, onTooltipModeChanged;
    std::function<void (float)> onUiScaleChanged;
    std::function<void()> onSaveRandomizableState, onLoadRandomizableState, onResetRandomizableState;

    juce::Label title, looperModeLabel, oversamplingLabel, uiScaleLabel, tooltipsLabel, randomizeLabel,
        rendererLabel, smoothingLabel, tunerBaseLabel, seedLabel, seedValue, randomizableStateLabel;
    juce::ToggleButton parameterArtToggle{"Parameter Art"}, looperLargeIconsToggle{"Looper Large Icons"},
        displaySignalLevelsToggle{"Display Signal Levels"},
        checkForUpdatesToggle{"Check For Updates On Startup"}, adaaToggle{"ADAA"};
    qsComboBox looperModeBox, oversamplingBox, uiScaleBox, tooltipsBox, randomizeBox, rendererBox;
    ValueSlider smoothingSlider;
    juce::Slider tunerBaseSlider;
    qsTextButton newSeedButton{"new seed"}, saveStateButton{"Save"}, loadStateButton{"Load"},
        resetStateButton{"Reset"};

    struct ExtraToggle : juce::ToggleButton
    {
        std::function<void (bool)> onToggle;
    };
    std::vector<std::unique_ptr<ExtraToggle>> extraToggles;

    // Commits a typed seed: digits only, limited to 0..999999; the label then shows the parameter.
    void commitSeedText (const juce::String& text);
    void drawNewSeed();

private:
    void layoutLabelledRow (juce::Rectangle<int>& area, juce::Label& label, juce::Component& control);
    void showSeedValue (float value);
    void setSeed (int seed);
    void smoothingChanged();

    qsCustomLookAndFeel* laf;
    Sections sections;
    std::unique_ptr<juce::ParameterAttachment> seedAttachment;
    juce::RangedAudioParameter* seedParameter = nullptr;
    bool draggingSmoothing = false;
};
} // namespace qs::gui
