/*
 * Draws and edits one envelope record in one of three ways chosen by its mode: 1 is a freehand
 * curve, 2 a chain of segments, and other values the DAHDSR shape. A left press picks a drag
 * target and, where it meets something editable, makes the first edit at once; later drags run the
 * same step function with that target kept. Edits end in edited(), which repaints and tells the
 * owner. Painting and hit testing share plotArea(), columnX() and the level conversions, so a
 * change to that geometry moves both together. The mouse and paint entry points check the settings
 * pointer, and the step and draw functions below them rely on that check.
 */
#include "gui/modulation/AdsrEnvelopeEditor.h"

#include "BinaryData.h"
#include "gui/foundation/SvgCursor.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/ModulationMapping.h"
#include "modulation/qsRandomizationManager.h"

#include <cmath>

namespace qs::gui
{
using qs::modulation::shapeCurve;

AdsrEnvelopeEditor::AdsrEnvelopeEditor() = default;

AdsrEnvelopeEditor::~AdsrEnvelopeEditor() = default;

void AdsrEnvelopeEditor::setColours (juce::Colour background, juce::Colour line, juce::Colour area,
                                     juce::Colour node, juce::Colour smoothingLine)
{
    backgroundColour = background;
    lineColour = line;
    areaColour = area;
    nodeColour = node;
    smoothingColour = smoothingLine;
    repaint();
}

float AdsrEnvelopeEditor::uiScale() const
{
    return customLookAndFeel != nullptr ? customLookAndFeel->uiScale : 1.0f;
}

// Without a record the mode reads as 0, so usesLoopBar() is false and the geometry functions work
// before any settings are attached.
int AdsrEnvelopeEditor::getMode() const
{
    return settings != nullptr ? (int)settings->keyEnvMode : 0;
}

bool AdsrEnvelopeEditor::usesLoopBar() const
{
    const int mode = getMode();
    return mode == 1 || mode == 2;
}

// A strip at most 12 units high, 2 units in from the left, right and bottom edges; a very low
// component shrinks it rather than letting it leave the top. At scale 1 and height 200 it runs
// from y 186 to 198.
juce::Rectangle<float> AdsrEnvelopeEditor::loopBarArea() const
{
    if (!usesLoopBar())
        return {};
    const float s = uiScale();
    const float w = (float)getWidth(), h = (float)getHeight();
    const float bh = juce::jmin (juce::jmax (0.0f, h - 4.0f * s), 12.0f * s);
    return {2.0f * s, h - 2.0f * s - bh, juce::jmax (0.0f, w - 4.0f * s), bh};
}

// The left and top inset leaves room for the randomizable mark: at scale 1 with a mark thickness
// of 2 it is 2 + 3 + 2 = 7. With a loop bar, the plot gives up exactly the bar's height, so its
// bottom edge meets the bar's top: at height 200 that is 7 + (200 - 2 - 7) - 12 = 186.
juce::Rectangle<float> AdsrEnvelopeEditor::plotArea() const
{
    const float s = uiScale();
    const float k = customLookAndFeel != nullptr
                        ? 3.0f * s + juce::jmax (1.0f, s * customLookAndFeel->markThickness)
                        : 5.0f;
    const float left = 2.0f * s + k;
    const float width = juce::jmax (0.0f, (float)getWidth() - 2.0f * s - left);
    float height = juce::jmax (0.0f, (float)getHeight() - 2.0f * s - left);
    if (usesLoopBar())
        height = juce::jmax (0.0f, height - loopBarArea().getHeight());
    return {left, left, width, height};
}

// Gives column boundaries, not centres: 0 is the plot's left edge and 6 its right edge. In a plot
// 600 wide starting at x 7, boundary 3 lies at 307. The index is not limited here.
float AdsrEnvelopeEditor::columnX (int i) const
{
    const auto plot = plotArea();
    return plot.getX() + (float)i * plot.getWidth() / 6.0f;
}

float AdsrEnvelopeEditor::columnCentreX (int column) const
{
    const auto plot = plotArea();
    return plot.getX() + ((float)juce::jlimit (0, 5, column) + 0.5f) * plot.getWidth() / 6.0f;
}

// Levels outside 0..1 are drawn on the plot's edge, so the curves can pass unclamped values.
float AdsrEnvelopeEditor::levelToY (float level) const
{
    const auto plot = plotArea();
    return plot.getBottom() - juce::jlimit (0.0f, 1.0f, level) * plot.getHeight();
}

// The inverse of levelToY(). A plot without height reads as 0, which avoids dividing by zero.
float AdsrEnvelopeEditor::mouseLevel (float y) const
{
    const auto plot = plotArea();
    if (plot.getHeight() <= 0.0f)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (plot.getBottom() - y) / plot.getHeight());
}

