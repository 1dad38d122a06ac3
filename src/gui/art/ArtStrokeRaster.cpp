#include "gui/art/ArtStrokeRaster.h"

#include "gui/art/ArtStrokeKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::gui
{
using namespace strokeKernels;

namespace
{
// The share of a pixel square on the near side of a line at signed distance u from its centre,
// the line's normal being (nx, ny): the square's extent along the normal is a trapezoid.
struct PixelProfile
{
    float a = 0.5f, b = 0.5f, top = 1.0f, base = 0.0f, ramp = 0.0f;

    explicit PixelProfile (float nx, float ny) noexcept
    {
        const float p = std::abs (nx), q = std::abs (ny);
        const float m = std::max (p, q), k = std::min (p, q);
        a = 0.5f * (p + q);
        b = 0.5f * std::abs (p - q);
        top = m > 0.0f ? 1.0f / m : 1.0f;
        base = m > 0.0f ? 0.5f * k / m : 0.0f;
        ramp = m > 0.0f && k > 1.0e-6f ? 0.5f / (m * k) : 0.0f;
    }

    float below (float u) const noexcept
    {
        if (u <= -a)
            return 0.0f;
        if (u >= a)
            return 1.0f;
        if (u < -b)
            return (u + a) * (u + a) * ramp;
        if (u <= b)
            return base + (u + b) * top;
        return 1.0f - (a - u) * (a - u) * ramp;
    }
};
} // namespace

namespace
{
// A float the iterator has just stored, read on its own: a read of the point's two floats at once
// would wait for both stores to finish rather than take them as they go.
inline float loadedAlone (const float& stored) noexcept
{
    float value = stored;
#if defined(__GNUC__) && defined(__SSE_MATH__)
    asm("" : "+x"(value));
#endif
    return value;
}

bool holdsOnlyLines (const juce::Path& path)
{
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::quadraticTo ||
            it.elementType == juce::Path::Iterator::cubicTo)
            return false;
    return true;
}
} // namespace

void ArtStrokeRaster::coverWords (const SegmentRun& s, const CoverWord* words, size_t count) noexcept
{
    auto* blocks = tiles.blockData();
#if QS_ART_VECTOR
    if (vectorised && artVectorFormRuns())
    {
        coverWordsAvx2 (s, blocks, words, count);
        return;
    }
#endif
    for (size_t n = 0; n < count; ++n)
    {
        const auto& word = words[n];
        for (int x = word.from; x < word.to; ++x)
        {
            const float ex = (float)x + 0.5f - s.x0;
            const float t = std::min (1.0f, std::max (0.0f, (ex * s.dx + word.ey * s.dy) * s.inverseLength2));
            const float ox = ex - t * s.dx, oy = word.ey - t * s.dy;
            const float position = std::min ((ox * ox + oy * oy) * (float)SegmentRun::steps + 0.5f, s.last);
            auto& level = blocks[word.at + (size_t)(x - word.x)];
            level = std::max (level, s.shares[(int)position]);
        }
    }
}

