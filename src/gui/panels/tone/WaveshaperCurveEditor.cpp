/*
 * Lets the user draw, preset or smooth a waveshaper curve that belongs to someone else, and shows
 * the result. Strokes change the curve directly from the mouse handlers, while presets and
 * smoothing are wrapped as jobs that the owner's runner may run later. Both paths end in
 * notifyCurveEdited, which brings the preset box in line with the curve and then tells the owner.
 * Changes that come from the curve itself arrive through its onChange callback and are posted to
 * the message thread. CurvePlot, filled in by resized, is the one mapping that both the mouse
 * handlers and the painting use.
 */
#include "gui/panels/tone/WaveshaperCurveEditor.h"

#include "BinaryData.h"
#include "dsp/dynamics_eq/WaveshaperCurve.h"
#include "gui/foundation/SvgCursor.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationManager.h"

#include <cmath>

namespace qs::gui
{
// The clamp lets a drag leave the plot and still give a valid input. With x 2 and width 200, pixel
// 102 maps to 0.
float CurvePlot::xToValue (float px) const noexcept
{
    if (width <= 0)
        return -1.0f;
    return juce::jlimit (-1.0f, 1.0f, (px - (float)x) / (float)width * 2.0f - 1.0f);
}

float CurvePlot::yToValue (float py) const noexcept
{
    // Pixels grow downwards and values upwards, so the top edge is +1; a plot without height also
    // reads as +1.
    if (height <= 0)
        return 1.0f;
    return juce::jlimit (-1.0f, 1.0f, 1.0f - (py - (float)y) / (float)height * 2.0f);
}

bool CurvePlot::contains (float px, float py) const noexcept
{
    // The right and bottom edges are excluded, so neighbouring areas would not both claim a pixel
    // on the border.
    return px >= (float)x && px < (float)(x + width) && py >= (float)y && py < (float)(y + height);
}

int CurvePlot::startIndex (float inputValue) noexcept
{
    // Truncation and rounding differ near a point's upper side: 0.9995 gives 1023 here and 1024 in
    // dragIndex.
    return (int)((inputValue + 1.0f) * 512.0f);
}

int CurvePlot::dragIndex (float inputValue) noexcept
{
    return juce::jlimit (0, 1024, (int)std::round ((inputValue + 1.0f) * 512.0f));
}

NamedBounds waveshaperCurveEditorLayout (float uiScale, int width, int height)
{
    const Scaled s (uiScale);
    const auto rounded = [uiScale] (float n) { return (int)std::nearbyint (n * uiScale); };
    const int side = height - 4;
    // At scale 1, a size of 200 x 100 gives a plot side of 96 and a column of 91 starting at 107,
    // which leaves 2 pixels free on the right.
    const int column = (width - height - 5 <= 0) ? 0 : juce::jmax (0, width - height - 9);
    const int usable = juce::jmax (height - 4, 0);
    const int boxHeight = juce::jmin (usable, s (22.0f));
    const int rest = usable - boxHeight;
    const int gap = juce::jmin (rest, s (4.0f));
    NamedBounds b;
    b.add ("plot", {2, 2, side, side});
    b.add ("preset", {height + 7, 2, column, boxHeight});
    // The button takes what is left under the preset box. In the 200 x 100 example it sits at
    // (111, 28) and is 87 x 18; the min and max calls shrink it to nothing before a size could go
    // negative.
    b.add ("smooth",
           {height + 7 + rounded (4.0f), 2 + boxHeight + gap, juce::jmax (column - rounded (4.0f), 0),
            juce::jmin (rest - gap, s (22.0f) - rounded (4.0f))});
    return b;
}

int smoothingPassesAt (float v) noexcept
{
    const float u = juce::jlimit (0.0f, 1.0f, v);
    // The fourth power keeps most of the button's width for light smoothing: the middle, 0.5,
    // gives 1 + 624 = 625 passes, and the right edge 9999.
    return 1 + (int)(9998.0f * u * u * u * u);
}

WaveshaperCurveEditor::WaveshaperCurveEditor (qsCustomLookAndFeel* lookAndFeelToUse) : laf (lookAndFeelToUse)
{
    // Item ids are the preset index plus one, because a JUCE combo box uses id 0 for no selection.
    // Presets without a name are left out, but the others keep their ids, so the conversion by one
    // holds everywhere.
    for (int i = 0; i <= qs::dsp::WaveshaperCurve::customPreset; ++i)
        if (const auto name = qs::dsp::WaveshaperCurve::getPresetName (i); name.isNotEmpty())
            presetBox.addItem (name, i + 1);
    presetBox.setSelectedId (2, juce::dontSendNotification);
    presetBox.setTooltip ("Waveshaper curve preset - or draw a custom curve on the graph");
    presetBox.onChange = [this] { presetChosen(); };
    addAndMakeVisible (presetBox);

    drawingCursor = createSvgCursor (BinaryData::PenCursor_svg, BinaryData::PenCursor_svgSize, 38, -1, -1,
                                     juce::Colour (0xff000000), juce::Colour (0xff000000));

    smoothButton.lookAndFeel = laf;
    smoothButton.fillColour = juce::Colour (0xff64c8ff);
    smoothButton.setTooltip ("Click left for subtle smoothing, right for heavy smoothing");
    smoothButton.setOnClick ([this] (float v) { smoothClicked (v); });
    addAndMakeVisible (smoothButton);
}

WaveshaperCurveEditor::~WaveshaperCurveEditor() = default;

void WaveshaperCurveEditor::setCurve (qs::dsp::WaveshaperCurve* curveToEdit)
{
    // The curve is not owned: it must stay alive while it is set here or while a job made for it
    // is still waiting. Null detaches the editor, and the edit handlers then do nothing.
    curve = curveToEdit;
    if (curve != nullptr)
    {
        curve->editMode = 1;
        // Selected without a notification, since a normal selection would run presetChosen and
        // overwrite the curve just attached.
        presetBox.setSelectedId (curve->presetType + 1, juce::dontSendNotification);
        // A stored sound may be applied on any thread; the refresh runs on the message thread.
        curve->onChange = [weak = juce::WeakReference<WaveshaperCurveEditor> (this)]
        {
            // The weak reference is tested when the posted call runs, so an editor deleted in the
            // meantime is skipped.
            juce::MessageManager::callAsync (
                [weak]
                {
                    if (auto* editor = weak.get())
                        editor->refreshFromCurve();
                });
        };
    }
    repaint();
}

void WaveshaperCurveEditor::refreshFromCurve()
{
    if (curve != nullptr)
        presetBox.setSelectedId (curve->presetType + 1, juce::dontSendNotification);
    repaint();
}

void WaveshaperCurveEditor::setRandomizationManager (qsRandomizationManager* manager, const juce::String& id,
                                                     const juce::StringArray& groups, int defaultItemId)
{
    randomizationManager = manager;
    presetBox.randomizationManager = manager;
    presetBox.setParameterId (id);
    presetBox.groups = groups;
    presetBox.defaultValue = defaultItemId;
    // Comes last, after the manager, id, groups and default value have been set on the box.
    presetBox.updateRandomizableProperty();
}

void WaveshaperCurveEditor::notifyCurveEdited()
{
    // The box is corrected silently; a notification here would start another preset job from
    // within the end of an edit. The owner's callback follows, so it finds the box and the curve
    // in agreement.
    if (curve != nullptr && presetBox.getSelectedId() != curve->presetType + 1)
        presetBox.setSelectedId (curve->presetType + 1, juce::dontSendNotification);
    if (onCurveEdited)
        onCurveEdited();
}

WaveshaperCurveEditor::Job WaveshaperCurveEditor::presetJob (int preset)
{
    // The job keeps the curve that was set when it was made, so a later setCurve does not redirect
    // it. The curve changes first and the editor is told afterwards, if it still exists.
    return [weak = juce::WeakReference<WaveshaperCurveEditor> (this), target = curve, preset]
    {
        target->setPreset (preset);
        if (auto* editor = weak.get())
        {
            editor->notifyCurveEdited();
            juce::MessageManager::callAsync (
                [weak]
                {
                    if (auto* e = weak.get())
                        e->repaint();
                });
        }
    };
}

WaveshaperCurveEditor::Job WaveshaperCurveEditor::smoothingJob (int passes)
{
    // Built like presetJob: the target curve and the pass count are fixed now, whenever the runner
    // gets to the job.
    return [weak = juce::WeakReference<WaveshaperCurveEditor> (this), target = curve, passes]
    {
        target->smooth (passes);
        if (auto* editor = weak.get())
        {
            editor->notifyCurveEdited();
            juce::MessageManager::callAsync (
                [weak]
                {
                    if (auto* e = weak.get())
                        e->repaint();
                });
        }
    };
}

void WaveshaperCurveEditor::runJob (Job job)
{
    // A runner takes over the job completely, and the job posts its own repaint. Without one the
    // job has finished by the time this method returns.
    if (jobRunner)
    {
        jobRunner (std::move (job));
        return;
    }
    job();
    repaint();
}

void WaveshaperCurveEditor::presetChosen()
{
    if (curve == nullptr)
        return;
    const int preset = presetBox.getSelectedId() - 1;
    // An empty selection has id 0 and arrives here as -1.
    if (preset < 0 || preset > qs::dsp::WaveshaperCurve::customPreset)
        return;
    runJob (presetJob (preset));
}

void WaveshaperCurveEditor::smoothClicked (float v)
{
    if (curve == nullptr)
        return;
    runJob (smoothingJob (smoothingPassesAt (v)));
}

void WaveshaperCurveEditor::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (plot.contains (e.position.x, e.position.y) ? drawingCursor
                                                               : juce::MouseCursor::NormalCursor);
}

