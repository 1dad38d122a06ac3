#pragma once

#include "gui/art/ArtFillRaster.h"
#include "gui/art/ArtFrame.h"
#include "gui/art/ArtStrokeRaster.h"
#include "gui/art/PictureDifference.h"

#include <algorithm>
#include <vector>

namespace qs::gui
{
// Whether two lists hold the same rectangles in the same order.
inline bool sameRectangles (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
{
    return a.getNumRectangles() == b.getNumRectangles() && std::equal (a.begin(), a.end(), b.begin());
}

// Draws a finished frame's layers into a software picture: thin strokes through the stroke raster
// and filled paths through the fill raster, straight into the picture's pixels, everything else
// through the framework. Outlining a thin stroke and filling the outline costs several times more
// than the raster's spans, and the framework's fill of a path of many parts several times more than
// the fill raster's. One painter per thread.
class ArtFramePainter
{
public:
    // Every stroke outlined and filled and every path filled by the framework, as frames were drawn
    // before the rasters (kept as the benchmark's baseline).
    bool frameworkStrokes = false;
    // Whether the rasters' runs and blends take the machine's vector form (the same picture).
    bool vectorised = true;

    // g draws into picture with pageToPicture applied (page coordinates in, the picture's pixels
    // out) and nothing else; the layers are drawn under the frame's own transform. textOutlines
    // holds one path per layer, read for the text layers; without it text layers are left out.
    void paint (juce::Graphics& g, juce::Image& picture, const juce::AffineTransform& pageToPicture,
                const ArtFrame& frame, juce::Colour artColour, const std::vector<juce::Path>* textOutlines);

    // The area of the page that opaque components in front of it cover (page coordinates; empty:
    // none), for pictures drawn at that pixel scale. The tiles of a picture wholly within it are
    // hidden: the rasters draw nothing into them and the framework's drawing is clipped out of
    // them, so that a picture started from a background holds the background there.
    void setCoveredArea (const juce::RectangleList<int>& coveredOnPage, float pixelScale);
    const ArtHiddenTiles& getHiddenTiles() const noexcept { return hidden; }

    // Makes picture a copy of the opaque background of its size (RGB or ARGB), as copyOpaquePixels
    // does. Where the painter's last paint into this same picture started here from this same
    // background and drew only through the raster, just the tiles that paint inked are copied back:
    // the rest still holds the background. Those tiles are copied by the next paint into the
    // picture, each as the raster first blends into it (the copy still in the caches), or by
    // completeStart: call it before drawing into the picture other than by paint. A background
    // is never drawn again in place: a changed one is a new image.
    void startPicture (const juce::Image& background, juce::Image& picture);
    // Copies back now whatever tiles the picture's start left to its paint.
    void completeStart (juce::Image& picture);
    // Something other than paint drew into the picture since its start: its next start copies
    // every row.
    void drawnElsewhere (const juce::Image& picture);
    // Where two pictures this painter last painted may differ: both started from one background
    // and drawn only where their tiles are marked inked. False where that is not known.
    bool findPossibleChanges (const juce::Image& a, const juce::Image& b, PossibleChanges& possible) const;
    // Where next differs from shown, in at most maxRectangles rectangles: the parts of tiles either
    // inked where this painter vouches for both (only the rows at each rectangle's top and bottom
    // compared, until one differs), otherwise a compare of them.
    juce::RectangleList<int> findChangedArea (const juce::Image& shown, const juce::Image& next,
                                              int maxRectangles, PossibleChanges& scratch) const;

private:
    // A picture this painter started from a background, and the tiles drawn into it since.
    struct KeptPicture
    {
        juce::Image picture, background;  // held, so that their pixels are not another image's
        std::vector<std::uint32_t> inked; // one entry a raster tile, row by row: its inked words
        std::vector<std::uint32_t> stale; // words still to be copied back from the background
        // By tile: the background's one pixel there where it holds one throughout (ARGB), else 0.
        std::vector<std::uint32_t> backgroundTiles;
        bool restoring = false; // some are
        bool known = false;     // every change since the start is in inked
        bool started = false;   // started and not yet painted
    };
    KeptPicture* findKept (const juce::Image& picture) noexcept;
    // Copies back every stale tile of the picture, in memory order.
    void restoreStale (KeptPicture& k, juce::Image::BitmapData& target) const;
    // The raster's call before each tile it blends: that tile copied back if stale.
    struct TileRestore
    {
        KeptPicture* kept;
        const juce::Image::BitmapData* source;
        juce::Image::BitmapData* target;
        bool vectorised;
    };
    static void restoreTile (void* restore, int tile);
    // Marks the tiles under that area of the picture (its pixels) as inked.
    static void markInked (KeptPicture& k, juce::Rectangle<float> area) noexcept;
    // Marks the tiles under each sub-path's box, grown by the margin (picture pixels).
    static void markInkedParts (KeptPicture& k, const juce::Path& path,
                                const juce::AffineTransform& toPicture, float margin) noexcept;

    // The hidden tiles of a picture of that size, or null where none are.
    const ArtHiddenTiles* hiddenTilesOf (const juce::Image& picture);

    ArtStrokeRaster strokes;
    ArtFillRaster fills;
    juce::RectangleList<int> covered;
    float coveredScale = 1.0f;
    ArtHiddenTiles hidden;
    std::vector<KeptPicture> kept; // the last two started (the worker's two pictures)
};

// The outlines of a frame's text layers, one path per layer (empty for the others). Typefaces are the message
// thread's: call it there or under its lock.
std::vector<juce::Path> makeArtTextOutlines (const ArtFrame& frame, const juce::Font& font);

// An opaque picture's pixels into another of its size (RGB or ARGB), row by row, as the
// framework's image drawing would leave them: that blends every pixel though all are opaque.
void copyOpaquePixels (const juce::Image& from, juce::Image& to);
} // namespace qs::gui
