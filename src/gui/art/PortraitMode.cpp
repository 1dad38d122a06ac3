/*
 * Draws the waveform as a closed or scribbled three-dimensional curve and keeps earlier curves on
 * the page as echoes. Each render advances a ring of frames and has buildFrame fill the newest
 * slot, then strokes the stored frames from oldest to newest. buildFrame tracks the period, gets
 * harmonics and a noise share from analyse, and blends a figure rebuilt from harmonics, a raw
 * trace and an idle knot into rotated points. Period, angles, coefficients and noisiness carry
 * over from call to call, so each frame depends on the ones before it. Echoes are stored as
 * finished shapes, while their size, fade and twist are applied anew at every draw.
 */
#include "gui/art/PortraitMode.h"

#include <cmath>

namespace qs::gui
{
namespace
{
// Expects x already clamped to 0..1, as the callers here do; outside that range the cubic turns
// back. 0.25 gives 0.156 and 0.5 gives 0.5, with zero slope at both ends, so weights start and
// stop without a kink.
float smoothstep (float x) noexcept
{
    return (3.0f - 2.0f * x) * x * x;
}
} // namespace

// Several ranges here are repeated as clamps in buildFrame and render, and some are tied to
// storage: 16 harmonics is the size of coefficients, 1200 points is maxPoints and 32 echoes is
// ringSize. Raising a maximum here alone has no effect.
void PortraitMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& s = settings.portrait;
    const auto describe = [] (ArtParameter& p, const char* text) { p.description = text; };
    describe (list.add (0, "Portrait", "Size", "Size").bind (s.size).range (0.1, 1.5, 0.01),
              "Radius of the figure, as a fraction of half the page's shorter side.");
    describe (list.add (0, nullptr, "Depth", "Depth").bind (s.depth),
              "How much the third dimension shows. 0 draws the flat portrait, 1 a solid knot.");
    describe (list.add (0, nullptr, "Depth Cue", "DepthCue").bind (s.depthCue),
              "Near strokes thicker and brighter than far ones, so the knot reads as solid.");
    describe (
        list.add (0, nullptr, "Harmonics", "Harmonics").bind (s.harmonics).range (1, 16, 1),
        "Harmonics the clean figure is rebuilt from. 1 is a circle; more is more of the timbre's detail.");
    describe (list.add (0, nullptr, "Points", "Points").bind (s.points).range (90, 1200, 1),
              "Points along each curve. More is smoother and costs more to draw.");
    describe (list.add (0, nullptr, "Line Width", "LineWidth").bind (s.lineWidth).range (0.2, 4, 0.05),
              "Stroke width of the newest frame. The echoes are drawn a little thinner.");
    describe (list.add (0, nullptr, "Opacity", "Opacity").bind (s.opacity), "Opacity of the newest frame.");
    describe (list.add (0, nullptr, "Glow", "Glow").bind (s.glow),
              "A wide faint stroke under the newest frame.");
    describe (list.add (0, "Echoes", "Echoes", "Echoes").bind (s.echoes).range (1, 32, 1),
              "How many past frames stay on the page.");
    describe (list.add (0, nullptr, "Spread", "EchoSpread").bind (s.echoSpread).range (0, 0.4, 0.01),
              "How much larger each older echo is: the wake a note leaves across the page.");
    describe (list.add (0, nullptr, "Fade", "EchoFade").bind (s.echoFade).range (0.3, 1, 0.01),
              "How much opacity each older echo keeps.");
    describe (list.add (0, nullptr, "Twist", "EchoTwist").bind (s.echoTwist).range (-1, 1, 0.01),
              "How far each older echo is turned past the one before: the wake spirals, either way.");
    describe (list.add (1, "Motion", "Spin", "Spin").bind (s.spin).range (-1, 1, 0.01),
              "How fast the figure turns in three dimensions, either way.");
    describe (
        list.add (1, nullptr, "Calm", "Calm").bind (s.calm),
        "How slowly the figure follows a change of timbre. 0 follows at once; 1 morphs over half a second.");
    describe (
        list.add (1, nullptr, "Idle Knot", "Idle").bind (s.idle),
        "Size of the knot the plugin's parameters draw when nothing is playing. 0 leaves the page empty.");
    describe (
        list.add (1, "Audio Reactivity", "Pitch Turn", "PitchTurn").bind (s.pitchTurn),
        "How far the note's pitch class turns the figure. At 1 an octave is one full turn, so every note "
        "has its own angle and a melody walks the figure round.");
    describe (list.add (1, nullptr, "Level Size", "AudioSize").bind (s.audioSize),
              "How much the level grows the figure. It springs back as the note fades.");
    describe (list.add (1, nullptr, "Level Bright", "AudioBright").bind (s.audioBright),
              "How much the level brightens the figure. 0 draws it at full opacity whatever is playing.");
    describe (
        list.add (1, nullptr, "Chaos", "Chaos").bind (s.chaos),
        "How much a noisy, chordal or inharmonic sound shows as the raw, scribbled portrait. 0 keeps the "
        "figure clean whatever is playing.");
    describe (list.add (1, nullptr, "Raw Smooth", "Smooth").bind (s.smooth),
              "Rounds the raw portrait the chaos lets through. 0 draws it as it is.");
    // An upper wish rather than a promise: buildFrame shows fewer periods when a low note leaves
    // no room for them in the waveform.
    describe (list.add (1, nullptr, "Raw Periods", "Periods").bind (s.periods).range (1, 4, 1),
              "Periods of the note the raw portrait traces.");
    list.addAudioMotion (s.motion, true, {});
}

