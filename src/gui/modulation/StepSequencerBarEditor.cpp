/*
 * Draws and edits a modulation pattern as bars, ramps, a freehand pencil curve or a curve of
 * nodes. Bars and ramps share the step records, while the pencil and node curves have data of
 * their own, so switching the mode loses nothing. A press chooses a drag kind, later drag events
 * continue that kind, and edits made here end in changed(), which repaints and tells the owner.
 * Splitting a step is left to the owner through onSplitStep. Mouse handling and painting both
 * derive their positions from getPlotArea, so a change there moves both together.
 */
#include "gui/modulation/StepSequencerBarEditor.h"

#include "BinaryData.h"
#include "dsp/voice/ScaleTables.h"
#include "gui/foundation/SvgCursor.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/ModulationMapping.h"
#include "modulation/qsRandomizationManager.h"

#include <cmath>

namespace qs::gui
{
using qs::modulation::ModulationStep;
using qs::modulation::shapeCurve;

namespace
{
int pieceCount (const ModulationStep& s)
{
    // Clamping on each read means a record with a split of 0 counts as undivided, and loops over
    // the pieces stop at the sixth.
    return juce::jlimit (1, 6, (int)s.split);
}

juce::Colour scaledAlpha (juce::Colour c, float factor)
{
    // Scales the colour's own alpha, so a translucent colour gets fainter still: 128 at 0.35
    // becomes 45. The cap stops factors above 1 from wrapping round in eight bits.
    return c.withAlpha ((juce::uint8)juce::jmin (255, juce::roundToInt (c.getAlpha() * factor)));
}

struct BrushPoint
{
    float x, y;
};

// The stamp of each brush: (position across the cell, level), level 1 = the mouse level.
const std::vector<BrushPoint>& brushShape (int brush)
{
    // Entry 0 is empty because brush 0 draws freehand. The last shape has two points at 0.5, which
    // makes a vertical drop halfway across the cell.
    static const std::vector<BrushPoint> shapes[6] = {{},
                                                      {{0, 1}, {1, 1}},
                                                      {{0, 1}, {1, 0}},
                                                      {{0, 0}, {1, 1}},
                                                      {{0, 0}, {0.5f, 1}, {1, 0}},
                                                      {{0, 1}, {0.5f, 1}, {0.5f, 0}, {1, 0}}};
    return shapes[juce::jlimit (0, 5, brush)];
}

// Interpolates between the two points around u. The list needs at least two points; stampBrush
// returns for brush 0 before getting here. On the last shape u = 0.5 still gives 1, and anything
// just above it gives 0.
float brushLevel (const std::vector<BrushPoint>& pts, float u)
{
    size_t j = 1;
    while (j < pts.size() - 1 && u > pts[j].x)
        ++j;
    const auto& a = pts[j - 1];
    const auto& b = pts[j];
    // Two points at the same x would otherwise divide by zero.
    if (b.x - a.x <= 0.000001f)
        return b.y;
    const float f = juce::jlimit (0.0f, 1.0f, (u - a.x) / (b.x - a.x));
    return a.y + (b.y - a.y) * f;
}
} // namespace

StepSequencerBarEditor::StepSequencerBarEditor()
{
    pencil.fill (0.5f);
    qs::modulation::initCurveNodes (nodes);
    // The editor takes the clicks itself and lets no child component receive them.
    setInterceptsMouseClicks (true, false);
}

StepSequencerBarEditor::~StepSequencerBarEditor() = default;

// Call it after the data has been updated, because onChange may read the pattern back through the
// getters at once.
void StepSequencerBarEditor::changed()
{
    repaint();
    if (onChange)
        onChange();
}

//==============================================================================
void StepSequencerBarEditor::setMode (int newMode)
{
    // The pen cursor is built on the first switch to Pencil and then kept, so the SVG is rendered
    // at most once per editor.
    if (newMode == Pencil && !pencilCursorMade)
    {
        pencilCursor = createSvgCursor (BinaryData::PenCursor_svg, BinaryData::PenCursor_svgSize, 38, -1, -1,
                                        juce::Colours::black, juce::Colours::black);
        pencilCursorMade = true;
    }
    // Set outside the comparison below, so the cursor is right even when the first call names the
    // mode already in use.
    setMouseCursor (newMode == Pencil ? pencilCursor : juce::MouseCursor::NormalCursor);
    if (newMode != mode)
    {
        mode = newMode;
        repaint();
    }
}

void StepSequencerBarEditor::setNumSteps (int n)
{
    // Within this class numSteps is the shown length, while qs::modulation::numSteps is the number
    // of stored slots. Shortening the pattern hides steps without clearing them.
    n = juce::jlimit (1, 64, n);
    if (n != numSteps)
    {
        numSteps = n;
        repaint();
    }
}

void StepSequencerBarEditor::setPencilGrid (int divisions)
{
    divisions = juce::jlimit (1, 64, divisions);
    if (divisions != pencilGrid)
    {
        pencilGrid = divisions;
        repaint();
    }
}

void StepSequencerBarEditor::setBrush (int newBrush)
{
    newBrush = juce::jlimit (0, 5, newBrush);
    if (newBrush != brush)
    {
        brush = newBrush;
        repaint();
    }
}

void StepSequencerBarEditor::setPolarity (int newPolarity)
{
    if (newPolarity != polarity)
    {
        polarity = newPolarity;
        repaint();
    }
}

void StepSequencerBarEditor::setSmoothing (float amount)
{
    // The amount is a time constant measured in steps, as drawSmoothingPreview uses it; 0 turns
    // the preview off.
    amount = juce::jlimit (0.0f, 9.0f, amount);
    if (std::abs (amount - smoothing) > 0.0001f)
    {
        smoothing = amount;
        repaint();
    }
}

void StepSequencerBarEditor::setQuantize (bool enabled, int scale, int range)
{
    // A range of 0 or less becomes 1, so the snapping and the scale lines can divide by it.
    if (range < 2)
        range = 1;
    if (enabled != quantizeEnabled || scale != quantizeScale || range != quantizeRange)
    {
        quantizeEnabled = enabled;
        quantizeScale = scale;
        quantizeRange = range;
        repaint();
    }
}

void StepSequencerBarEditor::setColours (juce::Colour background, juce::Colour line, juce::Colour fill,
                                         juce::Colour smoothingLine, juce::Colour guide,
                                         juce::Colour playheadLine)
{
    backgroundColour = background;
    lineColour = line;
    fillColour = fill;
    smoothingColour = smoothingLine;
    guideColour = guide;
    playheadColour = playheadLine;
    repaint();
}

void StepSequencerBarEditor::setPlayhead (float position)
{
    // Tiny movements are ignored to save repaints. A negative position is kept as it is, and paint
    // then draws no playhead.
    if (std::abs (position - playhead) <= 0.0001f)
        return;
    playhead = position;
    repaint();
}

void StepSequencerBarEditor::setValueFormatter (std::function<juce::String (int, float)> formatter)
{
    // An empty formatter switches the labels off: hasFormatter turns false and paint skips
    // drawValueLabels, which calls the formatter unchecked.
    valueFormatter = std::move (formatter);
    hasFormatter = (bool)valueFormatter;
    repaint();
}

void StepSequencerBarEditor::setRandomization (qsRandomizationManager* manager,
                                               const juce::String& identifier)
{
    // A null manager or an empty identifier is allowed: a right press then acts as an ordinary
    // edit, and paint shows the randomize mark as long as there is a custom look and feel.
    randomization = manager;
    randomizeId = identifier;
}

ModulationStep StepSequencerBarEditor::getStep (int index) const
{
    if (index < 0 || index >= qs::modulation::numSteps)
        return {};
    return steps[(size_t)index];
}

void StepSequencerBarEditor::setStep (int index, const ModulationStep& step)
{
    // The limit is the stored capacity rather than the shown length, so hidden steps can be loaded
    // too. The record is stored unclamped; pieceCount corrects its split when it is read.
    if (index < 0 || index >= qs::modulation::numSteps)
        return;
    steps[(size_t)index] = step;
    repaint();
}

float StepSequencerBarEditor::getPencilValue (int index) const
{
    // The fallback is the same middle level the constructor fills the curve with.
    if (index < 0 || index >= qs::modulation::numPencilPoints)
        return 0.5f;
    return pencil[(size_t)index];
}

void StepSequencerBarEditor::setPencilValue (int index, float value)
{
    if (index < 0 || index >= qs::modulation::numPencilPoints)
        return;
    pencil[(size_t)index] = juce::jlimit (0.0f, 1.0f, value);
    repaint();
}

// Each pass blends every inner point with its neighbours, so 0, 1, 0 gives 0.5 in the middle. The
// two end points are never changed.
void StepSequencerBarEditor::smoothPencil (int passes)
{
    for (int pass = 0; pass < passes; ++pass)
    {
        // The pass reads from a copy; working in place would feed already smoothed points into the
        // next one and skew the curve to one side.
        const auto old = pencil;
        for (size_t i = 1; i < pencil.size() - 1; ++i)
            pencil[i] = 0.25f * old[i - 1] + 0.5f * old[i] + 0.25f * old[i + 1];
    }
    changed();
}

void StepSequencerBarEditor::setNodes (
    const qs::modulation::CurveNode (&newNodes)[qs::modulation::maxCurveNodes], int count, bool link)
{
    // The full array is taken over, while the count is held to at least 2 because the segment code
    // needs a node at both ends. The link flag is stored without levelling the ends, unlike
    // setLinkEnds.
    std::copy (std::begin (newNodes), std::end (newNodes), std::begin (nodes));
    nodeCount = juce::jlimit (2, qs::modulation::maxCurveNodes, count);
    linkEnds = link;
    repaint();
}

void StepSequencerBarEditor::setLinkEnds (bool link)
{
    if (link == linkEnds)
        return;
    linkEnds = link;
    // Linking pulls the last node to the first one's level. Unlinking leaves both where they are.
    if (linkEnds)
        nodes[nodeCount - 1].y = nodes[0].y;
    changed();
}

//==============================================================================
juce::Rectangle<float> StepSequencerBarEditor::getPlotArea() const
{
    // The inset leaves room for the frame and the randomize mark. With a scale and a mark
    // thickness of 1 it is 5, so a component 200 wide has its plot from x = 5 to 199. A tiny
    // component gives a size of 0, which is why callers test the width or height before dividing.
    float inset = 6.0f;
    if (customLookAndFeel != nullptr)
    {
        const float s = customLookAndFeel->uiScale;
        inset = 1.0f + 3.0f * s + juce::jmax (s * customLookAndFeel->markThickness, 1.0f);
    }
    const float w = juce::jmax (juce::jmax (getWidth() - 2, 0) + 1.0f - inset, 0.0f);
    const float h = juce::jmax (juce::jmax (getHeight() - 2, 0) + 1.0f - inset, 0.0f);
    return {inset, inset, w, h};
}

float StepSequencerBarEditor::mouseValue (float y) const
{
    const auto plot = getPlotArea();
    if (plot.getHeight() < 1.0f)
        return 0.0f;
    // Screen y grows downwards, so the value is measured from the bottom edge. A pointer above or
    // below the plot gives 1 or 0, which lets a drag run past the edge.
    return juce::jlimit (0.0f, 1.0f, (plot.getBottom() - y) / plot.getHeight());
}

int StepSequencerBarEditor::stepAt (float x) const
{
    const auto plot = getPlotArea();
    if (plot.getWidth() < 1.0f)
        return 0;
    // With 16 steps on a plot 320 wide, a point 50 from its left edge gives 2.5 and so step 2.
    // Positions outside the plot fall on the first or last step.
    return juce::jlimit (0, numSteps - 1, (int)((x - plot.getX()) / plot.getWidth() * (float)numSteps));
}

StepSequencerBarEditor::StepSpan StepSequencerBarEditor::stepSpan (int step) const
{
    const auto plot = getPlotArea();
    const float width = plot.getWidth() / (float)numSteps;
    return {plot.getX() + (float)step * width, width};
}

float StepSequencerBarEditor::levelToY (float v) const
{
    const auto plot = getPlotArea();
    return plot.getBottom() - juce::jlimit (0.0f, 1.0f, v) * plot.getHeight();
}

// Converts a stored level to semitones, moves it to a note of the scale and converts it back.
// Bipolar 0.8 with a range of 12 is 7.2 semitones; if the scale yields 7, the result is about
// 0.79.
float StepSequencerBarEditor::snapValue (float v) const
{
    const int r = quantizeRange;
    if (!quantizeEnabled || r < 1)
        return v;
    const bool bipolar = isBipolar();
    const float semitones = bipolar ? (float)r * (2.0f * v - 1.0f) : (float)r * v;
    // The clamp comes after the scale lookup, because the nearest scale note can lie outside the
    // range.
    const int snapped =
        juce::jlimit (bipolar ? -r : 0, r, qs::modulation::quantizeToScale (semitones, quantizeScale));
    float x = (float)snapped / (float)r;
    if (bipolar)
        x = (x + 1.0f) / 2.0f;
    return juce::jlimit (0.0f, 1.0f, x);
}

// The level at fraction u of a step, shared by the bars, the labels and the smoothing preview.
// Outside Ramp only the start levels count. With 4 pieces, u = 0.6 falls into piece 2 at t = 0.4.
float StepSequencerBarEditor::valueAt (int step, float u) const
{
    const auto& s = steps[(size_t)juce::jlimit (0, qs::modulation::numSteps - 1, step)];
    const int n = pieceCount (s);
    if (n == 1)
        return mode == Ramp ? s.start + (s.end - s.start) * shapeCurve (u, s.curve) : s.start;
    // Holding u just below 1 keeps the step's right edge in its last piece.
    const int k = juce::jmin ((int)((float)n * juce::jlimit (0.0f, 0.99999f, u)), n - 1);
    if (mode != Ramp)
        return s.pieceStart[k];
    const float t = juce::jlimit (0.0f, 1.0f, (float)n * u - (float)k);
    return s.pieceStart[k] + (s.pieceEnd[k] - s.pieceStart[k]) * shapeCurve (t, s.pieceCurve[k]);
}

// Strokes grow with the UI scale so that a scaled window looks alike.
float StepSequencerBarEditor::lineScale() const
{
    return customLookAndFeel != nullptr ? juce::jmax (1.0f, customLookAndFeel->uiScale) : 1.0f;
}

float StepSequencerBarEditor::nodeHitRadius() const
{
    // Cut to a whole pixel: a scale of 1.25 gives 8, not 8.75. drawNodes sizes the dots from the
    // same radius, so both change together.
    return customLookAndFeel != nullptr ? (float)(int)(7.0f * customLookAndFeel->uiScale) : 7.0f;
}

bool StepSequencerBarEditor::insidePlot (juce::Point<float> p, float grow) const
{
    // The right and bottom edges count as outside. The extra margin lets a double click reach
    // nodes sitting on the border.
    const auto plot = getPlotArea().expanded (grow);
    return p.x >= plot.getX() && p.y >= plot.getY() && p.x < plot.getRight() && p.y < plot.getBottom();
}

//==============================================================================
void StepSequencerBarEditor::mouseDown (const juce::MouseEvent& e)
{
    // The order matters: Alt with the right button randomises the pattern, and the plain right
    // button toggles the randomize flag. If neither applies, the press goes on as an ordinary
    // edit.
    if (e.mods.isRightButtonDown())
    {
        if (e.mods.isAltDown() && onRandomisePattern)
        {
            onRandomisePattern();
            return;
        }
        if (randomization != nullptr && randomizeId.isNotEmpty())
        {
            randomization->toggleRandomizable (randomizeId);
            repaint();
            return;
        }
    }
    if (mode == Nodes)
    {
        nodesDown (e);
        return;
    }
    if (mode == Pencil)
    {
        pencilDown (e);
        return;
    }
    // Reached only for bars and ramps, since the other modes have returned. Without an onSplitStep
    // callback a Ctrl press edits like any other, because the editor never changes a split itself.
    if (e.mods.isCtrlDown() && onSplitStep)
    {
        showSplitMenu (stepAt (e.position.x), e.getScreenPosition());
        return;
    }
    applyStepDrag (e, true);
}

void StepSequencerBarEditor::mouseDrag (const juce::MouseEvent& e)
{
    switch (dragKind)
    {
    case DragKind::none:
        return;
    case DragKind::pencil:
        pencilDrag (e);
        return;
    case DragKind::moveNode:
        dragNode (e);
        return;
    case DragKind::bendSegment:
        bendSegment (e);
        return;
    // All step kinds continue in applyStepDrag with begin false, which keeps the drag kind chosen
    // at the press.
    case DragKind::paintSteps:
    case DragKind::rampStart:
    case DragKind::rampEnd:
    case DragKind::curve:
    case DragKind::paintPieces:
    case DragKind::pieceStart:
    case DragKind::pieceEnd:
        applyStepDrag (e, false);
    }
}

void StepSequencerBarEditor::mouseUp (const juce::MouseEvent&)
{
    // Ends the hold on a node or segment; the repaint removes the halo around a moved node.
    if (dragKind == DragKind::moveNode || dragKind == DragKind::bendSegment)
    {
        dragKind = DragKind::none;
        heldNode = -1;
        repaint();
    }
}

void StepSequencerBarEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (mode == Pencil)
        return;
    if (mode == Nodes)
    {
        addOrRemoveNode (e);
        return;
    }
    if (!insidePlot (e.position, 0.0f))
        return;
    // The presses of the double click have already edited this step through mouseDown, so all
    // three fields are written again. A level of 0.5 is zero in a bipolar pattern and half height
    // in a unipolar one.
    auto& s = steps[(size_t)stepAt (e.position.x)];
    s.start = 0.5f;
    s.end = 0.5f;
    s.curve = 0.0f;
    changed();
}

void StepSequencerBarEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if ((mode == Bar || mode == Ramp) && onSplitStep && insidePlot (e.position, 0.0f) &&
        std::abs (wheel.deltaY) >= 0.0001f)
    {
        const int step = stepAt (e.position.x);
        const int p = pieceCount (steps[(size_t)step]);
        // Each wheel event changes the count by one piece, whatever its size.
        const int next = juce::jlimit (1, 6, wheel.deltaY > 0.0f ? p + 1 : p - 1);
        if (next != p)
            onSplitStep (step, next);
        // The event is consumed even at 1 or 6 pieces; otherwise a surrounding view would start to
        // scroll once the limit is reached.
        return;
    }
    juce::Component::mouseWheelMove (e, wheel);
}

std::vector<StepSequencerBarEditor::MenuItem> StepSequencerBarEditor::splitMenuItems (int step) const
{
    step = juce::jlimit (0, numSteps - 1, step);
    const int current = pieceCount (steps[(size_t)step]);
    // The item ids are the piece counts themselves, so the menu's result can go straight to
    // onSplitStep.
    std::vector<MenuItem> items{{1, "No split", current == 1}};
    for (int n = 2; n <= 6; ++n)
        items.push_back ({n, juce::String (n) + " pieces", current == n});
    return items;
}

