/*
 * Declares two art modes that draw lines through the same flow field and read the same line
 * settings, one with markers and pivot paths, the other without. Each object keeps its tracers and
 * scratch path between frames, and render changes them, so one object must not render on two
 * threads at once. The item count is atomic and can be read while a render runs.
 */
#pragma once

#include "gui/art/ArtMode.h"
#include "gui/art/FlowField.h"

namespace qs::gui
{
// Where line i of a flow mode starts (both modes; Flow Lines adds the rotation wobble).
juce::Point<float> flowLineStart (const ArtFrameInput& frame, const FlowLineRandoms& r, int i, int lineCount,
                                  bool withRotationWobble);

// Mode 0: the flow field traced with eight-direction snapping, a marker at every line's start and
// one extra line from every pivot.
class FlowLinesMode final : public ArtMode
{
public:
    int getIndex() const override { return 0; }
    juce::String getId() const override { return "flowlines"; }
    juce::String getDisplayName() const override { return "Flow Lines"; }
    juce::String getDescription() const override { return getArtModeDescription (0); }
    juce::String getParameterPrefix() const override { return "line"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    // The count stored by the last render, and 0 before the first one or after a render onto an
    // empty page.
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "lines"; }
    bool usesLineSettings() const override { return true; }
    bool usesFieldSettings() const override { return true; }
    bool usesPivots() const override { return true; }
    // Both modes return the same lineMotion, so a change to it made through one mode shows in the
    // other.
    ArtMotion* getMotion (ArtSettings& settings) override { return &settings.lineMotion; }

private:
    // Markers of one appearance, drawn as a single layer. Opacity is a byte so that it can be
    // compared exactly; width tells buckets apart only when filled is false.
    struct MarkerBucket
    {
        juce::uint8 opacity = 0;
        float width = 0;
        bool filled = false;
        juce::Path path;
    };
    void addMarker (int type, float x, float y, float radius, float opacity, float width);

    FlowTraceGroup tracers;
    // Holds one traced line at a time; its contents are moved into a layer and it is then replaced
    // by an empty path.
    juce::Path scratch;
    // Filled during render and cleared at its end, so it holds nothing from one frame to the next.
    std::vector<MarkerBucket> markers;
    std::atomic<int> itemCount{0};
};

// Mode 1: smooth traced lines, optionally smoothed further, without markers.
class StreamlinesMode final : public ArtMode
{
public:
    int getIndex() const override { return 1; }
    juce::String getId() const override { return "streamlines"; }
    juce::String getDisplayName() const override { return "Streamlines"; }
    juce::String getDescription() const override { return getArtModeDescription (1); }
    // Differs from the "line" prefix of the shared settings, which is why describeParameters
    // passes those ids whole.
    juce::String getParameterPrefix() const override { return "stream"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "lines"; }
    bool usesLineSettings() const override { return true; }
    bool usesFieldSettings() const override { return true; }
    ArtMotion* getMotion (ArtSettings& settings) override { return &settings.lineMotion; }

private:
    // Its own group, so the two modes do not overwrite each other's traced lines.
    FlowTraceGroup tracers;
    juce::Path scratch;
    std::atomic<int> itemCount{0};
};
} // namespace qs::gui
