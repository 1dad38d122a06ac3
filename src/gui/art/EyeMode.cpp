/*
 * Draws an eyeball with forking veins, iris, pupil, lids and a moving gaze. Points lie on a unit
 * sphere as theta, the angle from the gaze axis, and phi, the angle round it. Growing fixes how
 * many veins there are, how long they are and where they fork; swaying then places their points
 * each frame. render advances gaze, blink, signals and the smoothed sound first, builds the view
 * from them, and then draws: points are turned into view space, clipped by horizon and lids,
 * projected and collected in buckets, which are flushed to the layers last.
 */
#include "gui/art/EyeMode.h"

#include "gui/art/FlowNoise.h"

#include <cmath>

namespace qs::gui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;
// The vein limit covers forks as well as the traces that leave the iris.
constexpr int maxVeins = 720, maxSignals = 400;

float clamp01 (float x) noexcept
{
    return juce::jlimit (0.0f, 1.0f, x);
}
// Eases 0..1 onto 0..1 with no slope at either end; it expects its input already in that range.
float smoothstep (float x) noexcept
{
    return (3.0f - 2.0f * x) * x * x;
}

// A vector of almost no length becomes the straight-out direction, so callers get a unit vector
// without a division by zero.
EyeMode::Vec3 normalised (EyeMode::Vec3 v) noexcept
{
    const float length = std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z);
    if (length < 0.000001f)
        return {0.0f, 0.0f, 1.0f};
    return {v.x / length, v.y / length, v.z / length};
}

// An integer hash onto 0..1 for the fixed patterns of the iris.
float mix (std::uint32_t x) noexcept
{
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    // Keeps 24 bits, which a float holds exactly, and divides by 2 to the 24th, so the result
    // stays below 1.
    return (float)(x & 0xFFFFFFu) / 16777216.0f;
}
} // namespace

EyeMode::EyeMode() = default;

// Builds the parameter list from one table. The zoom range of 0.3 to 4 is repeated as a clamp in
// mouseWheel and render, so change them together.
void EyeMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& e = settings.eye;
    struct Row
    {
        int page;
        const char* section;
        const char* name;
        const char* id;
        // A row fills exactly one of f and i and leaves the other null; the loop at the end picks
        // the binding by testing f.
        float* f;
        int* i;
        double min, max, step;
        const char* description;
    };
    const Row rows[] = {
        {0, "Eye", "Zoom", "Zoom", &e.zoom, nullptr, 0.3, 4, 0.01,
         "The eyeball's size: its radius, times half the page's shorter side. Above 1 it overflows the page. "
         "The "
         "mouse wheel over the art sets it too."},
        {0, nullptr, "Perspective", "Perspective", &e.perspective, nullptr, 0, 1, 0.01,
         "How close the lens is. 0 sees the ball flat on; 1 so close that its front bulges toward you."},
        {0, nullptr, "Iris Size", "IrisSize", &e.irisSize, nullptr, 0.15, 0.9, 0.01,
         "The iris's radius, as an angle round the eyeball."},
        {0, nullptr, "Pupil Size", "PupilSize", &e.pupilSize, nullptr, 0.05, 0.9, 0.01,
         "The pupil, as a fraction of the iris, before the sound moves it."},
        {0, nullptr, "Iris Traces", "IrisFibres", nullptr, &e.irisFibres, 0, 160, 1,
         "Circuit traces across the iris, from the pupil to its edge."},
        {0, nullptr, "Iris Rings", "IrisRings", nullptr, &e.irisRings, 0, 8, 1,
         "Dashed rings between the pupil and the iris's edge. Iris Level turns them with the sound."},
        {0, nullptr, "Outline", "Outline", &e.outline, nullptr, 0, 1, 0.01,
         "The eyeball's edge. 0 draws none."},
        {0, nullptr, "Glint", "Glint", &e.glint, nullptr, 0, 1, 0.01,
         "The light caught on the cornea, over the iris."},
        {0, nullptr, "Depth Cue", "DepthCue", &e.depthCue, nullptr, 0, 1, 0.01,
         "What turns toward the eyeball's edge fades and thins, so it reads as round."},
        {0, "Veins", "Veins", "Veins", nullptr, &e.veins, 0, 240, 1,
         "Traces leaving the iris, before they fork."},
        {0, nullptr, "Reach", "VeinReach", &e.veinReach, nullptr, 0.1, 1, 0.01,
         "How far round the eyeball the veins run. At 1 the longest go almost round to the back."},
        {0, nullptr, "Branching", "Branching", &e.branching, nullptr, 0, 1, 0.01, "How often a vein forks."},
        {0, nullptr, "Wiggle", "Wiggle", &e.wiggle, nullptr, 0, 1, 0.01,
         "How far a vein swings from running straight out. 0 runs them straight."},
        {0, nullptr, "Curve", "VeinCurve", &e.veinCurve, nullptr, 0, 1, 0.01,
         "0 turns the veins only at 45 degrees with sharp corners, a circuit's traces; toward 1 the corners "
         "round "
         "off and they curve, more like veins."},
        {0, nullptr, "Motion", "VeinMotion", &e.veinMotion, nullptr, 0, 1, 0.01,
         "How fast the veins sway and their corners slide; the level quickens it. 0 holds them still."},
        {0, nullptr, "Width", "VeinWidth", &e.veinWidth, nullptr, 0.2, 5, 0.05,
         "A vein's width at the iris, px; they thin as they go. The iris's lines are drawn from it too."},
        {0, nullptr, "Opacity", "VeinOpacity", &e.veinOpacity, nullptr, 0, 1, 0.01,
         "How bright the veins are when they are fully lit."},
        {0, nullptr, "Pads", "Pads", &e.pads, nullptr, 0, 8, 0.1,
         "Radius of the pad at each vein's end, px. 0 draws none."},
        {0, nullptr, "Seed", "Seed", nullptr, &e.seed, 0, 9999, 1,
         "Which pattern of veins. Each number grows a different eye."},
        {1, "Gaze", "Follow", "Follow", &e.follow, nullptr, 0, 1, 0.01,
         "How far the eye turns toward the mouse pointer, wherever it is on the screen. 0 looks straight "
         "out."},
        {1, nullptr, "Max Turn", "MaxTurn", &e.maxTurn, nullptr, 0, 80, 1,
         "The furthest it turns, in degrees."},
        {1, nullptr, "Speed", "GazeSpeed", &e.gazeSpeed, nullptr, 0, 1, 0.01,
         "How quickly it follows the pointer. 0 is slow and dreamy, 1 at once."},
        {1, nullptr, "Wander", "Wander", &e.wander, nullptr, 0, 1, 0.01,
         "When the pointer rests, the eye looks about on its own, in quick jumps, this far. 0 keeps it on "
         "the "
         "pointer."},
        {1, nullptr, "Idle Time", "IdleTime", &e.idleTime, nullptr, 0.2, 20, 0.1,
         "Seconds the pointer rests before the eye looks about. It goes back the moment the pointer moves."},
        {1, "Blink", "Rate", "BlinkRate", &e.blinkRate, nullptr, 0, 40, 0.5,
         "Blinks a minute, at random. 0 blinks only on hits, if On Hits says so."},
        {1, nullptr, "Duration", "BlinkTime", &e.blinkTime, nullptr, 0.06, 1, 0.01,
         "Seconds a blink takes, down and up."},
        {1, nullptr, "On Hits", "BlinkOnHit", &e.blinkOnHit, nullptr, 0, 1, 0.01,
         "The chance a hit makes the eye blink."},
        {1, "Audio Reactivity", "Vein Pulse", "VeinPulse", &e.veinPulse, nullptr, 0, 1, 0.01,
         "The level lights the veins: at 1 they are dark in silence. 0 keeps them lit."},
        {1, nullptr, "Band Glow", "BandGlow", &e.bandGlow, nullptr, 0, 1, 0.01,
         "Each vein follows its own band of the spectrum, by where round the iris it leaves."},
        {1, nullptr, "Signals", "Signals", &e.signals, nullptr, 0, 1, 0.01,
         "Hits, and the level a little, send light running out along the veins."},
        {1, nullptr, "Signal Speed", "SignalSpeed", &e.signalSpeed, nullptr, 0, 1, 0.01,
         "How fast that light runs."},
        {1, nullptr, "Pupil Level", "PupilAudio", &e.pupilAudio, nullptr, -1, 1, 0.01,
         "The level opens the pupil; below 0 it closes it."},
        {1, nullptr, "Pupil Hit", "PupilHit", &e.pupilHit, nullptr, 0, 1, 0.01,
         "A hit snaps the pupil shut a moment."},
        {1, nullptr, "Pupil Tone", "PupilTone", &e.pupilTone, nullptr, -1, 1, 0.01,
         "Where the sound sits in the spectrum moves the pupil: low sounds open it, high ones close it. "
         "Below 0, "
         "the other way round."},
        {1, nullptr, "Pupil Drift", "PupilDrift", &e.pupilDrift, nullptr, 0, 1, 0.01,
         "The pupil opens and closes on its own, now and then, as a living one does: every few seconds it "
         "settles to a new size, and breathes a little in between. 0 holds it still."},
        {1, nullptr, "Iris Level", "IrisAudio", &e.irisAudio, nullptr, 0, 1, 0.01,
         "The level turns the iris's rings, and the notes playing light its traces."},
    };
    for (const auto& row : rows)
    {
        auto& entry = list.add (row.page, row.section, row.name, row.id);
        if (row.f != nullptr)
            entry.bind (*row.f);
        else
            entry.bind (*row.i);
        entry.range (row.min, row.max, row.step).description = row.description;
    }
    list.addAudioMotion (e.motion, true, {});
}

