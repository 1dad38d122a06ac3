#pragma once

#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsGradientButton.h"
#include "gui/panels/framework/PanelLayout.h"

#include <functional>

class qsCustomLookAndFeel;
class qsRandomizationManager;

namespace qs::dsp
{
class WaveshaperCurve;
}

namespace qs::gui
{
// The square plot on the left of the curve editor, in pixels, and the mapping between its pixels
// and the curve's values (input along x, output up the y axis, both -1..1).
struct CurvePlot
{
    int x = 0, y = 0, width = 0, height = 0;

    float valueToX (float v) const noexcept { return (v + 1.0f) * 0.5f * (float)width + (float)x; }
    float valueToY (float v) const noexcept { return (1.0f - v) * 0.5f * (float)height + (float)y; }
    float xToValue (float px) const noexcept;
    float yToValue (float py) const noexcept;
    bool contains (float px, float py) const noexcept;
    bool isEmpty() const noexcept { return width < 1 || height < 1; }

    // The point a stroke starts on (truncated toward zero; may lie outside 0..1024).
    static int startIndex (float inputValue) noexcept;
    // The point a drag reaches (rounded, halves away from zero, within 0..1024).
    static int dragIndex (float inputValue) noexcept;
};

// The editor's parts for a size W x H: "plot", "preset" and "smooth".
NamedBounds waveshaperCurveEditorLayout (float uiScale, int width, int height);

// Smoothing passes for a click at v (0 at the button's left edge, 1 at its right): 1 to 9999.
int smoothingPassesAt (float v) noexcept;

// The multiband saturator's waveshaper curve: drawn with the mouse, set from a preset, smoothed.
// It edits the saturator's own curve and keeps no copy; strokes publish through the curve's own
// table hand-over, presets and smoothing go to the owner's job runner as jobs.
class WaveshaperCurveEditor : public juce::Component
{
public:
    using Job = std::function<void()>;

    explicit WaveshaperCurveEditor (qsCustomLookAndFeel* lookAndFeelToUse);
    ~WaveshaperCurveEditor() override;

    void setCurve (qs::dsp::WaveshaperCurve* curveToEdit);
    qs::dsp::WaveshaperCurve* getCurve() const noexcept { return curve; }
    // The preset box follows the curve's preset index.
    void refreshFromCurve();
    // The preset box's randomisation binding: the id "wsPreset" carries only the flag.
    void setRandomizationManager (qsRandomizationManager* manager, const juce::String& id,
                                  const juce::StringArray& groups, int defaultItemId);

    void presetChosen();
    void smoothClicked (float v);

    const CurvePlot& getPlot() const noexcept { return plot; }
    bool isDrawing() const noexcept { return drawing; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    // Called after every completed edit; empty unless the owner sets it.
    std::function<void()> onCurveEdited;
    // Decides when a preset or smoothing job runs; without it the editor runs jobs at once.
    std::function<void (Job)> jobRunner;

    qsRandomizableComboBox presetBox;
    qsGradientButton smoothButton{"smooth"};

private:
    void runJob (Job job);
    // The job bodies; they change the curve even when the editor is gone.
    Job presetJob (int preset);
    Job smoothingJob (int passes);
    void notifyCurveEdited();
    void paintGrid (juce::Graphics& g) const;
    void paintCurve (juce::Graphics& g) const;

    qs::dsp::WaveshaperCurve* curve = nullptr;
    qsCustomLookAndFeel* const laf;
    qsRandomizationManager* randomizationManager = nullptr;
    juce::MouseCursor drawingCursor;
    bool drawing = false;
    float lastX = 0.0f, lastY = 0.0f;
    CurvePlot plot;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveshaperCurveEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveshaperCurveEditor)
};
} // namespace qs::gui
