#pragma once

#include "gui/foundation/BarSlider.h"
#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "gui/panels/tone/FormulaEditorPanel.h"
#include "gui/panels/tone/WaveshaperCurveEditor.h"

#include <functional>
#include <memory>

namespace qs::dsp
{
class MultibandSaturator;
}

namespace qs::core
{
class AudioActivity;
}

namespace qs::gui
{
// The crossover knob's value text before its " Hz": "333", "2.50 k".
juce::String formatCrossoverValue (double hz);

// The saturator panel's layout: "enable", "strip", "autoGain", "crossover", the groups "low",
// "mid", "high", "mix" and their bars ("low.0" to "low.3", "mix.0" to "mix.2"), "curve",
// "formula", "inputMeter", "outputMeter".
NamedBounds saturatorPanelLayout (float uiScale, int width, juce::Point<int> stripSize, int autoGainWidth);

// The tone stage's multiband saturator (identifiers "amp..."): switch, auto gain, strip, the
// crossover, four bars per band, three mix bars, the curve editor, the formula editor and two
// meters. Curve presets, smoothing and the strip's actions run inside the saturator's transition
// fade, so that they happen in silence.
class MultibandSaturatorComponent : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    struct BandGroup
    {
        explicit BandGroup (qsCustomLookAndFeel* lookAndFeel)
            : asymmetry (lookAndFeel), drive (lookAndFeel), wet (lookAndFeel), dry (lookAndFeel)
        {
        }
        juce::GroupComponent group;
        VerticalBar asymmetry, drive, wet, dry;
    };

    explicit MultibandSaturatorComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~MultibandSaturatorComponent() override;

    // The identifiers are fixed; the prefix is ignored. Returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::MultibandSaturator* saturatorToShow,
                                     juce::AudioProcessorValueTreeState* state,
                                     const juce::String& ignoredPrefix = {});

    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override { return {"global", "saturator", "tone"}; }
    bool isEffectEnabled() const override { return enableButton.getToggleState(); }
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void applyTextBoxStyle() override;
    const ControlBinding* getControlBinding() const override { return &binding; }

    // Hands the job to the saturator's transition fade: true when it took it, false (job dropped)
    // while a transition is pending.
    bool postToDsp (std::function<void()> job);
    // Without audio (none since preparation, or stalled), a pending fade is finished from the
    // panel's tick with the audio thread kept out, so that its change is not held back.
    void setAudioActivity (const qs::core::AudioActivity* activity) { audioActivity = activity; }
    // The parameter's default in its own units; 0 without the tree or the parameter.
    double getParameterDefault (const juce::String& id) const;

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Its slot's size on the Tone page, the full row less the margins.
    static constexpr int widthUnits = 1300, heightUnits = 135;

    juce::GroupComponent frame;
    qsRandomizableButton enableButton, autoGainButton;
    qs::qsRandomizationControlStrip strip;
    TwoValueRotarySlider crossover;
    BandGroup low, mid, high;
    juce::GroupComponent mixGroup;
    VerticalBar satMix, wsMix, formulaMix;
    std::unique_ptr<WaveshaperCurveEditor> curveEditor;
    FormulaEditorPanel formulaPanel;
    qs::qsLevelMeter inputMeter, outputMeter;

private:
    std::vector<ControlRow> controlTable();
    void runCurveJob (std::function<void()> job);
    void runStripAction (std::function<void()> action);
    void onStripRandomised();
    void onStripInitialised();
    // Whether a change must wait for the fade: only while the saturator runs.
    bool saturatorRunning() const;
    void finishFadeWithoutAudio();

    qs::dsp::MultibandSaturator* saturator = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    const qs::core::AudioActivity* audioActivity = nullptr;
    qsCustomLookAndFeel* const laf;
    ControlBinding binding;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultibandSaturatorComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultibandSaturatorComponent)
};

struct PanelContext;
struct PanelRow;
// The panel table's factory: the panel as every effect panel is built, and the processor's audio
// activity.
std::unique_ptr<RandomizableEffectComponent> makeSaturatorPanel (const PanelContext& context,
                                                                 const PanelRow& row);
} // namespace qs::gui
