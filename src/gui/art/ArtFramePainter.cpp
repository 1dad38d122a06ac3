#include "gui/art/ArtFramePainter.h"

#include "gui/art/ArtTrailRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace qs::gui
{
namespace
{
// Columns x0 to x1 of row y of an opaque picture into another's, as the framework's image drawing
// would leave them.
void copyOpaqueRow (const juce::Image::BitmapData& source, juce::Image::BitmapData& target, int x0, int x1,
                    int y)
{
    const auto* in = source.getPixelPointer (x0, y);
    auto* out = target.getPixelPointer (x0, y);
    if (source.pixelFormat == target.pixelFormat)
        std::memcpy (out, in, (size_t)((x1 - x0) * target.pixelStride));
    else if (source.pixelFormat == juce::Image::RGB && target.pixelFormat == juce::Image::ARGB)
        for (int x = 0; x < x1 - x0; ++x)
            reinterpret_cast<juce::PixelARGB*> (out)[x].set (reinterpret_cast<const juce::PixelRGB*> (in)[x]);
    else
        for (int x = x0; x < x1; ++x)
            target.setPixelColour (x, y, source.getPixelColour (x, y).withAlpha ((juce::uint8)255));
}

// Coverage tiles the raster keeps before blending them (4 MB at most, about what a whole
// coverage picture of the larger scale took).
constexpr int keptTilesMost = 16384;

// The raster tiles across a picture's width.
int inkColumns (int width) noexcept
{
    return (width + ArtStrokeRaster::inkTileWidth - 1) / ArtStrokeRaster::inkTileWidth;
}

int inkTileCount (const juce::Image& picture) noexcept
{
    return inkColumns (picture.getWidth()) *
           ((picture.getHeight() + ArtStrokeRaster::inkTileHeight - 1) / ArtStrokeRaster::inkTileHeight);
}

// By raster tile of an ARGB background: its one pixel where it holds one throughout, else 0 (an
// opaque pixel is never 0). Empty for other formats.
std::vector<std::uint32_t> oneColourTiles (const juce::Image& background)
{
    if (background.getFormat() != juce::Image::ARGB)
        return {};
    const juce::Image::BitmapData pixels (background, juce::Image::BitmapData::readOnly);
    const int columns = inkColumns (pixels.width);
    std::vector<std::uint32_t> tiles ((size_t)inkTileCount (background), 0);
    for (size_t n = 0; n < tiles.size(); ++n)
    {
        const int x0 = ((int)n % columns) * ArtStrokeRaster::inkTileWidth;
        const int y0 = ((int)n / columns) * ArtStrokeRaster::inkTileHeight;
        const int x1 = std::min (pixels.width, x0 + ArtStrokeRaster::inkTileWidth);
        const int y1 = std::min (pixels.height, y0 + ArtStrokeRaster::inkTileHeight);
        std::uint32_t first;
        std::memcpy (&first, pixels.getPixelPointer (x0, y0), sizeof (first));
        bool one = first != 0;
        for (int y = y0; y < y1 && one; ++y)
            for (int x = x0; x < x1 && one; ++x)
            {
                std::uint32_t pixel;
                std::memcpy (&pixel, pixels.getPixelPointer (x, y), sizeof (pixel));
                one = pixel == first;
            }
        tiles[n] = one ? first : 0;
    }
    return tiles;
}
} // namespace

ArtFramePainter::KeptPicture* ArtFramePainter::findKept (const juce::Image& picture) noexcept
{
    for (auto& k : kept)
        if (k.picture.getPixelData() == picture.getPixelData())
            return &k;
    return nullptr;
}

void ArtFramePainter::startPicture (const juce::Image& background, juce::Image& picture)
{
    auto* k = findKept (picture);
    const int w = picture.getWidth(), h = picture.getHeight();
    const bool restore = k != nullptr && k->known && !k->started && !k->restoring && picture.isValid() &&
                         k->background.getPixelData() == background.getPixelData() &&
                         background.getWidth() == w && background.getHeight() == h &&
                         (int)k->inked.size() == inkTileCount (picture);
    if (!restore)
        copyOpaquePixels (background, picture);
    if (k == nullptr)
    {
        if (kept.size() >= 2)
            kept.erase (kept.begin());
        k = &kept.emplace_back();
    }
    k->picture = picture;
    if (k->background.getPixelData() != background.getPixelData() ||
        k->backgroundTiles.size() != (size_t)inkTileCount (background))
        k->backgroundTiles = oneColourTiles (background);
    k->background = background;
    if (restore)
        k->stale.swap (k->inked);
    k->restoring = restore && std::any_of (k->stale.begin(), k->stale.end(), [] (auto t) { return t != 0; });
    k->inked.assign ((size_t)inkTileCount (picture), 0);
    // Only an opaque background of the picture's size leaves every pixel outside the tiles known.
    k->known = background.isValid() && background.getWidth() == w && background.getHeight() == h;
    k->started = true;
}

void ArtFramePainter::restoreTile (void* context, int n)
{
    auto& r = *static_cast<TileRestore*> (context);
    auto& k = *r.kept;
    if (!k.restoring || k.stale[(size_t)n] == 0)
        return;
    if (r.source->pixelFormat == r.target->pixelFormat)
    {
        const bool oneColour = k.backgroundTiles.size() == k.stale.size() && r.target->pixelStride == 4;
        ArtTileQueue::TileStart start{r.source, r.target, k.stale.data(),
                                      oneColour ? k.backgroundTiles.data() : nullptr, r.vectorised};
        ArtTileQueue::startTile (&start, n);
        return;
    }
    const auto words = k.stale[(size_t)n];
    k.stale[(size_t)n] = 0;
    const int w = r.target->width, h = r.target->height;
    const int columns = inkColumns (w);
    const int x0 = (n % columns) * ArtStrokeRaster::inkTileWidth;
    const int y0 = (n / columns) * ArtStrokeRaster::inkTileHeight;
    const int x1 = std::min (w, x0 + ArtStrokeRaster::inkTileWidth);
    const int y1 = std::min (h, y0 + ArtStrokeRaster::inkTileHeight);
    static_assert (ArtStrokeRaster::inkTileWidth == 32 && ArtStrokeRaster::inkTileHeight == 8);
    // Only the words of eight pixels inked: thin lines leave most of a tile's rows as they were.
    for (int y = y0; y < y1; ++y)
    {
        const auto row = (words >> (4 * (y - y0))) & 15u;
        if (row == 15u || (row != 0 && x1 - x0 < ArtStrokeRaster::inkTileWidth))
            copyOpaqueRow (*r.source, *r.target, x0, x1, y);
        else
            for (int word = 0; word < 4; ++word)
                if ((row & (1u << word)) != 0)
                    copyOpaqueRow (*r.source, *r.target, x0 + 8 * word, x0 + 8 * word + 8, y);
    }
}

void ArtFramePainter::restoreStale (KeptPicture& k, juce::Image::BitmapData& target) const
{
    if (!k.restoring)
        return;
    const juce::Image::BitmapData source (k.background, juce::Image::BitmapData::readOnly);
    TileRestore r{&k, &source, &target, vectorised};
    for (size_t n = 0; n < k.stale.size(); ++n)
        if (k.stale[n] != 0)
            restoreTile (&r, (int)n);
    k.restoring = false;
}

void ArtFramePainter::completeStart (juce::Image& picture)
{
    if (auto* k = findKept (picture); k != nullptr && k->restoring)
    {
        juce::Image::BitmapData target (picture, juce::Image::BitmapData::readWrite);
        restoreStale (*k, target);
    }
}

void ArtFramePainter::markInked (KeptPicture& k, juce::Rectangle<float> area) noexcept
{
    const float w = (float)k.picture.getWidth(), h = (float)k.picture.getHeight();
    if (!std::isfinite (area.getX()) || !std::isfinite (area.getY()) || !std::isfinite (area.getRight()) ||
        !std::isfinite (area.getBottom()))
    {
        k.known = false;
        return;
    }
    const float left = std::max (0.0f, area.getX()), top = std::max (0.0f, area.getY());
    const float right = std::min (w, area.getRight()), bottom = std::min (h, area.getBottom());
    if (!(right > left && bottom > top))
        return;
    const int columns = inkColumns ((int)w);
    const int c0 = (int)left / ArtStrokeRaster::inkTileWidth, r0 = (int)top / ArtStrokeRaster::inkTileHeight;
    const int c1 = ((int)std::ceil (right) - 1) / ArtStrokeRaster::inkTileWidth;
    const int r1 = ((int)std::ceil (bottom) - 1) / ArtStrokeRaster::inkTileHeight;
    for (int r = r0; r <= r1; ++r)
        std::fill (k.inked.begin() + r * columns + c0, k.inked.begin() + r * columns + c1 + 1,
                   ArtStrokeRaster::wholeTile);
}

void ArtFramePainter::markInkedParts (KeptPicture& k, const juce::Path& path,
                                      const juce::AffineTransform& toPicture, float margin) noexcept
{
    // Each sub-path's box of points (control points included, so curves lie inside), in the
    // picture: a layer of scattered dots inks only the tiles under them.
    float left = 0, top = 0, right = 0, bottom = 0;
    bool open = false;
    const auto add = [&] (float x, float y)
    {
        toPicture.transformPoint (x, y);
        left = open ? std::min (left, x) : x;
        right = open ? std::max (right, x) : x;
        top = open ? std::min (top, y) : y;
        bottom = open ? std::max (bottom, y) : y;
        open = true;
    };
    const auto finish = [&]
    {
        if (open)
            markInked (
                k, juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom).expanded (margin));
        open = false;
    };
    // Past a few hundred parts (a plot of cells) the marking costs more than the whole copy.
    int parts = 0;
    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
        case juce::Path::Iterator::startNewSubPath:
            finish();
            if (++parts > 256)
            {
                k.known = false;
                return;
            }
            add (it.x1, it.y1);
            break;
        case juce::Path::Iterator::lineTo:
            add (it.x1, it.y1);
            break;
        case juce::Path::Iterator::quadraticTo:
            add (it.x1, it.y1);
            add (it.x2, it.y2);
            break;
        case juce::Path::Iterator::cubicTo:
            add (it.x1, it.y1);
            add (it.x2, it.y2);
            add (it.x3, it.y3);
            break;
        case juce::Path::Iterator::closePath:
            break;
        }
    }
    finish();
}