// With no manager or no id the shape counts as randomizable, whereas paintRandomizableMark() draws
// nothing in that case.
bool AdsrEnvelopeEditor::isShapeRandomizable() const
{
    return randomization == nullptr || randomiseId.isEmpty() || randomization->isRandomizable (randomiseId);
}

// When connected, a segment ends at the next segment's start level, so one stored value serves
// both sides of a join and keyEnvMsegEndLevel is ignored. Segment 5 then reads level 6, the extra
// entry at the end. It dereferences settings without a check.
float AdsrEnvelopeEditor::msegEnd (int segment) const
{
    return settings->keyEnvMsegConnected ? settings->keyEnvMsegLevel[segment + 1]
                                         : settings->keyEnvMsegEndLevel[segment];
}

// Call this after the record has been written, because onChange runs at once and its receiver may
// read the new values.
void AdsrEnvelopeEditor::edited()
{
    repaint();
    if (onChange)
        onChange();
}

//==============================================================================
void AdsrEnvelopeEditor::mouseDown (const juce::MouseEvent& e)
{
    if (settings == nullptr)
        return;
    // A right press does not start an edit: with Alt it goes to the owner's callback if there is
    // one, otherwise it toggles the randomizable state. Clearing the target makes mouseDrag()
    // ignore the rest of the gesture.
    if (e.mods.isRightButtonDown())
    {
        if (e.mods.isAltDown() && onAltRightClick)
            onAltRightClick (e);
        else if (randomization != nullptr && randomiseId.isNotEmpty())
        {
            randomization->toggleRandomizable (randomiseId);
            repaint();
        }
        dragTarget = none;
        return;
    }
    // The step functions choose a new target when they find none here, so a target left from the
    // last gesture has to be cleared first.
    dragTarget = none;
    const int mode = getMode();
    // The loop bar is tested before the curve, with 2 pixels of tolerance above it, so a press
    // there moves a marker instead of drawing. With looping off, the same press goes on to the
    // curve.
    if (usesLoopBar() && settings->keyEnvLoopEnabled && e.position.y >= loopBarArea().getY() - 2.0f)
    {
        const auto plot = plotArea();
        const float startX =
            plot.getX() + juce::jlimit (0.0f, 1.0f, settings->keyEnvLoopStart) * plot.getWidth();
        const float endX = plot.getX() + juce::jlimit (0.0f, 1.0f, settings->keyEnvLoopEnd) * plot.getWidth();
        // The nearer marker is taken, and the start wins a tie. applyDrag() then moves it to the
        // mouse without waiting for a drag.
        dragTarget = std::abs (e.position.x - startX) <= std::abs (e.position.x - endX) ? loopStart : loopEnd;
        applyDrag (e);
        return;
    }
    if (mode == 1)
    {
        dragTarget = pixelCurve;
        // Forgetting the last index starts a new stroke, so it is not joined by a line to where
        // the previous one ended.
        lastPixelIndex = -1;
        pixelStep (e);
    }
    else if (mode == 2)
        msegStep (e);
    else
        dahdsrStep (e);
}

void AdsrEnvelopeEditor::mouseDrag (const juce::MouseEvent& e)
{
    // A press that found nothing to edit stays without effect for the whole gesture, even if the
    // mouse then moves over an editable column.
    if (settings == nullptr || dragTarget == none)
        return;
    applyDrag (e);
}

void AdsrEnvelopeEditor::applyDrag (const juce::MouseEvent& e)
{
    if (dragTarget == loopStart || dragTarget == loopEnd)
    {
        const auto plot = plotArea();
        const float t =
            juce::jlimit (0.0f, 1.0f, (e.position.x - plot.getX()) / juce::jmax (plot.getWidth(), 1.0f));
        // The markers stop at each other and cannot cross: with the end at 0.6, dragging the start
        // to 0.8 stores 0.6. This keeps start <= end if the record came in that way.
        if (dragTarget == loopStart)
            settings->keyEnvLoopStart = juce::jmin (settings->keyEnvLoopEnd, t);
        else
            settings->keyEnvLoopEnd = juce::jmax (settings->keyEnvLoopStart, t);
        edited();
        return;
    }
    const int mode = getMode();
    if (mode == 1)
        pixelStep (e);
    else if (mode == 2)
        msegStep (e);
    else
        dahdsrStep (e);
}