// Correlates the waveform with a cosine and a sine at each multiple of 1 / period. The caller must
// have set a positive period, wave must hold waveLength samples and out must have room for h
// values.
float PortraitMode::analyse (const float* wave, int h, std::complex<float>* out) const
{
    const float P = period;
    // Whole periods keep the harmonics nearly independent of each other, so little energy leaks
    // between them. With a period of 218.18 samples, 9 periods fit, L is 1964 and the analysis
    // starts at sample 84, ending on the newest sample. A period longer than the buffer falls back
    // to all 2048 samples.
    const int m = juce::jmax (1, (int)std::floor ((float)waveLength / P));
    const int L = juce::jlimit (1, waveLength, juce::roundToInt ((float)m * P));
    const float* x = wave + (waveLength - L);
    double mean = 0.0;
    for (int j = 0; j < L; ++j)
        mean += x[j];
    mean /= L;
    double variance = 0.0;
    for (int j = 0; j < L; ++j)
        variance += (x[j] - mean) * (x[j] - mean);
    variance /= L;
    double explained = 0.0;
    for (int k = 1; k <= h; ++k)
    {
        double re = 0.0, im = 0.0;
        const double w = juce::MathConstants<double>::twoPi * k / P;
        for (int j = 0; j < L; ++j)
        {
            const double v = x[j] - mean;
            re += v * std::cos (w * j);
            im -= v * std::sin (w * j);
        }
        // The factor 2 / L makes the magnitude the harmonic's peak amplitude. A sinusoid of
        // amplitude A has a mean square of A * A / 2, hence the halved norm summed into explained,
        // which is then comparable with variance.
        out[k - 1] = {(float)(2.0 * re / L), (float)(2.0 * im / L)};
        explained += std::norm (out[k - 1]) / 2.0;
    }
    // Moves the time origin so the fundamental has phase 0, which turns harmonic k by k times as
    // much: phases of 0.5 and 1.2 become 0 and 0.2. Without this the figure would change with
    // where the window happens to cut the cycle, and smoothing coefficients across frames would
    // blur them. A vanishing fundamental has no usable phase, so the values stay as measured.
    if (std::abs (out[0]) > 1e-7f)
    {
        const float phase = std::arg (out[0]);
        for (int k = 1; k <= h; ++k)
            out[k - 1] *= std::polar (1.0f, -(float)k * phase);
    }
    // A flat waveform has nothing to explain and counts as clean. The clamp catches rounding and
    // the overlap between harmonics when L is not an exact number of periods.
    return variance > 1e-12 ? juce::jlimit (0.0f, 1.0f, (float)(1.0 - explained / variance)) : 0.0f;
}