// The change is a factor, not a sum, so equal travel up and down returns to the same zoom unless a
// limit was hit. A delta of 1 enlarges by about 16 %.
void EyeMode::mouseWheel (ArtSettings& settings, float deltaY)
{
    settings.eye.zoom = juce::jlimit (0.3f, 4.0f, settings.eye.zoom * std::exp (deltaY * 0.15f));
}

void EyeMode::resetView (ArtSettings& settings)
{
    settings.eye.zoom = 1.25f;
}

// Appends one vein with placeholder points, then tries forks along it by calling itself. A vein is
// stored before its forks, so a parent's index is always lower than its child's, which swayVeins
// depends on. The random draws happen in a fixed order; adding or moving one changes the pattern
// that a seed grows.
void EyeMode::addVein (int parent, int parentPoint, float theta, float phi, float heading, int stepOffset,
                       int count, float band, float branching, int depth, juce::Random& random)
{
    if ((int)veins.size() >= maxVeins || count <= 1)
        return;
    EyeVein vein;
    // Positions are kept as indices, not pointers, because both vectors may move their storage
    // while they grow.
    vein.firstPoint = (int)points.size();
    vein.pointCount = count;
    // Counts the steps from the iris to the vein's start through its parents, so that taper
    // carries on across a fork.
    vein.stepOffset = stepOffset;
    vein.bandPosition = band;
    vein.root = parent < 0;
    vein.parent = parent;
    vein.parentPoint = parentPoint;
    vein.startTheta = theta;
    vein.startPhi = phi;
    vein.headingOffset = heading;
    vein.phase1 = twoPi * random.nextFloat();
    vein.phase2 = twoPi * random.nextFloat();
    vein.frequency1 = 4.0f + 5.0f * random.nextFloat();
    vein.frequency2 = 11.0f + 8.0f * random.nextFloat();
    // Only the space matters here: swayVeins overwrites these values before anything is drawn.
    points.insert (points.end(), (size_t)count, {theta, phi});
    const int index = (int)veins.size();
    veins.push_back (vein);
    longestChain = juce::jmax (longestChain, stepOffset + count);
    // Traces from the iris have depth 0, so there are two generations of forks, and the second
    // does not fork again.
    if (depth > 1)
        return;
    // Forks keep clear of both ends, so a vein needs at least 10 points to have one. With 40
    // points there are 31 tries, which at full branching average just under two forks.
    for (int i = 5; i < count - 4; ++i)
    {
        if (random.nextFloat() >= 0.06f * branching)
            continue;
        const float f = random.nextFloat();
        const bool up = random.nextBool();
        // A fork leaves at 45 degrees to either side and gets 40 to 90 % of the points its parent
        // has left: forking at point 10 of 40 gives 12 to 27.
        addVein (index, i, theta, phi, up ? pi / 4.0f : -pi / 4.0f, stepOffset + i,
                 juce::roundToInt ((float)(count - i) * (0.4f + 0.5f * f)), band, branching, depth + 1,
                 random);
    }
}