void ArtStrokeRaster::addStroke (const juce::Path& path, const juce::AffineTransform& transform, float w)
{
    if (!(w > 0.0f) || width <= 0 || height <= 0)
        return;
    const float half = 0.5f * w;
    // Coverage by squared distance from the line, per slope class, nearest entry (no root and one
    // read a pixel; the entries are fine enough to keep within a level of the exact share): one table
    // per width, kept from frame to frame (a frame's layers use a few dozen widths at most).
    current = nullptr;
    for (auto& candidate : tables)
        if (candidate.half == half)
            current = &candidate;
    if (current == nullptr)
    {
        if (tables.size() >= 256)
            tables.clear();
        auto& made = tables.emplace_back();
        made.half = half;
        const float reach = half + 0.75f;
        made.length = (int)std::ceil (reach * reach * (float)tableSteps) + 2;
        made.shares.assign ((size_t)((slopeClasses + 1) * made.length), 0);
        for (int k = 0; k <= slopeClasses; ++k)
        {
            const float ratio = (float)k / (float)slopeClasses, p = 1.0f / std::sqrt (1.0f + ratio * ratio);
            const PixelProfile profile (p, ratio * p);
            for (int i = 0; i < made.length - 1; ++i)
            {
                const float d = std::sqrt ((float)i / (float)tableSteps);
                made.shares[(size_t)(k * made.length + i)] = (std::uint8_t) (
                    int)(255.0f * (profile.below (d + half) - profile.below (d - half)) + 0.5f);
            }
        }
        current = &made;
    }
    // Runs of joined segments that keep within a twentieth of a pixel of one straight line are
    // drawn as that line: a pixel's share follows its distance from the nearest segment, which the
    // one line gives within that twentieth. Traced lines are mostly such runs of short steps.
    constexpr float straightness = 0.05f;
    constexpr int longestRun = 32;
    juce::Point<float> runPoints[longestRun];
    int runCount = 0; // points of the current run, its start first
#if QS_ART_VECTOR
    const bool wideForm = vectorised && artVectorFormRuns();
#endif
    const auto flush = [&]
    {
        if (runCount >= 2)
        {
            const auto start = runPoints[0], end = runPoints[runCount - 1];
#if QS_ART_VECTOR
            if (wideForm)
                addSegmentWide (start.x, start.y, end.x, end.y, half);
            else
#endif
                addSegment (start.x, start.y, end.x, end.y, half);
        }
        runCount = 0;
    };
    // Each line of the path, from its start to its end; continues: it follows the line before it
    // in the same subpath (a run does not go on into another subpath).
    const auto addLine = [&] (juce::Point<float> from, juce::Point<float> to, bool continues)
    {
        if (!(continues && runCount > 0 && runPoints[runCount - 1] == from))
        {
            flush();
            runPoints[0] = from;
            runCount = 1;
        }
        if (runCount >= 2 &&
            (runCount == longestRun || !staysStraight (runPoints, runCount, to, straightness)))
        {
            const auto last = runPoints[runCount - 1];
            flush();
            runPoints[0] = last;
            runCount = 1;
        }
        runPoints[runCount++] = to;
    };
    if (holdsOnlyLines (path))
    {
        // The elements walked as the flattening iterator walks them, without its copies: the same
        // points, transformed the same way.
        const bool identity = transform.isIdentity();
        const auto place = [&] (float x, float y)
        {
            if (!identity)
                transform.transformPoint (x, y);
            return juce::Point<float> (x, y);
        };
        juce::Point<float> start, last;
        bool continues = false;
        for (juce::Path::Iterator it (path); it.next();)
        {
            if (it.elementType == juce::Path::Iterator::lineTo)
            {
                const auto to = place (loadedAlone (it.x1), loadedAlone (it.y1));
                addLine (last, to, continues);
                last = to;
                continues = true;
            }
            else if (it.elementType == juce::Path::Iterator::startNewSubPath)
            {
                start = last = place (loadedAlone (it.x1), loadedAlone (it.y1));
                continues = false;
            }
            else if (it.elementType == juce::Path::Iterator::closePath)
            {
                if (last != start)
                    addLine (last, start, continues);
                last = start;
            }
        }
    }
    else
    {
        for (juce::PathFlatteningIterator it (path, transform, 0.6f); it.next();)
            addLine ({it.x1, it.y1}, {it.x2, it.y2}, it.subPathIndex > 0 || it.closesSubPath);
    }
    flush();
#if QS_ART_VECTOR
    if (wideForm)
        finishSegmentsWide();
#endif
}