// Maps the mouse to one of 128 values and fills the values it skipped since the last event,
// because a fast drag jumps several indices at a time and would leave gaps.
void AdsrEnvelopeEditor::pixelStep (const juce::MouseEvent& e)
{
    const auto plot = plotArea();
    const int index = juce::roundToInt (
        juce::jlimit (0.0f, 1.0f, (e.position.x - plot.getX()) / juce::jmax (plot.getWidth(), 1.0f)) *
        127.0f);
    const float v = mouseLevel (e.position.y);
    auto* values = settings->keyEnvPixel;
    if (lastPixelIndex < 0 || lastPixelIndex == index)
        values[index] = v;
    else
    {
        // The line runs in either direction and includes both ends. From index 10 at 0.2 to index
        // 14 at 0.6 it writes 0.3, 0.4 and 0.5 in between. The indices differ in this branch, so
        // the division is by a nonzero number.
        const int dir = index > lastPixelIndex ? 1 : -1;
        for (int i = lastPixelIndex;; i += dir)
        {
            const float t = (float)(i - lastPixelIndex) / (float)(index - lastPixelIndex);
            values[i] = juce::jlimit (0.0f, 1.0f, lastPixelValue + (v - lastPixelValue) * t);
            if (i == index)
                break;
        }
    }
    lastPixelIndex = index;
    lastPixelValue = v;
    edited();
}

namespace
{
// The bend that puts a segment from a to b through the mouse level m at t across it.
float bendFromMouse (float a, float b, float t, float m)
{
    // The bend is twice the mouse's distance from the straight line, with the sign turned for
    // falling segments so that a positive bend means the mouse is on the start level's side. From
    // 0 to 1 at t 0.5 with the mouse at 0.25 it is 2 * (0.5 - 0.25) = 0.5. A distance of half the
    // full range already reaches the limit.
    return juce::jlimit (-1.0f, 1.0f, 2.0f * (a + (b - a) * t - m) * (a <= b ? 1.0f : -1.0f));
}
} // namespace

void AdsrEnvelopeEditor::dahdsrStep (const juce::MouseEvent& e)
{
    const float x = e.position.x;
    if (dragTarget == none)
    {
        // Of the six columns, 1, 3 and 5 hold the bendable attack, decay and release. A press in
        // 0, 2 or 4, where the curve is flat, leaves the target at none.
        if (x >= columnX (1) && x < columnX (2))
            dragTarget = attackBend;
        else if (x >= columnX (3) && x < columnX (4))
            dragTarget = decayBend;
        else if (x >= columnX (5) && x <= columnX (6))
            dragTarget = releaseBend;
        else
            return;
    }
    // The attack's values are the defaults, and decay and release replace them. Decay falls from 1
    // to the sustain level and release from sustain to 0, so those bends are measured against the
    // current sustain.
    const float sustain = settings->keyEnvSustain;
    float a = 0.0f, b = 1.0f;
    int column = 1;
    float* bend = &settings->keyEnvAttackCurve;
    if (dragTarget == decayBend)
    {
        a = 1.0f;
        b = sustain;
        column = 3;
        bend = &settings->keyEnvDecayCurve;
    }
    else if (dragTarget == releaseBend)
    {
        a = sustain;
        b = 0.0f;
        column = 5;
        bend = &settings->keyEnvReleaseCurve;
    }
    const float c0 = columnX (column), c1 = columnX (column + 1);
    if (c1 - c0 <= 1.0f)
        return;
    // The target stays fixed during a drag, so the mouse may leave its column; t is then held just
    // inside the segment, away from the ends, where the curve is pinned to its levels.
    const float t = juce::jlimit (0.05f, 0.95f, (x - c0) / (c1 - c0));
    *bend = bendFromMouse (a, b, t, mouseLevel (e.position.y));
    edited();
}

