#include "gui/art/ArtStrokeRaster.h"

#include "gui/art/ArtVectorForm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace qs::gui
{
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
// A pixel blended with a premultiplied colour at a coverage level, by the edge table's own rule: a
// whole pixel takes the colour as it is.
template <typename Pixel>
inline void blendAtLevel (Pixel& pixel, juce::PixelARGB colour, std::uint32_t level) noexcept
{
    if (level >= 255)
        pixel.blend (colour);
    else
        pixel.blend (colour, level);
}

// The words of eight of a coverage tile that hold any coverage, as getInkedTiles marks them.
std::uint32_t inkedWords (const std::uint8_t* tile) noexcept
{
    std::uint32_t mask = 0;
    for (int i = 0; i < 32; ++i)
    {
        std::uint64_t word;
        std::memcpy (&word, tile + 8 * i, sizeof (word));
        mask |= word != 0 ? 1u << i : 0u;
    }
    return mask;
}

#if QS_ART_VECTOR
// The plain form's arithmetic lane by lane, no fused products, on whole aligned words of eight
// pixels: each read of a word then finds the last write of that word whole. Lanes outside the
// run read the table's last entry, 0.
__attribute__ ((target ("avx2"))) void coverPiecesAvx2 (const ArtStrokeRaster::SegmentRun& s,
                                                        const ArtStrokeRaster::RowPiece* pieces,
                                                        size_t count) noexcept
{
    const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 half = _mm256_set1_ps (0.5f), x0 = _mm256_set1_ps (s.x0), dx = _mm256_set1_ps (s.dx);
    const __m256 dy = _mm256_set1_ps (s.dy);
    const __m256 inverseLength2 = _mm256_set1_ps (s.inverseLength2), last = _mm256_set1_ps (s.last);
    const __m256 steps = _mm256_set1_ps ((float)ArtStrokeRaster::SegmentRun::steps),
                 zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);
    const auto* shares = s.shares;
    for (size_t n = 0; n < count; ++n)
    {
        const auto& piece = pieces[n];
        const __m256 ey = _mm256_set1_ps (piece.ey), eyDy = _mm256_set1_ps (piece.ey * s.dy);
        const __m256i first = _mm256_set1_epi32 (piece.from), end = _mm256_set1_epi32 (piece.to - 1);
        for (int x = piece.from & ~7; x < piece.to; x += 8)
        {
            const __m256i column = _mm256_add_epi32 (_mm256_set1_epi32 (x), lanes);
            const __m256 ex = _mm256_sub_ps (_mm256_add_ps (_mm256_cvtepi32_ps (column), half), x0);
            const __m256 t = _mm256_min_ps (
                _mm256_max_ps (_mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (ex, dx), eyDy), inverseLength2),
                               zero),
                one);
            const __m256 ox = _mm256_sub_ps (ex, _mm256_mul_ps (t, dx)),
                         oy = _mm256_sub_ps (ey, _mm256_mul_ps (t, dy));
            const __m256 distance2 = _mm256_add_ps (_mm256_mul_ps (ox, ox), _mm256_mul_ps (oy, oy));
            const __m256i outside =
                _mm256_or_si256 (_mm256_cmpgt_epi32 (first, column), _mm256_cmpgt_epi32 (column, end));
            const __m256 position = _mm256_blendv_ps (
                _mm256_min_ps (_mm256_add_ps (_mm256_mul_ps (distance2, steps), half), last), last,
                _mm256_castsi256_ps (outside));
            // The entries read one by one: a gather costs more than eight reads on some machines.
            const __m256i index = _mm256_cvttps_epi32 (position);
            const __m128i lo = _mm256_castsi256_si128 (index), hi = _mm256_extracti128_si256 (index, 1);
            const auto at = [shares] (int i, int shift) { return (std::uint64_t)shares[i] << shift; };
            const std::uint64_t levels =
                at (_mm_cvtsi128_si32 (lo), 0) | at (_mm_extract_epi32 (lo, 1), 8) |
                at (_mm_extract_epi32 (lo, 2), 16) | at (_mm_extract_epi32 (lo, 3), 24) |
                at (_mm_cvtsi128_si32 (hi), 32) | at (_mm_extract_epi32 (hi, 1), 40) |
                at (_mm_extract_epi32 (hi, 2), 48) | at (_mm_extract_epi32 (hi, 3), 56);
            auto* word = reinterpret_cast<__m128i*> (piece.row + (x - piece.origin));
            _mm_storel_epi64 (word,
                              _mm_max_epu8 (_mm_loadl_epi64 (word), _mm_cvtsi64_si128 ((long long)levels)));
        }
    }
}

