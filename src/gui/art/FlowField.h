#pragma once

#include "gui/art/ArtSettings.h"
#include "gui/art/FlowNoise.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qs::gui
{
// The per-line random values of the flow modes.
struct FlowLineRandoms
{
    float r[11] = {};
};

FlowLineRandoms flowLineRandoms (std::uint32_t seedValue) noexcept;
// 1000 entries, built once per process (thread-safe) from the generator's seeds.
const std::vector<FlowLineRandoms>& flowLineRandomTable (const FlowNoise& noise);

// A line traced through the flow field; reused from frame to frame by its owner.
class FlowTrace
{
public:
    std::vector<juce::Point<float>> points;

    void trace (const FlowNoise& noise, const ArtFrameInput& frame, juce::Point<float> start, int steps,
                float stepLength, int octaves, bool unsnapped);
    void writeTo (juce::Path& path) const;

private:
    void run (const FlowNoise& noise, const ArtFrameInput& frame, juce::Point<float> start, int steps,
              float stepLength, int octaves, bool unsnapped, bool backward,
              std::vector<juce::Point<float>>& out);

    std::vector<juce::Point<float>> backwardHalf, forwardHalf;
    FlowNoiseCells cells;
};

// The animation of one noise field for one frame.
struct FieldMotion
{
    float drive = 0, breathingScale = 1, thicknessFactor = 1, opacityFactor = 1, morph = 0;
    float moveX = 0, moveY = 0, cosAngle = 1, sinAngle = 0;
};

FieldMotion computeFieldMotion (const ArtFrameInput& frame, const ArtFieldSettings& field) noexcept;
float fieldValue (const FlowNoise& noise, const ArtFrameInput& frame, float x, float y, float scale,
                  float morph, float noiseScale, int octaves) noexcept;
float fieldValueAt (const FlowNoise& noise, const ArtFrameInput& frame, const ArtFieldSettings& field,
                    const FieldMotion& motion, float x, float y) noexcept;
juce::Point<float> fieldGradient (const FlowNoise& noise, const ArtFrameInput& frame,
                                  const ArtFieldSettings& field, const FieldMotion& motion, float x,
                                  float y) noexcept;

// Marching squares: appends the iso-line segments of one level (cells whose mask bit is 0 skipped).
void traceContour (const float* grid, int columns, int rows, float cellWidth, float cellHeight,
                   juce::Point<float> origin, float level, const std::uint32_t* cellMask, juce::Path& path);
// A 1-2-4-2-1 smoothing of the path's points, as one sub-path; ends stay put.
juce::Path smoothPath (const juce::Path& path, int passes);
// Adds marker shape 1..7 to the path; true when it is meant to be filled.
bool addMarkerShape (juce::Path& path, int markerType, float x, float y, float radius);
} // namespace qs::gui