bool ArtStrokeRaster::cutToPicture (float& x0, float& y0, float& x1, float& y1, float margin) const noexcept
{
    const float left = -margin, top = -margin, right = (float)width + margin, bottom = (float)height + margin;
    if (std::max (x0, x1) < left || std::min (x0, x1) > right || std::max (y0, y1) < top ||
        std::min (y0, y1) > bottom)
        return false;
    const auto inside = [&] (float x, float y) { return x >= left && x <= right && y >= top && y <= bottom; };
    const bool firstInside = inside (x0, y0), secondInside = inside (x1, y1);
    if (firstInside && secondInside)
        return true;
    // Liang-Barsky in doubles from the end nearer the picture, so that the cut points keep their
    // precision when the other end is very far (a diverging figure).
    const auto farness = [&] (float x, float y) {
        return std::max ({left - x, x - right, top - y, y - bottom, 0.0f});
    };
    if (!firstInside && (secondInside || farness (x1, y1) < farness (x0, y0)))
    {
        std::swap (x0, x1);
        std::swap (y0, y1);
    }
    const double dx = (double)x1 - x0, dy = (double)y1 - y0;
    double from = 0.0, to = 1.0;
    const auto edge = [&from, &to] (double p, double q)
    {
        if (p == 0.0)
            return q >= 0.0;
        const double r = q / p;
        if (p < 0.0)
            from = std::max (from, r);
        else
            to = std::min (to, r);
        return from <= to;
    };
    if (!edge (-dx, (double)x0 - left) || !edge (dx, (double)right - x0) || !edge (-dy, (double)y0 - top) ||
        !edge (dy, (double)bottom - y0))
        return false;
    const double startX = x0, startY = y0;
    x1 = (float)(startX + to * dx);
    y1 = (float)(startY + to * dy);
    x0 = (float)(startX + from * dx);
    y0 = (float)(startY + from * dy);
    return true;
}

inline __attribute__ ((always_inline)) bool
ArtStrokeRaster::setUpSegment (float x0, float y0, float x1, float y1, float half, SegmentSetup& segment)
{
    if (!std::isfinite (x0) || !std::isfinite (y0) || !std::isfinite (x1) || !std::isfinite (y1))
        return false;
    // Ends past the margin are cut there; its caps then lie outside the picture.
    const float margin = half + 4.0f;
    const auto inside = [&] (float x, float y)
    { return x >= -margin && x <= (float)width + margin && y >= -margin && y <= (float)height + margin; };
    if (!(inside (x0, y0) && inside (x1, y1)) && !cutToPicture (x0, y0, x1, y1, margin))
        return false;
    const float dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    if (length2 <= 1.0e-12f)
        return false;
    const float length = std::sqrt (length2), nx = -dy / length, ny = dx / length;
    const PixelProfile profile (nx, ny);
    const float reach = half + profile.a;
    // Only pixels whose centres lie within reach: rows and columns from the first centre at or
    // after the near edge to the last one at or before the far edge.
    const int rowStart = std::max (0, (int)std::ceil (std::min (y0, y1) - reach - 0.5f));
    const int rowEnd = std::min (height, (int)std::floor (std::max (y0, y1) + reach - 0.5f) + 1);
    const float left = std::min (x0, x1) - reach, right = std::max (x0, x1) + reach;
    const int columnStart = std::max (0, (int)std::ceil (left - 0.5f));
    const int columnEnd = std::min (width, (int)std::floor (right - 0.5f) + 1);
    if (rowEnd <= rowStart || columnEnd <= columnStart)
        return false;
    if (hidden != nullptr && hidden->covers (columnStart, rowStart, columnEnd, rowEnd))
        return false;
    const float slope = std::min (std::abs (nx), std::abs (ny)) / std::max (std::abs (nx), std::abs (ny));
    const auto* const shares =
        current->shares.data() + (size_t)((int)(slope * (float)slopeClasses + 0.5f) * current->length);
    segment = {{shares, x0, dx, dy, 1.0f / length2, (float)(current->length - 1)},
               y0,
               nx,
               ny,
               reach,
               left,
               right,
               rowStart,
               rowEnd,
               columnStart,
               columnEnd};
    return true;
}