// The plain form's screen in 16-bit lanes: coverage c and pixel p to the screened pixel.
__attribute__ ((target ("avx2"))) inline __m256i screenSixteen (__m256i c, __m256i p, __m256i alpha) noexcept
{
    const __m256i share =
        _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_add_epi16 (c, _mm256_set1_epi16 (1)), alpha), 8);
    return _mm256_add_epi16 (
        _mm256_srli_epi16 (_mm256_mullo_epi16 (p, _mm256_sub_epi16 (_mm256_set1_epi16 (256), share)), 8),
        share);
}

// Half of eight unpacked ARGB pixels blended at their spread coverage (see below).
__attribute__ ((target ("avx2"))) inline __m256i blendHalfAvx2 (__m256i d, __m256i levels,
                                                                __m256i colour) noexcept
{
    const __m256i alphas = _mm256_setr_epi8 (6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6,
                                             7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i share = _mm256_srli_epi16 (_mm256_mullo_epi16 (colour, levels), 8);
    const __m256i keep = _mm256_sub_epi16 (_mm256_set1_epi16 (256), _mm256_shuffle_epi8 (share, alphas));
    return _mm256_min_epu16 (_mm256_add_epi16 (share, _mm256_srli_epi16 (_mm256_mullo_epi16 (d, keep), 8)),
                             _mm256_set1_epi16 (255));
}

// The premultiplied colour's channels in memory order (blue, green, red, alpha), four pixels over.
__attribute__ ((target ("avx2"))) inline __m256i spreadColourAvx2 (juce::PixelARGB colour) noexcept
{
    const auto c = colour.getNativeARGB();
    const auto channel = [c] (int shift) { return (short)((c >> shift) & 0xFFu); };
    return _mm256_setr_epi16 (channel (0), channel (8), channel (16), channel (24), channel (0), channel (8),
                              channel (16), channel (24), channel (0), channel (8), channel (16),
                              channel (24), channel (0), channel (8), channel (16), channel (24));
}

// One tile of ARGB pixels, columns x0 to x1 (x0 a multiple of eight) and rows y0 to y1, blended
// with each layer's premultiplied colour at its coverage in turn as the plain form does (a covered
// share of each channel, the pixel kept by the share the colour leaves): the pixels are read and
// written once whatever the number of layers, and bare words are passed over.
__attribute__ ((target ("avx2"))) void blendTileArgbAvx2 (const std::uint8_t* const* coverage,
                                                          const juce::PixelARGB* colours, int layers,
                                                          juce::Image::BitmapData& picture, int x0, int x1,
                                                          int y0, int y1, int rowBytes) noexcept
{
    constexpr int most = 64;
    __m256i colour16[most];
    for (int l = 0; l < layers; ++l)
        colour16[l] = spreadColourAvx2 (colours[l]);
    // Unpacked bytes hold pixels 0, 1 | 4, 5 (low) and 2, 3 | 6, 7 (high).
    const __m256i spreadLow = _mm256_setr_epi8 (0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 8, 9, 8, 9, 8,
                                                9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11);
    const __m256i spreadHigh = _mm256_setr_epi8 (4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, 12, 13, 12,
                                                 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i zero = _mm256_setzero_si256();
    for (int y = y0; y < y1; ++y)
    {
        auto* line = picture.getLinePointer (y);
        const int rowStart = (y - y0) * rowBytes;
        for (int x = x0; x < x1; x += 8)
        {
            const int at = rowStart + (x - x0);
            if (x + 8 > x1)
            {
                for (int l = 0; l < layers; ++l)
                    for (int i = x; i < x1; ++i)
                        if (const std::uint32_t level = coverage[l][at + i - x]; level != 0)
                            blendAtLevel (*reinterpret_cast<juce::PixelARGB*> (line + i * 4), colours[l],
                                          level);
                continue;
            }
            auto* pixels = reinterpret_cast<__m256i*> (line + x * 4);
            __m256i low = zero, high = zero;
            bool loaded = false;
            for (int l = 0; l < layers; ++l)
            {
                const __m128i word = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (coverage[l] + at));
                if (_mm_cvtsi128_si64 (word) == 0)
                    continue;
                if (!loaded)
                {
                    const __m256i p = _mm256_loadu_si256 (pixels);
                    low = _mm256_unpacklo_epi8 (p, zero);
                    high = _mm256_unpackhi_epi8 (p, zero);
                    loaded = true;
                }
                __m128i levels = _mm_cvtepu8_epi16 (word);
                // A whole pixel takes the colour as it is.
                levels = _mm_add_epi16 (levels, _mm_and_si128 (_mm_cmpeq_epi16 (levels, _mm_set1_epi16 (255)),
                                                               _mm_set1_epi16 (1)));
                const __m256i both = _mm256_broadcastsi128_si256 (levels);
                low = blendHalfAvx2 (low, _mm256_shuffle_epi8 (both, spreadLow), colour16[l]);
                high = blendHalfAvx2 (high, _mm256_shuffle_epi8 (both, spreadHigh), colour16[l]);
            }
            if (loaded)
                _mm256_storeu_si256 (pixels, _mm256_packus_epi16 (low, high));
        }
    }
}

// Screens 32 pixels and clears their coverage.
__attribute__ ((target ("avx2"))) void screenThirtyTwoAvx2 (std::uint8_t* coverage, std::uint8_t* pixels,
                                                            std::uint32_t alpha) noexcept
{
    const __m256i zero = _mm256_setzero_si256(), a = _mm256_set1_epi16 ((short)alpha);
    const __m256i c = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (coverage));
    const __m256i p = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (pixels));
    const __m256i low = screenSixteen (_mm256_unpacklo_epi8 (c, zero), _mm256_unpacklo_epi8 (p, zero), a);
    const __m256i high = screenSixteen (_mm256_unpackhi_epi8 (c, zero), _mm256_unpackhi_epi8 (p, zero), a);
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (pixels), _mm256_packus_epi16 (low, high));
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (coverage), zero);
}
#endif
} // namespace

