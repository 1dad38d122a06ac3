/*
 * Draws a spectrum on a spiral in which one turn is one octave, so notes an octave apart lie at
 * the same angle. buildGeometry caches the spiral, the bin positions and the spoke directions,
 * unrotated and relative to the centre; render rebuilds them when their inputs change and rotates
 * them through place. Between frames it keeps a decaying energy per spectrum bin and the strength
 * and pitch of the harmonic ray. Each frame updates the energies first, then adds guide, spokes,
 * blooms and rays to the layers in that order.
 */
#include "gui/art/PitchSpiralMode.h"

#include <cmath>

namespace qs::gui
{
namespace
{
// A guide segment covers 3 degrees. render culls by segment, so this also sets how finely the
// guide is cut at the edge of the visible area.
constexpr int pointsPerTurn = 120;
// Tied to the 255 in the frequency formula of buildGeometry and in the index that render computes;
// the three must change together.
constexpr int binCount = 256;
} // namespace

// Binds each control to its field in settings.spiral. render clamps most of these values again to
// the same limits, so a wider range here has no effect until the matching clamp is widened too.
void PitchSpiralMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& s = settings.spiral;
    const auto describe = [] (ArtParameter& p, const char* text) { p.description = text; };
    describe (list.add (0, "Spiral", "Turns", "Turns").bind (s.turns).range (2, 10, 0.5),
              "Octaves shown, one turn each");
    describe (
        list.add (0, nullptr, "Base Frequency", "BaseFrequency").bind (s.baseFrequency).range (16, 110, 0.1),
        "Hz at the innermost point. C1 (32.7) puts the pitch class C straight up");
    describe (list.add (0, nullptr, "Inner Radius", "InnerRadius").bind (s.innerRadius).range (0, 0.4, 0.01),
              "Where the first turn starts, as a fraction of the outer radius");
    describe (list.add (0, nullptr, "Spiral Opacity", "SpiralOpacity").bind (s.spiralOpacity),
              "The guide spiral and its octave ticks");
    describe (list.add (0, nullptr, "Chroma Spokes", "ChromaSpokes").bind (s.chromaSpokes),
              "The twelve pitch-class spokes; each brightens with its note");
    describe (list.add (0, "Blooms", "Bloom Size", "BloomSize").bind (s.bloomSize).range (0.2, 3, 0.05),
              "Scale of the energy blooms");
    describe (list.add (0, nullptr, "Bloom Opacity", "BloomOpacity").bind (s.bloomOpacity),
              "The brightest bloom; the rays share this");
    describe (list.add (0, nullptr, "Trail Decay", "TrailDecay").bind (s.trailDecay).range (0, 0.99, 0.01),
              "How long a bloom lingers after its energy has gone");
    describe (list.add (1, "Motion", "Rotate Speed", "RotateSpeed").bind (s.rotateSpeed).range (-1, 1, 0.01),
              "The whole spiral turns on the clock");
    describe (list.add (1, "Audio Reactivity", "Threshold", "Threshold").bind (s.threshold),
              "Spectrum energy below this draws no bloom");
    describe (list.add (1, nullptr, "Harmonic Rays", "HarmonicRays").bind (s.harmonicRays).range (0, 1, 1),
              "A ray through the dominant pitch, with a tick at each harmonic");
    list.addAudioMotion (s.motion, true, {});
}

// Gives the point that many octaves above the base frequency. The radius grows evenly from
// innerRadius at 0 to keyRadius at keyTurns. Angle 0 is straight up and grows clockwise, y
// pointing down: octave 0.25 lies to the right. It reads members that buildGeometry sets, so it is
// valid only after that has run.
juce::Point<float> PitchSpiralMode::spiralPoint (float octave) const noexcept
{
    const float rho = innerRadius + (keyRadius - innerRadius) * octave / keyTurns;
    const float a = juce::MathConstants<float>::twoPi * octave;
    return {rho * std::sin (a), -rho * std::cos (a)};
}