// Plants the veins round the iris. The generator is seeded from the setting alone, so the same
// settings grow the same veins again.
void EyeMode::growVeins (const EyeSettings& s)
{
    if (s.veins <= 0)
        return;
    juce::Random random ((juce::int64)s.seed * 7919 + 17);
    const int n = juce::jmin (s.veins, 240);
    const float iris = juce::jlimit (0.15f, 0.9f, s.irisSize), reach = juce::jlimit (0.1f, 1.0f, s.veinReach);
    const float branching = clamp01 (s.branching);
    // Veins start just outside the iris. At full reach the span ends at 2.95 rad, short of the
    // back pole at pi.
    const float base = 1.1f * iris + 0.02f, span = (2.953097f - base) * reach;
    for (int k = 0; k < n; ++k)
    {
        const float a = random.nextFloat(), l = random.nextFloat(), r = random.nextFloat();
        // The jitter stays between 0.15 and 0.85 of a vein's own slot, so neighbours start at
        // least 0.3 of a slot apart.
        const float phi = ((float)k + 0.15f + 0.7f * a) * twoPi / (float)n;
        const float theta0 = base + 0.05f * r;
        // A vein covers 45 to 100 % of the span. It gets 12 % more steps than a straight run
        // needs, since a turning vein gains less theta per step. The minimum of 3 keeps addVein
        // from refusing it as too short.
        const int count = juce::jmax (
            juce::roundToInt (((0.45f + 0.55f * l) * span + base - theta0) * 1.12f / stepLength), 3);
        // The band position rises from 0 at phi = 0 to 1 at pi and falls back to 0, so the two
        // halves of the eye mirror each other and there is no jump where the circle closes. Forks
        // inherit it.
        addVein (-1, 0, theta0, phi, 0.0f, 0, count, 1.0f - std::abs (phi / pi - 1.0f), branching, 0, random);
    }
}

// Walks each vein anew from its start, one short step at a time, so a change in the phase or in
// Wiggle shows without growing the veins again.
void EyeMode::swayVeins (const EyeSettings& s)
{
    const float wiggle = clamp01 (s.wiggle), curve = clamp01 (s.veinCurve), T = veinPhase;
    for (const auto& vein : veins)
    {
        auto* p = points.data() + vein.firstPoint;
        // A fork starts at its parent's point as moved in this same pass. That works because
        // parents come earlier in the list.
        p[0] = vein.root ? juce::Point<float> (vein.startTheta, vein.startPhi)
                         : points[(size_t)(veins[(size_t)vein.parent].firstPoint + vein.parentPoint)];
        for (int i = 1; i < vein.pointCount; ++i)
        {
            float theta = p[i - 1].x, phi = p[i - 1].y;
            const float step = (float)(i + vein.stepOffset) * 0.035f;
            // A quick, light sine and a slow, heavy one are added. They move with the phase in
            // opposite directions, so the shape keeps changing instead of sliding along the vein.
            const float w1 = std::sin (step * vein.frequency2 + vein.phase2 - 0.7f * T + 2.0f * phi);
            const float w2 = std::sin (step * vein.frequency1 + vein.phase1 + T);
            // The angle is measured from straight outward, so with no wiggle a root runs straight
            // and a fork keeps its 45 degrees.
            float turn = (0.35f * w1 + 0.65f * w2) * 1.25f * wiggle + vein.headingOffset;
            turn = snapAngleToEightDirections (juce::jlimit (-1.35f, 1.35f, turn), curve);
            // The remainder brings the angle into -pi..pi, then the limit holds it below a quarter
            // turn. The cosine therefore stays positive, and a vein never turns back toward the
            // iris.
            turn = juce::jlimit (-1.45f, 1.45f, std::remainder (turn, twoPi));
            // Theta stops short of the back pole, where phi loses its meaning.
            theta = juce::jmin (theta + std::cos (turn) * 0.035f, 3.0473452f);
            // Circles of equal theta shrink toward the poles, so the same sideways distance needs
            // a larger change of phi. At theta = 0.5 it is about double that at the equator; the
            // floor of 0.08 bounds it near the pole.
            phi += std::sin (turn) * 0.035f / juce::jmax (std::sin (theta), 0.08f);
            p[i] = {theta, phi};
        }
    }
}

// Turns sphere angles into view space, where x runs right, y down and z toward the viewer. Theta =
// 0 lands on the gaze direction.
EyeMode::Vec3 EyeMode::toView (float theta, float phi) const noexcept
{
    const float px = std::sin (theta) * std::cos (phi), py = std::sin (theta) * std::sin (phi),
                pz = std::cos (theta);
    const auto& r = view.right;
    const auto& d = view.down;
    const auto& f = view.forward;
    return {px * r.x + py * d.x + pz * f.x, px * r.y + py * d.y + pz * f.y, px * r.z + py * d.z + pz * f.z};
}

// Nearer points are magnified about the page centre. At full perspective the camera distance is
// 1.6, so the front point at z = 1 is enlarged 1.6 / 0.6, about 2.7 times. A camera of 0 stands
// for a flat, parallel projection.
juce::Point<float> EyeMode::project (Vec3 v) const noexcept
{
    const float m = view.camera > 0.0f ? view.camera / juce::jmax (view.camera - v.z, 0.05f) : 1.0f;
    return {view.cx + view.radius * m * v.x, view.cy + view.radius * m * v.y};
}

bool EyeMode::lidPasses (Vec3 v) const noexcept
{
    if (view.openness >= 0.999f)
        return true;
    // The lids are limits on the angle above the horizontal. The sign of y is turned because y
    // points down the page.
    const float angle = std::atan2 (-v.y, v.z);
    return angle >= view.lower && angle <= view.upper;
}

