#pragma once

#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/EqCurveOperations.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "gui/panels/framework/qsExpandablePanelHost.h"

#include <array>
#include <cstdint>

namespace qs::dsp
{
class EffectBase;
class ParametricEQ;
} // namespace qs::dsp

namespace qs::gui
{
class ParametricEQBandEditorPanel;

// The panel of one parametric EQ ("peq1" with the slot "eq1", or "peq2" with "eq2"), inside its
// EQ slot's selector: three knobs for the whole EQ, the spectrum display box, the band selector
// with its delete button, and the graph on which bands are added, dragged, re-shaped with the
// wheel and removed. Every gesture is one named undo step. The selected band opens the band
// editor below the panel.
class ParametricEQComponent : public RandomizableEffectComponent,
                              public qs::core::ClockedTimer,
                              public EqCurveOperations
{
public:
    explicit ParametricEQComponent (qsCustomLookAndFeel* lookAndFeel);
    ~ParametricEQComponent() override;

    void attachToState (qs::dsp::ParametricEQ* eq, juce::AudioProcessorValueTreeState* tree,
                        const juce::String& prefix, const juce::String& fftPrefix);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override;
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void applyTextBoxStyle() override;
    void setModulationManager (qs::modulation::qsModulationManager* manager) override;
    const ControlBinding* getControlBinding() const override { return &binding; }
    void timerCallback() override;

    // The band operations of the strip, the slot and the page.
    void initialiseBands();
    void randomiseBands (float amount);
    void initialiseEq() override { initialiseBands(); }
    void randomiseEq (float amount) override { randomiseBands (amount); }

    void selectBand (int index);
    void rebuildBandSelector();
    void syncBandSelector();
    void showBandEditor();
    void deleteSelectedBand();
    void initialiseSelectedBand (bool withModulation);
    void randomiseSelectedBand (float amount, bool withModulation);

    // Writes a band value in the parameter's units, snapped to its range, with host notification;
    // identifiers the tree lacks are skipped.
    void setBandParameter (int band, const juce::String& suffix, float value);
    int bandAt (juce::Point<int> position);
    void removeBandModulation (int band);
    void removeBandModulationUndoable (int band);
    void randomiseParameterModulation (qs::modulation::qsModulationManager* manager, const juce::String& id,
                                       float amount);

    float computeDisplayRange();
    juce::Rectangle<int> getGraphRepaintArea() const;
    juce::Rectangle<int> getGraphArea() const noexcept { return graphArea; }

    // The slot's switch is off: the band editor is veiled. The selector marks its inner panels;
    // the tick follows the mark.
    void setEffectDisabled (bool disabled);
    bool isEffectDisabled() const noexcept { return effectDisabled; }

    int getSelectedBand() const noexcept { return selectedBand; }
    int getHoveredBand() const noexcept { return hoveredBand; }
    float getDisplayRangeDb() const noexcept { return displayRangeDb; }
    bool isSpectrumActive() const noexcept { return spectrumActive; }
    const std::array<float, 1024>& getPreSpectrum() const noexcept { return preSpectrumDb; }
    const std::array<float, 1024>& getPostSpectrum() const noexcept { return postSpectrumDb; }
    int getCursorState() const noexcept { return cursorState; }
    ParametricEQBandEditorPanel* getBandEditor() const;
    qs::qsExpandablePanelHost& getBandEditorHost() noexcept { return bandEditorHost; }
    // A band handle's centre on the graph (with modulation applied).
    juce::Point<float> handleCentre (int band);

    qs::qsRandomizationControlStrip randomisationStrip;
    qsRandomizableComboBox fftModeBox;
    qsRandomizableSlider outputSlider, strengthSlider, globalQSlider;
    qsComboBox bandSelector;
    juce::TextButton deleteBandButton;

private:
    void createControls();
    void claimDisplay (qs::dsp::ParametricEQ* eq);
    void removeBand (int index);
    void beginGesture (const juce::String& name);
    void endGesture();
    float gainAtY (float y, float range);
    bool isRandomizable (const juce::String& id) const;
    juce::String bandId (const juce::String& suffix, int band) const;
    qs::modulation::qsModulationManager* controllerModulation() const;
    void repaintGraph() { repaint (getGraphRepaintArea()); }
    std::uint64_t computeStateHash();

    void drawGrid (juce::Graphics& g, juce::Rectangle<int> a);
    void drawSpectrum (juce::Graphics& g, juce::Rectangle<int> a);
    void drawResponseCurve (juce::Graphics& g, juce::Rectangle<int> a);
    void drawBandHandles (juce::Graphics& g, juce::Rectangle<int> a);

    bool effectDisabled = false;
    int groupHookId = 0;
    qs::qsExpandablePanelHost bandEditorHost;
    ControlBinding binding, modeBinding;
    qsCustomLookAndFeel* const laf;
    juce::MouseCursor addBandCursor;
    std::uint8_t cursorState = 0;
    juce::Rectangle<int> graphArea;
    std::array<float, 1024> preSpectrumDb{}, postSpectrumDb{};
    bool spectrumActive = false;
    int draggedBand = -1, hoveredBand = -1, selectedBand = -1;
    bool dragging = false;
    float displayRangeDb = 48.0f;
    float dragRangeDb = 0.0f;
    bool curveDirty = true;
    std::uint64_t lastStateHash = 0;
    qs::dsp::ParametricEQ* eq = nullptr;
    qs::dsp::ParametricEQ* displayedEq = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String prefix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParametricEQComponent)
};

// The EQ slot's parametric panel, constructed and bound to (prefix, slot prefix).
std::unique_ptr<RandomizableEffectComponent> makeParametricEQPanel (qsCustomLookAndFeel* lookAndFeel,
                                                                    juce::AudioProcessorValueTreeState* tree,
                                                                    const juce::String& prefix,
                                                                    const juce::String& slotPrefix,
                                                                    qs::dsp::EffectBase* effect);
} // namespace qs::gui