void ArtStrokeRaster::coverPieces (const SegmentRun& s, const RowPiece* rowPieces,
                                   size_t count) const noexcept
{
#if QS_ART_VECTOR
    if (vectorised && artVectorFormRuns())
    {
        coverPiecesAvx2 (s, rowPieces, count);
        return;
    }
#endif
    for (size_t n = 0; n < count; ++n)
    {
        const auto& piece = rowPieces[n];
        for (int x = piece.from; x < piece.to; ++x)
        {
            const float ex = (float)x + 0.5f - s.x0;
            const float t =
                std::min (1.0f, std::max (0.0f, (ex * s.dx + piece.ey * s.dy) * s.inverseLength2));
            const float ox = ex - t * s.dx, oy = piece.ey - t * s.dy;
            const float position = std::min ((ox * ox + oy * oy) * (float)SegmentRun::steps + 0.5f, s.last);
            auto& level = piece.row[x - piece.origin];
            level = std::max (level, s.shares[(int)position]);
        }
    }
}

void ArtStrokeRaster::setSize (int w, int h)
{
    w = std::max (0, w);
    h = std::max (0, h);
    if (w == width && h == height)
        return;
    width = w;
    height = h;
    tileColumns = (w + tileWidth - 1) / tileWidth;
    tileRows = (h + tileHeight - 1) / tileHeight;
    tileBlock.assign ((size_t)(tileColumns * tileRows), -1);
    tileInked.assign ((size_t)(tileColumns * tileRows), 0);
    touchedTiles.clear();
    queued.clear();
    queuedColours.clear();
    blockCount = 0;
}