// The first call of a gesture picks the nearest node within reach or, failing that, the bend of
// the segment under the mouse. Later calls keep that choice and move it.
void AdsrEnvelopeEditor::msegStep (const juce::MouseEvent& e)
{
    const auto plot = plotArea();
    if (dragTarget == none)
    {
        const float radius = 10.0f * uiScale();
        float best = radius * radius;
        bool found = false;
        auto consider = [&] (float nx, float level, int target, int index)
        {
            const float d = e.position.getDistanceSquaredFrom ({nx, levelToY (level)});
            // Distances are compared squared. The first node may lie exactly on the radius, but a
            // later one must be strictly closer, so ties go to the node considered first. Where an
            // unconnected segment's end sits on the next one's start, the end is therefore picked.
            if (d <= best && (!found || d < best))
            {
                best = d;
                found = true;
                dragTarget = target;
                dragIndex = index;
            }
        };
        if (settings->keyEnvMsegConnected)
            for (int i = 0; i <= qs::modulation::numMsegSegments; ++i)
                consider (columnX (i), settings->keyEnvMsegLevel[i], msegLevel, i);
        else
            for (int i = 0; i < qs::modulation::numMsegSegments; ++i)
            {
                consider (columnX (i), settings->keyEnvMsegLevel[i], msegLevel, i);
                consider (columnX (i + 1), settings->keyEnvMsegEndLevel[i], msegEndLevel, i);
            }
        if (!found)
        {
            dragTarget = msegBend;
            // The plot's right edge gives 6, which the limit turns into the last segment, 5.
            // Halfway across gives 3.
            dragIndex = juce::jlimit (
                0, 5,
                (int)std::floor ((e.position.x - plot.getX()) / juce::jmax (plot.getWidth(), 1.0f) * 6.0f));
        }
    }
    const float m = mouseLevel (e.position.y);
    if (dragTarget == msegLevel)
        settings->keyEnvMsegLevel[dragIndex] = m;
    else if (dragTarget == msegEndLevel)
        settings->keyEnvMsegEndLevel[dragIndex] = m;
    else if (dragTarget == msegBend)
    {
        const float c0 = columnX (dragIndex), c1 = columnX (dragIndex + 1);
        if (c1 - c0 <= 1.0f)
            return;
        const float t = juce::jlimit (0.05f, 0.95f, (e.position.x - c0) / (c1 - c0));
        // msegEnd() supplies the end level, so the bend is measured against the line that is
        // drawn, whether the segments are connected or not.
        settings->keyEnvMsegCurve[dragIndex] =
            bendFromMouse (settings->keyEnvMsegLevel[dragIndex], msegEnd (dragIndex), t, m);
    }
    else
        return;
    edited();
}

juce::MouseCursor AdsrEnvelopeEditor::getMouseCursor()
{
    if (settings == nullptr || getMode() != 1)
        return juce::MouseCursor::NormalCursor;
    // The pencil is built from its SVG on first use and kept, since the cursor may be asked for
    // often.
    if (!cursorCreated)
    {
        pencilCursor = createSvgCursor (BinaryData::PenCursor_svg, BinaryData::PenCursor_svgSize, 38, -1, -1,
                                        juce::Colours::black, juce::Colours::black);
        cursorCreated = true;
    }
    return pencilCursor;
}

//==============================================================================
void AdsrEnvelopeEditor::paint (juce::Graphics& g)
{
    const auto plot = plotArea();
    if (settings == nullptr || plot.getWidth() < 8.0f || plot.getHeight() < 8.0f)
        return;
    const float s = uiScale();
    {
        // The saved state confines the panel clip to the background and curve. The loop markers
        // and the randomizable mark are drawn after it is restored, because they reach outside the
        // plot.
        juce::Graphics::ScopedSaveState save (g);
        if (customLookAndFeel != nullptr)
            customLookAndFeel->clipToPanel (g, plot);
        g.setColour (backgroundColour);
        g.fillRect (plot);
        const int mode = getMode();
        if (mode == 1)
            drawPixel (g, plot);
        else if (mode == 2)
            drawMseg (g, plot);
        else
            drawDahdsr (g, plot);
    }

    if (usesLoopBar() && settings->keyEnvLoopEnabled)
    {
        const float cy = loopBarArea().getCentreY();
        g.setColour (lineColour);
        // Each marker is a line through the plot with an upward arrow below it in the loop bar, at
        // the position mouseDown() measures against.
        for (const float value : {settings->keyEnvLoopStart, settings->keyEnvLoopEnd})
        {
            const float x = plot.getX() + juce::jlimit (0.0f, 1.0f, value) * plot.getWidth();
            g.fillRect (x - s, plot.getY(), 2.0f * s, plot.getHeight());
            juce::Path arrow;
            arrow.addTriangle (x, cy - 5.0f * s, x - 5.0f * s, cy + 5.0f * s, x + 5.0f * s, cy + 5.0f * s);
            g.fillPath (arrow);
        }
    }
    paintRandomizableMark (g);
}

