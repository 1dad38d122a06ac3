/*
 * Turns noise-driven flow paths into stroked layers for two art modes. Each render gives a line
 * its start, step count, octaves, width and opacity from one row of a shared random table, so its
 * look follows from its index and the settings. Lines go through the tracer group in batches, and
 * a batch's results are turned into layers before the next batch is traced. The first mode also
 * gathers its markers by appearance while it works, walks one more path from each pivot itself,
 * and adds the markers after all the paths.
 */
#include "gui/art/FlowLineModes.h"

#include <cmath>

namespace qs::gui
{
namespace
{
constexpr float halfPi = juce::MathConstants<float>::halfPi;

// Does not clamp t: a t outside 0 to 1 runs past a or b, so callers limit it where that matters.
float lerp (float a, float b, float t)
{
    return a + (b - a) * t;
}

const char* const pulseText = "How much the level drives opacity. 0 ignores it; 1 follows it.";
const char* const tiltText = "How far the level turns every flow angle, in radians at full level.";

// The list prefixes both ids unless wholeIds is set (Streamlines shares Flow Lines' ids).
void describePulseAndTilt (ArtSettings& s, ArtParameterList& list, const juce::String& pulseId,
                           const juce::String& tiltId, bool wholeIds)
{
    {
        auto& pulse = list.add (1, "Audio Reactivity", "Pulse", pulseId).bind (s.lineAudioPulse);
        pulse.description = pulseText;
        if (wholeIds)
            pulse.id = pulseId;
    }
    auto& tilt = list.add (1, nullptr, "Tilt", tiltId).bind (s.lineAudioTilt);
    tilt.description = tiltText;
    if (wholeIds)
        tilt.id = tiltId;
}

// Setting 8 picks one of types 1 to 7 for each line: r8 = 0.5 gives 1 + 3 = 4, and the clamp keeps
// r8 = 1 at 7. Type 0, which draws nothing, never comes out of that pick.
int markerTypeFor (int setting, float r8)
{
    if (setting == 8)
        return juce::jlimit (1, 7, 1 + (int)(7.0f * r8));
    return juce::jlimit (0, 8, setting);
}
} // namespace

// Works from its arguments alone and keeps no state. A nonzero startingZone scatters starts over
// the page; zero spaces them along the edge of the page grown by startingMargin. Both add a slow
// sine drift, with a phase that depends on i so that neighbours do not move in step.
juce::Point<float> flowLineStart (const ArtFrameInput& frame, const FlowLineRandoms& rr, int i, int lineCount,
                                  bool withRotationWobble)
{
    const auto& s = frame.settings;
    const auto* r = rr.r;
    const float x0 = frame.x, y0 = frame.y, w = frame.width, h = frame.height;
    const float tau = frame.slowTime, G = s.seedPositionInfluence, fi = (float)i;
    const float d = lerp (s.driftSpeedMin, s.driftSpeedMax, r[7]);
    if (s.startingZone != 0)
    {
        // A fraction of the page size, like the terms it joins below. The halfPi in the y terms
        // makes them cosines, so x and y do not swing together.
        const float F = withRotationWobble ? 0.02f * frame.rotation * G * fastSin (0.31f * fi) : 0.0f;
        const float F2 =
            withRotationWobble ? 0.02f * frame.rotation * G * fastSin (0.29f * fi + halfPi) : 0.0f;
        // The sum is not clamped, so a start can lie a little outside the page. With w = 1000,
        // r[0] = 0.5 and G = 1, x is 500 from the left, give or take about 20 for drift and 50 for
        // the offset.
        return {x0 + w * (r[0] + 0.02f * fastSin (tau * d + 0.23f * fi) +
                          0.05f * G * fastSin (0.17f * fi + 0.008f * frame.offsetX) + F),
                y0 + h * (r[1] + 0.02f * fastSin (0.9f * tau * d + 0.19f * fi + halfPi) +
                          0.05f * G * fastSin (0.008f * frame.offsetY + 0.13f * fi + halfPi) + F2)};
    }
    // P is the length of the grown rectangle's edge, and a start is a distance e along it. For an
    // 800 by 600 page with no margin, P = 2800; 100 lines then stand 28 apart.
    const float m = s.startingMargin, W = w + 2 * m, H = h + 2 * m, P = 2 * (W + H);
    const float n = (float)std::max (1, lineCount);
    // startingRandomness is measured in line spacings: at 1 a start moves up to one spacing either
    // way. The added P lifts small negative sums above zero before the remainder is taken.
    float e = (r[0] - 0.5f) * 2.0f * s.startingRandomness * P / n + fi * P / n +
              20.0f * fastSin (tau * d + 0.23f * fi) +
              30.0f * G * fastSin (0.17f * fi + 0.008f * frame.offsetX) + P;
    // std::fmod keeps the sign of its first argument, so a sum still below zero needs one more P
    // to land on the edge.
    e = std::fmod (e, P);
    if (e < 0)
        e += P;
    // Clockwise from the top left corner: top, right, bottom, left, each side subtracting the
    // lengths before it. On the 800 by 600 page e = 840 passes the top and lands 40 down the right
    // side.
    if (e < W)
        return {x0 - m + e, y0 - m};
    if (e < W + H)
        return {x0 + w + m, y0 - m + (e - W)};
    if (e < 2 * W + H)
        return {x0 + w + m - (e - W - H), y0 + h + m};
    return {x0 - m, y0 + h + m - (e - 2 * W - H)};
}

void FlowLinesMode::describeParameters (ArtSettings& s, ArtParameterList& list)
{
    describePulseAndTilt (s, list, "AudioPulse", "AudioTilt", false);
    list.addAudioMotion (s.lineMotion, false, {});
}

// Merges markers that look alike into one path, so many markers cost few layers. Opacity is
// rounded to a byte first: 0.2 and 0.201 both become 51 and can share a bucket.
void FlowLinesMode::addMarker (int type, float x, float y, float radius, float opacity, float width)
{
    if (type == 0 || radius <= 0.0f)
        return;
    const auto byte = (juce::uint8)juce::roundToInt (juce::jlimit (0.0f, 1.0f, opacity) * 255.0f);
    if (byte == 0)
        return;
    juce::Path shape;
    const bool filled = addMarkerShape (shape, type, x, y, radius);
    // Width separates outlined shapes only, and must match exactly; a filled bucket keeps the
    // width of its first marker. Buckets stay in order of first use, so markers are not laid down
    // in line order.
    for (auto& bucket : markers)
        if (bucket.opacity == byte && bucket.filled == filled && (filled || bucket.width == width))
        {
            bucket.path.addPath (shape);
            return;
        }
    markers.push_back ({byte, width, filled, std::move (shape)});
}

void FlowLinesMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings;
    if (frame.width <= 0.0f || frame.height <= 0.0f)
    {
        itemCount = 0;
        return;
    }
    // The limit also bounds i, which indexes the random table directly below.
    const int N = juce::jlimit (0, 1000, s.lineCount);
    layers.reserve (layers.size() + (size_t)N + 16);
    // Mixes full opacity with the level: a pulse setting of 0.5 at level 0.4 gives 0.7.
    const float pulse = lerp (1.0f, frame.level, juce::jlimit (0.0f, 1.0f, s.lineAudioPulse));
    const auto& table = flowLineRandomTable (context.noise);

