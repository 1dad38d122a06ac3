#pragma once

#include "gui/art/ArtMode.h"

#include <cstdint>

namespace qs::gui
{
// Mode 9: a ripple tank of point sources, one per slice of the spectrum, drawn as iso-lines of
// their summed waves on both sides of zero.
class InterferenceMode final : public ArtMode
{
public:
    struct WaveSource
    {
        float x = 0, y = 0, waveNumber = 0, phase = 0, damping = 0, amplitude = 0;
    };

    int getIndex() const override { return 9; }
    juce::String getId() const override { return "interference"; }
    juce::String getDisplayName() const override { return "Interference"; }
    juce::String getDescription() const override { return getArtModeDescription (9); }
    juce::String getParameterPrefix() const override { return "interference"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "samples"; }
    ArtMotion* getMotion (ArtSettings& settings) override { return &settings.interference.motion; }

    const std::vector<WaveSource>& getSources() const noexcept { return sources; }

    // The sources' waves added to row[from] to row[to - 1], the points x + j cell along y: in AVX2
    // where asked and the machine runs it, else plainly; the same sums either way.
    static void addWaves (float* row, int from, int to, float x, float y, float cell,
                          const std::vector<WaveSource>& sources, bool vectorForm) noexcept;

    // The iso-lines of a field of columns x rows points, cell apart from origin, at each of the
    // levels (ascending), one path a level: marching squares over the cells whose bit is set in
    // mask (every cell without one), the segments joined where they meet into lines that run on
    // from cell to cell.
    class IsoLineTracer
    {
    public:
        void trace (const float* field, int columns, int rows, float cell, juce::Point<float> origin,
                    const std::vector<float>& levels, const std::uint32_t* mask,
                    std::vector<juce::Path>& paths);
        // Points of a line that lie within this distance of the straight line through the points
        // kept either side of them (fifteen at most in a row) are left out; 0 keeps every one.
        float straightness = 0.0f;

    private:
        void traceLevel (const float* field, int columns, int rows, float cell, float level, int band,
                         juce::Path& path);
        void addStraightened (const juce::Point<float>* line, int count, juce::Path& path) const;

        std::vector<std::uint16_t> bands;           // by point: the levels below it
        std::vector<std::uint16_t> lowest, highest; // by cell: its corners' least and greatest bands
        std::vector<float> xs, ys;                  // the grid's columns and rows
        std::vector<int> rowCells;                  // a row's cells the level crosses
        std::vector<int> belowEnds;                 // by column: the end on the cell above's bottom edge
        // By segment end (2 s and 2 s + 1): its crossing, the other segment's end on its edge (-1
        // for none) and, at 2 s, whether the segment is drawn yet.
        struct SegmentEnd
        {
            juce::Point<float> point;
            int partner, done;
        };
        std::vector<SegmentEnd> segmentEnds;
        std::vector<juce::Point<float>> walked; // a line's points, walked both ways from its first segment
    };

private:
    void buildSources (const ArtRenderContext& context, int count, float cell, juce::Rectangle<float> view);
    int sampleField (float vx, float vy, float cell, int columns, int rows, bool masked);

    std::atomic<int> itemCount{0};
    std::vector<WaveSource> sources;
    std::vector<float> field;
    std::vector<std::uint32_t> cellMask, sampleMask;
    IsoLineTracer tracer;
    std::vector<float> levelValues;
    std::vector<juce::Path> levelPaths;
};
} // namespace qs::gui
