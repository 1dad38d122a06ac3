/*
 * Keeps the state of an animated eye between frames and declares the steps that advance and draw
 * it. The veins form a tree stored flat: an EyeVein names a run in one shared array of sphere
 * points and refers to its parent by index. Points are kept as angles, become view-space vectors
 * through toView, are tested by visible against the horizon and the lids, and reach the page
 * through project. Gaze, blink, signals and smoothed sound levels are members because they carry
 * over from one frame to the next.
 */
#pragma once

#include "gui/art/ArtMode.h"
#include "gui/art/StrokeBuckets.h"

namespace qs::gui
{
// Links are indices rather than pointers, so they survive a reallocation of the vectors but not a
// reordering. A parent of -1 means none, which goes with root being true by default.
struct EyeVein
{
    int firstPoint = 0, pointCount = 0, stepOffset = 0;
    float bandPosition = 0.0f;
    bool root = true;
    int parent = -1, parentPoint = 0;
    float startTheta = 0.0f, startPhi = 0.0f, headingOffset = 0.0f;
    float phase1 = 0.0f, phase2 = 0.0f, frequency1 = 0.0f, frequency2 = 0.0f;
};

// Names its vein by index, so a signal has meaning only together with the vein list it was made
// for.
struct EyeSignal
{
    int vein = 0;
    float position = 0.0f, speed = 0.0f, brightness = 1.0f;
};

// Mode 13: an eyeball filling the page, its iris and circuit veins on a rotating sphere; it looks
// at the pointer or a held control, wanders, blinks and lights with the sound.
class EyeMode final : public ArtMode
{
public:
    struct Vec3
    {
        // The default is the unit vector along z, the same as View's forward, so a new gaze starts
        // straight ahead.
        float x = 0, y = 0, z = 1;
    };

    EyeMode();

    int getIndex() const override { return 13; }
    juce::String getId() const override { return "eye"; }
    juce::String getDisplayName() const override { return "Eye"; }
    juce::String getDescription() const override { return getArtModeDescription (13); }
    juce::String getParameterPrefix() const override { return "eye"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "segments"; }
    bool isInteractive() const override { return true; }
    bool followsPointer() const override { return true; }
    void mouseWheel (ArtSettings& settings, float deltaY) override;
    void resetView (ArtSettings& settings) override;
    // Points into the settings passed in, so it must not be kept longer than they live.
    ArtMotion* getMotion (ArtSettings& settings) override { return &settings.eye.motion; }

    const std::vector<EyeVein>& getVeins() const noexcept { return veins; }
    const std::vector<EyeSignal>& getSignals() const noexcept { return signals; }
    float getLidOpenness() const noexcept { return lidOpenness; }
    // A negative blinkPhase means no blink is running; zero already counts as blinking.
    bool isBlinking() const noexcept { return blinkPhase >= 0.0f; }
    float getIdleTime() const noexcept { return idleTime; }
    Vec3 getGaze() const noexcept { return gaze; }

private:
    struct View
    {
        float cx = 0, cy = 0, radius = 1, camera = 0, horizon = 0;
        Vec3 right{1, 0, 0}, down{0, 1, 0}, forward{0, 0, 1};
        float openness = 1, upper = 0, lower = 0;
    };
    enum class Drawer
    {
        plain,
        tapered,
        shaded
    };
    struct LineStyle
    {
        Drawer drawer = Drawer::plain;
        float width = 1, opacity = 1;
        int firstIndex = 0, stepOffset = 0; // for the taper
        float signalPosition = 0, brightness = 1;
    };

    void growVeins (const EyeSettings& s);
    void addVein (int parent, int parentPoint, float theta, float phi, float heading, int stepOffset,
                  int points, float band, float branching, int depth, juce::Random& random);
    void swayVeins (const EyeSettings& s);
    void updateGaze (const ArtFrameInput& frame, const EyeSettings& s, bool reset);
    void updateBlink (const EyeSettings& s, bool hit, float dt);
    void updateSignals (const ArtAudioFeatures& features, const EyeSettings& s, bool hit, float dt);

    Vec3 toView (float theta, float phi) const noexcept;
    juce::Point<float> project (Vec3 v) const noexcept;
    bool lidPasses (Vec3 v) const noexcept;
    // The cheap horizon comparison comes first, so points behind the ball never reach the lid
    // test.
    bool visible (Vec3 v) const noexcept { return v.z > view.horizon && lidPasses (v); }
    float depthFactor (Vec3 v) const noexcept;
    void drawLine (const juce::Point<float>* sphere, int count, bool closed, const LineStyle& style);
    void emit (Vec3 a, Vec3 b, int segment, const LineStyle& style);

    // Atomic, so getLastItemCount can be called from another thread while a frame is being drawn.
    std::atomic<int> itemCount{0};
    std::vector<juce::Point<float>> points; // (theta, phi)
    std::vector<EyeVein> veins;
    std::vector<float> veinOpacity; // per vein, this frame's; sized once for the most veins
    float stepLength = 0.035f;
    int longestChain = 1;
    // What the current veins were grown from; the -1 start values mark that nothing has been built
    // yet.
    int builtSeed = -1, builtVeinCount = -1;
    float builtReach = -1, builtBranching = -1, builtIris = -1;
    Vec3 gaze, gazeTarget;
    juce::Point<float> lastPointer;
    float idleTime = 0;
    bool pointerSeen = false;
    float wanderWait = 0;
    bool wandering = false;
    float clock = 0, veinPhase = 0, blinkPhase = -1, blinkWait = 3, lidOpenness = 1;
    float smoothedLevel = 0, hitGlow = 0, smoothedTone = 0, ringPhase = 0;
    float smoothedDrift = 0, driftTarget = 0, driftWait = 0;
    // A fixed seed, like eyeRandom's, so every new instance draws the same sequence of numbers.
    juce::Random driftRandom{1234};
    std::vector<EyeSignal> signals;
    int previousOnsetCount = 0;
    bool onsetCountKnown = false;
    juce::Random eyeRandom{4321};
    StrokeBuckets buckets;

    View view;
    float depthCue = 0.7f;
};
} // namespace qs::gui