// Runs from 0 at the horizon to 1 at the point nearest the viewer. The horizon is at most 0.625,
// so the divisor cannot reach zero.
float EyeMode::depthFactor (Vec3 v) const noexcept
{
    return clamp01 ((v.z - view.horizon) / (1.0f - view.horizon));
}

// Works out width and opacity for one visible piece and adds it to the buckets.
void EyeMode::emit (Vec3 a, Vec3 b, int segment, const LineStyle& style)
{
    const float d = 0.5f * (depthFactor (a) + depthFactor (b));
    // The depth setting blends between no change and the full cue. At full strength a depth of
    // 0.25 leaves about 51 % of the width and 50 % of the opacity.
    const float widthCue = 1.0f + depthCue * (0.35f + 0.65f * d - 1.0f);
    const float opacityCue = 1.0f + depthCue * (std::sqrt (d) - 1.0f);
    // Position along the whole chain from the iris, from 0 toward 1, so a fork starts as thin as
    // its parent is at that point.
    const float u =
        (float)(segment + style.firstIndex + style.stepOffset) / (float)(longestChain < 2 ? 1 : longestChain);
    float width = style.width * widthCue, opacity = style.opacity * opacityCue;
    if (style.drawer == Drawer::tapered)
    {
        width *= 1.0f - 0.65f * u;
        opacity *= 1.0f - 0.35f * u;
    }
    else if (style.drawer == Drawer::shaded)
    {
        // Light fades over the ten points behind the signal. With the signal at 30, segment 29
        // gets 0.95, segment 24 gets 0.45 and those before 20 nothing.
        const float tail =
            clamp01 (((float)(segment + style.firstIndex) + 0.5f - (style.signalPosition - 10.0f)) / 10.0f);
        width *= (1.0f - 0.5f * u) * 1.9f;
        opacity *= tail * style.brightness;
    }
    buckets.addSegment (project (a), project (b), width, opacity);
}

// Draws a line on the sphere, cutting it where it goes out of sight. Setting lastBucket to -1
// marks a break, so it is done at both ends of the line and at each gap.
void EyeMode::drawLine (const juce::Point<float>* sphere, int count, bool closed, const LineStyle& style)
{
    if (count < 2)
        return;
    buckets.lastBucket = -1;
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i)
    {
        // The modulo takes a closed line's last segment back to its first point.
        const auto p = sphere[i], q = sphere[(i + 1) % count];
        const auto a = toView (p.x, p.y), b = toView (q.x, q.y);
        const bool va = visible (a), vb = visible (b);
        if (va && vb)
            emit (a, b, i, style);
        else if (!va && !vb)
            buckets.lastBucket = -1;
        else
        {
            Vec3 shown = va ? a : b, hidden = va ? b : a;
            // Halves the segment eight times to find the lid's edge to within 1/256 of its length.
            // Each midpoint is put back on the sphere.
            for (int k = 0; k < 8; ++k)
            {
                const auto mid = normalised ({shown.x + hidden.x, shown.y + hidden.y, shown.z + hidden.z});
                if (lidPasses (mid))
                    shown = mid;
                else
                    hidden = mid;
            }
            // The search tests the lids but not the horizon, so the point it finds must still lie
            // in front of the horizon, or the piece is dropped.
            if (shown.z > view.horizon)
            {
                // Going out of sight, the piece still belongs to the running line and the break
                // follows it; coming into sight, the break must come first.
                if (va)
                {
                    emit (a, shown, i, style);
                    buckets.lastBucket = -1;
                }
                else
                {
                    buckets.lastBucket = -1;
                    emit (shown, b, i, style);
                }
            }
            else
                buckets.lastBucket = -1;
        }
    }
    buckets.lastBucket = -1;
}

// Chooses a direction to look in and eases the gaze toward it. It measures from the view's centre
// and radius, so render must set those before the call.
void EyeMode::updateGaze (const ArtFrameInput& frame, const EyeSettings& s, bool reset)
{
    const bool held = frame.controlHeld;
    const juce::Point<float> target = held ? juce::Point<float> (frame.heldX, frame.heldY)
                                           : juce::Point<float> (frame.pointerX, frame.pointerY);
    // The stored position changes only when the pointer counts as moved, so a slow creep adds up
    // until it passes 0.75 px and ends the rest. A held control counts as movement throughout.
    if (held || (frame.pointerKnown && (!pointerSeen || target.getDistanceFrom (lastPointer) > 0.75f)))
    {
        idleTime = 0.0f;
        lastPointer = target;
        pointerSeen = true;
    }
    else
        idleTime += frame.dt;
    const float maxTurn = juce::jlimit (0.0f, 80.0f, s.maxTurn) * pi / 180.0f;
    const float wander = clamp01 (s.wander);
    // The azimuth goes round the screen and the tilt is the angle away from straight out, so a
    // tilt of 0 looks at the viewer.
    const auto towards = [] (float azimuth, float tilt) {
        return Vec3{std::cos (azimuth) * std::sin (tilt), std::sin (azimuth) * std::sin (tilt),
                    std::cos (tilt)};
    };
    float timeConstant;
    if (!held && wander > 0.0f && (!frame.pointerKnown || idleTime >= juce::jlimit (0.2f, 20.0f, s.idleTime)))
    {
        // On entering the wandering state the old target stays for another 0.25 to 0.85 s before
        // the first jump.
        if (!wandering)
        {
            wandering = true;
            wanderWait = 0.25f + 0.6f * eyeRandom.nextFloat();
        }
        wanderWait -= frame.dt;
        if (wanderWait <= 0.0f)
        {
            const float azimuth = twoPi * eyeRandom.nextFloat();
            // The square root spreads the targets evenly over the disc; a plain random tilt would
            // crowd them at its centre.
            const float tilt = std::sqrt (eyeRandom.nextFloat()) * wander * maxTurn;
            gazeTarget = towards (azimuth, tilt);
            // More wander means shorter rests: at 1 they last 0.25 to 0.75 s.
            wanderWait = (2.6f - 2.1f * wander) * (eyeRandom.nextFloat() + 0.5f);
        }
        timeConstant = 0.045f;
    }
    else
    {
        wandering = false;
        gazeTarget = {};
        if (held || frame.pointerKnown)
        {
            const float dx = target.x - view.cx, dy = target.y - view.cy, d = std::hypot (dx, dy);
            // Within half a pixel of the centre there is no usable direction.
            if (d > 0.5f)
                gazeTarget =
                    towards (std::atan2 (dy, dx),
                             juce::jmin (clamp01 (s.follow) * std::atan (d / (2.2f * view.radius)), maxTurn));
        }
        // Easing time runs from 0.5 s at speed 0 down to 0.035 s at speed 1.
        timeConstant = 0.5f - 0.465f * clamp01 (s.gazeSpeed);
    }
    if (reset)
        gaze = gazeTarget;
    else
    {
        // The exponential makes the speed of easing nearly independent of the frame rate. Blending
        // two unit vectors shortens the result, so it is brought back to unit length.
        const float k = 1.0f - std::exp (-frame.dt / juce::jmax (timeConstant, 0.001f));
        gaze = normalised ({gaze.x + (gazeTarget.x - gaze.x) * k, gaze.y + (gazeTarget.y - gaze.y) * k,
                            gaze.z + (gazeTarget.z - gaze.z) * k});
    }
}