template <bool wideForm>
inline __attribute__ ((always_inline)) void ArtStrokeRaster::coverSegment (const SegmentSetup& segment)
{
    const auto& run = segment.run;
    const float x0 = run.x0, y0 = segment.y0, nx = segment.nx, ny = segment.ny, reach = segment.reach,
                left = segment.left, right = segment.right;
    const int rowStart = segment.rowStart, rowEnd = segment.rowEnd, columnStart = segment.columnStart,
              columnEnd = segment.columnEnd;
    // A narrow segment, the usual case, takes every column of its box on every row (those out of
    // reach get nothing or a trace from the table's slope class); a wider one only those within
    // reach of its line. In the word lists, each row's columns go word by word, so that the cover
    // runs through them in one loop.
    const bool narrow = columnEnd - columnStart <= 8;
    auto* const words = segmentWords.data();
    auto* word = words;
    const auto* const wordsEnd = word + segmentWords.size();
    const auto makeRoom = [&] (int count)
    {
        if (wordsEnd - word < count)
        {
            coverWords (run, words, (size_t)(word - words));
            word = words;
        }
    };
#if QS_ART_VECTOR
    if constexpr (wideForm)
    {
        // The wide form covers a narrow segment's rows as one run, or two where its box crosses a
        // tile column's end, each from its tiles looked up once a tile row.
        if (narrow)
        {
            const int tileRowStart = rowStart / tileHeight, tileRowEnd = (rowEnd - 1) / tileHeight + 1;
            const auto coverColumns = [&] (int x, int from, int to)
            {
                const int column = x / tileWidth;
                for (int ty = tileRowStart; ty < tileRowEnd; ++ty)
                    if (const int n = ty * tileColumns + column; !hiddenTile (n))
                        takeTile (n);
                // Found once the tiles are given: a new tile may move the others.
                const auto offset = (size_t)(x % tileWidth);
                for (int ty = tileRowStart; ty < tileRowEnd; ++ty)
                {
                    const int n = ty * tileColumns + column;
                    narrowWords[(size_t)(ty - tileRowStart)] =
                        hiddenTile (n) ? hiddenScratch + offset
                                       : tileCoverage (tileBlock[(size_t)n]) + offset;
                }
                coverNarrowRowsAvx2 (run, {narrowWords.data(), x, from, to, rowStart, rowEnd, y0});
            };
            const int xa = columnStart & ~7, xb = xa + 8;
            if (columnEnd <= xb)
                coverColumns (xa, columnStart, columnEnd);
            else if (xb % tileWidth != 0)
                coverColumns (columnStart, columnStart, columnEnd); // both words in one tile
            else
            {
                coverColumns (xa, columnStart, xb);
                coverColumns (xb, xb, columnEnd);
            }
            return;
        }
    }
#endif
    if (narrow)
    {
        // One or two words on every row, their tiles looked up once a tile row.
        const int xa = columnStart & ~7, xb = xa + 8;
        const bool two = columnEnd > xb;
        const int toA = std::min (columnEnd, xb);
        for (int ty = rowStart / tileHeight; ty <= (rowEnd - 1) / tileHeight; ++ty)
        {
            const int tileRow = ty * tileColumns;
            // A word in a hidden tile is left out.
            const bool coverA = !hiddenTile (tileRow + xa / tileWidth),
                       coverB = two && !hiddenTile (tileRow + xb / tileWidth);
            if (!coverA && !coverB)
                continue;
            const size_t a =
                coverA ? (size_t)takeTile (tileRow + xa / tileWidth) * tileBytes + (size_t)(xa % tileWidth)
                       : 0;
            const size_t b =
                coverB ? (size_t)takeTile (tileRow + xb / tileWidth) * tileBytes + (size_t)(xb % tileWidth)
                       : 0;
            const int yEnd = std::min (rowEnd, (ty + 1) * tileHeight);
            makeRoom (2 * tileHeight);
            for (int y = std::max (rowStart, ty * tileHeight); y < yEnd; ++y)
            {
                const size_t rowInTile = (size_t)((y % tileHeight) * tileWidth);
                const float ey = (float)y + 0.5f - y0;
                if (coverA)
                    *word++ = {a + rowInTile, xa, columnStart, toA, ey};
                if (coverB)
                    *word++ = {b + rowInTile, xb, xb, columnEnd, ey};
            }
        }
        coverWords (run, words, (size_t)(word - words));
        return;
    }
    const int rowWordsMost = (columnEnd - columnStart + 7) / 8 + (columnEnd - columnStart) / tileWidth + 2;
    for (int y = rowStart; y < rowEnd; ++y)
    {
        makeRoom (rowWordsMost);
        const float py = (float)y + 0.5f;
        int c0 = columnStart, c1 = columnEnd;
        if (std::abs (nx) > 1.0e-6f)
        {
            const float c = ny * (py - y0);
            float u = x0 + (-reach - c) / nx, v = x0 + (reach - c) / nx;
            if (u > v)
                std::swap (u, v);
            c0 = std::max (columnStart, (int)std::ceil (std::max (left, u) - 0.5f));
            c1 = std::min (columnEnd, (int)std::floor (std::min (right, v) - 0.5f) + 1);
            if (c1 <= c0)
                continue;
        }
        const size_t rowInTile = (size_t)((y % tileHeight) * tileWidth);
        const int tileRow = (y / tileHeight) * tileColumns;
        // Words of eight from the row's first column on, each kept within its tile (one that
        // would cross the tile's end starts earlier, its first columns left out).
        for (int x = c0; x < c1;)
        {
            const int start = std::min (x, (x / tileWidth + 1) * tileWidth - 8),
                      end = std::min (c1, start + 8);
            if (!hiddenTile (tileRow + x / tileWidth))
            {
                const int block = takeTile (tileRow + x / tileWidth);
                *word++ = {(size_t)block * tileBytes + rowInTile + (size_t)(start % tileWidth), start, x, end,
                           py - y0};
            }
            x = end;
        }
    }
    coverWords (run, words, (size_t)(word - words));
}