int ArtStrokeRaster::takeTile (int n)
{
    if (const int block = tileBlock[(size_t)n]; block >= 0)
        return block;
    if ((size_t)(blockCount + 1) * tileBytes > blocks.size())
        blocks.resize (std::max ((size_t)(blockCount + 1) * tileBytes, 2 * blocks.size()));
    std::memset (tileCoverage (blockCount), 0, tileBytes);
    tileBlock[(size_t)n] = blockCount;
    touchedTiles.push_back (n);
    return blockCount++;
}

void ArtStrokeRaster::takeTiles (int x0, int y0, int x1, int y1)
{
    for (int ty = y0 / tileHeight; ty <= (y1 - 1) / tileHeight; ++ty)
        for (int tx = x0 / tileWidth; tx <= (x1 - 1) / tileWidth; ++tx)
            takeTile (ty * tileColumns + tx);
}

void ArtStrokeRaster::releaseTiles() noexcept
{
    if (queued.empty() && touchedTiles.empty())
        blockCount = 0;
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
        // Four bytes of room past the last class for the vector form's whole-word reads.
        made.shares.assign ((size_t)((slopeClasses + 1) * made.length + 4), 0);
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
    int subPath = -1;
    const auto flush = [&]
    {
        if (runCount >= 2)
            addSegment (runPoints[0].x, runPoints[0].y, runPoints[runCount - 1].x, runPoints[runCount - 1].y,
                        half);
        runCount = 0;
    };
    // Whether every inner point of the run lies within the straightness of the line from its start to p,
    // each ahead of the one before.
    const auto staysStraight = [&] (juce::Point<float> p)
    {
        const auto start = runPoints[0];
        const float dx = p.x - start.x, dy = p.y - start.y, length2 = dx * dx + dy * dy;
        if (!(length2 > 1.0e-12f))
            return false;
        const float limit = straightness * straightness * length2;
        float along = 0.0f;
        for (int i = 1; i < runCount; ++i)
        {
            const float ex = runPoints[i].x - start.x, ey = runPoints[i].y - start.y;
            const float cross = ex * dy - ey * dx, dot = ex * dx + ey * dy;
            if (cross * cross > limit || dot < along || dot > length2)
                return false;
            along = dot;
        }
        return true;
    };
    for (juce::PathFlatteningIterator it (path, transform, 0.6f); it.next();)
    {
        const juce::Point<float> from (it.x1, it.y1), to (it.x2, it.y2);
        const bool joined = runCount > 0 && it.subPathIndex == subPath && runPoints[runCount - 1] == from;
        if (!joined)
        {
            flush();
            runPoints[0] = from;
            runCount = 1;
        }
        subPath = it.subPathIndex;
        if (runCount >= 2 && (runCount == longestRun || !staysStraight (to)))
        {
            const auto last = runPoints[runCount - 1];
            flush();
            runPoints[0] = last;
            runCount = 1;
        }
        runPoints[runCount++] = to;
    }
    flush();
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

void ArtStrokeRaster::addSegment (float x0, float y0, float x1, float y1, float half)
{
    if (!std::isfinite (x0) || !std::isfinite (y0) || !std::isfinite (x1) || !std::isfinite (y1))
        return;
    // Ends past the margin are cut there; its caps then lie outside the picture.
    if (!cutToPicture (x0, y0, x1, y1, half + 4.0f))
        return;
    const float dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    if (length2 <= 1.0e-12f)
        return;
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
        return;
    SegmentRun run;
    run.x0 = x0;
    run.dx = dx;
    run.dy = dy;
    run.inverseLength2 = 1.0f / length2;
    const float slope = std::min (std::abs (nx), std::abs (ny)) / std::max (std::abs (nx), std::abs (ny));
    run.shares =
        current->shares.data() + (size_t)((int)(slope * (float)slopeClasses + 0.5f) * current->length);
    run.last = (float)(current->length - 1);
    // A narrow segment, the usual case, takes every column of its box on every row (those out of
    // reach get nothing or a trace from the table's slope class); a wider one only those within
    // reach of its line.
    const bool narrow = columnEnd - columnStart <= 8;
    // Most boxes are a tile or a few; a long diagonal's may hold many its rows never reach, so its
    // rows take their tiles one by one.
    const int boxTiles = ((columnEnd - 1) / tileWidth - columnStart / tileWidth + 1) *
                         ((rowEnd - 1) / tileHeight - rowStart / tileHeight + 1);
    const bool tileByTile = !narrow && boxTiles > 8;
    if (!tileByTile)
        takeTiles (columnStart, rowStart, columnEnd, rowEnd);
    pieces.clear();
    pieceAt.clear();
    for (int y = rowStart; y < rowEnd; ++y)
    {
        const float py = (float)y + 0.5f;
        int c0 = columnStart, c1 = columnEnd;
        if (!narrow && std::abs (nx) > 1.0e-6f)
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
        const int rowInTile = (y % tileHeight) * tileWidth, tileRow = (y / tileHeight) * tileColumns;
        for (int tx = c0 / tileWidth; tx <= (c1 - 1) / tileWidth; ++tx)
        {
            const int origin = tx * tileWidth;
            std::uint8_t* row = nullptr;
            if (tileByTile)
                pieceAt.push_back ((size_t)takeTile (tileRow + tx) * tileBytes + (size_t)rowInTile);
            else
                row = tileCoverage (tileBlock[(size_t)(tileRow + tx)]) + rowInTile;
            pieces.push_back (
                {row, origin, std::max (c0, origin), std::min (c1, origin + tileWidth), py - y0});
        }
    }
    // The tiles given, their places are final.
    if (tileByTile)
        for (size_t i = 0; i < pieces.size(); ++i)
            pieces[i].row = blocks.data() + pieceAt[i];
    coverPieces (run, pieces.data(), pieces.size());
}

template <typename RowFunction> void ArtStrokeRaster::forEachTouchedRow (RowFunction&& function)
{
    std::sort (touchedTiles.begin(), touchedTiles.end()); // in memory order
    for (const int n : touchedTiles)
    {
        auto* tile = tileCoverage (tileBlock[(size_t)n]);
        tileBlock[(size_t)n] = -1;
        tileInked[(size_t)n] |= inkedWords (tile);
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

void ArtStrokeRaster::queueBlend (juce::Colour colour)
{
    const int layer = (int)queuedColours.size();
    queuedColours.push_back (colour.getPixelARGB());
    for (const int n : touchedTiles)
    {
        queued.push_back ({n, layer, tileBlock[(size_t)n]});
        tileInked[(size_t)n] |= inkedWords (tileCoverage (tileBlock[(size_t)n]));
        tileBlock[(size_t)n] = -1;
    }
    touchedTiles.clear();
}

void ArtStrokeRaster::prefetchTile (const juce::Image::BitmapData& picture, int n) const noexcept
{
    const int x0 = (n % tileColumns) * tileWidth, y0 = (n / tileColumns) * tileHeight;
    const int x1 = std::min (width, x0 + tileWidth), y1 = std::min (height, y0 + tileHeight);
    const int bytes = (x1 - x0) * picture.pixelStride;
    for (int y = y0; y < y1; ++y)
    {
        const auto* line = picture.getPixelPointer (x0, y);
        for (int b = 0; b < bytes; b += 64)
            __builtin_prefetch (line + b, 1);
        __builtin_prefetch (line + bytes - 1, 1);
    }
}

template <typename Pixel>
void ArtStrokeRaster::blendQueuedTiles (juce::Image::BitmapData& picture, void (*beforeTile) (void*, int),
                                        void* context)
{
#if QS_ART_VECTOR
    const bool wide = std::is_same_v<Pixel, juce::PixelARGB> && vectorised && artVectorFormRuns() &&
                      picture.pixelStride == 4;
#endif
    constexpr int most = 64; // layers a tile takes in one pass
    const std::uint8_t* coverage[most];
    juce::PixelARGB colours[most];
    for (size_t first = 0; first < queued.size();)
    {
        const int n = queued[first].tile;
        size_t end = first;
        while (end < queued.size() && queued[end].tile == n)
            ++end;
        const int x0 = (n % tileColumns) * tileWidth, y0 = (n / tileColumns) * tileHeight;
        const int x1 = std::min (width, x0 + tileWidth), y1 = std::min (height, y0 + tileHeight);
        // The pixels of a tile a few ahead asked for now: a tile's rows lie far apart, and few
        // tiles follow one another in memory.
        if (first + prefetchAhead < queued.size())
            prefetchTile (picture, queued[first + prefetchAhead].tile);
        if (beforeTile != nullptr)
            beforeTile (context, n);
        for (size_t from = first; from < end; from += most)
        {
            const int layers = (int)std::min ((size_t)most, end - from);
            for (int l = 0; l < layers; ++l)
            {
                coverage[l] = tileCoverage (queued[from + (size_t)l].block);
                colours[l] = queuedColours[(size_t)queued[from + (size_t)l].layer];
            }
#if QS_ART_VECTOR
            if (wide)
            {
                blendTileArgbAvx2 (coverage, colours, layers, picture, x0, x1, y0, y1, tileWidth);
                continue;
            }
#endif
            for (int l = 0; l < layers; ++l)
                for (int y = y0; y < y1; ++y)
                {
                    auto* line = picture.getLinePointer (y);
                    const auto* row = coverage[l] + (y - y0) * tileWidth;
                    // Thin strokes leave most of a tile bare: whole bare words are passed over.
                    for (int x = x0; x < x1; x += 8)
                    {
                        std::uint64_t word;
                        std::memcpy (&word, row + (x - x0), sizeof (word));
                        if (word == 0)
                            continue;
                        const int wordEnd = std::min (x1, x + 8);
                        for (int i = x; i < wordEnd; ++i)
                        {
                            const std::uint32_t level = row[i - x0];
                            if (level == 0)
                                continue;
                            blendAtLevel (*reinterpret_cast<Pixel*> (line + i * picture.pixelStride),
                                          colours[l], level);
                        }
                    }
                }
        }
        first = end;
    }
}

void ArtStrokeRaster::blendQueued (juce::Image::BitmapData& picture, void (*beforeTile) (void*, int),
                                   void* context)
{
    // Tile by tile in memory order, each tile's layers in the order they were kept: many entries
    // counted into place by tile, a few sorted.
    if (queued.size() * 8 < tileBlock.size())
        std::sort (queued.begin(), queued.end(),
                   [] (const QueuedTile& a, const QueuedTile& b)
                   { return a.tile != b.tile ? a.tile < b.tile : a.layer < b.layer; });
    else
    {
        tileStarts.assign (tileBlock.size() + 1, 0);
        for (const auto& q : queued)
            ++tileStarts[(size_t)q.tile + 1];
        for (size_t n = 1; n < tileStarts.size(); ++n)
            tileStarts[n] += tileStarts[n - 1];
        sortedQueue.resize (queued.size());
        for (const auto& q : queued)
            sortedQueue[(size_t)tileStarts[(size_t)q.tile]++] = q;
        queued.swap (sortedQueue);
    }
    switch (picture.pixelFormat)
    {
    case juce::Image::ARGB:
        blendQueuedTiles<juce::PixelARGB> (picture, beforeTile, context);
        break;
    case juce::Image::RGB:
        blendQueuedTiles<juce::PixelRGB> (picture, beforeTile, context);
        break;
    case juce::Image::SingleChannel:
        blendQueuedTiles<juce::PixelAlpha> (picture, beforeTile, context);
        break;
    case juce::Image::UnknownFormat:
        break;
    }
    queued.clear();
    queuedColours.clear();
    releaseTiles();
}

void ArtStrokeRaster::blendInto (juce::Image::BitmapData& picture, juce::Colour colour)
{
    queueBlend (colour);
    blendQueued (picture);
}
} // namespace qs::gui
