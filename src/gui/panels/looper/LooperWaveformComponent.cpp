/*
 * Draws a loop buffer as a strip and turns marker drags into callbacks. The owner writes the
 * public display fields and calls repaintIfChanged, which schedules a paint only if something
 * visible changed; paint in turn asks the owner for peaks when those it has are stale or made for
 * another width. The mouse handlers never write loopStart or loopEnd: they report a wanted
 * position, and a marker moves once the owner writes the new value back. Positions are fractions
 * of the strip width.
 */
#include "gui/panels/looper/LooperWaveformComponent.h"

#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace qs::gui
{
LooperWaveformComponent::LooperWaveformComponent (qsCustomLookAndFeel& lookAndFeelToUse)
    : laf (lookAndFeelToUse)
{
}

LooperWaveformComponent::~LooperWaveformComponent()
{
    onPeaksRequest = nullptr;
    onStartMarkerMoved = nullptr;
    onEndMarkerMoved = nullptr;
}

juce::String LooperWaveformComponent::formatDragTime (double seconds)
{
    // Infinite or undefined input reads 0, and the upper cap keeps the cast to an integer in
    // range.
    const double t = std::isfinite (seconds) ? std::max (0.0, std::min (seconds, 1.0e9)) : 0.0;
    const auto s = (long long)t;
    // Cut off, not rounded, so hundredths never reach 100: 75.25 gives "1:15.25" and 59.999 gives
    // "0:59.99".
    const auto hundredths = (int)((t - (double)s) * 100.0);
    return juce::String (s / 60) + ":" + juce::String (s % 60).paddedLeft ('0', 2) + "." +
           juce::String (hundredths).paddedLeft ('0', 2);
}

// The position marks the label's left edge. On a strip 200 wide, position 0.75 gives x 150; a
// label 60 wide would end at 210, so it moves back to 140. A label wider than the strip starts at
// 0.
int LooperWaveformComponent::labelX (int stripWidth, float position, int labelWidth) noexcept
{
    auto x = (int)((float)stripWidth * position);
    if (x + labelWidth > stripWidth)
        x = stripWidth - labelWidth;
    return std::max (0, x);
}

// Paints in layers from back to front: background, peaks, moving line, markers, load progress,
// drag label. Without audio only the background is drawn.
void LooperWaveformComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    laf.clipToPanel (g, getLocalBounds().toFloat());

    const auto background = laf.groupBkgColour;
    g.fillAll (isRecording ? background.interpolatedWith (juce::Colour (0xFFFF0000), 0.5f) : background);
    if (!hasAudio)
        return;

    // The owner is expected to update the peak fields inside this call, as they are read again
    // just below. If they still do not fit, the peaks are skipped and the rest is drawn.
    if (peaksDirty || peaksWidth != w)
        if (onPeaksRequest)
            onPeaksRequest (w);

    const int startX = (int)((float)w * loopStart), endX = (int)((float)w * loopEnd);
    // The sizes are tested as well as peaksWidth because the loop reads one entry of both vectors
    // for every column.
    if (minPeaks != nullptr && maxPeaks != nullptr && peaksWidth == w && !minPeaks->empty() &&
        (int)minPeaks->size() >= w && (int)maxPeaks->size() >= w)
    {
        const int mid = h / 2;
        const float half = (float)h * 0.5f;
        const auto inside = laf.graphLineColour.withAlpha ((juce::uint8)178);
        const auto outside = laf.graphLineColour.withAlpha ((juce::uint8)38);
        for (int x = 0; x < w; ++x)
        {
            // y grows downwards, so the maximum gives the top edge: at height 100 a peak of 0.5
            // lands on y 25.
            const int top = (int)((float)mid - half * (*maxPeaks)[(size_t)x]);
            int bottom = (int)((float)mid - half * (*minPeaks)[(size_t)x]);
            // Silence has equal minimum and maximum; one pixel keeps its centre line visible.
            if (bottom - top < 1)
                bottom = top + 1;
            g.setColour (x >= startX && x < endX ? inside : outside);
            g.fillRect (x, top, 1, bottom - top);
        }
    }

    if (isPlaying || isReversed)
    {
        // The play fraction runs within the marked region, mirrored in reverse: with markers at
        // 100 and 300, fraction 0.25 is drawn at 150, or at 250 reversed. The record line below
        // uses the whole strip instead.
        const float p = isReversed ? 1.0f - playFraction : playFraction;
        g.setColour (laf.fillColour);
        g.fillRect ((int)((float)startX + (float)(endX - startX) * p), 0, 2, h);
    }
    else if (isRecording)
    {
        g.setColour (juce::Colour (0xFFFF0000));
        g.fillRect ((int)((float)w * recordFraction), 0, 2, h);
    }

    g.setColour (laf.fillColour);
    g.fillRect (startX, 0, 2, h);
    g.fillRect (startX, 0, 8, 3);
    g.fillRect (startX, h - 3, 8, 3);
    // Drawn to the left of its position, so an end marker at 1.0 still falls inside the strip.
    g.fillRect (endX - 2, 0, 2, h);
    g.fillRect (endX - 8, 0, 8, 3);
    g.fillRect (endX - 8, h - 3, 8, 3);

    // A progress of 1 means there is no load to show; negative values draw as an empty bar.
    if (loadProgress < 1.0f)
    {
        const int u = (int)((float)w * std::max (0.0f, loadProgress));
        g.setColour (laf.fillColour.withAlpha ((juce::uint8)153));
        g.fillRect (0, h - 2, u, 2);
        g.setColour (laf.fillColour.withAlpha ((juce::uint8)76));
        g.fillRect (u, h - 2, w - u, 2);
    }

    if (isDragging && lengthSeconds > 0.0)
    {
        const auto text = formatDragTime (std::max (0.0, (double)dragPosition * lengthSeconds));
        const auto font = laf.getFontWithHeight (11.0f * laf.uiScale);
        const int boxWidth = (int)font.getStringWidthFloat (text) + 8;
        g.setFont (font);
        g.setColour (laf.textColour);
        g.drawText (text, labelX (w, dragPosition, boxWidth), (int)(4.0f * laf.uiScale), boxWidth,
                    (int)(16.0f * laf.uiScale), juce::Justification::centred, false);
    }
}

