/*
 * Draws the summed bells of a graphic EQ and turns pointer strokes into band seeds. Painting
 * computes the curve, picks a dB range from its peak and keeps it in displayRange, which the
 * pointer handling reads to turn a height into decibels. A left press snapshots the seeds and
 * freezes that range, drags write seeds straight into the EQ, and the release hands the finished
 * stroke to the undo manager. Both directions take their geometry from plot(), so the drawing and
 * pointer formulas must change together.
 */
#include "gui/panels/tone/GraphicEQCurveGraph.h"

#include "BinaryData.h"
#include "dsp/dynamics_eq/GraphicEQ.h"
#include "gui/foundation/SvgCursor.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationManager.h"

#include <cmath>

namespace qs::gui
{
namespace
{
const float lowLog = std::log10 (20.0f);
const float highLog = std::log10 (20000.0f);

// The axis covers three decades, so t = 1/3 gives 200 Hz and t = 2/3 gives 2 kHz.
float frequencyAt (float t)
{
    return std::pow (10.0f, lowLog + t * (highLog - lowLog));
}

float scaleOf (const qsCustomLookAndFeel* laf)
{
    return laf != nullptr ? laf->uiScale : 1.0f;
}

// Truncates to whole pixels: 5 units at a scale of 1.5 become 7.
int scaled (const qsCustomLookAndFeel* laf, float length)
{
    return (int)(length * scaleOf (laf));
}
} // namespace

std::function<void()> repaintWhileAlive (GraphicEQCurveGraph& graph)
{
    juce::WeakReference<GraphicEQCurveGraph> weak (&graph);
    // Captures the weak reference by value; once the graph is destroyed, get() returns null and
    // the call does nothing.
    return [weak]
    {
        if (auto* alive = weak.get())
            alive->repaint();
    };
}

GraphicEQCurveGraph::GraphicEQCurveGraph()
{
    setMouseCursor (createSvgCursor (BinaryData::PenCursor_svg, BinaryData::PenCursor_svgSize, 38, -1, -1,
                                     juce::Colours::black, juce::Colours::white));
}

GraphicEQCurveGraph::~GraphicEQCurveGraph() = default;

// The margin is taken from the left and top only. At scale 1 a component of 205 by 105 gives m =
// 5, w = 200, h = 100 and the 0 dB line at y0 = 55. Tiny components give sizes of zero, not
// negative ones; setSeedAtPoint tests for that before dividing.
GraphicEQCurveGraph::Plot GraphicEQCurveGraph::plot() const
{
    Plot p;
    p.m = lookAndFeel != nullptr ? scaled (lookAndFeel, 5.0f) : 5;
    p.w = std::max (0, getWidth() - p.m);
    p.h = std::max (0, getHeight() - p.m);
    p.y0 = (float)p.m + (float)p.h / 2.0f;
    return p;
}

// The inverse of frequencyAt, in pixels. The frequency must be above zero because of the
// logarithm.
float GraphicEQCurveGraph::xOfFrequency (const Plot& p, float frequency) const
{
    return (float)p.m + (float)p.w * (std::log10 (frequency) - lowLog) / (highLog - lowLog);
}

std::array<float, GraphicEQCurveGraph::points> GraphicEQCurveGraph::computeCurve (qs::dsp::GraphicEQ& eq)
{
    std::array<float, points> curve{};
    // The drawn curve includes modulation, whereas setSeedAtPoint divides by the plain target
    // value.
    const float strength = eq.strength.applyModulation (eq.strength.target.load());
    const float q = eq.q.applyModulation (eq.q.target.load());
    const int n = eq.getBandCount();
    const float* centres = eq.getBandFrequencies();
    const float* seeds = eq.getBandSeedValues();
    for (int i = 0; i < points; ++i)
    {
        const float f = frequencyAt ((float)i / (float)(points - 1));
        float sum = 0.0f;
        for (int b = 0; b < n; ++b)
        {
            const float gain = strength * seeds[b];
            // The negated comparison also skips a NaN gain, which would otherwise spoil the whole
            // sum.
            if (!(std::abs (gain) >= 0.001f))
                continue;
            // Zero at the band's centre and equal in size at equal octave distances. One octave
            // away it is 1.5, so with q = 1 a 6 dB band adds 6 / (1 + 2.25), about 1.85 dB.
            const float ratio = f / centres[b] - centres[b] / f;
            sum += gain / (1.0f + q * q * ratio * ratio);
        }
        curve[(size_t)i] = sum;
    }
    return curve;
}

// Returns the first step not below the peak: 6 stays at 6, 6.1 moves to 12, and anything above 512
// gets 1024.
float GraphicEQCurveGraph::rangeFor (float peakDb)
{
    for (const float range : {6.0f, 12.0f, 24.0f, 48.0f, 96.0f, 192.0f, 384.0f, 512.0f})
        if (!(range < peakDb))
            return range;
    return 1024.0f;
}

//==============================================================================
void GraphicEQCurveGraph::setSeedAtPoint (float x, float y)
{
    const auto p = plot();
    if (eq == nullptr || p.w <= 0 || p.h <= 0)
        return;
    // A pointer dragged past either side keeps editing the band nearest the axis end.
    const float t = juce::jlimit (0.0f, 1.0f, (x - (float)p.m) / (float)p.w);
    const float range = frozenRange > 0.0f ? frozenRange : displayRange;
    // Reverses paint's mapping, where the full range lies 0.45 of the height from the centre line.
    // With h = 200 and a range of 12, 45 pixels above the line means 6 dB.
    const float gain = (p.y0 - y) / (0.45f * (float)p.h) * range;
    const float strength = eq->strength.target.load();
    // A seed is a fraction of the strength: 6 dB at strength 12 gives 0.5, and heights beyond the
    // strength clamp to 1 or -1. The threshold keeps the division away from zero; at or below it
    // the seed is 0.
    const float seed = strength > 0.01f ? juce::jlimit (-1.0f, 1.0f, gain / strength) : 0.0f;
    eq->setBandSeedNearFrequency (frequencyAt (t), seed);
}

// paint reads this copied property, not the manager, so a flag changed elsewhere shows only after
// another call. Without a manager or an id the old value stays.
void GraphicEQCurveGraph::updateRandomizableProperty()
{
    if (randomizationManager != nullptr && parameterId.isNotEmpty())
        getProperties().set ("randomizable", randomizationManager->getFlags (parameterId).randomizable);
}

void GraphicEQCurveGraph::mouseDown (const juce::MouseEvent& e)
{
    if (eq == nullptr)
        return;
    // Right presses return before drawing is set, so a following drag changes nothing.
    if (e.mods.isRightButtonDown())
    {
        if (e.mods.isAltDown())
        {
            if (onAltRightClick)
                onAltRightClick (e);
            return;
        }
        if (randomizationManager != nullptr && parameterId.isNotEmpty())
        {
            randomizationManager->toggleRandomizable (parameterId);
            updateRandomizableProperty();
            repaint();
        }
        return;
    }
    // Must precede the first setSeedAtPoint, because the constructor records the seeds to restore.
    // Without an undo manager the stroke still draws but leaves no undo step.
    if (undoManager != nullptr)
        pendingAction =
            std::make_unique<GraphicEQSeedsAction> (*eq, "Draw EQ Curve", repaintWhileAlive (*this));
    drawing = true;
    // Holds the scale for the stroke; if it followed the growing peak, the same pointer height
    // would mean a different gain after each repaint.
    frozenRange = displayRange;
    setSeedAtPoint (e.position.x, e.position.y);
    repaint();
}

void GraphicEQCurveGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (!drawing)
        return;
    setSeedAtPoint (e.position.x, e.position.y);
    repaint();
}

