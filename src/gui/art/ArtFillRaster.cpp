#include "gui/art/ArtFillRaster.h"

#include "gui/art/ArtFillKernels.h"
#include "gui/art/ArtStrokeKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::gui
{
using namespace strokeKernels;

namespace
{
bool finite (float x, float y) noexcept
{
    return std::isfinite (x) && std::isfinite (y);
}
} // namespace

void ArtFillRaster::setSize (int w, int h)
{
    w = std::max (0, w);
    h = std::max (0, h);
    edges.clear();
    tiles.setSize (w, h);
    if (w == width && h == height)
        return;
    width = w;
    height = h;
    tileColumns = tiles.getColumns();
    tileRows = tiles.getRows();
    columnSum.assign ((size_t)tileColumns, -1);
    sums.assign ((size_t)tileColumns * tileBytes, 0.0f);
    tileInked.assign ((size_t)(tileColumns * tileRows), 0);
}

void ArtFillRaster::addFill (const juce::Path& path, const juce::AffineTransform& transform)
{
    if (width <= 0 || height <= 0)
        return;
    evenOdd = !path.isUsingNonZeroWinding();
    bool curved = false;
    for (juce::Path::Iterator it (path); it.next() && !curved;)
        curved = it.elementType == juce::Path::Iterator::quadraticTo ||
                 it.elementType == juce::Path::Iterator::cubicTo;
    if (curved)
    {
        // The framework's flattening, so that curves take the same straight steps.
        size_t partStart = edges.size();
        bool broken = false;
        for (juce::PathFlatteningIterator it (path, transform); it.next();)
        {
            if (it.subPathIndex == 0)
            {
                if (broken)
                    edges.resize (partStart);
                partStart = edges.size();
                broken = false;
            }
            broken = broken || !finite (it.x1, it.y1) || !finite (it.x2, it.y2);
            if (!broken)
                addEdge (it.x1, it.y1, it.x2, it.y2);
        }
        if (broken)
            edges.resize (partStart);
        return;
    }
    // Straight edges as that flattening gives them (each part closed), without its set-up. A part
    // with a point that is not finite is dropped whole.
    float startX = 0, startY = 0, lastX = 0, lastY = 0;
    bool open = false, broken = false;
    size_t partStart = edges.size();
    const auto endPart = [&]
    {
        if (broken)
            edges.resize (partStart);
        else if (open)
            addEdge (lastX, lastY, startX, startY);
        open = broken = false;
    };
    for (juce::Path::Iterator it (path); it.next();)
    {
        float x = it.x1, y = it.y1;
        switch (it.elementType)
        {
        case juce::Path::Iterator::startNewSubPath:
            endPart();
            transform.transformPoint (x, y);
            partStart = edges.size();
            startX = lastX = x;
            startY = lastY = y;
            open = true;
            broken = !finite (x, y);
            break;
        case juce::Path::Iterator::lineTo:
            transform.transformPoint (x, y);
            broken = broken || !finite (x, y);
            if (!broken)
                addEdge (lastX, lastY, x, y);
            lastX = x;
            lastY = y;
            break;
        case juce::Path::Iterator::closePath:
            if (open && !broken)
                addEdge (lastX, lastY, startX, startY);
            lastX = startX;
            lastY = startY;
            break;
        case juce::Path::Iterator::quadraticTo:
        case juce::Path::Iterator::cubicTo:
            break;
        }
    }
    endPart();
}

void ArtFillRaster::addEdge (float x0, float y0, float x1, float y1)
{
    if (y0 == y1 || std::max (y0, y1) <= 0.0f || std::min (y0, y1) >= (float)height)
        return;
    const float right = (float)width;
    if (x0 >= right && x1 >= right)
        return;
    if (x0 <= 0.0f && x1 <= 0.0f)
    {
        addLine (0.0f, y0, 0.0f, y1);
        return;
    }
    if (x0 >= 0.0f && x1 >= 0.0f && x0 <= right && x1 <= right)
    {
        addLine (x0, y0, x1, y1);
        return;
    }
    // Cut where it crosses the left and right edges, in doubles (an end may lie very far out).
    const double dx = (double)x1 - x0, dy = (double)y1 - y0;
    double cuts[4] = {0.0, 1.0, 1.0, 1.0};
    int count = 1;
    for (const double edge : {0.0, (double)right})
        if (const double t = (edge - x0) / dx; t > 0.0 && t < 1.0)
            cuts[count++] = t;
    if (count == 3 && cuts[2] < cuts[1])
        std::swap (cuts[1], cuts[2]);
    cuts[count++] = 1.0;
    for (int i = 0; i + 1 < count; ++i)
    {
        const double xa = x0 + dx * cuts[i], xb = x0 + dx * cuts[i + 1];
        const auto ya = (float)(y0 + dy * cuts[i]), yb = (float)(y0 + dy * cuts[i + 1]);
        const double middle = 0.5 * (xa + xb);
        if (middle >= right)
            continue;
        if (middle <= 0.0)
            addLine (0.0f, ya, 0.0f, yb);
        else
            addLine ((float)juce::jlimit (0.0, (double)right, xa), ya,
                     (float)juce::jlimit (0.0, (double)right, xb), yb);
    }
}

float* ArtFillRaster::giveSums (int column)
{
    // Sums are kept clear (the sweep clears each as it reads it), room for a whole row of tiles.
    const auto block = touchedColumns.size();
    columnSum[(size_t)column] = (int)block;
    touchedColumns.push_back (column);
    return sums.data() + block * tileBytes;
}

void ArtFillRaster::addLine (float x0, float y0, float x1, float y1)
{
    float direction = 1.0f;
    if (y0 > y1)
    {
        std::swap (x0, x1);
        std::swap (y0, y1);
        direction = -1.0f;
    }
    // A piece cut from a longer edge may lie wholly above or below the picture: it is dropped, so
    // that every edge kept starts and ends within rows 0 to height.
    const float bottom = std::min (y1, (float)height);
    if (!(std::max (y0, 0.0f) < bottom))
        return;
    const float dxdy = (x1 - x0) / (y1 - y0);
    if (y0 < 0.0f)
    {
        x0 = juce::jlimit (0.0f, (float)width, x0 - y0 * dxdy);
        y0 = 0.0f;
    }
    edges.push_back ({x0, y0, bottom, dxdy, direction});
}

void ArtFillRaster::coverBand (const Edge& e, int top, int bottom)
{
    // Each row the edge crosses: the area it leaves to its right in each pixel, as the change
    // from the pixel before (the sweep along the row sums them into the winding's share).
    const float from = std::max (e.y0, (float)top), to = std::min (e.y1, (float)bottom);
    if (!(from < to))
        return;
    const float right = (float)width;
    float x = from > e.y0 ? juce::jlimit (0.0f, right, e.x0 + (from - e.y0) * e.dxdy) : e.x0;
    const int rowStart = (int)from, rowEnd = std::min (bottom, (int)std::ceil (to));
    if (e.dxdy == 0.0f)
    {
        // Upright (the sides of boxes, and of whatever lies past the left edge): the same two
        // pixels every row.
        const int at = (int)x;
        if (at >= width)
            return;
        const float share = x - (float)at;
        float* tile = takeSums (at / tileWidth) + (at % tileWidth) * tileHeight;
        float* nextTile = nullptr;
        if (at + 1 < width)
            nextTile = (at + 1) % tileWidth != 0 ? tile + tileHeight : takeSums ((at + 1) / tileWidth);
        for (int y = rowStart; y < rowEnd; ++y)
        {
            const float d = (std::min ((float)(y + 1), to) - std::max ((float)y, from)) * e.direction;
            tile[y - top] += d - d * share;
            if (nextTile != nullptr)
                nextTile[y - top] += d * share;
        }
        return;
    }
    // Each tile's sums are looked up as the edge reaches its column (they hold the band's rows).
    int column = -1;
    float* tile = nullptr;
    for (int y = rowStart; y < rowEnd; ++y)
    {
        const auto rowInTile = (unsigned)(y - top);
        const auto addArea = [&] (int at, float area)
        {
            if (at >= width)
                return;
            if ((unsigned)at / tileWidth != (unsigned)column)
            {
                column = (int)((unsigned)at / tileWidth);
                tile = takeSums (column);
            }
            tile[((unsigned)at % tileWidth) * tileHeight + rowInTile] += area;
        };
        const float dy = std::min ((float)(y + 1), to) - std::max ((float)y, from);
        const float next = juce::jlimit (0.0f, right, x + e.dxdy * dy);
        const float d = dy * e.direction;
        const float a = std::min (x, next), b = std::max (x, next);
        // Both within 0 to width: whole parts by truncation.
        const int ai = (int)a, bi = (int)b + ((float)(int)b < b ? 1 : 0);
        const auto aFloor = (float)ai, bCeil = (float)bi;
        if (bi <= ai + 1)
        {
            const float middle = 0.5f * (x + next) - aFloor;
            addArea (ai, d - d * middle);
            addArea (ai + 1, d * middle);
        }
        else
        {
            const float s = 1.0f / (b - a);
            const float af = a - aFloor, bf = b - bCeil + 1.0f;
            const float first = 0.5f * s * (1.0f - af) * (1.0f - af), last = 0.5f * s * bf * bf;
            addArea (ai, d * first);
            if (bi == ai + 2)
                addArea (ai + 1, d * (1.0f - first - last));
            else
            {
                const float second = s * (1.5f - af);
                addArea (ai + 1, d * (second - first));
                for (int xi = ai + 2; xi < bi - 1; ++xi)
                    addArea (xi, d * s);
                const float beforeLast = second + (float)(bi - ai - 3) * s;
                addArea (bi - 1, d * (1.0f - beforeLast - last));
            }
            addArea (bi, d * last);
        }
        x = next;
    }
}

std::uint8_t ArtFillRaster::level (float winding) const noexcept
{
    // As the framework's edge table: the winding's share of 256, a whole pixel or more at 255.
    float v = std::abs (winding);
    if (evenOdd)
    {
        v = std::fmod (v, 2.0f);
        if (v > 1.0f)
            v = 2.0f - v;
    }
    return (std::uint8_t) (int)std::min (v * 256.0f, 255.0f);
}

std::uint8_t* ArtFillRaster::keepTile (int tile, int layer)
{
    // A fill's tile is blended whole: its coverage seldom leaves a word bare.
    const int block = tiles.takeBlock();
    tiles.keep (tile, layer, block, ArtTileQueue::wholeTile);
    return tiles.coverage (block);
}

void ArtFillRaster::dropTile() noexcept
{
    tiles.dropLast();
    tiles.dropLastBlock();
}

void ArtFillRaster::sweepLayer (int layer)
{
    // The edges by the row of tiles each starts in, then row by row those reaching it are
    // covered and the row swept: only one row's sums are in use at a time.
    if (edges.empty())
        return;
    edgeStarts.assign ((size_t)tileRows + 1, 0);
    for (const auto& e : edges)
        ++edgeStarts[(size_t)((int)e.y0 / tileHeight) + 1];
    for (size_t r = 1; r < edgeStarts.size(); ++r)
        edgeStarts[r] += edgeStarts[r - 1];
    sortedEdges.resize (edges.size());
    for (const auto& e : edges)
        sortedEdges[(size_t)edgeStarts[(size_t)((int)e.y0 / tileHeight)]++] = e;
    active.clear();
    size_t taken = 0;
    for (int row = 0; row < tileRows; ++row)
    {
        const int top = row * tileHeight, bottom = std::min (height, top + tileHeight);
        // Those from rows above first, then those starting here (most end here too).
        size_t kept = 0;
        for (size_t i = 0; i < active.size(); ++i)
        {
            coverBand (active[i], top, bottom);
            if (active[i].y1 > (float)bottom)
                active[kept++] = active[i];
        }
        active.resize (kept);
        for (; taken < sortedEdges.size() && (int)sortedEdges[taken].y0 < bottom; ++taken)
        {
            coverBand (sortedEdges[taken], top, bottom);
            if (sortedEdges[taken].y1 > (float)bottom)
                active.push_back (sortedEdges[taken]);
        }
        if (!touchedColumns.empty())
            sweepBand (row, layer);
        else if (active.empty() && taken == sortedEdges.size())
            break;
    }
    edges.clear();
}

void ArtFillRaster::sweepBand (int row, int layer)
{
    std::sort (touchedColumns.begin(), touchedColumns.end());
    float winding[tileHeight] = {};
    int next = 0; // the row's first column not yet swept
    // Columns from next up to end lie wholly inside or outside: each of their rows holds the
    // winding carried in.
    const auto fillBetween = [&] (int end)
    {
        std::uint8_t levels[tileHeight];
        bool any = false;
        for (int r = 0; r < tileHeight; ++r)
        {
            levels[r] = level (winding[r]);
            any = any || levels[r] != 0;
        }
        if (!any)
            return;
        for (int c = next; c < end; ++c)
        {
            const int n = row * tileColumns + c;
            if (hidden != nullptr && hidden->at (n))
                continue;
            auto* coverage = keepTile (n, layer);
            const auto columns = (size_t)std::min (tileWidth, width - c * tileWidth);
            for (int r = 0; r < tileHeight; ++r)
            {
                std::memset (coverage + r * tileWidth, levels[r], columns);
                std::memset (coverage + r * tileWidth + columns, 0, (size_t)tileWidth - columns);
            }
            tileInked[(size_t)n] |= inkedWords (coverage);
        }
    };
    for (const int c : touchedColumns)
    {
        fillBetween (c);
        const int n = row * tileColumns + c;
        float* sum = sums.data() + (size_t)columnSum[(size_t)c] * tileBytes;
        columnSum[(size_t)c] = -1;
        const bool bare = hidden != nullptr && hidden->at (n);
        auto* coverage = bare ? hiddenCoverage : keepTile (n, layer);
        bool any = false;
        if (evenOdd)
            for (int x = 0; x < tileWidth; ++x)
                for (int r = 0; r < tileHeight; ++r)
                {
                    winding[r] += sum[x * tileHeight + r];
                    sum[x * tileHeight + r] = 0.0f;
                    coverage[r * tileWidth + x] = level (winding[r]);
                    any = any || coverage[r * tileWidth + x] != 0;
                }
#if QS_ART_VECTOR
        else if (vectorised && artVectorFormRuns())
            any = fillKernels::sweepTileAvx2 (sum, winding, coverage);
#endif
        else
            any = fillKernels::sweepTile (sum, winding, coverage);
        // Past the picture's right edge the winding carried in stays: nothing is drawn there.
        if (const int columns = width - c * tileWidth; columns < tileWidth)
            for (int r = 0; r < tileHeight; ++r)
                std::memset (coverage + r * tileWidth + columns, 0, (size_t)(tileWidth - columns));
        if (any && !bare)
            tileInked[(size_t)n] |= inkedWords (coverage);
        else if (!bare)
            dropTile();
        next = c + 1;
    }
    fillBetween (tileColumns);
    touchedColumns.clear();
}

void ArtFillRaster::queueBlend (juce::Colour colour)
{
    sweepLayer (tiles.addLayer (colour));
}

void ArtFillRaster::blendQueued (juce::Image::BitmapData& picture, void (*beforeTile) (void*, int),
                                 void* context)
{
    tiles.blend (picture, vectorised, beforeTile, context);
    tiles.releaseBlocks();
}
} // namespace qs::gui