// Reach is up to 9 pixels either side. The start marker is tested first and wins when both are
// within reach.
int LooperWaveformComponent::markerWithinReach (int x) const noexcept
{
    const int w = getWidth();
    if (std::abs (x - (int)((float)w * loopStart)) < 10)
        return 1;
    if (std::abs (x - (int)((float)w * loopEnd)) < 10)
        return 2;
    return 0;
}

void LooperWaveformComponent::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (hasAudio && markerWithinReach (e.x) != 0 ? juce::MouseCursor::LeftRightResizeCursor
                                                             : juce::MouseCursor::NormalCursor);
}

void LooperWaveformComponent::mouseDown (const juce::MouseEvent& e)
{
    if (!hasAudio)
        return;
    dragTarget = markerWithinReach (e.x);
    if (dragTarget == 0)
        return;
    isDragging = true;
    dragPosition = getWidth() > 0 ? juce::jlimit (0.0f, 1.0f, (float)e.x / (float)getWidth()) : 0.0f;
    repaint();
}

void LooperWaveformComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTarget == 0 || !hasAudio || getWidth() <= 0)
        return;
    const float pos = juce::jlimit (0.0f, 1.0f, (float)e.x / (float)getWidth());
    dragPosition = pos;
    isDragging = true;
    // The markers are kept 0.01 of the strip apart: with the end at 0.5, dragging the start to 0.7
    // reports 0.49. The drag label still follows the pointer.
    if (dragTarget == 1 && onStartMarkerMoved)
        onStartMarkerMoved (std::min (loopEnd - 0.01f, pos));
    else if (dragTarget == 2 && onEndMarkerMoved)
        onEndMarkerMoved (std::max (loopStart + 0.01f, pos));
    repaint();
}

void LooperWaveformComponent::mouseUp (const juce::MouseEvent&)
{
    dragTarget = 0;
    isDragging = false;
    repaint();
}
// Peaks are compared by address, so new data in the same vectors is noticed only through
// peaksDirty or peaksWidth. The drag fields are left out because the mouse handlers repaint by
// themselves.
void LooperWaveformComponent::repaintIfChanged()
{
    // The play line moves by whole pixels only.
    const auto column = [this] (float fraction)
    { return std::floor (fraction * (float)getWidth()) / (float)juce::jmax (1, getWidth()); };
    // The values are matched to the members of Shown by position; swapping two neighbours of one
    // type would compile unnoticed.
    const Shown now{minPeaks,
                    maxPeaks,
                    peaksWidth,
                    peaksDirty,
                    loopStart,
                    loopEnd,
                    column (playFraction),
                    column (recordFraction),
                    isPlaying,
                    isRecording,
                    isReversed,
                    hasAudio,
                    lengthSeconds,
                    loadProgress,
                    getWidth()};
    // Hidden, it draws nothing now and is drawn whole when it shows again.
    if ((shownOnce && now == shown) || qs::core::isHiddenFromView (*this))
        return;
    // Recorded only when a repaint follows, so a change made while hidden still counts as new
    // later.
    shown = now;
    shownOnce = true;
    repaint();
}
} // namespace qs::gui