void AdsrEnvelopeEditor::paintRandomizableMark (juce::Graphics& g)
{
    if (customLookAndFeel == nullptr || randomization == nullptr || randomiseId.isEmpty() ||
        !randomization->isRandomizable (randomiseId))
        return;
    const auto plot = plotArea();
    const float s = uiScale();
    const float q = juce::jmax (((float)getHeight() - 2.0f) * 0.25f, 0.0f);
    // The corner radius is limited to half the plot's shorter side, so that a small graph does not
    // get a radius it has no room for.
    const float corner = juce::jmax (
        juce::jmin (plot.getHeight() / 2.0f, plot.getWidth() / 2.0f, customLookAndFeel->getCornerRadius()),
        0.0f);
    g.setColour (customLookAndFeel->randomizableColour);
    customLookAndFeel->drawRandomizeMark (g, {1.0f, 1.0f, q, q}, plot.getX() - 1.0f,
                                          juce::jmax (s * customLookAndFeel->markThickness, 1.0f), corner,
                                          {});
}

void AdsrEnvelopeEditor::drawColumnLines (juce::Graphics& g, juce::Rectangle<float> plot)
{
    g.setColour (nodeColour.withAlpha ((juce::uint8)0x26));
    for (int i = 1; i <= 5; ++i)
        g.fillRect ((float)juce::roundToInt (columnX (i)), plot.getY(), 1.0f, plot.getHeight());
}

// Gives the six stages equal columns whatever their times are. Delay, hold and sustain are
// straight lines, and the three bent stages are sampled at 32 points.
void AdsrEnvelopeEditor::drawDahdsr (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const float column = plot.getWidth() / 6.0f;
    const float sustain = settings->keyEnvSustain;
    juce::Path path;
    path.startNewSubPath (columnX (0), plot.getBottom());
    path.lineTo (columnX (1), plot.getBottom());
    auto segment = [&] (float x0, auto level)
    {
        for (int i = 1; i <= 32; ++i)
        {
            const float t = (float)i / 32.0f;
            path.lineTo (x0 + t * column, levelToY (level (t)));
        }
    };
    segment (columnX (1), [&] (float t) { return shapeCurve (t, settings->keyEnvAttackCurve); });
    path.lineTo (columnX (3), plot.getY());
    segment (columnX (3),
             [&] (float t) { return 1.0f + (sustain - 1.0f) * shapeCurve (t, settings->keyEnvDecayCurve); });
    path.lineTo (columnX (5), levelToY (sustain));
    segment (columnX (5),
             [&] (float t) { return sustain * (1.0f - shapeCurve (t, settings->keyEnvReleaseCurve)); });

    // The outline starts at the bottom left, so one more point at the bottom right is enough to
    // close the fill. The line is stroked from the original path, without that closing edge.
    juce::Path area (path);
    area.lineTo (plot.getRight(), plot.getBottom());
    area.closeSubPath();
    g.setColour (areaColour);
    g.fillPath (area);
    g.setColour (lineColour);
    g.strokePath (path, juce::PathStrokeType (1.6f * uiScale()));
    drawColumnLines (g, plot);
}

