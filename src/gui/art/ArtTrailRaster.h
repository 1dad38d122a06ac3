#pragma once

#include "gui/art/ArtTileQueue.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qs::gui
{
// Strokes a thin path whose lines cross all over (a trail through a cloud) into a picture as the
// framework's fill of the stroke's outline would: crossing steep lines cover the union of their
// spans in a row, shallow ones add up to a whole pixel. One thread at a time.
class ArtTrailRaster
{
public:
    // Strokes of that width (picture pixels) are drawn here; wider ones are the framework's.
    static bool suits (float width) noexcept { return width > 0.0f && width <= 4.5f; }

    // Strokes the path, after the transform, of that width (picture pixels) into the picture (any
    // format) in that colour, blended as the framework's fill of the stroke's outline would be.
    // Hidden tiles (when given, of the picture's size) are left as they are.
    void stroke (juce::Image::BitmapData& picture, const juce::Path& path,
                 const juce::AffineTransform& transform, float width, juce::Colour colour,
                 const ArtHiddenTiles* hidden = nullptr);

    // Where a segment's stretch ends: within the half-plane (p - end) . normal >= 0; with round,
    // the disc of the stroke's half width about the end as well; with turned (the normal then
    // the bisector of a turn), only so far past the end as that disc reaches.
    struct Cut
    {
        float normalX = 0, normalY = 0;
        bool round = false, turned = false;
    };
    // A segment in picture pixels, its direction, its two cuts; times is how often the path runs
    // over it.
    struct Segment
    {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0, ux = 0, uy = 0;
        Cut start, end;
        int times = 1;
    };

private:
    void findSegments (const juce::Path& path, const juce::AffineTransform& transform);
    // Adds the shares of the segment's pixels within the band.
    void addSegment (const Segment& s, float half);
    void addHeight (int x, int y, float share);
    template <typename Pixel>
    void blendBand (juce::Image::BitmapData& picture, juce::PixelARGB colour, const ArtHiddenTiles* hidden);

    // The picture is drawn a band of rows at a time, its coverage within the caches.
    static constexpr int bandRows = 16, chunk = 8;
    // Steps shorter than this (picture pixels) are added to the next.
    static constexpr double shortest = 1.0 / 256.0;
    int width = 0, height = 0, bandTop = 0, bandBottom = 0, chunks = 0;
    std::vector<std::uint32_t> spans;  // by pixel of the band: which 32nds a steep line's row covers
    std::vector<std::uint8_t> heights; // by pixel of the band: the shallow lines' shares, 255 whole
    std::vector<std::uint8_t> inked;   // by row of the band and chunk of eight pixels: given anything
    std::vector<Segment> segments, merged;
    // A segment's ends to a 64th of a pixel, and its place, for finding its copies.
    struct Keyed
    {
        std::array<std::int32_t, 4> key;
        std::uint32_t index;
    };
    std::vector<Keyed> keys;
    std::vector<float> segmentTops, segmentBottoms;
};

// Strokes a crossing-lines layer into the picture through the calling thread's own trail raster.
void strokeArtTrail (juce::Image& picture, const juce::Path& path, const juce::AffineTransform& transform,
                     float width, juce::Colour colour, const ArtHiddenTiles* hidden = nullptr);
} // namespace qs::gui