void WaveshaperCurveEditor::mouseDown (const juce::MouseEvent& e)
{
    // A stroke can start only inside the plot; mouseDrag depends on the drawing flag and the last
    // position set below.
    if (curve == nullptr || plot.isEmpty() || !plot.contains (e.position.x, e.position.y))
        return;
    drawing = true;
    lastX = plot.xToValue (e.position.x);
    lastY = plot.yToValue (e.position.y);
    const int i = CurvePlot::startIndex (lastX);
    if (i >= 0 && i <= 1024)
        curve->setPoint (i, lastY);
    repaint();
}

void WaveshaperCurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (curve == nullptr || !drawing)
        return;
    // Positions outside the plot are clamped to its edge, so the stroke goes on along the border.
    const float nx = plot.xToValue (e.position.x), ny = plot.yToValue (e.position.y);
    const int i0 = CurvePlot::dragIndex (lastX), i1 = CurvePlot::dragIndex (nx);
    // A line fills in the points that the mouse jumped over. In a plot 256 pixels wide, one pixel
    // already spans 4 points. Movement within one point just sets its value.
    if (i0 == i1)
        curve->setPoint (i1, ny);
    else
        curve->drawLine (lastX, lastY, nx, ny);
    lastX = nx;
    lastY = ny;
    repaint();
}

