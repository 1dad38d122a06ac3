/*
 * Holds plain data for the art page: the adjustable values of each drawing mode, and the record
 * that carries them with one frame's state from the page's tick to the worker. The modes' structs
 * sit by value inside ArtSettings, which sits by value inside ArtFrameInput, so one copy of the
 * record takes the whole set along. Nothing here locks, clamps or notifies: the code that writes a
 * value keeps it in range, and an edit reaches a frame only through the next copy. The member
 * initialisers are the starting look, so changing one changes every default-constructed set.
 */
#pragma once

#include "gui/art/ArtParameters.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace qs::gui
{
struct RidgelinesSettings
{
    // Held by value, so ridgelines, halftone and lattice each have a field of their own and tuning
    // one leaves the other two as they were.
    ArtFieldSettings field;
    int rowCount = 22;
    int resolution = 5;
    float amplitude = 60.0f, depthFade = 0.5f, fill = 0.0f, audioCrest = 0.5f;
};

struct HalftoneSettings
{
    ArtFieldSettings field;
    // The number of dots on a square grid goes with the inverse square of the spacing: going from
    // 14 to 7 means four times as many.
    float spacing = 14.0f, dotMin = 0.0f, dotMax = 3.2f, contrast = 0.5f, jitter = 0.3f, dash = 0.0f;
    float audioSwell = 0.5f, sweepSpeed = 0.25f, sweepWidth = 0.3f;
};

struct LatticeSettings
{
    ArtFieldSettings field;
    float spacing = 34.0f, warp = 40.0f, slack = 0.4f, nodeSize = 1.4f, diagonals = 0.0f, audioWarp = 0.6f;
};

struct SpectralTerrainSettings
{
    // The grid grows with the product of the two: 40 rows of 96 columns are 3840 positions, and
    // doubling both makes 15360.
    int rows = 40, columns = 96;
    float height = 0.35f, perspective = 0.6f, horizon = 0.25f, decay = 0.85f;
    float lineWidthNear = 1.4f, lineWidthFar = 0.5f, fill = 0.15f, smoothing = 0.3f, gain = 1.0f;
    bool mirror = false;
    float speed = 1.0f;
    // A separate copy for this mode, as in the other structs that hold an ArtMotion; only
    // lineMotion in ArtSettings serves two modes.
    ArtMotion motion;
};

struct PitchSpiralSettings
{
    float turns = 7.0f, baseFrequency = 32.7f, innerRadius = 0.06f, spiralOpacity = 0.25f;
    float bloomSize = 1.0f, bloomOpacity = 0.8f, trailDecay = 0.9f, chromaSpokes = 0.3f;
    float rotateSpeed = 0.0f, threshold = 0.15f;
    bool harmonicRays = true;
    ArtMotion motion;
};

struct RecurrenceSettings
{
    // A recurrence plot sets the moments of a window against each other, so the work grows with
    // the square of the window: 192 by 192 is 36864 pairs, and 384 would be four times that.
    int windowSize = 192, hop = 2, embedding = 2;
    float epsilon = 0.15f, dotSize = 1.5f, opacityMin = 0.1f, opacityMax = 0.8f;
    int bins = 4;
    float persistence = 0.65f, gain = 1.0f;
    bool square = true;
    ArtMotion motion;
};

struct InterferenceSettings
{
    int sources = 6;
    // A wave's phase is distance divided by wavelength, so the lower end has to stay above zero as
    // well as below the upper one.
    float wavelengthMin = 18.0f, wavelengthMax = 120.0f, phaseSpeed = 0.5f, driftSpeed = 0.1f;
    int contourLevels = 5, resolution = 6;
    float lineWidth = 0.9f, opacityMin = 0.2f, opacityMax = 0.8f;
    float audioAmplitude = 0.8f, silenceFloor = 0.25f, audioOnset = 0.5f, damping = 0.3f;
    bool showSources = true;
    ArtMotion motion;
};

struct AttractorSettings
{
    int type = 0, iterations = 12000;
    // The coefficients are signed and may pass 1, as -1.4 and 1.6 do here, so they cannot share a
    // 0 to 1 range with the influences on the next line.
    float scale = 0.8f, coefficientA = -1.4f, coefficientB = 1.6f, coefficientC = 1.0f, coefficientD = 0.7f;
    float paramInfluence = 0.5f, audioBend = 0.5f, driftSpeed = 0.1f, dotSize = 1.0f;
    float opacityMin = 0.05f, opacityMax = 0.8f;
    int densityBins = 6;
    float rotate = 0.0f, trail = 0.15f;
    ArtMotion motion;
};

struct PortraitSettings
{
    float size = 0.7f, depth = 0.6f, depthCue = 0.6f;
    int harmonics = 8;
    float calm = 0.5f, chaos = 0.7f, smooth = 0.5f, spin = 0.12f, pitchTurn = 1.0f;
    int periods = 2, points = 360, echoes = 10;
    float echoSpread = 0.09f, echoFade = 0.8f, echoTwist = 0.35f, lineWidth = 1.2f, opacity = 0.9f;
    float glow = 0.3f, audioSize = 0.5f, audioBright = 0.5f, idle = 0.6f;
    ArtMotion motion;
};

struct EyeSettings
{
    float zoom = 1.25f, perspective = 0.4f, irisSize = 0.45f, pupilSize = 0.42f;
    int irisFibres = 48, irisRings = 2;
    float outline = 0.0f, glint = 0.5f, depthCue = 0.7f;
    int veins = 64;
    float veinReach = 0.75f, branching = 0.35f, wiggle = 0.6f, veinCurve = 0.35f, veinMotion = 0.3f;
    float veinWidth = 1.3f, veinOpacity = 0.75f, pads = 2.2f;
    int seed = 1;
    float follow = 1.0f, maxTurn = 45.0f, gazeSpeed = 0.6f, wander = 0.5f, idleTime = 2.5f;
    float blinkRate = 6.0f, blinkTime = 0.22f, blinkOnHit = 0.0f;
    float veinPulse = 0.5f, bandGlow = 0.4f, signals = 0.6f, signalSpeed = 0.5f;
    float pupilAudio = 0.3f, pupilHit = 0.3f, pupilTone = 0.6f, pupilDrift = 0.5f, irisAudio = 0.4f;
    ArtMotion motion;
};

// The one mode struct with neither an ArtFieldSettings nor an ArtMotion: a member added to either
// of those types does not reach this mode.
struct SoundTerrainSettings
{
    int particles = 9999;
    float particleSize = 1.0f;
    int arrangement = 3;
    float snap = 0.7f, brightness = 1.0f;
    int density = 48;
    float vastness = 1.0f, relief = 1.0f, drift = 0.4f, noteLift = 0.8f, swell = 1.0f, brightLines = 1.0f;
    float dof = 1.0f, bokeh = 24.0f, focus = 0.0f, focusRange = 0.35f;
    float heading = 0.0f, viewHeight = 0.45f, height = 1.0f, zoom = 1.0f, orbit = 1.0f, travelTime = 2.5f;
    float placeAmount = 1.0f, turnAmount = 0.8f, angleAmount = 1.0f, flightArc = 0.5f, cameraRide = 1.0f;
    bool beacons = true;
    float ringSize = 0.1f;
    bool placeNames = true;
    float escape = 0.3f, disturb = 0.6f, scatter = 0.35f;
    int rippleShape = 4;
    float noteSpread = 0.8f;
};

// The art page's live settings: edited on the message thread, copied into every frame input.
struct ArtSettings
{
    // Selects by plain number, so the compiler does not check that a stored value names a mode.
    int mode = 0;

    // Flow lines.
    int lineCount = 64, stepsMin = 256, stepsMax = 256;
    // The Min and Max members are the two ends of a range, and the defaults keep Min at or below
    // Max. Equal ends leave a single value: the widths here start at 1 to 1, while the opacities
    // span 0.8 to 1.
    float opacityMin = 0.8f, opacityMax = 1.0f, widthMin = 1.0f, widthMax = 1.0f;
    float markerSizeMin = 2.0f, markerSizeMax = 4.0f;
    int octavesMin = 3, octavesMax = 3;
    float driftSpeedMin = 0.1f, driftSpeedMax = 0.5f;
    int markerType = 8;
    float markerOnlyRatio = 0.0f, positionInfluence = 1.0f, rotationInfluence = 1.0f, scaleInfluence = 1.0f;
    float seedPositionInfluence = 1.0f, baseOffsetX = 0.0f, baseOffsetY = 0.0f, baseRotation = 0.0f;
    float baseScale = 2.0f, curvinessMin = 0.0f, curvinessMax = 0.2f;
    bool flowlineDisableSnapping = false;
    int startingZone = 1, traceDirection = 0;
    float startingMargin = 50.0f, startingRandomness = 0.5f;
    int noiseVisualization = 0, noiseType = 1;
    float animationOffset = 0.0f;
    int pivotMode = 1;
    float pivotX = 0.0f, pivotY = 0.0f;

    // Isolines.
    int isolineCount = 12;
    float isolineUnevenness = 0.0f, isolineSpacing = 0.08f, isolineWidthMin = 0.5f, isolineWidthMax = 1.5f;
    float isolineOpacityMin = 0.3f, isolineOpacityMax = 0.8f;
    int isolineResolution = 8, isolineOctaves = 3;
    float isolineNoiseScale = 0.003f, isolineAudioReactivity = 0.5f, isolineAudioMorph = 0.3f;
    float isolineAudioMove = 0.2f, isolineAudioRotate = 0.3f, isolineAudioBreathing = 0.5f;
    float isolineMorphSpeed = 0.3f, isolineMoveSpeed = 0.0f, isolineRotateSpeed = 0.0f;
    float isolineRippleSpeed = 0.5f, isolineRippleStrength = 0.4f, isolineWaveSpeed = 0.4f;
    float isolineWaveWidth = 0.3f, isolineAudioRipple = 0.5f, isolineAudioPulse = 0.5f;
    float isolineAudioThickness = 0.5f;
    // Starts true where flowlineDisableSnapping starts false, so the two modes differ from the
    // outset.
    bool isolineDisableSnapping = true;
    float isolineSmoothing = 0.0f;

    // Every mode's values are present whatever mode says, so switching away and back loses no
    // edits.
    RidgelinesSettings ridge;
    // The halftone mode's values go under the name halo here.
    HalftoneSettings halo;
    LatticeSettings lattice;
    SpectralTerrainSettings terrain;
    PitchSpiralSettings spiral;
    RecurrenceSettings recurrence;
    InterferenceSettings interference;
    AttractorSettings attractor;
    PortraitSettings portrait;
    EyeSettings eye;
    // Not to be confused with terrain above, which is the spectral terrain and a different type.
    SoundTerrainSettings terrain3d;

    // Shared by Flow Lines and Streamlines.
    float lineAudioPulse = 0.5f, lineAudioTilt = 0.2f;
    // An edit made while one of the two line modes is showing also changes the other.
    ArtMotion lineMotion;

    bool audioAnalysis = true;
};

// The finishing post-effect's amounts, 0..1; not part of the flow files.
struct FinishSettings
{
    float aberration = 0.0f, glitch = 0.0f, vignette = 0.0f;
};

// An aggregate, so a braced list fills it in declaration order; a member put in the middle shifts
// the values after it.
struct ArtSnapshotMarker
{
    juce::String text;
    float x = 0.0f, y = 0.0f;
    // Eight values, the same length as the two signature arrays in ArtFrameInput; the number is
    // written out in each place, so a change has to be made in all three.
    float signature[8] = {};
    bool active = false;
};

// Held notes; the page has no source for them, so the list is never valid.
struct ArtNoteList
{
    struct Note
    {
        float noteNumber = 0.0f, level = 0.0f, velocity = 0.0f;
        std::int32_t noteId = 0;
    };
    bool valid = false;
    std::int32_t count = 0;
    // Storage is fixed: 32 notes of four 4-byte members take 512 bytes inside the list, and
    // copying it allocates nothing. count has to stay within 0 to 32, and entries from count on
    // are not held notes.
    Note notes[32];
};

// One frame's record, written by the page's tick and copied by the worker.
struct ArtFrameInput
{
    float offsetX = 0.0f, offsetY = 0.0f;
    float targetX = 0.0f, targetY = 0.0f;
    float zoom = 1.0f;
    float rotation = 0.0f;
    float fieldSpread = 0.5f, fieldDetail = 0.5f;
    // Stored beside the angle and not derived on reading, so whoever changes rotation sets these
    // too. The defaults agree: angle 0 has cosine 1 and sine 0.
    float cosRotation = 1.0f, sinRotation = 0.0f;
    float pivotX = 0.0f, pivotY = 0.0f;
    float signature[8] = {};
    float rawSignature[8] = {};
    // Copying the record copies this vector, while each marker's juce::String shares its text by
    // an atomic reference count.
    std::vector<ArtSnapshotMarker> snapshotMarkers;
    float time = 0.0f;
    float slowTime = 0.0f;
    // Starts above zero, so a rate worked out by dividing by it stays finite even before a tick
    // has set it.
    float dt = 0.04f;
    std::int32_t frameCounter = 0;
    float unused = 0.25f;
    float level = 0.0f;
    // In juce::Colour's ARGB order the top byte is the alpha: 0xFF is opaque, then red 230, green
    // 235 and blue 241.
    std::uint32_t artColour = 0xFFE6EBF1;
    float textHeight = 13.0f;
    std::uint32_t backgroundColour = 0xFF000000;
    float renderScale = 1.0f;
    // The look and feel's interface scale: the frame's strokes widen with it.
    float uiScale = 1.0f;
    // A copy and not a pointer to the live set, so all the values a frame reads come from the same
    // tick, even if the message thread edits the settings while the worker draws.
    ArtSettings settings;
    // Kept beside settings, so that ArtSettings holds only what can belong to a flow.
    FinishSettings finish;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    // Read this together with coverageKnown: before that is set, an empty list says nothing about
    // what covers the page.
    juce::Array<juce::Rectangle<int>> freeRectangles;
    // Set once the editor reports what covers the page: an empty list then means fully covered.
    bool coverageKnown = false;
    std::vector<juce::Point<float>> pivots;
    float pointerX = 0.0f, pointerY = 0.0f;
    // Needed because 0, 0 is also a real position: the coordinates alone cannot tell a pointer in
    // the corner from one not yet reported.
    bool pointerKnown = false;
    float heldX = 0.0f, heldY = 0.0f;
    bool controlHeld = false;

    // Built from the four floats at each call, so it cannot go stale. Until width and height are
    // set they are 0 and the rectangle is empty.
    juce::Rectangle<float> getBounds() const noexcept { return {x, y, width, height}; }
};
} // namespace qs::gui