    // Lines a group at a time, traced together, then laid down in order.
    constexpr int most = FlowTraceGroup::most;
    for (int first = 0; first < N; first += most)
    {
        const int count = std::min (most, N - first);
        struct Line
        {
            juce::Point<float> start;
            int type = 0, traced = -1;
            float radius = 0, opacity = 0, width = 0;
        } lines[most];
        FlowTraceRequest requests[most];
        int tracedCount = 0;
        for (int j = 0; j < count; ++j)
        {
            const int i = first + j;
            const auto& rr = table[(size_t)i];
            const auto* r = rr.r;
            auto& line = lines[j];
            line.type = markerTypeFor (s.markerType, r[8]);
            line.radius = lerp (s.markerSizeMin, s.markerSizeMax, r[5]);
            line.opacity = lerp (s.opacityMin, s.opacityMax, r[3]) * pulse;
            line.width = lerp (s.widthMin, s.widthMax, r[4]);
            // Worked out before the early exits below, because a line without a path still gets
            // its marker here.
            line.start = flowLineStart (frame, rr, i, N, true);
            // Such a line keeps traced at -1 and shows its marker alone. With a ratio of 0.25,
            // r[9] = 0.1 is marker-only and r[9] = 0.3 is traced.
            if (s.markerOnlyRatio > r[9])
                continue;
            const int steps = s.stepsMin + (int)((float)(s.stepsMax - s.stepsMin) * r[2]);
            if (steps <= 0)
                continue;
            const int octaves =
                juce::jlimit (1, 8, s.octavesMin + (int)((float)(s.octavesMax - s.octavesMin) * r[6]));
            line.traced = tracedCount;
            requests[tracedCount++] = {line.start, std::min (steps, 4096), 2.0f + 2.0f * r[10], octaves};
        }
        tracers.trace (context.noise, frame, requests, tracedCount, s.flowlineDisableSnapping);
        for (int j = 0; j < count; ++j)
        {
            const auto& line = lines[j];
            if (line.traced >= 0)
            {
                // Request numbers start again at 0 in every batch, so the results are used up
                // before the next trace call.
                tracers.line (line.traced).writeTo (scratch);
                addArtPath (layers, std::move (scratch), line.width, line.opacity, false);
                // A moved-from path has no promised contents; a fresh one gives the next line a
                // known empty start.
                scratch = juce::Path();
            }
            addMarker (line.type, line.start.x, line.start.y, line.radius, line.opacity, line.width);
        }
    }