// Runs the blink timer and turns its phase into how far the lids are open. A negative phase means
// no blink; 0 to 1 is the progress of one.
void EyeMode::updateBlink (const EyeSettings& s, bool hit, float dt)
{
    const auto start = [&]
    {
        blinkPhase = 0.0f;
        // The next wait is 0.4 to 1.6 times the mean interval: at 15 blinks a minute, 1.6 to 6.4
        // s.
        if (s.blinkRate > 0.0f)
            blinkWait = 60.0f / s.blinkRate * (0.4f + 1.2f * eyeRandom.nextFloat());
    };
    if (blinkPhase < 0.0f)
    {
        if (s.blinkRate > 0.0f)
        {
            // Capping the wait at the longest one the present rate allows lets a raised rate act
            // at once, instead of after a long wait drawn earlier.
            blinkWait = juce::jmin (60.0f / s.blinkRate * 1.6f, blinkWait) - dt;
            if (blinkWait <= 0.0f)
                start();
        }
        // The phase is tested again because the timer may just have started a blink. Hits during a
        // blink are ignored.
        if (blinkPhase < 0.0f && hit && s.blinkOnHit > eyeRandom.nextFloat())
            start();
    }
    else
    {
        blinkPhase += dt / juce::jlimit (0.06f, 1.0f, s.blinkTime);
        if (blinkPhase >= 1.0f)
            blinkPhase = -1.0f;
    }
    // The lid closes over 38 % of the blink, stays shut 10 % and opens over 52 %.
    if (blinkPhase < 0.0f)
        lidOpenness = 1.0f;
    else if (blinkPhase < 0.38f)
        lidOpenness = 1.0f - smoothstep (blinkPhase / 0.38f);
    else if (blinkPhase < 0.48f)
        lidOpenness = 0.0f;
    else
        lidOpenness = smoothstep ((blinkPhase - 0.48f) / 0.52f);
}

// Adds signals on hits and now and then with the level, then moves them and removes those that
// have run off. Positions are counted in vein points.
void EyeMode::updateSignals (const ArtAudioFeatures& features, const EyeSettings& s, bool hit, float dt)
{
    const int n = (int)veins.size();
    if (s.signals > 0.0f && n > 0)
    {
        // From 12 to 110 points a second.
        const float speedBase = clamp01 (s.signalSpeed) * 98.0f + 12.0f;
        if (hit)
        {
            // With 100 veins, Signals at 1 and an onset envelope of 0.2, the count is 100 x 0.3 x
            // 0.6 = 18.
            const int k = juce::roundToInt ((float)n * s.signals * 0.3f *
                                            juce::jlimit (0.3f, 1.0f, features.onsetEnvelope + 0.4f));
            for (int j = 0; j < k && (int)signals.size() < maxSignals; ++j)
            {
                // Takes the best of four random veins, so signals favour veins whose band is near
                // the hit's centroid but still scatter.
                int best = eyeRandom.nextInt (n);
                for (int draw = 1; draw < 4; ++draw)
                {
                    const int other = eyeRandom.nextInt (n);
                    if (std::abs (veins[(size_t)other].bandPosition - features.onsetCentroid) <
                        std::abs (veins[(size_t)best].bandPosition - features.onsetCentroid))
                        best = other;
                }
                signals.push_back ({best, 0.0f, (0.8f + 0.4f * eyeRandom.nextFloat()) * speedBase, 1.0f});
            }
        }
        // The chance is scaled by the frame time, so the rate does not depend on the frame rate:
        // about six a second at full level and setting.
        if (s.signals * features.level * 6.0f * dt > eyeRandom.nextFloat() &&
            (int)signals.size() < maxSignals)
        {
            const int vein = eyeRandom.nextInt (n);
            signals.push_back ({vein, 0.0f, (0.8f + 0.4f * eyeRandom.nextFloat()) * speedBase, 0.6f});
        }
    }
    // Outside the test above, so signals already under way run to their end when the setting goes
    // to 0.
    for (auto& signal : signals)
        signal.position += dt * signal.speed;
    // A signal stays until its tail of ten points has left the vein too. The index test matters
    // because render looks the vein up without checking.
    signals.erase (std::remove_if (signals.begin(), signals.end(),
                                   [this] (const EyeSignal& signal)
                                   {
                                       return signal.vein < 0 || signal.vein >= (int)veins.size() ||
                                              signal.position - 10.0f >
                                                  (float)veins[(size_t)signal.vein].pointCount;
                                   }),
                   signals.end());
}

void EyeMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.eye;
    const auto& features = context.features;
    if (frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    const float dt = juce::jmax (frame.dt, 0.0f);
    const bool valid = features.valid != 0;
    const float level = clamp01 (features.level);

    // Only these five settings decide how the veins are grown; the others act on the finished
    // veins each frame.
    if (s.seed != builtSeed || s.veins != builtVeinCount || s.veinReach != builtReach ||
        s.branching != builtBranching || s.irisSize != builtIris)
    {
        builtSeed = s.seed;
        builtVeinCount = s.veins;
        builtReach = s.veinReach;
        builtBranching = s.branching;
        builtIris = s.irisSize;
        points.clear();
        veins.clear();
        longestChain = 1;
        growVeins (s);
        // Signals hold indices into the old vein list, so they cannot outlive it.
        signals.clear();
    }
    // The wrap is a thousand full turns. The sines use 1 and 0.7 times the phase, which makes 1000
    // and 700 whole turns there, so the veins do not jump.
    veinPhase = std::fmod (veinPhase + clamp01 (s.veinMotion) * dt * 1.6f * (level + 1.0f), 6283.1855f);
    swayVeins (s);

    // A reset clears the running state but keeps the grown veins. Reseeding both generators makes
    // the same sequence of blinks, glances and drifts available again.
    if (context.reset)
    {
        signals.clear();
        blinkPhase = -1.0f;
        idleTime = 0.0f;
        pointerSeen = wandering = onsetCountKnown = false;
        hitGlow = smoothedTone = smoothedDrift = driftTarget = driftWait = 0.0f;
        lidOpenness = 1.0f;
        smoothedLevel = 0.0f;
        driftRandom.setSeed ((juce::int64)s.seed + 7);
        eyeRandom.setSeed ((juce::int64)s.seed + 1);
    }
    bool hit = false;
    if (valid)
    {
        // A hit is a change in the onset counter. The first valid frame just records it, so a
        // count already running when the mode starts is not taken for a hit.
        hit = onsetCountKnown && features.onsetCount != previousOnsetCount;
        previousOnsetCount = features.onsetCount;
        onsetCountKnown = true;
    }

    view.cx = frame.x + frame.width * 0.5f;
    view.cy = frame.y + frame.height * 0.5f;
    view.radius = juce::jlimit (0.3f, 4.0f, s.zoom) * 0.5f * juce::jmin (frame.width, frame.height);
    const float perspective = clamp01 (s.perspective);
    // The camera stands 12 radii from the centre at slight perspective and 1.6 at full.
    view.camera = perspective > 0.001f ? 12.0f - 10.4f * perspective : 0.0f;
    // From distance D the sight line touches the unit ball at z = 1 / D, so points with a smaller
    // z are hidden behind the ball's curve.
    view.horizon = view.camera > 0.0f ? 1.0f / view.camera : 0.0f;

    // These three share one random generator, so their order decides which draws each of them
    // gets.
    updateGaze (frame, s, context.reset);
    updateBlink (s, hit, dt);
    updateSignals (features, s, hit, dt);

    // Rises with a time constant of 0.12 s and falls with 0.4 s, so the pupil answers quickly and
    // relaxes slowly.
    smoothedLevel +=
        (1.0f - std::exp (-dt / (level > smoothedLevel ? 0.12f : 0.4f))) * (level - smoothedLevel);
    hitGlow = hit ? 1.0f : hitGlow * std::exp (-4.0f * dt);
    // Positive for a centroid below 0.5, negative above. It fades out at low levels, where the
    // centroid would otherwise move the pupil at full strength.
    const float tone = valid ? juce::jlimit (0.0f, 1.0f, level * 3.0f) *
                                   juce::jlimit (-1.0f, 1.0f, (0.5f - features.centroid) * 3.0f)
                             : 0.0f;
    smoothedTone += (1.0f - std::exp (-dt / 0.18f)) * (tone - smoothedTone);
    driftWait -= dt;
    if (driftWait <= 0.0f)
    {
        const float a = driftRandom.nextFloat(), b = driftRandom.nextFloat();
        // Stays within -1..1. The signed square favours small values, so large changes of the
        // pupil are rare.
        driftTarget = (2.0f * b - 1.0f) * 0.4f + std::abs (2.0f * a - 1.0f) * (2.0f * a - 1.0f) * 0.6f;
        driftWait = 1.5f + 4.5f * driftRandom.nextFloat();
    }
    smoothedDrift += (1.0f - std::exp (-dt / 0.7f)) * (driftTarget - smoothedDrift);
    // The constant 0.05 keeps the rings creeping in silence.
    ringPhase = std::fmod (ringPhase + (level * s.irisAudio * 2.5f + 0.05f) * dt, 402.12387f);
    clock = std::fmod (clock + dt, 1000.0f);

    // The view basis, with a faint tremor.
    const float w = clamp01 (s.wander) * 0.003f;
    // The tremor goes into the view and not into the gaze, so it does not build up from frame to
    // frame.
    view.forward =
        normalised ({gaze.x + std::sin (23.0f * clock) * w, gaze.y + std::cos (19.0f * clock) * w, gaze.z});
    // Having no vertical part, this axis keeps the eye from rolling. It would vanish if forward
    // pointed straight up or down, which the 80 degree turn limit prevents.
    view.right = normalised ({view.forward.z, 0.0f, -view.forward.x});
    const auto& f = view.forward;
    const auto& r = view.right;
    // The cross product of forward and right completes the basis, pointing down the page when the
    // eye looks straight out.
    view.down = {f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    // The angle from the view axis to the horizon: 90 degrees without perspective, about 51 at its
    // strongest.
    const float a = std::acos (juce::jlimit (0.0f, 0.99f, view.horizon));
    view.openness = lidOpenness;
    // Open, both lids lie 0.12 rad beyond the horizon and hide nothing; closed, they meet at
    // -0.12, a little below the middle.
    view.upper = (a + 0.24f) * lidOpenness - 0.12f;
    view.lower = -0.12f - a * lidOpenness;
    depthCue = clamp01 (s.depthCue);

    buckets.segmentCount = 0;
    const float h = view.horizon;

    // Outline: the silhouette circle, cut where the lids cross it.
    const float outline = clamp01 (s.outline);
    if (outline > 0.0f)
    {
        // The radius of the circle where the ball meets the horizon; the projection then enlarges
        // it for the perspective.
        const float b = std::sqrt (juce::jmax (1.0f - h * h, 0.0f));
        const auto at = [&] (float alpha) { return Vec3{b * std::cos (alpha), b * std::sin (alpha), h}; };
        buckets.lastBucket = -1;
        for (int i = 0; i < 180; ++i)
        {
            float a0 = (float)i * twoPi / 180.0f, a1 = (float)(i + 1) * twoPi / 180.0f;
            const bool s0 = lidPasses (at (a0)), s1 = lidPasses (at (a1));
            if (!s0 && !s1)
            {
                buckets.lastBucket = -1;
                continue;
            }
            if (s0 != s1)
            {
                float shown = s0 ? a0 : a1, hidden = s0 ? a1 : a0;
                // Ten halvings place the lid's cut within a thousandth of the 2 degree step.
                for (int k = 0; k < 10; ++k)
                {
                    const float mid = 0.5f * (shown + hidden);
                    (lidPasses (at (mid)) ? shown : hidden) = mid;
                }
                if (s0)
                    a1 = shown;
                else
                {
                    buckets.lastBucket = -1;
                    a0 = shown;
                }
            }
            // Added without going through emit: depth is 0 along the horizon, so the depth cue
            // would fade the outline away.
            buckets.addSegment (project (at (a0)), project (at (a1)), 1.2f, outline);
            if (s0 != s1 && s0)
                buckets.lastBucket = -1;
        }
        buckets.lastBucket = -1;
    }

    // Veins, their pads and the signals running along them.
    const float W = juce::jlimit (0.2f, 5.0f, s.veinWidth);
    const float pulse = clamp01 (s.veinPulse);
    const float glow = 1.0f - pulse + pulse * clamp01 (1.3f * level);
    const float bandGlow = clamp01 (s.bandGlow);
    // Reads a level between the centres of the 24 bands. Position 0.5 gives x = 11.5, halfway
    // between bands 11 and 12; past the outer centres the end band's value holds. Without valid
    // features all veins follow the overall level.
    const auto bandLevel = [&] (float position)
    {
        if (!valid)
            return level;
        const float x = clamp01 (position) * 24.0f - 0.5f;
        const int lo = juce::jlimit (0, 23, (int)std::floor (x)),
                  hi = juce::jlimit (0, 23, (int)std::floor (x) + 1);
        const float weight = clamp01 (x - std::floor (x));
        return features.bands[lo] + (features.bands[hi] - features.bands[lo]) * weight;
    };
    const float opacity = clamp01 (s.veinOpacity);
    const float pads = juce::jlimit (0.0f, 8.0f, s.pads);
    // Sized once for the vein limit, so a later, denser pattern needs no new allocation.
    if (veinOpacity.size() < veins.size())
        veinOpacity.resize ((size_t)maxVeins);
    for (size_t v = 0; v < veins.size(); ++v)
    {
        const auto& vein = veins[v];
        // Band Glow blends from even light to light by band; the level's pulse and the opacity
        // setting scale the result.
        const float A =
            (bandGlow * clamp01 (1.5f * bandLevel (vein.bandPosition)) + 1.0f - bandGlow) * glow * opacity;
        veinOpacity[v] = A;
        LineStyle style{Drawer::tapered, W, A, 0, vein.stepOffset};
        drawLine (points.data() + vein.firstPoint, vein.pointCount, false, style);
    }
    // A second pass, so it can reuse the opacities stored above. Each vein gets a pad at its tip,
    // and a fork a smaller one where it leaves its parent.
    if (pads > 0.0f)
        for (size_t v = 0; v < veins.size(); ++v)
        {
            const auto& vein = veins[v];
            const auto last = points[(size_t)(vein.firstPoint + vein.pointCount - 1)];
            const auto end = toView (last.x, last.y);
            if (visible (end))
            {
                const float c = 0.4f + 0.6f * depthFactor (end);
                buckets.addDot (
                    project (end),
                    (1.0f - 0.4f * (float)(vein.pointCount + vein.stepOffset) / (float)longestChain) * pads *
                        c,
                    c * veinOpacity[v]);
            }
            if (!vein.root)
            {
                const auto first = points[(size_t)vein.firstPoint];
                const auto start = toView (first.x, first.y);
                if (visible (start))
                {
                    const float c = 0.4f + 0.6f * depthFactor (start);
                    buckets.addDot (project (start), 0.6f * pads * c, c * veinOpacity[v]);
                }
            }
        }
    for (const auto& signal : signals)
    {
        const auto& vein = veins[(size_t)signal.vein];
        // The lit stretch is cut to the vein, so a signal past the tip still shows the tail that
        // has not run off. A new one at position 0 has no length yet and is skipped.
        const int first = juce::jmax ((int)std::floor (signal.position - 10.0f), 0);
        const int last = juce::jmin ((int)std::ceil (signal.position), vein.pointCount - 1);
        if (last - first < 1)
            continue;
        // Passing first lets emit number the segments from the vein's start, although drawing
        // begins partway along it.
        LineStyle style{Drawer::shaded, W, 1.0f, first, vein.stepOffset, signal.position, signal.brightness};
        drawLine (points.data() + vein.firstPoint + first, last - first + 1, false, style);
    }

    // The iris: its edge, the pupil's edge, the dashed rings and the traces.
    const float c = juce::jlimit (0.15f, 0.9f, s.irisSize);
    // The pupil is a product of factors that are each 1 when their influence is neutral, so they
    // combine in any order and none switches another off.
    const float k =
        std::exp ((0.18f * std::sin (1.3f * clock) * std::sin (0.37f * clock + 1.0f) + smoothedDrift) *
                  clamp01 (s.pupilDrift) * 0.5f) *
        std::exp (juce::jlimit (-1.0f, 1.0f, s.pupilTone) * smoothedTone * 0.6f) *
        (1.0f + 0.9f * juce::jlimit (-1.0f, 1.0f, s.pupilAudio) * smoothedLevel) *
        juce::jlimit (0.05f, 0.9f, s.pupilSize) * (1.0f - 0.55f * clamp01 (s.pupilHit) * hitGlow);
    // The upper limit of 0.92 keeps the pupil inside the iris, so the span between them never
    // drops to zero.
    const float t = juce::jlimit (0.05f, 0.92f, k) * c;
    // With full pulse the iris lines dim to 0.6 in silence, never to black.
    const float v = clamp01 (1.3f * level) * 0.4f * pulse + 1.0f - 0.4f * pulse;
    juce::Point<float> circle[96];
    for (const auto& [theta, width] : {std::pair (c, 1.7f), std::pair (t, 1.4f)})
    {
        for (int i = 0; i < 96; ++i)
            circle[(size_t)i] = {theta, (float)i * twoPi / 96.0f};
        drawLine (circle, 96, true, {Drawer::plain, width * W, 0.95f * v});
    }
    const int rings = juce::jlimit (0, 8, s.irisRings);
    juce::Point<float> dash[8];
    for (int i = 1; i <= rings; ++i)
    {
        const int slots = 4 * i + 10;
        // The rings divide the gap evenly and leave out both edges: a single ring sits in the
        // middle.
        const float theta = t + (c - t) * (float)i / (float)(rings + 1);
        // Neighbouring rings turn in opposite directions and outer ones faster: 1.3 times the
        // phase for ring 1, -1.6 for ring 2.
        const float turn = (1.0f + 0.3f * (float)i) * (i % 2 == 1 ? 1.0f : -1.0f) * ringPhase;
        const auto ui = (std::uint32_t)i;
        for (int j = 0; j < slots; ++j)
        {
            const auto uj = (std::uint32_t)j;
            // About three slots in ten stay empty. The choice depends on ring and slot alone, so
            // the gaps turn with the ring and do not flicker.
            if (mix ((uj * 0x85EBCA77u + 0xC1CF3FC3u) ^ (ui * 0x9E3779B1u)) < 0.3f)
                continue;
            // A dash fills 55 to 85 % of its slot and starts a tenth of the way in, so it ends
            // before the next one begins.
            const float L = (0.55f + 0.3f * mix ((uj * 0x9E3779B1u) ^ (ui * 0x85EBCA77u + 0xF95CC42Cu))) *
                            twoPi / (float)slots;
            const float phi0 = ((float)j + 0.1f) * twoPi / (float)slots + turn;
            for (int q = 0; q < 8; ++q)
                dash[q] = {theta, phi0 + L * (float)q / 7.0f};
            drawLine (dash, 8, false, {Drawer::plain, 0.8f * W, 0.6f * v});
        }
    }
    const int traces = juce::jlimit (0, 160, s.irisFibres);
    const float span = c - t;
    const float veinLight = 1.0f + (clamp01 (1.3f * level) - 1.0f) * pulse;
    const float irisAudio = clamp01 (s.irisAudio);
    juce::Point<float> trace[9];
    for (int i = 0; i < traces; ++i)
    {
        // Hashes of the trace's number shape it, so a trace keeps its form from frame to frame.
        const std::uint32_t x = (std::uint32_t)i * 0x9E3779B1u;
        const float h0 = mix (x ^ 0x82F0F2E0u), h1 = mix (x ^ 0x6B41C904u), h2 = mix (x ^ 0xA677B1AAu);
        const float h3 = mix (x ^ 0x8EC887CEu), h4 = mix (x ^ 0xB24F4698u);
        // A trace runs straight out to fraction G of the span, moves sideways by M while going on
        // to H, then runs straight to N.
        const float G = 0.3f + 0.35f * h0, phi0 = ((float)i + 0.5f * h1) * twoPi / (float)traces;
        const float M = (0.3f + 0.4f * h2) * (h3 < 0.5f ? -1.0f : 1.0f) * twoPi / (float)traces;
        const float N = 0.82f + 0.12f * h4;
        // The bend covers as much distance outward as sideways, which makes it about 45 degrees on
        // the sphere. It is cut short if it would reach the trace's end.
        const float H =
            juce::jmin (G + std::sin (t + span * G) * std::abs (M) / juce::jmax (span, 0.001f), N - 0.02f);
        for (int j = 0; j < 4; ++j)
            trace[j] = {t + span * (0.1f + (float)j * (G - 0.1f) / 3.0f), phi0};
        trace[4] = {t + span * (G + H) * 0.5f, phi0 + M * 0.5f};
        trace[5] = {t + span * H, phi0 + M};
        for (int q = 1; q <= 3; ++q)
            trace[5 + q] = {t + span * (H + (float)q * (N - H) / 3.0f), phi0 + M};
        const int divisor = traces < 2 ? 1 : traces;
        // The traces fall into twelve equal sectors, one for each chroma entry: with 80 traces,
        // number 20 reads entry 3. The added 0.25 keeps traces faintly lit when their note is
        // silent.
        const float e = (valid ? level * 1.5f * features.chroma[((i * 12) / divisor) % 12] : level) + 0.25f;
        const float Q = veinLight * 0.55f * (1.0f - irisAudio + irisAudio * clamp01 (e));
        drawLine (trace, 9, false, {Drawer::plain, 0.7f * W, Q});
        const auto end = toView (trace[8].x, trace[8].y);
        if (pads > 0.0f && visible (end))
            buckets.addDot (project (end), (0.5f + 0.5f * depthFactor (end)) * pads * 0.45f, Q);
    }

    // The glint, left out under a lid.
    if (s.glint > 0.0f && view.forward.z > h)
    {
        const auto pole = project (view.forward);
        const float radius = std::sin (c) * view.radius;
        const auto underLid = [&] (juce::Point<float> p)
        {
            if (view.openness >= 0.999f)
                return false;
            // Lifts the screen point straight back onto the ball, leaving perspective out, to get
            // an angle to compare with the lids. Points outside the disc take z = 0.
            const float pa = (p.x - view.cx) / view.radius, pb = (p.y - view.cy) / view.radius;
            const float z = std::sqrt (juce::jmax (1.0f - pa * pa - pb * pb, 0.0f));
            const float angle = std::atan2 (-pb, z);
            return angle < view.lower || angle > view.upper;
        };
        // Both spots are placed by the iris's radius from its centre on screen, so they move with
        // the gaze and grow with the zoom.
        const juce::Point<float> one = pole + juce::Point<float> (-0.32f * radius, -0.38f * radius);
        const juce::Point<float> two = pole + juce::Point<float> (0.24f * radius, 0.3f * radius);
        if (!underLid (one))
            buckets.addDot (one, 0.08f * radius, s.glint);
        if (!underLid (two))
            buckets.addDot (two, 0.035f * radius, 0.7f * s.glint);
    }

    itemCount = buckets.segmentCount;
    buckets.flushTo (layers);
}
} // namespace qs::gui