void StepSequencerBarEditor::showSplitMenu (int step, juce::Point<int> screenPosition)
{
    step = juce::jlimit (0, numSteps - 1, step);
    juce::PopupMenu menu;
    menu.addSectionHeader ("Step " + juce::String (step + 1));
    for (const auto& item : splitMenuItems (step))
        menu.addItem (item.id, item.text, true, item.ticked);
    // The menu outlives this call and the editor may be deleted while it is open; the safe pointer
    // is then null. A result of 0 means the menu was dismissed.
    juce::Component::SafePointer<StepSequencerBarEditor> safe (this);
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({screenPosition.x, screenPosition.y, 1, 1}),
        [safe, step] (int result)
        {
            if (safe != nullptr && result > 0 && safe->onSplitStep)
                safe->onSplitStep (step, result);
        });
}

// Handles the press and the drag of bars and ramps. The press records the anchor step, its level,
// the piece under the pointer and the drag kind; every call, the press included, then applies that
// kind.
void StepSequencerBarEditor::applyStepDrag (const juce::MouseEvent& e, bool begin)
{
    const auto plot = getPlotArea();
    if (plot.getWidth() < 1.0f)
        return;
    const float v = mouseValue (e.position.y);
    const int g = stepAt (e.position.x);

    if (begin)
    {
        anchorStep = g;
        anchorValue = v;
        const auto span = stepSpan (g);
        const int n = pieceCount (steps[(size_t)g]);
        const float f = span.fractionAt (e.position.x);
        pieceIndex = juce::jlimit (0, n - 1, (int)((float)n * f));
        if (n < 2)
        {
            dragKind = DragKind::paintSteps;
            if (mode == Ramp)
            {
                // A ramp is grabbed in thirds: on a step 60 wide, the first 20 or so set the
                // start, those beyond about 40 the end, and the middle the bend.
                const float o = (e.position.x - span.left) / juce::jmax (span.width, 1.0f);
                dragKind =
                    o < 0.34f ? DragKind::rampStart : (o > 0.66f ? DragKind::rampEnd : DragKind::curve);
            }
        }
        else
        {
            dragKind = DragKind::paintPieces;
            if (mode == Ramp)
            {
                // The same thirds, measured within the pressed piece.
                const float o = juce::jlimit (0.0f, 1.0f, (float)n * f - (float)pieceIndex);
                dragKind =
                    o < 0.34f ? DragKind::pieceStart : (o > 0.66f ? DragKind::pieceEnd : DragKind::curve);
            }
        }
    }

    const int a = anchorStep;
    // The length can be reduced while a drag is under way, which would leave the anchor past the
    // shown steps.
    if (a < 0 || a >= numSteps)
        return;
    const float w = juce::jlimit (0.0f, 1.0f, v);
    auto& s = steps[(size_t)a];
    const int n = pieceCount (s);
    switch (dragKind)
    {
    case DragKind::paintSteps:
    {
        if (a == g)
            s.start = snapValue (v);
        else
        {
            // A fast drag can skip steps, so those between are interpolated: from step 2 at 0.2 to
            // step 5 at 0.8, steps 3 and 4 get 0.4 and 0.6 before snapping. The two steps differ
            // here, so the division by g - a is sound in both directions.
            const int dir = g > a ? 1 : -1;
            for (int i = a;; i += dir)
            {
                const float t = (float)(i - a) / (float)(g - a);
                steps[(size_t)i].start = snapValue (anchorValue + (v - anchorValue) * t);
                if (i == g)
                    break;
            }
        }
        // The next event goes on from here instead of from the original press.
        anchorStep = g;
        anchorValue = v;
        break;
    }
    case DragKind::rampStart:
        // Uses the step pressed first, so moving sideways during the drag does not spill into a
        // neighbour.
        s.start = snapValue (w);
        break;
    case DragKind::rampEnd:
        s.end = snapValue (w);
        break;
    case DragKind::curve:
    {
        const int k = juce::jlimit (0, 5, pieceIndex);
        const bool divided = n >= 2;
        // The vertical effect of a bend reverses on a falling line, so the sign is flipped there
        // and the line follows the mouse the same way. At the top of the plot a rising ramp gets
        // -1 and a falling one +1.
        const bool rising = divided ? s.pieceEnd[k] >= s.pieceStart[k] : s.end >= s.start;
        const float c = juce::jlimit (-1.0f, 1.0f, (0.5f - w) * 2.0f * (rising ? 1.0f : -1.0f));
        (divided ? s.pieceCurve[k] : s.curve) = c;
        break;
    }
    case DragKind::paintPieces:
    {
        int target = n - 1;
        if (g == a)
            target = (int)((float)n * stepSpan (a).fractionAt (e.position.x));
        target = juce::jlimit (0, n - 1, target);
        // Fills from the previous piece to the present one with the current level, so a quick move
        // leaves no piece out. Unlike paintSteps it does not interpolate.
        const int from = juce::jlimit (0, n - 1, pieceIndex);
        for (int k = juce::jmin (from, target); k <= juce::jmax (from, target); ++k)
            s.pieceStart[k] = snapValue (w);
        pieceIndex = target;
        break;
    }
    case DragKind::pieceStart:
        s.pieceStart[juce::jlimit (0, 5, pieceIndex)] = snapValue (w);
        break;
    case DragKind::pieceEnd:
        s.pieceEnd[juce::jlimit (0, 5, pieceIndex)] = snapValue (w);
        break;
    case DragKind::none:
    case DragKind::pencil:
    case DragKind::moveNode:
    case DragKind::bendSegment:
        // These kinds change no step, so changed() must not report an edit.
        return;
    }
    changed();
}