    // Pivot paths are walked here, point by point, and not through the tracers. They are snapped
    // whatever flowlineDisableSnapping says, and the pulse does not touch their opacity.
    const FlowAngleField field (context.noise, frame);
    for (size_t k = 0; k < frame.pivots.size(); ++k)
    {
        const auto rr = flowLineRandoms ((std::uint32_t)k * 9973u + 12345u);
        const auto* r = rr.r;
        // Zero or fewer steps leave the path at its first point, and the marker then sits on the
        // pivot itself.
        const int steps = std::min (4096, s.stepsMin + (int)((float)(s.stepsMax - s.stepsMin) * r[2]));
        const float opacity = lerp (s.opacityMin, s.opacityMax, r[3]);
        const float width = lerp (s.widthMin, s.widthMax, r[4]);
        const float radius = lerp (s.markerSizeMin, s.markerSizeMax, r[5]);
        const int octaves =
            juce::jlimit (1, 8, s.octavesMin + (int)((float)(s.octavesMax - s.octavesMin) * r[6]));
        const int type = markerTypeFor (s.markerType, r[8]);
        const float stepLength = 2.5f + 1.5f * r[10];
        auto p = frame.pivots[k];
        juce::Path path;
        path.startNewSubPath (p);
        for (int step = 0; step < steps; ++step)
        {
            const float a = field.angleAt (p.x, p.y, octaves, false);
            // Sine of a + halfPi is the cosine, so angle 0 moves right by one stepLength.
            p.x += fastSin (a + halfPi) * stepLength;
            p.y += fastSin (a) * stepLength;
            path.lineTo (p);
        }
        // The loop has moved p, so this marker ends the path, unlike those at the starts of the
        // other lines.
        addMarker (type, p.x, p.y, 0.8f * radius, 0.7f * opacity, width);
        addArtPath (layers, std::move (path), width, opacity, false);
    }

    // Added after every line so that markers come last in the layer list. The paths are moved out,
    // so the buckets must be cleared before the next frame.
    for (auto& bucket : markers)
        addArtPath (layers, std::move (bucket.path), bucket.width, (float)bucket.opacity / 255.0f,
                    bucket.filled);
    markers.clear();
    // Counts marker-only lines too, but not the pivot paths.
    itemCount = N;
}

void StreamlinesMode::describeParameters (ArtSettings& s, ArtParameterList& list)
{
    // This mode's own prefix is "stream", so the ids are given whole to equal Flow Lines' "line"
    // plus "AudioPulse" and "AudioTilt".
    describePulseAndTilt (s, list, "lineAudioPulse", "lineAudioTilt", true);
    list.addAudioMotion (s.lineMotion, false, "line");
}

void StreamlinesMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings;
    if (frame.width <= 0.0f || frame.height <= 0.0f)
    {
        itemCount = 0;
        return;
    }
    const int N = juce::jlimit (0, 1000, s.lineCount);
    layers.reserve (layers.size() + (size_t)N);
    const float pulse = lerp (1.0f, frame.level, juce::jlimit (0.0f, 1.0f, s.lineAudioPulse));
    const auto& table = flowLineRandomTable (context.noise);
    constexpr int most = FlowTraceGroup::most;
    for (int first = 0; first < N; first += most)
    {
        const int count = std::min (most, N - first);
        FlowTraceRequest requests[most];
        for (int j = 0; j < count; ++j)
        {
            const int i = first + j;
            const auto& rr = table[(size_t)(i % 1000)];
            const auto* r = rr.r;
            const int steps = std::min (4096, s.stepsMin + (int)((float)(s.stepsMax - s.stepsMin) * r[2]));
            const int octaves =
                juce::jlimit (1, 8, s.octavesMin + (int)((float)(s.octavesMax - s.octavesMin) * r[6]));
            // Every line gets a request, so request j is line j of the batch and no index needs to
            // be kept.
            requests[j] = {flowLineStart (frame, rr, i, N, false), steps, 2.0f + 2.0f * r[10], octaves};
        }
        tracers.trace (context.noise, frame, requests, count, s.isolineDisableSnapping);
        for (int j = 0; j < count; ++j)
        {
            const auto& traced = tracers.line (j);
            // A single point has no length to stroke.
            if (traced.points.size() < 2)
                continue;
            // Must name the same row as the request loop, or a path would take another line's
            // width and opacity.
            const auto* r = table[(size_t)((first + j) % 1000)].r;
            traced.writeTo (scratch);
            // Zero skips smoothing; 0.5 passes 2 to smoothPath and 1 passes 4.
            if (s.isolineSmoothing > 0.0f)
                scratch = smoothPath (scratch, 1 + (int)(3.0f * s.isolineSmoothing));
            const float opacity = juce::jlimit (0.0f, 1.0f, lerp (s.opacityMin, s.opacityMax, r[3]) * pulse);
            addArtPath (layers, std::move (scratch), lerp (s.widthMin, s.widthMax, r[4]), opacity, false);
            scratch = juce::Path();
        }
    }
    itemCount = N;
}
} // namespace qs::gui
