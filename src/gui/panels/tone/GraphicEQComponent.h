#pragma once

#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/EqCurveOperations.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "gui/panels/tone/GraphicEQCurveGraph.h"

#include <memory>

class qsCustomLookAndFeel;

namespace qs::core
{
struct EffectContext;
}

namespace qs::dsp
{
class EffectBase;
class GraphicEQ;
} // namespace qs::dsp

namespace qs::gui
{
// One graphic EQ of the Tone page ("geq1", "geq2") inside its slot's selector: strength, Q and
// output knobs, the band count, the analyser mode (the slot's "FFTMode", never randomised), the
// drawable curve, "Load IR" to fit the curve to an impulse response, "<" and ">" through the other
// files of that folder, and its own strip. The curve is the EQ's band seeds, changed through undo
// steps of its own ("Init EQ Curve", "Randomize EQ Curve", "Load IR", "Draw EQ Curve").
class GraphicEQComponent : public RandomizableEffectComponent,
                           public qs::core::ClockedTimer,
                           public EqCurveOperations
{
public:
    explicit GraphicEQComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~GraphicEQComponent() override;

    // Returns the identifiers it could not bind. The analyser mode is the slot prefix's ("eq1"),
    // or the EQ's own prefix's when the slot prefix is empty.
    juce::StringArray attachToState (qs::dsp::GraphicEQ* eqToShow, juce::AudioProcessorValueTreeState* state,
                                     const juce::String& idPrefix, const juce::String& slotPrefix = {});

    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override;
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void applyTextBoxStyle() override;
    void setModulationManager (qs::modulation::qsModulationManager* manager) override;
    const ControlBinding* getControlBinding() const override { return &binding; }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;

    // The curve changes, each one undo step (or a part of the open randomisation batch).
    void initialiseCurve();
    void randomiseCurve (float amount);
    void initialiseEq() override { initialiseCurve(); }
    void randomiseEq (float amount) override { randomiseCurve (amount); }
    void chooseIrFile();
    // False, with a "Load Failed" message and nothing changed, when no format reads the file or
    // it holds no samples.
    bool loadIrAndMatch (const juce::File& file);
    void loadAdjacentIr (int direction);
    void performCurveChange (const juce::String& name, const std::function<void()>& change);

    const juce::File& getCurrentIrFile() const noexcept { return currentIrFile; }
    const juce::String& getPrefix() const noexcept { return prefix; }
    qs::dsp::GraphicEQ* getEq() const noexcept { return eq; }

    // The children's places for a panel of the given width, with the "Load IR" button's width.
    static NamedBounds layout (Scaled scaled, int width, int loadIrWidth);
    static constexpr const char* matchPatterns = "*.wav;*.aiff;*.aif;*.flac";
    // The longest impulse response the match reads: its largest transform.
    static constexpr int longestMatch = 1 << 16;

    qs::qsRandomizationControlStrip strip;
    qsRandomizableSlider strengthSlider, qSlider;
    qsTextButton loadIrButton{"Load IR"}, previousIrButton{"<"}, nextIrButton{">"};
    qsRandomizableComboBox bandsBox;
    GraphicEQCurveGraph curveGraph;
    qsRandomizableSlider outputSlider;
    qsRandomizableComboBox fftModeBox;

private:
    juce::String groupKey() const;
    void setViewed (qs::dsp::GraphicEQ* newViewed);
    void setParameter (const juce::String& suffix, float value);

    qsCustomLookAndFeel* const laf;
    ControlBinding binding, slotBinding;
    std::array<float, GraphicEQCurveGraph::spectrumBins> preSpectrum{}, postSpectrum{};
    std::array<float, GraphicEQCurveGraph::points> shownCurve{}; // as last handed to the graph
    qs::dsp::GraphicEQ* eq = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String prefix;
    juce::File currentIrFile;
    qs::dsp::GraphicEQ* viewedEq = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicEQComponent)
};

// The selector's graphic panel: built, bound to the slot's EQ and styled.
std::unique_ptr<RandomizableEffectComponent>
makeGraphicEQPanel (qsCustomLookAndFeel* lookAndFeel, const qs::core::EffectContext& context,
                    const juce::String& prefix, const juce::String& slotPrefix, qs::dsp::EffectBase* effect);
} // namespace qs::gui