//==============================================================================
int StepSequencerBarEditor::pencilCell (float x) const
{
    const auto plot = getPlotArea();
    if (plot.getWidth() < 1.0f)
        return 0;
    // The 128 points have 127 gaps between them, so the nearest point is found by rounding on a
    // scale of 127, matching how drawPencil places them.
    return juce::jlimit (0, 127, juce::roundToInt ((x - plot.getX()) / plot.getWidth() * 127.0f));
}

bool StepSequencerBarEditor::stampBrush (float x, float v)
{
    const auto plot = getPlotArea();
    // False tells the caller that nothing was stamped and that it should draw freehand.
    if (brush == 0 || pencilGrid < 1 || plot.getWidth() < 1.0f)
        return false;
    const int grid = pencilGrid;
    const float f = juce::jlimit (0.0f, 0.99999f, (x - plot.getX()) / plot.getWidth());
    const int g = juce::jlimit (0, grid - 1, (int)(f * (float)grid));
    // Cells divide 128 points, unlike the 127 gaps of pencilCell. Both borders are rounded the
    // same way, so neighbouring cells neither overlap nor leave a gap: with 12 divisions, cell 1
    // covers points 11 to 20.
    const int a = juce::jlimit (0, 128, (int)std::round ((double)g / grid * 128.0));
    const int b = juce::jlimit (0, 128, (int)std::round ((double)(g + 1) / grid * 128.0));
    const float base = isBipolar() ? 0.5f : 0.0f;
    const auto& shape = brushShape (brush);
    for (int i = a; i < b; ++i)
    {
        const float u = (float)(i - a) / (float)(b - a);
        const float t = brushLevel (shape, u);
        // The shape spans from the zero line to the mouse level: bipolar with the mouse at 0.9, a
        // brush level of 0.5 gives 0.7.
        pencil[(size_t)i] = juce::jlimit (0.0f, 1.0f, base + t * (v - base));
    }
    return true;
}