bool ArtFramePainter::findPossibleChanges (const juce::Image& a, const juce::Image& b,
                                           PossibleChanges& possible) const
{
    const auto painted = [this] (const juce::Image& picture) -> const KeptPicture*
    {
        for (const auto& k : kept)
            if (picture.isValid() && k.picture.getPixelData() == picture.getPixelData())
                return k.known && !k.started && !k.restoring && (int)k.inked.size() == inkTileCount (picture)
                           ? &k
                           : nullptr;
        return nullptr;
    };
    const auto *ka = painted (a), *kb = painted (b);
    if (ka == nullptr || kb == nullptr || ka == kb || a.getBounds() != b.getBounds() ||
        a.getFormat() != b.getFormat() || ka->background.getPixelData() != kb->background.getPixelData())
        return false;
    possible.cellWidth = ArtStrokeRaster::inkTileWidth;
    possible.cellHeight = ArtStrokeRaster::inkTileHeight;
    possible.columns = inkColumns (a.getWidth());
    possible.partsAcross = ArtStrokeRaster::inkTileWidth / 8;
    possible.cells.resize (ka->inked.size());
    for (size_t n = 0; n < ka->inked.size(); ++n)
        possible.cells[n] = ka->inked[n] | kb->inked[n];
    return true;
}

