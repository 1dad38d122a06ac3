#pragma once

#include "gui/panels/tone/GraphicEQSeedsAction.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class qsCustomLookAndFeel;
class qsRandomizationManager;

namespace qs::dsp
{
class GraphicEQ;
}

namespace qs::gui
{
// The graphic EQ's curve on a logarithmic 20 Hz to 20 kHz axis with an automatic dB scale, the
// frequency grid, the analyser's spectra and the randomizable mark. Drawing sets the band nearest
// in octaves to the pointer; a whole stroke is one undo step "Draw EQ Curve". A right click
// toggles whether randomisation may change the curve; with alt it asks the owner to randomise it.
class GraphicEQCurveGraph : public juce::Component
{
public:
    static constexpr int points = 256;
    static constexpr int spectrumBins = 1024;

    GraphicEQCurveGraph();
    ~GraphicEQCurveGraph() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Sets the seed of the band nearest to the point's frequency from the point's dB value.
    void setSeedAtPoint (float x, float y);
    void updateRandomizableProperty();

    // The curve's dB values at the 256 points from 20 Hz to 20 kHz (closed-form bells); the
    // display range a peak needs.
    static std::array<float, points> computeCurve (qs::dsp::GraphicEQ& eq);
    static float rangeFor (float peakDb);
    float getDisplayRange() const noexcept { return displayRange; }
    bool isDrawing() const noexcept { return drawing; }

    std::function<void (const juce::MouseEvent&)> onAltRightClick;
    qs::dsp::GraphicEQ* eq = nullptr;
    juce::UndoManager* undoManager = nullptr;
    qsCustomLookAndFeel* lookAndFeel = nullptr;
    qsRandomizationManager* randomizationManager = nullptr;
    juce::String parameterId;
    std::array<float, spectrumBins> preSpectrum{}, postSpectrum{};
    int spectrumMode = 0; // 0 none, 1 pre, 2 post, 3 both

private:
    struct Plot
    {
        int m = 5, w = 0, h = 0;
        float y0 = 0.0f;
    };
    Plot plot() const;
    float xOfFrequency (const Plot& p, float frequency) const;
    void drawSpectrum (juce::Graphics& g, const Plot& p, const std::array<float, spectrumBins>& levels,
                       juce::Colour colour) const;

    std::unique_ptr<GraphicEQSeedsAction> pendingAction;
    bool drawing = false;
    float displayRange = 6.0f;
    float frozenRange = 0.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GraphicEQCurveGraph)
    JUCE_DECLARE_NON_COPYABLE (GraphicEQCurveGraph)
};

// A repaint of the graph for as long as it exists; an undo step may outlive its panel.
std::function<void()> repaintWhileAlive (GraphicEQCurveGraph& graph);
} // namespace qs::gui