void StepSequencerBarEditor::pencilDown (const juce::MouseEvent& e)
{
    dragKind = DragKind::pencil;
    const int c = pencilCell (e.position.x);
    const float v = mouseValue (e.position.y);
    // Remembered as the starting point for the line that pencilDrag draws to its next position.
    lastPencilCell = c;
    lastPencilValue = v;
    if (!stampBrush (e.position.x, v))
        pencil[(size_t)c] = v;
    changed();
}

void StepSequencerBarEditor::pencilDrag (const juce::MouseEvent& e)
{
    const int c = pencilCell (e.position.x);
    const float v = mouseValue (e.position.y);
    if (!stampBrush (e.position.x, v))
    {
        // A pointer still on the same point writes just that one; interpolating would divide by
        // zero.
        if (c == lastPencilCell || lastPencilCell < 0)
            pencil[(size_t)c] = v;
        else
        {
            const int dir = c > lastPencilCell ? 1 : -1;
            for (int i = lastPencilCell;; i += dir)
            {
                // Joins the two mouse positions with a straight line, so a fast stroke has no
                // holes. Going from point 10 to 14, point 12 gets the mean of both levels.
                const float t = (float)(i - lastPencilCell) / (float)(c - lastPencilCell);
                pencil[(size_t)i] = juce::jlimit (0.0f, 1.0f, lastPencilValue + (v - lastPencilValue) * t);
                if (i == c)
                    break;
            }
        }
    }
    lastPencilCell = c;
    lastPencilValue = v;
    changed();
}

