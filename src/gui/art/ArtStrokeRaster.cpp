#include "gui/art/ArtStrokeRaster.h"

#include <algorithm>
#include <cmath>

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
} // namespace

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
    coverage.assign ((size_t)w * (size_t)h, 0);
    tileMarked.assign ((size_t)(tileColumns * tileRows), 0);
    touchedTiles.clear();
}

void ArtStrokeRaster::markTiles (int x0, int y0, int x1, int y1)
{
    for (int ty = y0 / tileHeight; ty <= (y1 - 1) / tileHeight; ++ty)
        for (int tx = x0 / tileWidth; tx <= (x1 - 1) / tileWidth; ++tx)
        {
            const int n = ty * tileColumns + tx;
            if (tileMarked[(size_t)n] == 0)
            {
                tileMarked[(size_t)n] = 1;
                touchedTiles.push_back (n);
            }
        }
}

void ArtStrokeRaster::addStroke (const juce::Path& path, const juce::AffineTransform& transform, float w)
{
    if (!(w > 0.0f) || width <= 0 || height <= 0)
        return;
    const float half = 0.5f * w;
    // Coverage by distance from the line, per slope class, every sixteenth of a pixel: one table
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
        made.length = (int)std::ceil ((half + 0.75f) * (float)tableSteps) + 2;
        made.shares.assign ((size_t)((slopeClasses + 1) * made.length), 0.0f);
        for (int k = 0; k <= slopeClasses; ++k)
        {
            const float ratio = (float)k / (float)slopeClasses, p = 1.0f / std::sqrt (1.0f + ratio * ratio);
            const PixelProfile profile (p, ratio * p);
            for (int i = 0; i < made.length - 1; ++i)
            {
                const float d = (float)i / (float)tableSteps;
                made.shares[(size_t)(k * made.length + i)] =
                    255.0f * (profile.below (d + half) - profile.below (d - half));
            }
        }
        current = &made;
    }
    for (juce::PathFlatteningIterator it (path, transform, 0.6f); it.next();)
        addSegment (it.x1, it.y1, it.x2, it.y2, half);
}

void ArtStrokeRaster::addSegment (float x0, float y0, float x1, float y1, float half)
{
    if (!std::isfinite (x0) || !std::isfinite (y0) || !std::isfinite (x1) || !std::isfinite (y1))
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
    const float inverseLength2 = 1.0f / length2;
    const float slope = std::min (std::abs (nx), std::abs (ny)) / std::max (std::abs (nx), std::abs (ny));
    const float* shares =
        current->shares.data() + (size_t)((int)(slope * (float)slopeClasses + 0.5f) * current->length);
    const float last = (float)(current->length - 2);
    bool touched = false;
    int touchedLeft = columnEnd, touchedRight = columnStart;
    for (int y = rowStart; y < rowEnd; ++y)
    {
        const float py = (float)y + 0.5f;
        // The columns within reach of the segment's line on this row.
        float from = left, to = right;
        if (std::abs (nx) > 1.0e-6f)
        {
            const float c = ny * (py - y0);
            float u = x0 + (-reach - c) / nx, v = x0 + (reach - c) / nx;
            if (u > v)
                std::swap (u, v);
            from = std::max (from, u);
            to = std::min (to, v);
        }
        const int c0 = std::max (columnStart, (int)std::ceil (from - 0.5f));
        const int c1 = std::min (columnEnd, (int)std::floor (to - 0.5f) + 1);
        if (c1 <= c0)
            continue;
        auto* row = coverage.data() + (size_t)y * (size_t)width;
        const float ey = py - y0;
        for (int x = c0; x < c1; ++x)
        {
            const float ex = (float)x + 0.5f - x0;
            const float t = std::min (1.0f, std::max (0.0f, (ex * dx + ey * dy) * inverseLength2));
            const float ox = ex - t * dx, oy = ey - t * dy;
            const float position = std::min (std::sqrt (ox * ox + oy * oy) * (float)tableSteps, last);
            const int i = (int)position;
            const float f = position - (float)i;
            const float share = shares[i] + f * (shares[i + 1] - shares[i]);
            row[x] = std::max (row[x], (std::uint8_t) (int)(share + 0.5f));
        }
        touched = true;
        touchedLeft = std::min (touchedLeft, c0);
        touchedRight = std::max (touchedRight, c1);
    }
    if (touched)
        markTiles (touchedLeft, rowStart, touchedRight, rowEnd);
}

void ArtStrokeRaster::screenInto (juce::Image::BitmapData& picture, juce::uint8 alpha)
{
    // A fill's blend: the covered share of the alpha, screened over what is there.
    const auto a = (std::uint32_t)alpha;
    std::sort (touchedTiles.begin(), touchedTiles.end()); // in memory order
    for (const int n : touchedTiles)
    {
        tileMarked[(size_t)n] = 0;
        const int x0 = (n % tileColumns) * tileWidth, y0 = (n / tileColumns) * tileHeight;
        const int x1 = std::min (width, x0 + tileWidth), y1 = std::min (height, y0 + tileHeight);
        for (int y = y0; y < y1; ++y)
        {
            auto* row = coverage.data() + (size_t)y * (size_t)width;
            auto* line = picture.getLinePointer (y);
            const int stride = picture.pixelStride;
            for (int x = x0; x < x1; ++x)
            {
                const std::uint32_t share = (((std::uint32_t)row[x] + 1u) * a) >> 8;
                auto& pixel = line[x * stride];
                pixel = (juce::uint8) ((((std::uint32_t)pixel * (0x100u - share)) >> 8) + share);
                row[x] = 0;
            }
        }
    }
    touchedTiles.clear();
}
} // namespace qs::gui
