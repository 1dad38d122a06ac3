#include "gui/art/ArtTrailRaster.h"

#include "gui/art/ArtStrokeKernels.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace qs::gui
{
void ArtTrailRaster::addHeight (int x, int y, float share)
{
    const int level = (int)(share * 256.0f + 0.5f);
    if (level <= 0)
        return;
    const int i = (y - bandTop) * width + x;
    heights[(size_t)i] = (std::uint8_t)std::min (255, heights[(size_t)i] + level);
    inked[(size_t)((y - bandTop) * chunks + x / chunk)] = 1;
}

namespace
{
struct Span
{
    float from, to;
    bool empty() const noexcept { return !(to > from); }
};

// Of the points (q, v) of one line of constant v, those with (q - atQ) nq + (v - atV) nv >= 0.
Span keepSide (Span span, float nq, float nv, float atQ, float atV, float v) noexcept
{
    const float rest = (v - atV) * nv;
    if (std::abs (nq) < 1.0e-6f)
        return rest >= 0.0f ? span : Span{0.0f, 0.0f};
    const float bound = atQ - rest / nq;
    if (nq > 0.0f)
        span.from = std::max (span.from, bound);
    else
        span.to = std::min (span.to, bound);
    return span;
}

// The stroke's strip across one line cut to one end of its segment (u the segment's direction
// from that end inwards).
Span cutTo (Span strip, const ArtTrailRaster::Cut& cut, float nq, float nv, float uq, float uv, float atQ,
            float atV, float v, float half) noexcept
{
    if (cut.turned)
        strip = keepSide (strip, nq, nv, atQ, atV, v);
    auto kept = cut.turned ? keepSide (strip, uq, uv, atQ, atV, v) : keepSide (strip, nq, nv, atQ, atV, v);
    if (!cut.round && !cut.turned)
        return kept;
    const float dv = v - atV, chord2 = half * half - dv * dv;
    if (chord2 <= 0.0f)
        return kept;
    const float chord = std::sqrt (chord2);
    const Span disc{std::max (strip.from, atQ - chord), std::min (strip.to, atQ + chord)};
    if (disc.empty())
        return kept;
    if (kept.empty())
        return disc;
    return {std::min (kept.from, disc.from), std::max (kept.to, disc.to)};
}
} // namespace

void ArtTrailRaster::addSegment (const Segment& s, float half)
{
    const float reach = 1.5f * half + 1.0f;
    // The framework takes an edge's place at the middle of each of the parts of a row it splits
    // the row into, one part plus one for each pixel the edge moves across a row, and adds up
    // the parts' windings at each point of the row to a whole pixel at most. Lines of up to a few
    // parts a row are taken so (q = x, v = y); flatter ones down the columns (q = y, v = x),
    // their height at each column's middle, as those parts' sum comes to.
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const bool rows = std::abs (dx) < 4.0f * std::abs (dy);
    const float q0 = rows ? s.x0 : s.y0, v0 = rows ? s.y0 : s.x0;
    const float q1 = rows ? s.x1 : s.y1, v1 = rows ? s.y1 : s.x1;
    const float slope = (q1 - q0) / (v1 - v0), across = half * std::sqrt (1.0f + slope * slope);
    const float sq = rows ? s.start.normalX : s.start.normalY, sv = rows ? s.start.normalY : s.start.normalX;
    const float eq = rows ? s.end.normalX : s.end.normalY, ev = rows ? s.end.normalY : s.end.normalX;
    const float uq = rows ? s.ux : s.uy, uv = rows ? s.uy : s.ux;
    // Past this far from both ends the cuts leave the strip as it is.
    const float nearEnd = 2.0f * (across + half) + 1.0f;
    const auto spanAt = [&] (float v)
    {
        const float centre = q0 + (v - v0) * slope;
        const Span strip{centre - across, centre + across};
        if (std::abs (v - v0) > nearEnd && std::abs (v - v1) > nearEnd && (v - v0) * (v - v1) < 0.0f)
            return strip;
        const auto started = cutTo (strip, s.start, sq, sv, uq, uv, q0, v0, v, half);
        return started.empty() ? started : cutTo (started, s.end, eq, ev, -uq, -uv, q1, v1, v, half);
    };
    // Only the band's rows: the lines (rows) or cells (columns) within it.
    const int lines = rows ? bandBottom : width, cells = rows ? width : bandBottom;
    const int lowest = rows ? bandTop : 0, lowestCell = rows ? 0 : bandTop;
    float from = std::min (v0, v1) - reach, to = std::max (v0, v1) + reach;
    if (!rows && std::abs (slope) > 1.0e-6f)
    {
        // The columns where the line passes within reach of the band.
        const float a = v0 + ((float)bandTop - across - 1.0f - q0) / slope;
        const float b = v0 + ((float)bandBottom + across + 1.0f - q0) / slope;
        from = std::max (from, std::min (a, b));
        to = std::min (to, std::max (a, b));
    }
    // Kept to the band before any is made a whole number: a line may pass far off it.
    from = std::max ((float)lowest, from);
    to = std::min ((float)lines - 0.5f, to);
    if (!(from <= to))
        return;
    const int first = (int)std::floor (from), last = (int)std::floor (to);
    const auto clip = [cells] (Span span) {
        return Span{std::max (span.from, -1.0f), std::min (span.to, (float)cells + 1.0f)};
    };
    const auto covered = [] (const Span& span, int q)
    { return std::max (0.0f, std::min ((float)q + 1.0f, span.to) - std::max ((float)q, span.from)); };
    if (rows)
    {
        const int parts = 1 + (int)std::abs (slope);
        const float partHeight = 1.0f / (float)parts;
        // A part whose winding fills the pixel (a steep line, or one the path runs over often)
        // joins the other such spans of the row; a lighter one adds its share.
        const float weight = std::min (1.0f, (float)s.times * partHeight);
        for (int v = first; v <= last; ++v)
        {
            const size_t row = (size_t)(v - bandTop);
            auto* rowSpans = spans.data() + row * (size_t)width;
            auto* rowInked = inked.data() + row * (size_t)chunks;
            for (int part = 0; part < parts; ++part)
            {
                const auto span = clip (spanAt ((float)v + ((float)part + 0.5f) * partHeight));
                if (span.empty())
                    continue;
                const int a = std::max (0, (int)std::floor (span.from));
                const int b = std::min (cells - 1, (int)std::floor (span.to));
                if (weight >= 1.0f)
                {
                    // The 32nds whose middles lie within the span.
                    const int first32 = (int)std::ceil (span.from * 32.0f - 0.5f);
                    const int last32 = (int)std::floor (span.to * 32.0f - 0.5f);
                    for (int q = a; q <= b; ++q)
                    {
                        const int low = std::max (0, first32 - 32 * q), high = std::min (31, last32 - 32 * q);
                        if (low > high)
                            continue;
                        rowSpans[q] |= (0xFFFFFFFFu >> (31 - high)) & (0xFFFFFFFFu << low);
                        rowInked[q / chunk] = 1;
                    }
                    continue;
                }
                for (int q = a; q <= b; ++q)
                    addHeight (q, v, weight * covered (span, q));
            }
        }
        return;
    }
    // One the path runs over several times fills a pixel wherever it is there: its height is
    // taken at a few places across the column.
    const int samples = s.times > 1 ? 4 : 1;
    for (int v = first; v <= last; ++v)
    {
        Span parts[4];
        float low = 1.0e30f, high = -1.0e30f;
        for (int k = 0; k < samples; ++k)
        {
            parts[k] = clip (spanAt ((float)v + ((float)k + 0.5f) / (float)samples));
            if (!parts[k].empty())
            {
                low = std::min (low, parts[k].from);
                high = std::max (high, parts[k].to);
            }
        }
        if (!(high > low))
            continue;
        const int a = std::max (lowestCell, (int)std::floor (low));
        const int b = std::min (cells - 1, (int)std::floor (high));
        for (int q = a; q <= b; ++q)
        {
            float sum = 0.0f;
            for (int k = 0; k < samples; ++k)
                if (!parts[k].empty())
                    sum += std::min (1.0f, (float)s.times * covered (parts[k], q));
            addHeight (v, q, sum / (float)samples);
        }
    }
}

void ArtTrailRaster::findSegments (const juce::Path& path, const juce::AffineTransform& transform)
{
    segments.clear();
    // Two segments of one line meet at the bisector of their turn; past a right angle each is
    // squared off there and the later one gets the round join.
    const auto join = [] (Segment& a, Segment& b)
    {
        if (a.ux * b.ux + a.uy * b.uy >= 0.0f)
        {
            const float mx = a.ux + b.ux, my = a.uy + b.uy, length = std::sqrt (mx * mx + my * my);
            a.end = {-mx / length, -my / length, false, true};
            b.start = {mx / length, my / length, false, true};
        }
        else
        {
            a.end = {-a.ux, -a.uy, false, false};
            b.start = {b.ux, b.uy, true, false};
        }
    };
    // Each run of joined segments: round ends, or joined round if it closes on itself whole.
    size_t runStart = 0;
    bool runWhole = true;
    const auto endRun = [&] (bool closed)
    {
        if (runStart < segments.size())
        {
            if (closed && runWhole && segments.size() - runStart > 1)
                join (segments.back(), segments[runStart]);
            else
            {
                auto &first = segments[runStart], &last = segments.back();
                first.start = {first.ux, first.uy, true, false};
                last.end = {-last.ux, -last.uy, true, false};
            }
        }
        runStart = segments.size();
        runWhole = true;
    };
    // A segment is kept to the picture and a margin its ends' shapes do not reach across, in
    // double: a path may run far off it. The run breaks where it is cut.
    const double margin = 64.0, left = -margin, top = -margin, right = width + margin,
                 bottom = height + margin;
    const auto addPiece = [&] (double x0, double y0, double x1, double y1, double length)
    {
        const double dx = x1 - x0, dy = y1 - y0;
        double t0 = 0.0, t1 = 1.0;
        for (const auto& [p, q] : {std::pair{-dx, x0 - left}, std::pair{dx, right - x0},
                                   std::pair{-dy, y0 - top}, std::pair{dy, bottom - y0}})
        {
            if (p == 0.0)
            {
                if (q < 0.0)
                    t1 = -1.0;
            }
            else if (p < 0.0)
                t0 = std::max (t0, q / p);
            else
                t1 = std::min (t1, q / p);
        }
        Segment s;
        s.x0 = (float)(x0 + t0 * dx);
        s.y0 = (float)(y0 + t0 * dy);
        s.x1 = (float)(x0 + t1 * dx);
        s.y1 = (float)(y0 + t1 * dy);
        if (!((t1 - t0) * length >= shortest) || (s.x0 == s.x1 && s.y0 == s.y1))
        {
            endRun (false);
            return;
        }
        s.ux = (float)(dx / length);
        s.uy = (float)(dy / length);
        if (t0 > 0.0)
            endRun (false);
        if (segments.size() > runStart)
            join (segments.back(), s);
        segments.push_back (s);
        if (t0 > 0.0 || t1 < 1.0)
            runWhole = false;
        if (t1 < 1.0)
            endRun (false);
    };
    bool continues = false;
    float lastX = 0, lastY = 0;
    // Where the next segment starts: a step shorter than the shortest is added to the next one.
    double fromX = 0, fromY = 0;
    for (juce::PathFlatteningIterator it (path, transform); it.next();)
    {
        if (!std::isfinite (it.x1) || !std::isfinite (it.y1) || !std::isfinite (it.x2) ||
            !std::isfinite (it.y2))
        {
            endRun (false);
            continues = false;
            continue;
        }
        // The iterator counts a sub-path's lines from 0.
        if (it.subPathIndex == 0 || !continues || it.x1 != lastX || it.y1 != lastY)
        {
            endRun (false);
            fromX = it.x1;
            fromY = it.y1;
        }
        continues = true;
        lastX = it.x2;
        lastY = it.y2;
        const double dx = it.x2 - fromX, dy = it.y2 - fromY, length = std::sqrt (dx * dx + dy * dy);
        if (length >= shortest)
        {
            addPiece (fromX, fromY, it.x2, it.y2, length);
            fromX = it.x2;
            fromY = it.y2;
        }
        if (it.closesSubPath)
        {
            endRun (true);
            continues = false;
        }
    }
    endRun (false);

    // A segment the path runs over again and again (an orbit settled on a cycle, its points
    // the same to a 64th of a pixel) is drawn once, knowing how often. Where its copies end
    // differently, that end is round, which holds each of their shapes. Places within the
    // picture and its margin fit 32 bits in 64ths.
    const auto grid = [] (float v) { return (std::int32_t)std::lround (v * 64.0f); };
    keys.clear();
    for (size_t i = 0; i < segments.size(); ++i)
    {
        auto& s = segments[i];
        Keyed k{{grid (s.x0), grid (s.y0), grid (s.x1), grid (s.y1)}, (std::uint32_t)i};
        if (std::tie (k.key[2], k.key[3]) < std::tie (k.key[0], k.key[1]))
        {
            std::swap (s.x0, s.x1);
            std::swap (s.y0, s.y1);
            std::swap (s.start, s.end);
            s.ux = -s.ux;
            s.uy = -s.uy;
            k.key = {k.key[2], k.key[3], k.key[0], k.key[1]};
        }
        keys.push_back (k);
    }
    std::sort (keys.begin(), keys.end(),
               [] (const Keyed& a, const Keyed& b)
               { return std::tie (a.key, a.index) < std::tie (b.key, b.index); });
    const auto same = [] (const Cut& a, const Cut& b)
    {
        return a.round == b.round && a.turned == b.turned && std::abs (a.normalX - b.normalX) < 1.0e-3f &&
               std::abs (a.normalY - b.normalY) < 1.0e-3f;
    };
    merged.clear();
    for (size_t i = 0; i < keys.size();)
    {
        auto s = segments[keys[i].index];
        size_t j = i + 1;
        for (; j < keys.size() && keys[j].key == keys[i].key; ++j)
        {
            const auto& copy = segments[keys[j].index];
            ++s.times;
            if (!same (copy.start, s.start))
                s.start = {s.ux, s.uy, true, false};
            if (!same (copy.end, s.end))
                s.end = {-s.ux, -s.uy, true, false};
        }
        merged.push_back (s);
        i = j;
    }
    segments.swap (merged);
}

namespace
{
// Without the machine's popcount instruction std::popcount calls a library routine.
inline std::uint32_t bitCount (std::uint32_t v) noexcept
{
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}
} // namespace

template <typename Pixel>
void ArtTrailRaster::blendBand (juce::Image::BitmapData& picture, juce::PixelARGB colour,
                                const ArtHiddenTiles* hidden)
{
    static_assert (ArtTileQueue::tileWidth % chunk == 0);
    const int stride = picture.pixelStride;
    // The pixels of the next row's inked chunks asked for a row ahead: a thin line's pixels lie
    // apart in the picture.
    const auto prefetchRow = [&] (int y)
    {
        if (y >= bandBottom)
            return;
        const auto* line = picture.getLinePointer (y);
        const auto* flags = inked.data() + (size_t)((y - bandTop) * chunks);
        for (int c = 0; c < chunks; ++c)
            if (flags[c] != 0)
                __builtin_prefetch (line + c * chunk * stride, 1);
    };
    prefetchRow (bandTop);
    for (int y = bandTop; y < bandBottom; ++y)
    {
        prefetchRow (y + 1);
        auto* line = picture.getLinePointer (y);
        for (int c = 0; c < chunks; ++c)
        {
            auto& flag = inked[(size_t)((y - bandTop) * chunks + c)];
            if (flag == 0)
                continue;
            flag = 0;
            const int x1 = std::min (width, (c + 1) * chunk);
            auto* rowSpans = spans.data() + (size_t)((y - bandTop) * width);
            auto* rowHeights = heights.data() + (size_t)((y - bandTop) * width);
            if (hidden != nullptr && hidden->at ((y / ArtTileQueue::tileHeight) * hidden->getColumns() +
                                                 c * chunk / ArtTileQueue::tileWidth))
            {
                std::fill (rowSpans + c * chunk, rowSpans + x1, 0u);
                std::fill (rowHeights + c * chunk, rowHeights + x1, (std::uint8_t)0);
                continue;
            }
            for (int x = c * chunk; x < x1; ++x)
            {
                if ((rowSpans[x] | rowHeights[x]) == 0)
                    continue;
                // Heights lie over the pixel's width evenly: the spans' part takes none more.
                const auto covered = bitCount (rowSpans[x]);
                const auto level = covered * 8u + ((32u - covered) * rowHeights[x] >> 5);
                rowSpans[x] = 0;
                rowHeights[x] = 0;
                if (level != 0)
                    strokeKernels::blendAtLevel (*reinterpret_cast<Pixel*> (line + x * stride), colour,
                                                 std::min (level, 255u));
            }
        }
    }
}

void ArtTrailRaster::stroke (juce::Image::BitmapData& picture, const juce::Path& path,
                             const juce::AffineTransform& transform, float w, juce::Colour colour,
                             const ArtHiddenTiles* hidden)
{
    if (!suits (w) || picture.width <= 0 || picture.height <= 0)
        return;
    if (hidden != nullptr && (!hidden->any() || !hidden->fits (picture.width, picture.height)))
        hidden = nullptr;
    if (picture.width != width)
    {
        width = picture.width;
        chunks = (width + chunk - 1) / chunk;
        spans.assign ((size_t)(bandRows * width), 0);
        heights.assign ((size_t)(bandRows * width), 0);
        inked.assign ((size_t)(bandRows * chunks), 0);
    }
    height = picture.height;
    findSegments (path, transform);
    const float half = 0.5f * w, reach = 1.5f * half + 1.0f;
    segmentTops.resize (segments.size());
    segmentBottoms.resize (segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const auto& s = segments[i];
        const bool off = std::max (s.x0, s.x1) < -reach || std::min (s.x0, s.x1) > (float)width + reach;
        segmentTops[i] = off ? 1.0e30f : std::min (s.y0, s.y1) - reach - 1.0f;
        segmentBottoms[i] = off ? -1.0e30f : std::max (s.y0, s.y1) + reach + 1.0f;
    }
    const auto argb = colour.getPixelARGB();
    for (bandTop = 0; bandTop < height; bandTop += bandRows)
    {
        bandBottom = std::min (height, bandTop + bandRows);
        if (hidden != nullptr && hidden->covers (0, bandTop, width, bandBottom))
            continue;
        bool any = false;
        for (size_t i = 0; i < segments.size(); ++i)
            if (segmentTops[i] < (float)bandBottom && segmentBottoms[i] > (float)bandTop)
            {
                addSegment (segments[i], half);
                any = true;
            }
        if (!any)
            continue;
        switch (picture.pixelFormat)
        {
        case juce::Image::ARGB:
            blendBand<juce::PixelARGB> (picture, argb, hidden);
            break;
        case juce::Image::RGB:
            blendBand<juce::PixelRGB> (picture, argb, hidden);
            break;
        case juce::Image::SingleChannel:
            blendBand<juce::PixelAlpha> (picture, argb, hidden);
            break;
        case juce::Image::UnknownFormat:
            std::fill (spans.begin(), spans.end(), 0u);
            std::fill (heights.begin(), heights.end(), (std::uint8_t)0);
            std::fill (inked.begin(), inked.end(), (std::uint8_t)0);
            break;
        }
    }
}

void strokeArtTrail (juce::Image& picture, const juce::Path& path, const juce::AffineTransform& transform,
                     float width, juce::Colour colour, const ArtHiddenTiles* hidden)
{
    // Kept per thread, so that its rows are not given again each frame.
    thread_local ArtTrailRaster raster;
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    raster.stroke (pixels, path, transform, width, colour, hidden);
}
} // namespace qs::gui