// Samples the 128 values about once per pixel of width, with linear interpolation. In a plot 254
// wide, point 1 falls at t 0.5, halfway between values 0 and 1.
void AdsrEnvelopeEditor::drawPixel (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const int n = juce::jmax (2, juce::roundToInt (plot.getWidth()));
    const auto* values = settings->keyEnvPixel;
    juce::Path path;
    path.startNewSubPath (plot.getX(), levelToY (values[0]));
    for (int i = 1; i <= n; ++i)
    {
        const float u = (float)i / (float)n;
        const float t = u * 127.0f;
        const int k = juce::jlimit (0, 127, (int)std::floor (t));
        // At the right edge t is 127, so the next index is held at 127 and nothing is read past
        // the end.
        const int next = juce::jmin (k + 1, 127);
        const float level = values[k] + (values[next] - values[k]) * (t - (float)k);
        path.lineTo (plot.getX() + u * plot.getWidth(), levelToY (level));
    }
    juce::Path area (path);
    // This curve starts at values[0] rather than on the bottom edge, so the fill needs both bottom
    // corners.
    area.lineTo (plot.getRight(), plot.getBottom());
    area.lineTo (plot.getX(), plot.getBottom());
    area.closeSubPath();
    g.setColour (areaColour);
    g.fillPath (area);
    g.setColour (lineColour);
    g.strokePath (path, juce::PathStrokeType (1.4f * uiScale()));
}

void AdsrEnvelopeEditor::drawMseg (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const float s = uiScale();
    for (int i = 0; i < qs::modulation::numMsegSegments; ++i)
    {
        const float start = settings->keyEnvMsegLevel[i];
        const float end = msegEnd (i);
        const float x0 = columnX (i), x1 = columnX (i + 1);
        // A path of its own for each segment keeps an unconnected jump in level from being drawn
        // as a vertical line.
        juce::Path path;
        path.startNewSubPath (x0, levelToY (start));
        for (int j = 1; j <= 24; ++j)
        {
            const float t = (float)j / 24.0f;
            path.lineTo (x0 + t * (x1 - x0),
                         levelToY (start + (end - start) * shapeCurve (t, settings->keyEnvMsegCurve[i])));
        }
        juce::Path area (path);
        area.lineTo (x1, plot.getBottom());
        area.lineTo (x0, plot.getBottom());
        area.closeSubPath();
        g.setColour (areaColour);
        g.fillPath (area);
        g.setColour (lineColour);
        g.strokePath (path, juce::PathStrokeType (1.6f * s));
    }
    drawColumnLines (g, plot);

    if (settings->keyEnvMsegSmoothing > 0.001f)
    {
        // Previews the smoothing as a one-pole filter over 64 samples per segment. A setting of 1
        // keeps exp(-1/64), about 0.984, of the previous level at each sample; the floor of 0.5
        // keeps very small settings from dividing by almost zero.
        const float c = std::exp (-1.0f / juce::jmax (64.0f * settings->keyEnvMsegSmoothing, 0.5f));
        // Starting from the first level keeps the smoothed curve from climbing up from 0 at the
        // left edge.
        float level = settings->keyEnvMsegLevel[0];
        juce::Path smooth;
        for (int i = 0; i < 384; ++i)
        {
            const int k = juce::jmin (i / 64, 5);
            const float start = settings->keyEnvMsegLevel[k];
            const float raw = start + (msegEnd (k) - start) *
                                          shapeCurve ((float)(i % 64) / 64.0f, settings->keyEnvMsegCurve[k]);
            level = raw * (1.0f - c) + level * c;
            const juce::Point<float> p (plot.getX() + plot.getWidth() * (float)i / 383.0f, levelToY (level));
            if (i == 0)
                smooth.startNewSubPath (p);
            else
                smooth.lineTo (p);
        }
        g.setColour (smoothingColour);
        g.strokePath (smooth, juce::PathStrokeType (1.4f * s));
    }

    // The nodes are drawn last so that they lie over the curves. They are smaller than the 10-unit
    // reach msegStep() allows, which makes them easier to grab.
    const float r = 3.5f * s;
    auto node = [&] (float x, float level)
    {
        const juce::Rectangle<float> box (x - r, levelToY (level) - r, 2.0f * r, 2.0f * r);
        g.setColour (nodeColour);
        g.fillEllipse (box);
        g.setColour (lineColour);
        g.drawEllipse (box, 1.0f);
    };
    if (settings->keyEnvMsegConnected)
        for (int i = 0; i <= qs::modulation::numMsegSegments; ++i)
            node (columnX (i), settings->keyEnvMsegLevel[i]);
    else
        for (int i = 0; i < qs::modulation::numMsegSegments; ++i)
        {
            node (columnX (i), settings->keyEnvMsegLevel[i]);
            node (columnX (i + 1), settings->keyEnvMsegEndLevel[i]);
        }
}
} // namespace qs::gui