//==============================================================================
int StepSequencerBarEditor::hitTestNode (juce::Point<float> position) const
{
    const auto plot = getPlotArea();
    const float r = nodeHitRadius();
    int best = -1;
    float bestDistance = r * r;
    for (int i = 0; i < nodeCount; ++i)
    {
        const juce::Point<float> p (plot.getX() + nodes[i].x * plot.getWidth(), levelToY (nodes[i].y));
        const float d = p.getDistanceSquaredFrom (position);
        // Distances are compared as squares. A tie goes to the later node, which is also the one
        // painted on top; -1 means that no node is in reach.
        if (d <= bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int StepSequencerBarEditor::segmentAt (float x) const
{
    const auto plot = getPlotArea();
    const float u = juce::jlimit (0.0f, 1.0f, (x - plot.getX()) / juce::jmax (plot.getWidth(), 1.0f));
    for (int i = 0; i < nodeCount - 1; ++i)
        if (u < nodes[i + 1].x)
            return i;
    // At the right edge no node lies further on, so the last segment is used.
    return nodeCount - 2;
}

float StepSequencerBarEditor::snapToStepLines (float u, const juce::MouseEvent& e) const
{
    // Shift reverses the snap setting, turning snapping on when it is off and off when it is on.
    // With 16 steps, 0.3 goes to 5/16 = 0.3125.
    if (e.mods.isShiftDown() != snapNodes)
        return (float)std::round ((double)numSteps * u) / (float)numSteps;
    return u;
}

void StepSequencerBarEditor::nodesDown (const juce::MouseEvent& e)
{
    heldNode = hitTestNode (e.position);
    if (heldNode >= 0)
    {
        dragKind = DragKind::moveNode;
        repaint();
        return;
    }
    // No node was hit, so heldNode now holds a segment, named by its left node, whose curve field
    // bends it. The curve and y at the press are kept so that bendSegment measures from the start
    // of the drag.
    heldNode = segmentAt (e.position.x);
    pressCurve = nodes[heldNode].curve;
    pressY = e.position.y;
    dragKind = DragKind::bendSegment;
}

void StepSequencerBarEditor::dragNode (const juce::MouseEvent& e)
{
    if (heldNode < 0 || heldNode >= nodeCount)
        return;
    const auto plot = getPlotArea();
    auto& node = nodes[heldNode];
    // The first and last node keep their x, so the curve still covers the whole cycle. Inner nodes
    // stop at their neighbours, which keeps the list sorted as the segment searches require; equal
    // x is allowed and makes a vertical jump.
    if (heldNode > 0 && heldNode < nodeCount - 1)
    {
        const float u =
            snapToStepLines ((e.position.x - plot.getX()) / juce::jmax (plot.getWidth(), 1.0f), e);
        node.x = juce::jlimit (nodes[heldNode - 1].x, nodes[heldNode + 1].x, u);
    }
    node.y = snapValue (mouseValue (e.position.y));
    // With linked ends, moving either one takes the other along, so the cycle closes without a
    // jump.
    if (linkEnds && heldNode == 0)
        nodes[nodeCount - 1].y = node.y;
    else if (linkEnds && heldNode == nodeCount - 1)
        nodes[0].y = node.y;
    changed();
}

void StepSequencerBarEditor::bendSegment (const juce::MouseEvent& e)
{
    if (heldNode < 0 || heldNode >= nodeCount)
        return;
    const auto plot = getPlotArea();
    // Half the plot height changes the bend by 1. On a plot 200 high, moving up 50 on a rising
    // segment lowers the curve by 0.5; a falling segment gets the opposite sign, as in
    // applyStepDrag.
    const float dy = (float)std::round (e.position.y - pressY);
    const auto& next = nodes[juce::jmin (heldNode + 1, nodeCount - 1)];
    const float s = next.y >= nodes[heldNode].y ? -1.0f : 1.0f;
    nodes[heldNode].curve =
        juce::jlimit (-1.0f, 1.0f, pressCurve - dy / juce::jmax (plot.getHeight() / 2.0f, 1.0f) * s);
    changed();
}

void StepSequencerBarEditor::addOrRemoveNode (const juce::MouseEvent& e)
{
    if (!insidePlot (e.position, nodeHitRadius()))
        return;
    const int hit = hitTestNode (e.position);
    if (hit >= 0)
    {
        // The end nodes cannot be removed, so at least two always remain.
        if (hit == 0 || hit == nodeCount - 1)
            return;
        for (int i = hit; i < nodeCount - 1; ++i)
            nodes[i] = nodes[i + 1];
        --nodeCount;
    }
    else
    {
        if (nodeCount >= qs::modulation::maxCurveNodes)
            return;
        const auto plot = getPlotArea();
        float u =
            juce::jlimit (0.0f, 1.0f, (e.position.x - plot.getX()) / juce::jmax (plot.getWidth(), 1.0f));
        u = snapToStepLines (u, e);
        // Checked after snapping, which can push a point near the border onto an end node's
        // position.
        if (u <= 0.0f || u >= 1.0f)
            return;
        int j = nodeCount - 2;
        for (int i = 0; i < nodeCount - 1; ++i)
            if (u < nodes[i + 1].x)
            {
                j = i;
                break;
            }
        // Shifts from the back so that no node is overwritten before it has been copied.
        for (int i = nodeCount; i > j + 1; --i)
            nodes[i] = nodes[i - 1];
        // The new node takes over the bend of the segment it divides, so both halves carry it.
        nodes[j + 1] = {u, snapValue (mouseValue (e.position.y)), nodes[j].curve};
        ++nodeCount;
    }
    // The presses of the double click started a node or segment drag, and its index may now name a
    // different node. Clearing it keeps further movement from dragging the wrong one.
    heldNode = -1;
    dragKind = DragKind::none;
    changed();
}

//==============================================================================
void StepSequencerBarEditor::paint (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    if (plot.getWidth() < 4.0f || plot.getHeight() < 4.0f)
        return;

    {
        // The clip to the panel shape lasts for this block only, because the randomize mark below
        // is drawn outside the plot.
        juce::Graphics::ScopedSaveState save (g);
        if (customLookAndFeel != nullptr)
            customLookAndFeel->clipToPanel (g, plot);
        g.setColour (backgroundColour);
        g.fillRect (plot);

        const float base = isBipolar() ? 0.5f : 0.0f;
        // Rounded to a whole pixel and passed on, so the filled areas end exactly on the drawn
        // zero line.
        const float zeroY = (float)juce::roundToInt (plot.getBottom() - base * plot.getHeight());
        g.setColour (guideColour);
        g.fillRect (plot.getX(), zeroY, plot.getWidth(), 1.0f);

        const int r = quantizeRange;
        if (quantizeEnabled && r >= 1 && mode != Pencil)
        {
            const int mask = qs::dsp::getScaleMask (quantizeScale);
            for (int i = isBipolar() ? -r : 0; i <= r; ++i)
            {
                // The second modulo handles notes below zero: -1 becomes 11. Notes outside the
                // scale get no line, and the root's lines are stronger.
                const int pc = ((i % 12) + 12) % 12;
                if ((mask & (1 << pc)) == 0)
                    continue;
                float u = (float)i / (float)r;
                if (isBipolar())
                    u = (u + 1.0f) / 2.0f;
                const float y = (float)juce::roundToInt (plot.getBottom() -
                                                         juce::jlimit (0.0f, 1.0f, u) * plot.getHeight());
                g.setColour (scaledAlpha (guideColour, pc == 0 ? 0.9f : 0.4f));
                g.fillRect (plot.getX(), y, plot.getWidth(), 1.0f);
            }
        }

        if (mode == Pencil)
            drawPencil (g, plot, zeroY);
        else if (mode == Nodes)
            drawNodes (g, plot, zeroY);
        else
            drawBars (g, plot, zeroY);

        drawSmoothingPreview (g, plot);

        if (playhead >= 0.0f)
        {
            const float x =
                (float)juce::roundToInt (plot.getX() + juce::jlimit (0.0f, 1.0f, playhead) * plot.getWidth());
            g.setColour (playheadColour);
            g.fillRect (x, plot.getY(), 1.0f, plot.getHeight());
        }

        // Step lines come after the curve, so they stay visible across the fill.
        if (mode != Pencil)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x14));
            for (int i = 1; i < numSteps; ++i)
                g.fillRect (
                    (float)juce::roundToInt (plot.getX() + (float)i * plot.getWidth() / (float)numSteps),
                    plot.getY(), 1.0f, plot.getHeight());
        }

        if ((mode == Bar || mode == Ramp) && hasFormatter)
            drawValueLabels (g, plot);
    }

    if (customLookAndFeel != nullptr &&
        (randomization == nullptr || randomizeId.isEmpty() || randomization->isRandomizable (randomizeId)))
    {
        const float s = customLookAndFeel->uiScale;
        const float q = juce::jmax ((getHeight() - 2) * 0.25f, 0.0f);
        const float corner = juce::jmax (juce::jmin (plot.getHeight() / 2.0f, plot.getWidth() / 2.0f,
                                                     customLookAndFeel->getCornerRadius()),
                                         0.0f);
        g.setColour (customLookAndFeel->randomizableColour);
        customLookAndFeel->drawRandomizeMark (g, {1.0f, 1.0f, q, q}, plot.getX() - 1.0f,
                                              juce::jmax (s * customLookAndFeel->markThickness, 1.0f), corner,
                                              {});
    }
}