void WaveshaperCurveEditor::mouseUp (const juce::MouseEvent&)
{
    if (curve == nullptr)
        return;
    // The owner hears of a stroke once, when it ends. The flag is cleared afterwards, so isDrawing
    // is still true during onCurveEdited.
    if (drawing)
        notifyCurveEdited();
    drawing = false;
}

void WaveshaperCurveEditor::resized()
{
    const auto b =
        waveshaperCurveEditorLayout (laf != nullptr ? laf->uiScale : 1.0f, getWidth(), getHeight());
    const auto p = b["plot"];
    plot = {p.getX(), p.getY(), p.getWidth(), p.getHeight()};
    presetBox.setBounds (b["preset"]);
    smoothButton.setBounds (b["smooth"]);
}

void WaveshaperCurveEditor::paint (juce::Graphics& g)
{
    if (plot.isEmpty() || laf == nullptr)
        return;
    const juce::Rectangle<int> area (plot.x, plot.y, plot.width, plot.height);
    // The clip comes before the fill so that background, grid and curve all stay within the panel
    // shape.
    laf->clipToPanel (g, area.toFloat());
    g.setColour (laf->trackColour);
    g.fillRect (area);
    paintGrid (g);
    paintCurve (g);
}

void WaveshaperCurveEditor::paintGrid (juce::Graphics& g) const
{
    const auto grid = laf->graphGridColour;
    // The cast selects the withAlpha overload that takes 0 to 255; the float overload expects 0 to
    // 1.
    g.setColour (
        grid.withAlpha ((juce::uint8)juce::jlimit (0, 255, (int)std::lround (laf->graphGridAlpha * 255.0f))));
    for (const float v : {-0.5f, 0.5f})
    {
        g.fillRect ((int)plot.valueToX (v), plot.y, 1, plot.height);
        g.fillRect (plot.x, (int)plot.valueToY (v), plot.width, 1);
    }
    // The diagonal is the curve that leaves the signal unchanged, output equal to input.
    g.drawLine ((float)plot.x, (float)(plot.y + plot.height), (float)(plot.x + plot.width), (float)plot.y,
                1.0f);
    g.setColour (grid);
    g.fillRect ((int)(0.5f * (float)plot.width + (float)plot.x), plot.y, 1, plot.height);
    g.fillRect (plot.x, (int)(0.5f * (float)plot.height + (float)plot.y), plot.width, 1);
}

void WaveshaperCurveEditor::paintCurve (juce::Graphics& g) const
{
    // With nothing to redraw, building the path would be wasted work.
    if (curve == nullptr || g.getClipBounds().isEmpty())
        return;
    const auto& points = curve->getPoints();
    juce::Path path;
    for (int i = 0; i < qs::dsp::WaveshaperCurve::numPoints; ++i)
    {
        // Point i stands for input i / 512 - 1, so point 512 lies in the middle of the plot.
        const float px = (float)i / 1024.0f * (float)plot.width + (float)plot.x;
        const float py = plot.valueToY (points[(size_t)i]);
        if (i == 0)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }
    g.setColour (laf->graphLineColour);
    g.strokePath (path, juce::PathStrokeType (2.0f));
}
} // namespace qs::gui
