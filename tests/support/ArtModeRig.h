#pragma once

#include "gui/art/ArtMode.h"

namespace qs::test
{
// The art modes at work on a page of that size, with the inputs a render reads; a test sets the
// frame and the features it looks at before each render.
struct ArtModeRig
{
    qs::gui::FlowNoise noise;
    qs::gui::ArtFrameInput frame;
    qs::gui::ArtAudioFeatures features;
    qs::gui::FreeRegionGrid grid;
    qs::gui::ArtNoteList notes;
    qs::gui::ArtModeSet modes = qs::gui::createArtModes();

    explicit ArtModeRig (float width = 800, float height = 600)
    {
        noise.reset();
        frame.width = width;
        frame.height = height;
        frame.time = 3.0f;
    }

    template <typename Mode> Mode& mode (int index) { return dynamic_cast<Mode&> (*modes[(size_t)index]); }

    // Mode index's layers for the frame, free where the rectangles are (the whole page if none).
    qs::gui::ArtLayerList renderMode (int index, bool reset = false, bool fullyCovered = false,
                                      const juce::Array<juce::Rectangle<int>>& free = {})
    {
        grid.build (free, frame.getBounds(), fullyCovered);
        qs::gui::ArtLayerList layers;
        const qs::gui::ArtRenderContext context{frame, features, noise, grid, reset, notes};
        modes[(size_t)index]->render (context, layers);
        return layers;
    }
};
} // namespace qs::test