void StepSequencerBarEditor::drawBars (juce::Graphics& g, juce::Rectangle<float> plot, float zeroY)
{
    const float stepWidth = plot.getWidth() / (float)numSteps;
    for (int i = 0; i < numSteps; ++i)
    {
        const auto& s = steps[(size_t)i];
        const int n = pieceCount (s);
        const float stepX = plot.getX() + (float)i * stepWidth;
        const float pw = stepWidth / (float)n;
        for (int k = 0; k < n; ++k)
        {
            // Half a pixel on each side separates neighbouring bars; pieces no wider than that gap
            // are skipped.
            const float left = stepX + (float)k * pw + 0.5f;
            const float right = stepX + (float)(k + 1) * pw - 0.5f;
            if (left >= right)
                continue;
            // A flat bar needs two points. A ramp gets about one per three pixels, between 2 and
            // 24: a piece 30 wide has 12.
            const int m = mode == Ramp ? juce::jlimit (2, 24, 2 + (int)(pw / 3.0f)) : 2;
            juce::Path top;
            for (int j = 0; j < m; ++j)
            {
                const float f = (float)j / (float)(m - 1);
                // The factor just below 1 keeps the last sample in this piece; a full 1 would read
                // the start of the next.
                const juce::Point<float> p (left + (right - left) * f,
                                            levelToY (valueAt (i, ((float)k + 0.99999f * f) / (float)n)));
                if (j == 0)
                    top.startNewSubPath (p);
                else
                    top.lineTo (p);
            }
            // The fill is closed down to the zero line, while the outline is stroked from the open
            // path, so the sides get no border.
            juce::Path area (top);
            area.lineTo (right, zeroY);
            area.lineTo (left, zeroY);
            area.closeSubPath();
            g.setColour (fillColour);
            g.fillPath (area);
            g.setColour (lineColour);
            g.strokePath (top, juce::PathStrokeType (1.5f * lineScale()));
        }
        if (n >= 2)
        {
            g.setColour (scaledAlpha (lineColour, 0.35f));
            for (int j = 1; j < n; ++j)
                g.fillRect ((float)juce::roundToInt (stepX + (float)j * pw), plot.getY(), 1.0f,
                            plot.getHeight());
        }
    }
}