void GraphicEQCurveGraph::mouseUp (const juce::MouseEvent&)
{
    if (pendingAction != nullptr && undoManager != nullptr)
    {
        // The seeds are already in the EQ, so perform writes the same values again; it is called
        // to register the step. The new transaction keeps the stroke apart from earlier edits, and
        // release() passes ownership to the undo manager.
        pendingAction->captureAfter();
        undoManager->beginNewTransaction ("Draw EQ Curve");
        undoManager->perform (pendingAction.release());
    }
    pendingAction.reset();
    drawing = false;
    frozenRange = 0.0f;
    repaint();
}

//==============================================================================
void GraphicEQCurveGraph::drawSpectrum (juce::Graphics& g, const Plot& p,
                                        const std::array<float, spectrumBins>& levels,
                                        juce::Colour colour) const
{
    // Callers must have checked eq for null, as paint does. The fallback rate keeps the bin
    // frequencies above zero.
    const double rate = eq->getSampleRate() > 0.0 ? eq->getSampleRate() : 44100.0;
    juce::Path shape;
    shape.startNewSubPath ((float)p.m, (float)(p.m + p.h));
    // Bin 0 is 0 Hz and has no place on a logarithmic axis. At 44100 Hz bin 1 lies near 21.5 Hz.
    for (int bin = 1; bin < spectrumBins; ++bin)
    {
        const auto f = (float)(bin * rate / 2048.0);
        if (f < 20.0f || f > 20000.0f)
            continue;
        // The plot's height spans 80 dB: a level of -20 reaches three quarters of the way up.
        const float level = juce::jlimit (-80.0f, 0.0f, levels[(size_t)bin]);
        shape.lineTo (xOfFrequency (p, f), (float)(p.m + p.h) - (level + 80.0f) / 80.0f * (float)p.h);
    }
    shape.lineTo ((float)(p.m + p.w), (float)(p.m + p.h));
    shape.closeSubPath();
    g.setColour (colour.withAlpha ((juce::uint8)0x26));
    g.fillPath (shape);
    g.setColour (colour.withAlpha ((juce::uint8)0x80));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void GraphicEQCurveGraph::paint (juce::Graphics& g)
{
    const auto* laf = lookAndFeel;
    const auto p = plot();
    const int labels = scaled (laf, 12.0f);
    const int bottom = getHeight();

    g.setColour (laf != nullptr ? laf->groupBkgColour : juce::Colour (0xffdedede));
    g.fillRect (p.m, p.m, p.w, std::max (0, p.h - labels));
    if (eq == nullptr)
        return;

    const auto curve = computeCurve (*eq);
    float peak = 0.0f;
    for (const float v : curve)
        peak = std::max (peak, std::abs (v));
    // A flat curve has a peak of 0 and so shows the smallest range, 6 dB.
    const float range = drawing && frozenRange > 0.0f ? frozenRange : rangeFor (peak);
    if (!(drawing && frozenRange > 0.0f))
        displayRange = range;

    const auto grid = laf != nullptr ? laf->graphGridColour : juce::Colour (0xff808080);
    const auto text = laf != nullptr ? laf->textColour : juce::Colour (0xff202020);
    g.setColour (grid);
    g.fillRect ((float)p.m, std::floor (p.y0), (float)p.w, 1.0f);

    // The look and feel's typeface, as every other text of the panel.
    const auto fontOf = [this, laf] (float height)
    {
        const auto h = (float)scaled (laf, height);
        return lookAndFeel != nullptr ? lookAndFeel->getFontWithHeight (h) : juce::Font (h);
    };
    g.setFont (fontOf (9.0f));
    const struct
    {
        float hz;
        const char* label;
    } marks[] = {{50.0f, "50"},   {100.0f, "100"}, {200.0f, "200"}, {500.0f, "500"},
                 {1000.0f, "1k"}, {2000.0f, "2k"}, {5000.0f, "5k"}, {10000.0f, "10k"}};
    for (const auto& mark : marks)
    {
        const float x = std::floor (xOfFrequency (p, mark.hz));
        // A component too short for the label strip gets no vertical lines, which would have zero
        // or negative height.
        if (bottom - labels > p.m)
        {
            g.setColour (grid.withAlpha (laf != nullptr ? laf->graphGridAlpha : 0.3f));
            g.fillRect (x, (float)p.m, 1.0f, (float)(bottom - labels - p.m));
        }
        g.setColour (text);
        drawTextMeasured (g, this, mark.label,
                          {(int)x - scaled (laf, 15.0f), bottom - labels, scaled (laf, 30.0f), labels},
                          juce::Justification::centred, false);
    }

    g.setFont (fontOf (10.0f));
    g.setColour (text);
    const int boxWidth = std::min (p.w, scaled (laf, 28.0f));
    const auto rangeText = juce::String ((int)range);
    drawTextMeasured (g, this, "+" + rangeText, {p.m, p.m, boxWidth, std::min (p.h, scaled (laf, 14.0f))},
                      juce::Justification::centredLeft, false);
    const int lowBox = std::min (p.h, scaled (laf, 24.0f));
    drawTextMeasured (g, this, "-" + rangeText,
                      {p.m, p.m + p.h - lowBox, boxWidth, std::min (lowBox, scaled (laf, 14.0f))},
                      juce::Justification::centredLeft, false);

    if (spectrumMode == 1 || spectrumMode == 3)
        drawSpectrum (g, p, preSpectrum,
                      laf != nullptr ? laf->visualizerLeftColour : juce::Colour (0xff007dc0));
    if (spectrumMode == 2 || spectrumMode == 3)
        drawSpectrum (g, p, postSpectrum,
                      laf != nullptr ? laf->visualizerRightColour : juce::Colour (0xffe76942));

    juce::Path line;
    for (int i = 0; i < points; ++i)
    {
        const float x = (float)p.m + (float)p.w * (float)i / (float)(points - 1);
        // Clamping matters while the range is frozen: a curve that outgrows it runs flat at 0.45
        // of the height instead of leaving the plot.
        const float y = p.y0 - 0.45f * (float)p.h * juce::jlimit (-1.0f, 1.0f, curve[(size_t)i] / range);
        if (i == 0)
            line.startNewSubPath (x, y);
        else
            line.lineTo (x, y);
    }
    g.setColour (laf != nullptr ? laf->graphLineColour : juce::Colour (0xff007dc0));
    g.strokePath (line, juce::PathStrokeType (2.0f));

    // A property that was never set reads as false, so no mark appears before
    // updateRandomizableProperty has stored one.
    if (laf != nullptr && (bool)getProperties()["randomizable"])
    {
        const float side = (float)p.h / 4.0f;
        const float thickness = std::max (1.0f, laf->uiScale * laf->markThickness);
        const float radius = std::min ({(float)p.w / 2.0f, (float)p.h / 2.0f, laf->getCornerRadius()});
        g.setColour (laf->randomizableColour);
        laf->drawRandomizeMark (g, {0.0f, 0.0f, side, side}, 0.0f, thickness, radius, {});
    }
}
} // namespace qs::gui