void PitchSpiralMode::buildGeometry (float turns, float inner, float baseFrequency, float cx, float cy,
                                     float radius)
{
    // The key members record what the geometry was built for, which render compares on the next
    // frame. They are set first because spiralPoint, used below, reads keyTurns, keyRadius and
    // innerRadius.
    keyTurns = turns;
    keyInner = inner;
    keyBase = baseFrequency;
    keyX = cx;
    keyY = cy;
    keyRadius = radius;
    innerRadius = inner * radius;
    // Rounded up plus one so that the spiral reaches its very end. For 2.505 turns that is 302
    // points, and the last, at 301 / 120 = 2.508, is held to 2.505.
    const int count = (int)std::ceil (turns * (float)pointsPerTurn) + 1;
    spiralPoints.resize ((size_t)count);
    for (int i = 0; i < count; ++i)
        spiralPoints[(size_t)i] = spiralPoint (juce::jmin ((float)i / (float)pointsPerTurn, turns));
    binPoints.assign (binCount, {});
    binVisible.assign (binCount, 0);
    for (int i = 0; i < binCount; ++i)
    {
        // The bins are spaced evenly in pitch from 40 Hz at bin 0 to 16000 Hz at bin 255. One
        // below the base frequency or past the last turn stays invisible: with a base of 110 Hz,
        // bin 0 lies about 1.46 octaves too low.
        const float frequency = 40.0f * std::pow (400.0f, (float)i / 255.0f);
        const float g = std::log2 (frequency / baseFrequency);
        if (g >= 0.0f && g <= turns)
        {
            binVisible[(size_t)i] = 1;
            binPoints[(size_t)i] = spiralPoint (g);
        }
    }
    // f is how many semitones the base lies above a C, from 0 up to 12. fmod keeps the sign, so a
    // base just below 16.35 Hz gives a negative value: 16 Hz gives about -0.38, which becomes
    // 11.62.
    float f = std::fmod (12.0f * std::log2 (baseFrequency / 16.3516f), 12.0f);
    if (f < 0.0f)
        f += 12.0f;
    for (int i = 0; i < 12; ++i)
    {
        float a = ((float)i - f) / 12.0f;
        // Wraps the angle into a single turn. A base of 55 Hz has f of about 9, so spoke 9 points
        // straight up, and spoke 0 gets -0.75, which wraps to 0.25 and points right.
        a -= std::floor (a);
        directions[i] = {std::sin (juce::MathConstants<float>::twoPi * a),
                         -std::cos (juce::MathConstants<float>::twoPi * a)};
    }
}

void PitchSpiralMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.spiral;
    const auto& features = context.features;
    const auto& grid = context.grid;
    auto bounds = grid.getVisibleBounds();
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        bounds = frame.getBounds();
    const float R = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f * 0.96f;
    if (bounds.isEmpty() || R < 4.0f)
    {
        itemCount = 0;
        return;
    }
    const float cx = bounds.getCentreX(), cy = bounds.getCentreY();
    const float turns = juce::jlimit (2.0f, 10.0f, s.turns);
    const float base = juce::jlimit (16.0f, 110.0f, s.baseFrequency);
    const float inner = juce::jlimit (0.0f, 0.4f, s.innerRadius);
    // The lower limit keeps the decay exponent above 0, where a trailDecay of 0 would give pow(0,
    // 0) = 1 and hold the trails for ever. The upper one bounds the step after a long pause.
    const float dt = juce::jlimit (0.001f, 0.25f, frame.dt);
    const float level = juce::jlimit (0.0f, 1.0f, features.level);
    const bool valid = features.valid != 0;

    // The size test also covers a first frame without a reset, when energies is still empty.
    if (context.reset || energies.size() != (size_t)binCount)
    {
        energies.assign (binCount, 0.0f);
        rayStrength = rayOctave = 0.0f;
    }
    // The rotation is not part of the key: place applies it to the cached points, so a turning
    // spiral needs no rebuild.
    if (context.reset || turns != keyTurns || inner != keyInner || base != keyBase || cx != keyX ||
        cy != keyY || R != keyRadius)
        buildGeometry (turns, inner, base, cx, cy, R);

    // Taken from frame.time and not summed up over frames, so the angle has no state to reset. At
    // full speed it grows by half a radian per unit of time.
    const float theta = juce::jlimit (-1.0f, 1.0f, s.rotateSpeed) * frame.time * 0.5f;
    const float cosT = std::cos (theta), sinT = std::sin (theta);
    const auto place = [&] (juce::Point<float> p)
    { return juce::Point<float> (cx + p.x * cosT - p.y * sinT, cy + p.x * sinT + p.y * cosT); };
    const auto touches = [&] (juce::Point<float> a, juce::Point<float> b)
    { return grid.touchesSegment (a.x, a.y, b.x, b.y); };

    // The exponent makes the fade independent of the frame rate. With trailDecay 0.9, one frame of
    // 0.04 multiplies by 0.9, and two of 0.02 by its square root twice.
    const float decay = std::pow (juce::jlimit (0.0f, 0.99f, s.trailDecay), 25.0f * dt);
    for (auto& e : energies)
        e *= decay;
    if (valid)
    {
        // A rise is taken over at once, while a fall follows the decay. The decay has to come
        // first, or the new values would be dimmed in the frame they arrive.
        for (int i = 0; i < binCount; ++i)
            energies[(size_t)i] = juce::jmax (energies[(size_t)i], features.spectrum[i]);
    }
    else
    {
        // Without valid features a single tone climbs the spiral and starts over, after 50 units
        // of time for 9 turns. v is 0 at both ends, which hides the jump back. At level 0 the tone
        // still peaks at 0.45, and at level 1 it reaches 1.
        const float o = std::fmod (frame.time * 0.18f, turns);
        const float v = std::sin (juce::MathConstants<float>::pi * o / turns);
        const float F = base * std::pow (2.0f, o);
        if (F >= 40.0f && F <= 16000.0f)
        {
            auto& e =
                energies[(size_t)juce::jlimit (0, 255, juce::roundToInt (255.0f * logFrequencyPosition (F)))];
            e = juce::jmax (e, (level * 0.55f + 0.45f) * v);
        }
    }

    // The guide spiral with a tick at every octave.
    const float spiralOpacity = juce::jlimit (0.0f, 1.0f, s.spiralOpacity);
    if (spiralOpacity > 0.002f)
    {
        juce::Path guide;
        bool penDown = false;
        auto previous = place (spiralPoints[0]);
        for (size_t i = 1; i < spiralPoints.size(); ++i)
        {
            const auto p = place (spiralPoints[i]);
            // Segments outside the visible area are left out. After a gap the path restarts at the
            // previous point, so no line is drawn across the part that was skipped.
            if (touches (previous, p))
            {
                if (!penDown)
                    guide.startNewSubPath (previous);
                guide.lineTo (p);
                penDown = true;
            }
            else
                penDown = false;
            previous = p;
        }
        const float tick = juce::jmax (0.015f * R, 2.0f);
        for (int k = 0; k <= (int)std::floor (turns); ++k)
        {
            // Whole octaves lie straight up before rotation, so a tick needs only a radius. The
            // one at the innermost point is skipped if the radius is smaller than the tick, which
            // would otherwise cross the centre.
            const float rho = innerRadius + (R - innerRadius) * (float)k / turns;
            if (rho < tick)
                continue;
            const auto a = place ({0.0f, -(rho - tick)}), b = place ({0.0f, -(rho + tick)});
            if (touches (a, b))
            {
                guide.startNewSubPath (a);
                guide.lineTo (b);
            }
        }
        addArtPath (layers, std::move (guide), valid ? 0.75f : 0.7f + 1.3f * level, spiralOpacity, false);
    }

    const float spokes = juce::jlimit (0.0f, 1.0f, s.chromaSpokes);
    if (spokes > 0.002f)
    {
        ArtToneBins bins (6, 0.18f, 1.0f, 0.5f, 0.9f, spokes, 1.0f, false);
        // The lower bound keeps the spokes from meeting in one point when the inner radius is 0.
        const float from = juce::jmax (0.05f * R, innerRadius), to = 1.02f * R;
        for (int i = 0; i < 12; ++i)
        {
            const auto a = place (directions[i] * from), b = place (directions[i] * to);
            if (!touches (a, b))
                continue;
            auto& path = bins.binFor (juce::jlimit (0.0f, 1.0f, features.chroma[i])).path;
            path.startNewSubPath (a);
            path.lineTo (b);
        }
        bins.flushTo (layers);
    }

    const float bloomOpacity = juce::jlimit (0.0f, 1.0f, s.bloomOpacity);
    const float threshold = juce::jlimit (0.0f, 1.0f, s.threshold);
    // A threshold of 1 is shut out here because the strength below divides by 1 - threshold.
    if (bloomOpacity > 0.002f && threshold < 1.0f)
    {
        ArtToneBins cores (8, 0.2f, 1.0f, 0.0f, 0.0f, bloomOpacity, 1.0f, true);
        ArtToneBins halos (4, 0.05f, 0.28f, 0.0f, 0.0f, bloomOpacity, 1.0f, true);
        const float size = juce::jlimit (0.2f, 3.0f, s.bloomSize);
        for (int i = 0; i < binCount; ++i)
        {
            const float e = energies[(size_t)i];
            if (binVisible[(size_t)i] == 0 || e <= threshold)
                continue;
            // Rescales what lies above the threshold to 0 to 1. With threshold 0.2 and energy 0.6,
            // q is 0.5; at R = 200 and size 1 the core's radius is then 5 and the halo's 11. Cores
            // below 0.35 are too small to be worth a shape.
            const float q = juce::jlimit (0.0f, 1.0f, (e - threshold) / (1.0f - threshold));
            const float c = R * size * 0.05f * q;
            if (c < 0.35f)
                continue;
            const float halo = 2.2f * c;
            const auto p = place (binPoints[(size_t)i]);
            // Tested with the halo, the larger of the two circles, so a bloom whose centre lies
            // outside still shows its edge.
            if (!grid.intersects ({p.x - halo, p.y - halo, 2.0f * halo, 2.0f * halo}))
                continue;
            halos.binFor (q).path.addEllipse (p.x - halo, p.y - halo, 2.0f * halo, 2.0f * halo);
            cores.binFor (q).path.addEllipse (p.x - c, p.y - c, 2.0f * c, 2.0f * c);
        }
        halos.flushTo (layers);
        cores.flushTo (layers);
    }

    if (s.harmonicRays)
    {
        // Confidence from 0.45 to 0.8 maps to 0 to 1, so 0.625 aims at half strength. Without a
        // valid pitch the target is 0.
        const float target = valid && features.pitchHz > 0.0f
                                 ? juce::jlimit (0.0f, 1.0f, (features.pitchConfidence - 0.45f) / 0.35f)
                                 : 0.0f;
        // The pitch is kept once the target falls away, so a fading ray stays at its last angle. A
        // target above 0 also implies a positive pitchHz, which log2 needs.
        if (target > 0.01f)
            rayOctave = std::log2 (features.pitchHz / base);
        // Rises fast and falls slowly. The exponential step depends on dt, not on the number of
        // frames: a rise covers about 63 percent of the remaining way in 0.04.
        const float tau = target > rayStrength ? 0.04f : 0.3f;
        rayStrength += (target - rayStrength) * (1.0f - std::exp (-dt / tau));
        if (rayStrength > 0.01f && rayOctave >= 0.0f && rayOctave <= turns)
        {
            juce::Path ray, line;
            const float a = juce::MathConstants<float>::twoPi * rayOctave;
            const juce::Point<float> direction (std::sin (a), -std::cos (a));
            const auto centre = place ({}), outer = place (direction * (1.02f * R));
            if (touches (centre, outer))
            {
                ray.startNewSubPath (centre);
                ray.lineTo (outer);
            }
            const float t = juce::jmax (0.012f * R, 2.0f);
            auto previous = place (spiralPoint (rayOctave));
            if (grid.contains (previous.x, previous.y))
                ray.addEllipse (previous.x - t, previous.y - t, 2.0f * t, 2.0f * t);
            // Harmonic n lies log2(n) octaves further out. Harmonics 2, 4 and 8 fall on the ray
            // itself, while 3 is 1.585 turns on. The offset grows with n, so the first one past
            // the last turn ends the loop.
            for (int n = 2; n <= 12 && rayOctave + std::log2 ((float)n) <= turns; ++n)
            {
                const float octave = rayOctave + std::log2 ((float)n);
                const auto p = place (spiralPoint (octave));
                line.startNewSubPath (previous);
                line.lineTo (p);
                if (grid.contains (p.x, p.y))
                {
                    const float b = juce::MathConstants<float>::twoPi * octave;
                    // Subtracting the placed centre leaves only the rotation, a unit vector
                    // pointing outward from the centre along which the tick is drawn.
                    const auto radial = place (juce::Point<float> (std::sin (b), -std::cos (b))) - place ({});
                    ray.startNewSubPath (p - radial * t);
                    ray.lineTo (p + radial * t);
                }
                // Moves on even when the harmonic is out of view, so that the line joins each
                // harmonic to the one before it.
                previous = p;
            }
            addArtPath (layers, std::move (ray), 0.8f, bloomOpacity * rayStrength * 0.6f, false);
            addArtPath (layers, std::move (line), 0.6f, bloomOpacity * rayStrength * 0.3f, false);
        }
    }
    else
        rayStrength = 0.0f;

    // Counts the cached points and bins, whether or not they were drawn in this frame.
    itemCount = (int)spiralPoints.size() + binCount;
}
} // namespace qs::gui