void StepSequencerBarEditor::drawPencil (juce::Graphics& g, juce::Rectangle<float> plot, float zeroY)
{
    if (pencilGrid > 1)
    {
        g.setColour (scaledAlpha (guideColour, 0.35f));
        for (int i = 1; i < pencilGrid; ++i)
            g.fillRect (
                (float)juce::roundToInt ((float)i / (float)pencilGrid * plot.getWidth() + plot.getX()),
                plot.getY(), 1.0f, plot.getHeight());
    }
    juce::Path curve;
    for (int i = 0; i < qs::modulation::numPencilPoints; ++i)
    {
        // Dividing by 127 puts the last point exactly on the right edge.
        const juce::Point<float> p (plot.getX() + plot.getWidth() * (float)i / 127.0f,
                                    levelToY (pencil[(size_t)i]));
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    juce::Path area (curve);
    area.lineTo (plot.getRight(), zeroY);
    area.lineTo (plot.getX(), zeroY);
    area.closeSubPath();
    g.setColour (fillColour);
    g.fillPath (area);
    g.setColour (lineColour);
    g.strokePath (curve, juce::PathStrokeType (1.5f * lineScale()));
}

void StepSequencerBarEditor::drawNodes (juce::Graphics& g, juce::Rectangle<float> plot, float zeroY)
{
    auto screen = [&] (int i)
    { return juce::Point<float> (plot.getX() + nodes[i].x * plot.getWidth(), levelToY (nodes[i].y)); };
    juce::Path curve;
    curve.startNewSubPath (screen (0));
    for (int i = 0; i < nodeCount - 1; ++i)
    {
        const auto a = screen (i);
        const auto b = screen (i + 1);
        // A nearly straight segment needs only its end point.
        if (std::abs (nodes[i].curve) >= 0.001f)
        {
            const float w = b.x - a.x;
            const int n = 2 + (int)(w / 3.0f);
            // About one part per three pixels, at most 199: a segment 30 wide gets 11. A vertical
            // jump gets one part, so the loop adds nothing.
            const int parts = n > 200 ? 199 : n - 1;
            for (int k = 1; k < parts; ++k)
            {
                const float t = (float)k / (float)parts;
                curve.lineTo (a.x + w * t, levelToY (nodes[i].y + (nodes[i + 1].y - nodes[i].y) *
                                                                      shapeCurve (t, nodes[i].curve)));
            }
        }
        curve.lineTo (b);
    }
    juce::Path area (curve);
    area.lineTo (plot.getRight(), zeroY);
    area.lineTo (plot.getX(), zeroY);
    area.closeSubPath();
    g.setColour (fillColour);
    g.fillPath (area);
    g.setColour (lineColour);
    g.strokePath (curve, juce::PathStrokeType (1.5f * lineScale()));

    const float r = nodeHitRadius();
    // The dot's radius is 0.6 of the hit radius, so a node can be grabbed slightly beside it.
    const float d = 1.2f * r;
    const float h = 0.48f * r;
    for (int j = 0; j < nodeCount; ++j)
    {
        const auto p = screen (j);
        const juce::Rectangle<float> box (p.x - d / 2.0f, p.y - d / 2.0f, d, d);
        g.setColour (lineColour);
        // A linked closing node is drawn hollow, setting it apart from the node it shares its
        // level with.
        if (linkEnds && j == nodeCount - 1)
            g.drawEllipse (box.reduced (0.75f * lineScale()), 1.5f * lineScale());
        else
            g.fillEllipse (box);
        if (dragKind == DragKind::moveNode && j == heldNode)
        {
            g.setColour (scaledAlpha (lineColour, 0.35f));
            g.fillEllipse (box.expanded (h));
        }
    }
}

float StepSequencerBarEditor::previewSample (int j, int perStep, int total) const
{
    // Wraps any index into one cycle, negative ones included: with 384 samples, -1 reads sample
    // 383.
    j = ((j % total) + total) % total;
    if (mode == Nodes)
        return qs::modulation::evaluateCurve (nodes, nodeCount, (float)j / (float)total);
    if (mode == Pencil)
    {
        const float pos = (float)j / (float)total * 127.0f;
        const int k = juce::jlimit (0, 127, (int)pos);
        const int next = juce::jmin (k + 1, 127);
        return pencil[(size_t)k] + (pencil[(size_t)next] - pencil[(size_t)k]) * (pos - (float)k);
    }
    return valueAt (juce::jmin (j / perStep, numSteps - 1), (float)(j % perStep) / (float)perStep);
}

void StepSequencerBarEditor::drawSmoothingPreview (juce::Graphics& g, juce::Rectangle<float> plot)
{
    if (smoothing <= 0.001f)
        return;
    // At least 24 samples per step: 8 steps get 48 each, 64 steps get 24.
    const int perStep = juce::jmax (384 / numSteps, 24);
    const int total = numSteps * perStep;
    if (total < 2)
        return;
    // The coefficient of a one-pole low-pass whose time constant is the smoothing amount in steps.
    // With 24 samples per step and an amount of 1 it is about 0.96; the lower limit keeps the
    // divisor above zero.
    const float a = std::exp (-1.0f / juce::jmax ((float)perStep * smoothing, 0.5f));
    float y = previewSample (0, perStep, total);
    // One whole cycle runs through the filter before drawing, so the line starts near the level a
    // repeating pattern would have reached, not at the raw first value.
    for (int j = -total; j < 0; ++j)
        y = (1.0f - a) * previewSample (j, perStep, total) + a * y;
    juce::Path line;
    for (int j = 0; j < total; ++j)
    {
        y = (1.0f - a) * previewSample (j, perStep, total) + a * y;
        const juce::Point<float> p (plot.getX() + plot.getWidth() * (float)j / (float)total, levelToY (y));
        if (j == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
    }
    g.setColour (smoothingColour);
    g.strokePath (line, juce::PathStrokeType (lineScale()));
}

void StepSequencerBarEditor::drawValueLabels (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const float stepWidth = plot.getWidth() / (float)numSteps;
    if (stepWidth < 18.0f)
        return;
    // The font limits follow the UI scale, so that a scaled window shows the same labels.
    const float s = customLookAndFeel != nullptr ? customLookAndFeel->uiScale : 1.0f;
    // The text height follows the smaller of the plot and step limits: at scale 1, a plot 100 high
    // with steps 20 wide gives 10.
    const float h =
        juce::jlimit (8.0f * s, 12.0f * s, juce::jmin (0.4f * plot.getHeight(), 0.5f * stepWidth));
    g.setFont (juce::Font (h));
    // A weighted brightness of the background chooses black or white text, since green looks
    // brighter than red or blue at the same level.
    const float brightness =
        std::sqrt (0.241f * backgroundColour.getFloatRed() * backgroundColour.getFloatRed() +
                   0.691f * backgroundColour.getFloatGreen() * backgroundColour.getFloatGreen() +
                   0.068f * backgroundColour.getFloatBlue() * backgroundColour.getFloatBlue());
    g.setColour (backgroundColour.overlaidWith (
        (brightness >= 0.5f ? juce::Colours::black : juce::Colours::white).withAlpha (0.85f)));
    const float boxHeight = juce::jmin (plot.getHeight(), h + 2.0f);
    const float boxY = plot.getCentreY() - boxHeight / 2.0f;
    for (int i = 0; i < numSteps; ++i)
    {
        const int n = pieceCount (steps[(size_t)i]);
        const float pw = stepWidth / (float)n;
        const float stepX = plot.getX() + (float)i * stepWidth;
        for (int k = 0; k < n; ++k)
        {
            // The label shows the level at the middle of the piece, which for a ramp lies between
            // its start and end. Pieces narrower than 18 get no text even when the step is wide
            // enough.
            const auto text = valueFormatter (i, valueAt (i, ((float)k + 0.5f) / (float)n));
            if (text.isEmpty() || pw < 18.0f)
                continue;
            g.drawText (text,
                        juce::Rectangle<float> (stepX + (float)k * pw + 1.0f, boxY, pw - 2.0f, boxHeight),
                        juce::Justification::centred, false);
        }
    }
}
} // namespace qs::gui