// Fills at most N entries of out, whose vectors render has already sized to maxPoints. Time steps
// come from frame.dt, so the smoothing rates do not depend on how often it is called.
void PortraitMode::buildFrame (const ArtRenderContext& context, PortraitFrame& out, int N)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.portrait;
    const auto& features = context.features;
    const float dt = juce::jmax (frame.dt, 0.0f);
    const float twoPi = juce::MathConstants<float>::twoPi, pi = juce::MathConstants<float>::pi;
    const bool valid = features.valid != 0;

    const float rate = (float)juce::jmax (features.sampleRate, 1000.0);
    // Before the first usable pitch a 220 Hz period stands in, so the divisions by period below
    // are valid. Later, an unsure or out-of-range pitch leaves the last good period in place.
    if (period <= 0.0f)
        period = rate / 220.0f;
    const float f = features.pitchHz;
    if (valid && features.pitchConfidence >= 0.35f && f > 25.0f && f < 2500.0f)
    {
        period = rate / f;
        const float target = juce::jlimit (0.0f, 1.0f, s.pitchTurn) * twoPi * features.pitchClass / 12.0f;
        // The first pitch sets the angle at once, so the figure does not swing in from 0. After
        // that std::remainder picks the shorter way round: from pitch class 11 to 0 at full Pitch
        // Turn it moves 30 degrees forward, not 330 back.
        if (!pitchAngleSet)
        {
            pitchAngle = target;
            pitchAngleSet = true;
        }
        else
            pitchAngle += std::remainder (target - pitchAngle, twoPi) * (1.0f - std::exp (-dt / 0.08f));
    }
    spinAngle += dt * juce::jlimit (-1.0f, 1.0f, s.spin) * 1.5f;

    // The raw trace also reads a quarter and a half period ahead, so half a period is held back at
    // the end of the buffer. For a period of 960 samples usable is 1567, so only one period fits
    // whatever the setting asks for.
    const float quarter = period / 4.0f, half = period / 2.0f, usable = 2047.0f - half;
    const int fit = juce::jmax (1, (int)std::floor (usable / period));
    const int shown = s.periods < 1 ? 1 : juce::jmin (fit, s.periods);
    const float span = juce::jmin ((float)shown * period, usable), start = usable - span;
    // Harmonic k needs at least two samples per cycle, so h stops at half the period: a period of
    // 19.2 samples allows 9 harmonics.
    int h = juce::jmin ((int)std::floor (period * 0.5f), s.harmonics);
    h = h < 1 ? 1 : juce::jmin (h, 16);

    float presence = 0.0f, invPeak = 0.0f;
    bool haveBuffer = false;
    if (valid && span > 1.0f)
    {
        const int first = juce::jlimit (0, waveLength - 1, (int)std::floor (start));
        // The smoothing radius reaches a sixteenth of a period. It uses the noisiness of the
        // previous frame, since this frame's value is only updated further down.
        const int a =
            juce::roundToInt (juce::jlimit (0.0f, 1.0f, juce::jmax (noisiness, s.smooth)) * period * 0.0625f);
        // Running sums make each average one subtraction, whatever the radius. prefix[i + 1] holds
        // the sum up to and including sample i, so hi + 1 and lo bound an inclusive window, which
        // shrinks at the buffer's ends.
        prefix.resize (waveLength + 1);
        prefix[0] = 0.0f;
        for (int i = 0; i < waveLength; ++i)
            prefix[(size_t)i + 1] = prefix[(size_t)i] + features.mono[i];
        workBuffer.assign (waveLength, 0.0f);
        for (int l = first; l < waveLength; ++l)
        {
            const int lo = juce::jmax (0, l - a), hi = juce::jmin (waveLength - 1, l + a);
            workBuffer[(size_t)l] =
                a == 0 ? features.mono[l]
                       : (prefix[(size_t)hi + 1] - prefix[(size_t)lo]) / (float)(hi - lo + 1);
        }
        // The mean comes from the traced span only, but is removed from everything up to the end,
        // because the quarter and half period reads go past the span. Peak covers that tail too,
        // so the scaled trace stays within -1..1.
        const int e = juce::jlimit (first + 1, waveLength, (int)std::floor (start + span));
        double mean = 0.0;
        for (int l = first; l < e; ++l)
            mean += workBuffer[(size_t)l];
        mean /= juce::jmax (1, e - first);
        float peak = 0.0f;
        double squares = 0.0;
        for (int l = first; l < waveLength; ++l)
        {
            auto& v = workBuffer[(size_t)l];
            v -= (float)mean;
            peak = juce::jmax (peak, std::abs (v));
            squares += (double)v * v;
        }
        haveBuffer = true;
        const float rms = (float)std::sqrt (squares / (double)(waveLength - first));
        // Fades the sound in between an RMS of 0.002 and 0.012; 0.007 gives one half. The idle
        // knot takes the complementary weight, so the two cross-fade.
        presence = smoothstep (juce::jlimit (0.0f, 1.0f, (rms - 0.002f) / 0.01f));
        invPeak = peak > 1e-6f ? 1.0f / peak : 0.0f;
        if (presence > 0.0f)
        {
            std::complex<float> fresh[16] = {};
            const float residual = analyse (features.mono, h, fresh);
            const float c = 1.0f - std::exp (-dt / (juce::jlimit (0.0f, 1.0f, s.calm) * 0.5f + 0.02f));
            // Runs over all 16 slots, not just h: those above h are zero in fresh, so harmonics
            // that have been dropped decay instead of lingering. The time constant runs from 0.02
            // s at no calm to 0.52 s at full calm. In silence nothing here moves and the last
            // timbre is held.
            for (int k = 0; k < 16; ++k)
                coefficients[k] += (fresh[k] - coefficients[k]) * c;
            noisiness += (residual - noisiness) * (1.0f - std::exp (-dt / 0.06f));
        }
    }

    float ampSum = 0.0f;
    // The sum of the magnitudes bounds what S can reach, so dividing by it keeps the clean figure
    // within -1..1 at any loudness.
    for (int k = 0; k < h; ++k)
        ampSum += std::abs (coefficients[k]);
    const float invAmp = ampSum > 1e-7f ? 1.0f / ampSum : 0.0f;

    // The raw trace starts to show above a noisiness of 0.08 and is complete at 0.6. At 0.34 with
    // full chaos and presence, raw and clean get one half each.
    const float rawWeight = smoothstep (juce::jlimit (0.0f, 1.0f, (noisiness - 0.08f) / 0.52f)) *
                            juce::jlimit (0.0f, 1.0f, s.chaos) * presence;
    const float idleWeight = juce::jlimit (0.0f, 1.0f, s.idle) * (1.0f - presence);
    const float cleanWeight = (1.0f - rawWeight) * presence;
    out.level = juce::jlimit (0.0f, 1.0f, features.level);
    // Clean and idle curves return to their start after one turn, but a raw trace need not. Once
    // it has visible weight the ends are left open, rather than joined by a false stroke.
    out.closed = rawWeight < 0.02f;
    // A count of 0 still occupies its ring slot, so silence passes through the echoes as a gap.
    if (presence <= 0.0f && idleWeight <= 0.0f)
    {
        out.count = 0;
        return;
    }

    const float* p = frame.signature;
    const float T = frame.time;
    // Whole-number frequencies make the idle knot close on itself. fb exceeds fa by at least 1 for
    // a non-negative p[1], so x and y do not run at the same rate; the phases drift with time and
    // keep the knot moving.
    const float fa = std::floor (p[0] * 2.99f) + 1.0f, fb = fa + 1.0f + std::floor (p[1] * 1.99f);
    const float fc = std::floor (p[2] * 3.99f) + 1.0f;
    const float phi = p[3] * twoPi + 0.21f * T, psi = 0.13f * T;
    const float depth = juce::jlimit (0.0f, 1.0f, s.depth), tilt = depth * 0.55f;
    const float cosSpin = std::cos (spinAngle), sinSpin = std::sin (spinAngle);
    const float cosTilt = std::cos (tilt), sinTilt = std::sin (tilt);
    const float cosTurn = std::cos (pitchAngle), sinTurn = std::sin (pitchAngle);
    // Takes the real part of each coefficient times its rotating phasor, which is why the
    // imaginary part is subtracted. This matches the sign used for im in analyse.
    const auto S = [&] (float w)
    {
        float sum = 0.0f;
        for (int k = 1; k <= h; ++k)
            sum += coefficients[k - 1].real() * std::cos ((float)k * w) -
                   coefficients[k - 1].imag() * std::sin ((float)k * w);
        return sum;
    };
    const auto B = [this] (float q)
    {
        // Capping lo at 2046 keeps lo + 1 inside the buffer even when q is exactly 2047; frac is
        // then 1 and the last sample is returned.
        q = juce::jlimit (0.0f, 2047.0f, q);
        const int lo = juce::jmin ((int)q, 2046);
        const float frac = q - (float)lo;
        return workBuffer[(size_t)lo] + (workBuffer[(size_t)lo + 1] - workBuffer[(size_t)lo]) * frac;
    };

    // A closed curve leaves out the repeated end point, an open one must include it. With 4 points
    // u runs 0, 0.25, 0.5, 0.75 when closed and 0, 1/3, 2/3, 1 when open.
    const float D = (float)juce::jmax (1, out.closed ? N : N - 1);
    for (int i = 0; i < N; ++i)
    {
        const float u = (float)i / D, theta = twoPi * u;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (presence > 0.0f)
        {
            const float g = cleanWeight * invAmp;
            x = g * S (theta);
            y = g * S (theta + pi * 0.5f);
            z = g * S (theta + pi);
        }
        if (rawWeight > 0.0f && haveBuffer)
        {
            const float q = start + u * span, g = rawWeight * invPeak;
            x += g * B (q);
            y += g * B (q + quarter);
            z += g * B (q + half);
        }
        if (idleWeight > 0.0f)
        {
            x += idleWeight * std::sin (fa * theta + phi);
            y += idleWeight * std::sin (fb * theta + psi);
            z += idleWeight * std::sin (fc * theta);
        }
        z *= depth;
        // Spins about the vertical axis, then tilts about the horizontal one, and last turns by
        // pitch in the page plane. That final turn leaves z2 alone, so pitch does not alter which
        // strokes are near.
        const float x1 = x * cosSpin + z * sinSpin, z1 = z * cosSpin - x * sinSpin;
        const float y1 = y * cosTilt - z1 * sinTilt, z2 = z1 * cosTilt + y * sinTilt;
        out.points[(size_t)i] = {x1 * cosTurn - y1 * sinTurn, y1 * cosTurn + x1 * sinTurn};
        out.depths[(size_t)i] = z2;
    }
    out.count = N;

    // Centres on the bounding box, so a lopsided waveform does not push the figure off the middle.
    // maxRadius must be measured after that shift, as render divides by it.
    const auto box = juce::Rectangle<float>::findAreaContainingPoints (out.points.data(), N);
    float maxRadius = 0.0f, maxDepth = 0.0f;
    for (int i = 0; i < N; ++i)
    {
        auto& point = out.points[(size_t)i];
        point -= box.getCentre();
        maxRadius = juce::jmax (maxRadius, point.getDistanceFromOrigin());
        maxDepth = juce::jmax (maxDepth, std::abs (out.depths[(size_t)i]));
    }
    out.maxRadius = maxRadius;
    if (maxDepth > 1e-6f)
        for (int i = 0; i < N; ++i)
            out.depths[(size_t)i] /= maxDepth;
}

void PortraitMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.portrait;
    // Starts the ring over and forgets the timbre, so no echo from before a reset is drawn.
    // Clearing pitchAngleSet lets the next pitch snap into place; period and spinAngle carry on.
    if (context.reset || frames.empty())
    {
        frames.resize (ringSize);
        for (auto& f : frames)
        {
            f.points.assign (maxPoints, {});
            f.depths.assign (maxPoints, 0.0f);
            f.count = 0;
            f.level = 0.0f;
        }
        writeIndex = -1;
        filledCount = 0;
        pitchAngleSet = false;
        for (auto& c : coefficients)
            c = {};
        noisiness = 0.0f;
    }
    const int pointCount = juce::jlimit (90, maxPoints, s.points);
    const int echoCount = juce::jlimit (1, 32, s.echoes);
    writeIndex = (writeIndex + 1) % ringSize;
    filledCount = juce::jmin (filledCount + 1, ringSize);
    // Built before the page checks, so tracking and echoes stay current even while there is no
    // area to draw on.
    buildFrame (context, frames[(size_t)writeIndex], pointCount);

    // A page without area has nowhere to put the figure (its radius would be 0).
    if (frame.width <= 0.0f || frame.height <= 0.0f)
    {
        itemCount = 0;
        return;
    }
    auto area = context.grid.getVisibleBounds();
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        area = frame.getBounds();
    const float cx = area.getCentreX(), cy = area.getCentreY();
    const float R = juce::jmin (frame.width, frame.height) * 0.5f * juce::jlimit (0.1f, 1.5f, s.size);
    const float audioSize = juce::jlimit (0.0f, 1.0f, s.audioSize),
                audioBright = juce::jlimit (0.0f, 1.0f, s.audioBright);
    const float spread = juce::jlimit (0.0f, 0.4f, s.echoSpread),
                fade = juce::jlimit (0.3f, 1.0f, s.echoFade);
    const float twist = juce::jlimit (-1.0f, 1.0f, s.echoTwist),
                lineWidth = juce::jlimit (0.2f, 4.0f, s.lineWidth);
    const float opacity = juce::jlimit (0.0f, 1.0f, s.opacity), glow = juce::jlimit (0.0f, 1.0f, s.glow);
    const float depthCue = juce::jlimit (0.0f, 1.0f, s.depthCue);

    int items = 0;
    const int shown = juce::jmin (filledCount, echoCount);
    // Goes from the oldest echo down to k = 0, the newest, which is therefore added last.
    for (int k = shown - 1; k >= 0; --k)
    {
        // Steps back k slots with wraparound. With writeIndex 1 and k 3 the remainder is -2, and
        // adding ringSize gives slot 30.
        const auto& f = frames[(size_t)(((writeIndex - k) % ringSize + ringSize) % ringSize)];
        if (f.count < 2)
            continue;
        // Full Level Size scales from 0.5 at silence to 1.5 at full level. Dividing by maxRadius
        // gives figures an even size, but the floor of 0.3 lets a fading one shrink instead of
        // being blown up: a radius of 0.15 is drawn at half size.
        const float scale = (f.level * audioSize + 1.0f - 0.5f * audioSize) * R * (1.0f + (float)k * spread) /
                            juce::jmax (f.maxRadius, 0.3f);
        const float alpha =
            std::pow (fade, (float)k) * (f.level * audioBright + 1.0f - audioBright) * opacity;
        const float w = (1.0f - (float)k / 64.0f) * lineWidth;
        const float beta = (float)k * twist * 0.12f;
        const float cosB = std::cos (beta), sinB = std::sin (beta);
        // Subtracts the y term because page coordinates grow downwards, while the figure's y
        // points up.
        const auto place = [&] (juce::Point<float> q)
        {
            return juce::Point<float> (cx + scale * (q.x * cosB - q.y * sinB),
                                       cy - scale * (q.x * sinB + q.y * cosB));
        };
        items += f.count;
        const auto addGlow = [&] (juce::Path path)
        {
            const float glowOpacity = juce::jlimit (0.0f, 1.0f, alpha * 0.22f * glow);
            addArtPath (layers, std::move (path), (glow * 8.0f + 2.0f) * w, glowOpacity, false);
        };

        if (k == 0 && depthCue > 0.0f)
        {
            // Sorts segments into five depth slices, as one path has a single width and opacity. A
            // mean depth of 0 lands in slice 2, and the clamp keeps a depth of 1 in slice 4.
            juce::Path bins[5];
            const int segments = f.closed ? f.count : f.count - 1;
            for (int i = 0; i < segments; ++i)
            {
                const int next = (i + 1) % f.count;
                const float d = (f.depths[(size_t)i] + f.depths[(size_t)next]) * 0.5f;
                auto& path = bins[juce::jlimit (0, 4, (int)std::floor ((d * 0.5f + 0.5f) * 5.0f))];
                const auto a = place (f.points[(size_t)i]), b = place (f.points[(size_t)next]);
                // Neighbouring segments in the same slice share an end point and continue one
                // line. A new subpath starts only where the curve comes back from another slice.
                if (path.isEmpty() || path.getCurrentPosition() != a)
                    path.startNewSubPath (a);
                path.lineTo (b);
            }
            if (glow > 0.0f)
            {
                // The glow uses all slices joined at one width and is added before the strokes,
                // while the slices still hold their paths; the loop below moves them out.
                juce::Path joined;
                for (const auto& path : bins)
                    joined.addPath (path);
                if (!joined.isEmpty())
                    addGlow (std::move (joined));
            }
            for (int b = 0; b < 5; ++b)
            {
                if (bins[b].isEmpty())
                    continue;
                // t is the middle of the slice, from -0.8 for the farthest to 0.8 for the nearest.
                // At full Depth Cue the width factor runs from 0.52 to 1.48 and the opacity factor
                // from 0.37 to 0.93.
                const float t = (((float)b + 0.5f) / 5.0f) * 2.0f - 1.0f;
                addArtPath (layers, std::move (bins[b]), (1.0f + 0.6f * depthCue * t) * w,
                            juce::jlimit (0.0f, 1.0f, (1.0f - (1.0f - t) * 0.35f * depthCue) * alpha), false);
            }
            continue;
        }
        juce::Path path;
        path.startNewSubPath (place (f.points[0]));
        for (int i = 1; i < f.count; ++i)
            path.lineTo (place (f.points[(size_t)i]));
        if (f.closed)
            path.closeSubPath();
        if (k == 0 && glow > 0.0f)
            addGlow (path);
        addArtPath (layers, std::move (path), w, juce::jlimit (0.0f, 1.0f, alpha), false);
    }
    itemCount = items;
}
} // namespace qs::gui