void ArtStrokeRaster::addSegment (float x0, float y0, float x1, float y1, float half)
{
    SegmentSetup segment;
    if (setUpSegment (x0, y0, x1, y1, half, segment))
        coverSegment<false> (segment);
}

#if QS_ART_VECTOR
__attribute__ ((target ("avx2"))) void ArtStrokeRaster::addSegmentWide (float x0, float y0, float x1,
                                                                        float y1, float half)
{
    // The segment before is covered once this one is set up: the setup's long chain of roots and
    // divisions then runs beside that cover, and the cover's branches find their terms ready.
    SegmentSetup segment;
    const bool drawn = setUpSegment (x0, y0, x1, y1, half, segment);
    if (pendingDrawn)
        coverSegment<true> (pending);
    pending = segment;
    pendingDrawn = drawn;
}

__attribute__ ((target ("avx2"))) void ArtStrokeRaster::finishSegmentsWide()
{
    if (pendingDrawn)
        coverSegment<true> (pending);
    pendingDrawn = false;
}
#endif

template <typename RowFunction> void ArtStrokeRaster::forEachTouchedRow (RowFunction&& function)
{
    std::sort (touchedTiles.begin(), touchedTiles.end()); // in memory order
    for (const int n : touchedTiles)
    {
        auto* tile = tileCoverage (tileBlock[(size_t)n]);
        tileBlock[(size_t)n] = -1;
        tileInked[(size_t)n] |= inkedWordsOf (tile);
        const int x0 = (n % tileColumns) * tileWidth, y0 = (n / tileColumns) * tileHeight;
        const int x1 = std::min (width, x0 + tileWidth), y1 = std::min (height, y0 + tileHeight);
        for (int y = y0; y < y1; ++y)
            function (tile + (y - y0) * tileWidth, y, x0, x1);
    }
    touchedTiles.clear();
    releaseTiles();
}

void ArtStrokeRaster::screenInto (juce::Image::BitmapData& picture, juce::uint8 alpha)
{
    // A fill's blend: the covered share of the alpha, screened over what is there.
    const auto a = (std::uint32_t)alpha;
#if QS_ART_VECTOR
    const bool whole = vectorised && artVectorFormRuns() && picture.pixelStride == 1;
#endif
    forEachTouchedRow (
        [&] (std::uint8_t* row, int y, int x0, int x1)
        {
            auto* line = picture.getLinePointer (y);
#if QS_ART_VECTOR
            static_assert (tileWidth == 32);
            if (whole && x1 - x0 == tileWidth)
            {
                screenThirtyTwoAvx2 (row, line + x0, a);
                return;
            }
#endif
            const int stride = picture.pixelStride;
            for (int x = x0; x < x1; ++x)
            {
                const std::uint32_t share = (((std::uint32_t)row[x - x0] + 1u) * a) >> 8;
                auto& pixel = line[x * stride];
                pixel = (juce::uint8) ((((std::uint32_t)pixel * (0x100u - share)) >> 8) + share);
            }
        });
}

void ArtStrokeRaster::blendQueued (juce::Image::BitmapData& picture, void (*beforeTile) (void*, int),
                                   void* context)
{
    tiles.blend (picture, vectorised, beforeTile, context);
    releaseTiles();
}

void ArtStrokeRaster::blendInto (juce::Image::BitmapData& picture, juce::Colour colour)
{
    queueBlend (colour);
    blendQueued (picture);
}
} // namespace qs::gui