juce::RectangleList<int> ArtFramePainter::findChangedArea (const juce::Image& shown, const juce::Image& next,
                                                           int maxRectangles, PossibleChanges& scratch) const
{
    if (findPossibleChanges (shown, next, scratch))
        return withoutEqualRows (shown, next, changedAreaOf (scratch, next.getBounds(), 32, maxRectangles));
    return qs::gui::findChangedArea (shown, next, 32, maxRectangles);
}

void ArtFramePainter::drawnElsewhere (const juce::Image& picture)
{
    if (auto* k = findKept (picture))
        k->known = false;
}

void ArtFramePainter::setCoveredArea (const juce::RectangleList<int>& coveredOnPage, float pixelScale)
{
    if (pixelScale == coveredScale && sameRectangles (coveredOnPage, covered))
        return;
    covered = coveredOnPage;
    coveredScale = pixelScale;
    hidden.clear(); // fits no picture: made again for the next one
}

const ArtHiddenTiles* ArtFramePainter::hiddenTilesOf (const juce::Image& picture)
{
    if (covered.isEmpty())
        return nullptr;
    if (!hidden.fits (picture.getWidth(), picture.getHeight()))
        hidden.cover (covered, coveredScale, picture.getWidth(), picture.getHeight());
    return hidden.any() ? &hidden : nullptr;
}

