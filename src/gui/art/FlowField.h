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

// Where and how far a line is traced.
struct FlowTraceRequest
{
    juce::Point<float> start;
    int steps = 0;
    float stepLength = 0;
    int octaves = 1;
};

// A line traced through the flow field; reused from frame to frame by its owner.
class FlowTrace
{
public:
    std::vector<juce::Point<float>> points;

    void trace (const FlowNoise& noise, const ArtFrameInput& frame, juce::Point<float> start, int steps,
                float stepLength, int octaves, bool unsnapped);
    void writeTo (juce::Path& path) const;

private:
    friend class FlowTraceGroup;
    // Traces up to FlowTraceGroup::most lines, each into its own trace, their steps in turn.
    static void traceLines (const FlowNoise& noise, const ArtFrameInput& frame, FlowTrace* lines,
                            const FlowTraceRequest* requests, int count, bool unsnapped, bool eightLanes);
    // Empties points where the line has fewer than two or never enters the page.
    void keepIfOnPage (const ArtFrameInput& frame);

    std::vector<juce::Point<float>> backwardHalf, forwardHalf;
    FlowNoiseCells cells, forwardCells;
};

// Lines traced at once (up to most), each as FlowTrace::trace traces it alone: a line's steps
// follow one from another, so the steps of several lines are taken in turn, on the hashed noise
// eight lines in the lanes of one vector where the machine has them, else four. Reused from frame
// to frame by its owner.
class FlowTraceGroup
{
public:
    static constexpr int most = 64;
    // Off, the lanes of four even where the lanes of eight would run.
    bool eightLanes = true;

    void trace (const FlowNoise& noise, const ArtFrameInput& frame, const FlowTraceRequest* requests,
                int count, bool unsnapped);
    const FlowTrace& line (int i) const noexcept { return lines[(size_t)i]; }

private:
    FlowTrace lines[most];
};

// The animation of one noise field for one frame.
struct FieldMotion
{
    float drive = 0, breathingScale = 1, thicknessFactor = 1, opacityFactor = 1, morph = 0;
    float moveX = 0, moveY = 0, cosAngle = 1, sinAngle = 0;
};

FieldMotion computeFieldMotion (const ArtFrameInput& frame, const ArtFieldSettings& field) noexcept;
// With cells, the hashed noise keeps octave i's last cells in lane i (the same value either way).
float fieldValue (const FlowNoise& noise, const ArtFrameInput& frame, float x, float y, float scale,
                  float morph, float noiseScale, int octaves, FlowNoiseCells* cells = nullptr) noexcept;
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
