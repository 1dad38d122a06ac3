#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace qs::dsp
{
// The saturator's transfer curve over the input range -1..1 as 1025 equally spaced points: a
// built-in shape or one drawn in the curve editor. Edited on the message thread; the audio thread
// takes the published copy with one try of its spin lock.
class WaveshaperCurve
{
public:
    static constexpr int numPoints = 1025;
    static constexpr int customPreset = 20;
    using Points = std::array<float, numPoints>;

    struct ControlPoint
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    WaveshaperCurve();

    void setPreset (int type);
    static juce::String getPresetName (int type);

    void setPoint (int index, float y);
    void drawLine (float x0, float y0, float x1, float y1);
    void smooth (int passes);

    juce::String toString() const;
    void setFromString (const juce::String& text);

    // Publishes the points to the audio thread's copy.
    void rebuildTable();
    // Copies the published points (spinning for the lock); returns the version read.
    int copyPublished (float* destination) const;
    // One try of the lock; false at once when it is held.
    bool tryCopyPublished (float* destination, int& versionRead) const noexcept;
    int getVersion() const noexcept { return version.load (std::memory_order_acquire); }

    const Points& getPoints() const noexcept { return points; }
    // Input of point i.
    static float inputOf (int index) noexcept { return (float)index / 512.0f - 1.0f; }

    std::function<void()> onChange;
    std::vector<ControlPoint> controlPoints;
    int editMode = 0;
    int presetType = 1;

private:
    Points points{};
    Points published{};
    mutable std::atomic<int> publishLock{0};
    std::atomic<int> version{0};
};
} // namespace qs::dsp