void ArtFramePainter::paint (juce::Graphics& g, juce::Image& picture,
                             const juce::AffineTransform& pageToPicture, const ArtFrame& frame,
                             juce::Colour artColour, const std::vector<juce::Path>* textOutlines)
{
    // Where tiles are hidden, the framework draws through a context of its own on the picture
    // whose clip leaves them out, in the picture's pixels (g's transform would round a tile's
    // edges to whole page units): as g, with the hidden tiles clipped away. Made for the first
    // layer the framework draws: most frames have none.
    const auto* hiddenTiles = hiddenTilesOf (picture);
    std::optional<juce::Graphics> clipped;
    std::optional<juce::Graphics::ScopedSaveState> state;
    juce::Graphics* framework = nullptr;
    const auto frameworkContext = [&]() -> juce::Graphics&
    {
        if (framework != nullptr)
            return *framework;
        if (hiddenTiles != nullptr)
        {
            clipped.emplace (picture);
            for (const auto& r : hiddenTiles->getArea())
                clipped->excludeClipRegion (r);
            clipped->addTransform (pageToPicture);
        }
        framework = clipped.has_value() ? &*clipped : &g;
        state.emplace (*framework);
        framework->addTransform (frame.transform);
        return *framework;
    };
    const auto toPicture = frame.transform.followedBy (pageToPicture);
    // The frame's transform keeps shapes (scale, turn, move): a width grows by its one scale.
    const float widthToPixels =
        std::sqrt (std::abs (toPicture.mat00 * toPicture.mat11 - toPicture.mat01 * toPicture.mat10));
    const float widthScale = frame.getStrokeWidthScale();
    // Without a start the picture's pixels are unknown; otherwise whatever the framework draws
    // here is not in the inked tiles.
    auto* k = findKept (picture);
    if (k != nullptr && !k->started)
        k->known = false;
    std::optional<juce::Image::BitmapData> pixels;
    // The background's pixels, while tiles of the start are still to be copied back.
    std::optional<juce::Image::BitmapData> backgroundPixels;
    TileRestore restore{k, nullptr, nullptr, vectorised};
    // The kept strokes, then the kept fills: every layer is in the art's one colour, and laying
    // one colour over itself at two opacities gives the same in either order, within a level or
    // two of rounding.
    const auto blendKept = [&]
    {
        if (k != nullptr && k->restoring)
        {
            if (!backgroundPixels.has_value())
                backgroundPixels.emplace (k->background, juce::Image::BitmapData::readOnly);
            restore.source = &*backgroundPixels;
            restore.target = &*pixels;
            strokes.blendQueued (*pixels, &ArtFramePainter::restoreTile, &restore);
            fills.blendQueued (*pixels, &ArtFramePainter::restoreTile, &restore);
        }
        else
        {
            strokes.blendQueued (*pixels);
            fills.blendQueued (*pixels);
        }
    };
    const auto takePixels = [&]
    {
        if (pixels.has_value())
            return;
        pixels.emplace (picture, juce::Image::BitmapData::readWrite);
        strokes.setSize (picture.getWidth(), picture.getHeight());
        strokes.vectorised = vectorised;
        strokes.clearInkedTiles();
        strokes.setHiddenTiles (hiddenTiles);
        fills.setSize (picture.getWidth(), picture.getHeight());
        fills.vectorised = vectorised;
        fills.clearInkedTiles();
        fills.setHiddenTiles (hiddenTiles);
    };
    const auto restoreAll = [&]
    {
        if (k == nullptr || !k->restoring)
            return;
        if (pixels.has_value())
            restoreStale (*k, *pixels);
        else
            completeStart (picture);
    };
    for (size_t i = 0; i < frame.layers.size(); ++i)
    {
        const auto& layer = frame.layers[i];
        const auto colour =
            artColour.withAlpha (juce::jlimit (0.0f, 1.0f, layer.opacity * frame.opacityFactor));
        const float width = widthToPixels * widthScale * layer.width;
        const bool path = !frameworkStrokes && !layer.isImage() && !layer.isText();
        if (path && !layer.filled && !layer.linesCross && ArtStrokeRaster::suits (width) &&
            std::isfinite (width))
        {
            takePixels();
            strokes.addStroke (layer.path, toPicture, width);
            // Layers are kept and blended together, each tile once for all of them, while their
            // coverage tiles stay within the caches.
            strokes.queueBlend (colour);
            if (strokes.getQueuedTileCount() >= keptTilesMost)
                blendKept();
            continue;
        }
        if (path && layer.filled)
        {
            takePixels();
            fills.addFill (layer.path, toPicture);
            fills.queueBlend (colour);
            if (fills.getQueuedTileCount() >= keptTilesMost)
                blendKept();
            continue;
        }
        if (pixels.has_value())
            blendKept();
        restoreAll();
        if (k != nullptr && k->known)
        {
            // A fill stays within its outline's box, a stroke with round joins and caps within
            // half its width of the path's; the framework's edge pixels within a pixel more.
            if (layer.isImage() || !std::isfinite (width))
                k->known = false;
            else if (layer.isText())
            {
                if (textOutlines != nullptr && i < textOutlines->size())
                    markInkedParts (*k, (*textOutlines)[i], toPicture, 2.0f);
            }
            else
                markInkedParts (*k, layer.path, toPicture, 2.0f + (layer.filled ? 0.0f : 0.5f * width));
        }
        if (layer.isText())
        {
            if (textOutlines != nullptr && i < textOutlines->size())
            {
                frameworkContext().setColour (colour);
                frameworkContext().fillPath ((*textOutlines)[i]);
            }
        }
        else if (path && layer.linesCross && !layer.filled && ArtTrailRaster::suits (width))
            strokeArtTrail (picture, layer.path, toPicture, width, colour, hiddenTiles);
        else
        {
            frameworkContext().setColour (colour);
            drawArtLayer (frameworkContext(), layer, widthScale);
        }
    }
    if (pixels.has_value())
        blendKept();
    restoreAll();
    if (k != nullptr)
    {
        k->started = false;
        const auto& inked = strokes.getInkedTiles();
        const auto& filled = fills.getInkedTiles();
        if (pixels.has_value() && k->known && inked.size() == k->inked.size() &&
            filled.size() == inked.size())
            for (size_t n = 0; n < inked.size(); ++n)
                k->inked[n] |= inked[n] | filled[n];
        // Nothing drew into the hidden tiles.
        if (hiddenTiles != nullptr && k->known && (int)k->inked.size() == inkTileCount (picture))
            for (size_t n = 0; n < k->inked.size(); ++n)
                if (hiddenTiles->at ((int)n))
                    k->inked[n] = 0;
    }
}

std::vector<juce::Path> makeArtTextOutlines (const ArtFrame& frame, const juce::Font& font)
{
    std::vector<juce::Path> outlines (frame.layers.size());
    for (size_t i = 0; i < frame.layers.size(); ++i)
    {
        const auto& layer = frame.layers[i];
        if (!layer.isText())
            continue;
        arrangeArtText (layer, font).createPath (outlines[i]);
    }
    return outlines;
}

void copyOpaquePixels (const juce::Image& from, juce::Image& to)
{
    const juce::Image::BitmapData source (from, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (to, juce::Image::BitmapData::writeOnly);
    const int w = std::min (source.width, target.width), h = std::min (source.height, target.height);
    for (int y = 0; y < h; ++y)
        copyOpaqueRow (source, target, 0, w, y);
}
} // namespace qs::gui
