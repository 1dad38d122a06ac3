/*
 * Gathers soft dots and boxes as 16-bit coverage and turns the result into one tinted image layer.
 * A picture starts with a reset, which sets the size and clears what the last one marked; dots and
 * boxes then screen into the cells while growing the dirty rectangle and setting a bit per
 * 32-column word. The flush reads those bits to convert inked words through a colour table and to
 * wipe only what a reused image may still hold. It leaves cells and marks as they are, so the next
 * picture needs another reset.
 */
#include "gui/art/ArtRaster.h"

#include "gui/art/ArtRasterKernels.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace qs::gui
{
namespace
{
// Gives the radius a stamp class stands for: steps of an eighth of a pixel up to 4, then growth by
// 4 percent a class. Class 9 is 1.25 pixels and class 50 is about 8.1.
float stampRadius (int s) noexcept
{
    return s < 32 ? (float)(s + 1) * 0.125f : 4.0f * std::pow (1.04f, (float)(s - 32));
}
} // namespace

void ArtRaster::reset (juce::Rectangle<float> bounds)
{
    // Floor and ceil make the raster cover every pixel the bounds touch, even partly.
    const int x0 = (int)std::floor (bounds.getX()), y0 = (int)std::floor (bounds.getY());
    const int w = std::max (0, (int)std::ceil (bounds.getRight()) - x0);
    const int h = std::max (0, (int)std::ceil (bounds.getBottom()) - y0);
    originX = x0;
    originY = y0;
    if (w == width && h == height && (int)cells.size() == w * h)
    {
        // At an unchanged size only marked words are zeroed. This relies on the dirty rows of the
        // last picture, so it must run before they are emptied below.
        for (int y = dirtyMinY; y < dirtyMaxY; ++y)
        {
            auto* words = marked.data() + y * maskWords;
            for (int n = 0; n < maskWords; ++n)
                for (auto bits = std::exchange (words[n], 0); bits != 0; bits &= bits - 1)
                {
                    // The lowest set bit gives the word and so its first column: bit 3 of mask
                    // word 0 starts at column 96. The last word may be cut short by the raster's
                    // width.
                    const int x = (64 * n + __builtin_ctzll (bits)) * wordColumns;
                    std::memset (cells.data() + y * width + x, 0,
                                 sizeof (std::uint16_t) * (size_t)std::min (wordColumns, width - x));
                }
        }
    }
    else
    {
        width = w;
        height = h;
        cells.assign ((size_t)(w * h), 0);
        // One mask word covers 64 * 32 = 2048 columns, rounded up, so a row 2049 cells wide needs
        // two.
        maskWords = (w + 64 * wordColumns - 1) / (64 * wordColumns);
        marked.assign ((size_t)(maskWords * h), 0);
        // The images keep what they held; each word may hold anything until a flush writes it.
        for (auto& bits : inked)
            bits.assign (marked.size(), ~std::uint64_t{0});
    }
    // An inverted rectangle counts as empty, and the first grow replaces every edge of it.
    dirtyMinX = width;
    dirtyMinY = height;
    dirtyMaxX = dirtyMaxY = 0;
    if (stamps.empty())
        stamps.resize (640);
}

void ArtRaster::grow (int x0, int y0, int x1, int y1) noexcept
{
    dirtyMinX = std::min (dirtyMinX, x0);
    dirtyMinY = std::min (dirtyMinY, y0);
    dirtyMaxX = std::max (dirtyMaxX, x1);
    dirtyMaxY = std::max (dirtyMaxY, y1);
}

void ArtRaster::mark (int x0, int y0, int x1, int y1) noexcept
{
    // The end column is exclusive and the span must not be empty, which both callers check first.
    // Columns 30 to 70 touch words 0 to 2, giving the bits 111.
    const int w0 = x0 / wordColumns, w1 = (x1 - 1) / wordColumns;
    for (int n = w0 >> 6; n <= w1 >> 6; ++n)
    {
        const int from = std::max (w0 - 64 * n, 0), to = std::min (w1 - 64 * n, 63);
        const auto bits = (~std::uint64_t{0} >> (63 - to)) & (~std::uint64_t{0} << from);
        for (int y = y0; y < y1; ++y)
            marked[(size_t)(y * maskWords + n)] |= bits;
    }
}

void ArtRaster::stampClassFor (float r, float fx, float fy, int& s, int& qx, int& qy)
{
    // Small dots keep a quarter-pixel position, as a shift shows at that size; larger ones snap to
    // whole pixels and need one stamp a class. A radius of 1.3 gives 8 * 1.3 = 10.4, so class 9.
    if (r <= 4.0f)
    {
        s = juce::jlimit (0, 31, (int)std::nearbyint (8.0f * r) - 1);
        qx = juce::jlimit (0, 3, (int)((fx - std::floor (fx)) * 4.0f));
        qy = juce::jlimit (0, 3, (int)((fy - std::floor (fy)) * 4.0f));
    }
    else
    {
        s = 32 + juce::jlimit (0, 127, (int)std::nearbyint (std::log (r * 0.25f) / std::log (1.04f)));
        qx = qy = 0;
    }
}

const ArtStamp& ArtRaster::stampFor (int s, int qx, int qy)
{
    if (stamps.empty())
        stamps.resize (640);
    // Small classes take 16 slots each, 0 to 511; large ones take one each, 512 to 639. That fills
    // the 640 slots exactly.
    const int slot = s < 32 ? 16 * s + 4 * qy + qx : s + 480;
    auto& stamp = stamps[(size_t)slot];
    if (stamp != nullptr)
        return *stamp;
    // Built on first use and then kept. The stamp lives on the heap, so references to it outlast
    // the call.
    stamp = std::make_unique<ArtStamp>();
    const float d = stampRadius (s);
    const int ceilD = (int)std::ceil (d);
    // The spare cells round the radius leave room for the centre's fraction. Radius 1 gives an
    // offset of 2 and a side of 5.
    stamp->offset = (float)(ceilD + 1);
    stamp->side = 2 * ceilD + 3;
    stamp->coverage.assign ((size_t)(stamp->side * stamp->side), 0);
    // The centre sits in the middle of its quarter: a dot at 10.3 has qx 1 and is drawn as if at
    // 10.375.
    const float cx = s < 32 ? stamp->offset + ((float)qx + 0.5f) / 4.0f : stamp->offset + 0.5f;
    const float cy = s < 32 ? stamp->offset + ((float)qy + 0.5f) / 4.0f : stamp->offset + 0.5f;
    static constexpr float subs[4] = {0.125f, 0.375f, 0.625f, 0.875f};
    for (int i = 0; i < stamp->side; ++i)
        for (int j = 0; j < stamp->side; ++j)
        {
            float u = 0;
            // Small dots count 16 sample points a cell; for large ones the distance to the edge is
            // close enough and takes one step.
            if (d <= 8.0f)
            {
                for (float a : subs)
                    for (float b : subs)
                    {
                        const float dx = (float)j + a - cx, dy = (float)i + b - cy;
                        if (dx * dx + dy * dy <= d * d)
                            u += 1.0f / 16.0f;
                    }
            }
            else
                u = juce::jlimit (0.0f, 1.0f,
                                  d + 0.5f - std::hypot ((float)j + 0.5f - cx, (float)i + 0.5f - cy));
            stamp->coverage[(size_t)(i * stamp->side + j)] = (std::uint16_t) (int)(u * 65535.0f + 0.5f);
        }
    // Trimming the blank ends of each row lets addDot skip the corners of the square.
    stamp->first.assign ((size_t)stamp->side, 0);
    stamp->end.assign ((size_t)stamp->side, 0);
    for (int i = 0; i < stamp->side; ++i)
    {
        const auto* row = stamp->coverage.data() + i * stamp->side;
        int a = 0, b = stamp->side;
        while (a < b && row[a] == 0)
            ++a;
        while (b > a && row[b - 1] == 0)
            --b;
        stamp->first[(size_t)i] = (std::uint16_t)a;
        stamp->end[(size_t)i] = (std::uint16_t)b;
    }
    return *stamp;
}

void ArtRaster::addDot (float x, float y, float r, float opacity)
{
    // Written as a negated test so that NaN is turned away too.
    if (!(opacity >= 0.0f))
        return;
    const auto A = (std::uint32_t) (std::min (opacity, 1.0f) * 65535.0f);
    if (A == 0 || !(r > 0.0f) || !std::isfinite (x) || !std::isfinite (y))
        return;
    // Leaves before a stamp is looked up or built for a dot wholly off the raster.
    if ((float)originX > x + r || (float)originY > y + r || x - r > (float)(originX + width) ||
        y - r > (float)(originY + height))
        return;
    const float fx = x - (float)originX, fy = y - (float)originY;
    int s = 0, qx = 0, qy = 0;
    stampClassFor (r, fx, fy, s, qx, qy);
    const auto& stamp = stampFor (s, qx, qy);
    // The stamp's corner may lie left of or above the raster. With x0 at -2, c0 becomes 2 and the
    // first two stamp columns are skipped.
    const int x0 = (int)std::floor (fx) - (int)stamp.offset, y0 = (int)std::floor (fy) - (int)stamp.offset;
    const int c0 = std::max (0, -x0), c1 = std::min (width - x0, stamp.side);
    const int r0 = std::max (0, -y0), r1 = std::min (height - y0, stamp.side);
    if (c1 <= c0 || r1 <= r0)
        return;
    grow (std::max (x0, 0), std::max (y0, 0), x0 + c1, y0 + r1);
    mark (std::max (x0, 0), std::max (y0, 0), x0 + c1, y0 + r1);
    // A stamp's zero cells screen nothing, so each row runs over its covered span only.
    const auto* src = stamp.coverage.data() + r0 * stamp.side;
    // The start may lie before the row when x0 is negative, but j begins at c0 or later, which
    // brings the cell back inside.
    auto* dst = cells.data() + (y0 + r0) * width + x0;
    for (int i = r0; i < r1; ++i, src += stamp.side, dst += width)
    {
        const int from = std::max (c0, (int)stamp.first[(size_t)i]),
                  to = std::min (c1, (int)stamp.end[(size_t)i]);
        for (int j = from; j < to; ++j)
            screen (dst[j], ((std::uint32_t)src[j] * A) >> 16);
    }
}

void ArtRaster::addBox (float x, float y, float h, float opacity)
{
    const float o = juce::jlimit (0.0f, 1.0f, opacity);
    if (o <= 0.0f || !(h > 0.0f) || !std::isfinite (x) || !std::isfinite (y))
        return;
    const float L = x - h - (float)originX, R = x + h - (float)originX;
    const float T = y - h - (float)originY, B = y + h - (float)originY;
    const int c0 = std::max (0, (int)std::floor (L)), c1 = std::min ((int)std::ceil (R), width);
    const int r0 = std::max (0, (int)std::floor (T)), r1 = std::min ((int)std::ceil (B), height);
    if (c1 <= c0 || r1 <= r0)
        return;
    grow (c0, r0, c1, r1);
    mark (c0, r0, c1, r1);
    for (int i = r0; i < r1; ++i)
    {
        // Coverage is the exact overlap of box and cell, height times width. A half size of 0.25
        // centred in a cell covers 0.5 * 0.5, a quarter, so 16383 at full opacity.
        const float vy = (std::min (B, (float)i + 1.0f) - std::max (T, (float)i)) * o;
        for (int j = c0; j < c1; ++j)
        {
            const float c = (std::min (R, (float)j + 1.0f) - std::max (L, (float)j)) * vy * 65535.0f;
            screen (cells[(size_t)(i * width + j)], (std::uint32_t)c);
        }
    }
}

void ArtRaster::convertRow (std::uint32_t* line, int y, int from, int to,
                            const std::uint32_t* table) const noexcept
{
    const auto* row = cells.data() + y * width;
#if QS_ART_VECTOR
    if (vectorised && artVectorFormRuns())
    {
        rasterKernels::ditherRunAvx2 (line, row, y, from, to, table);
        return;
    }
#endif
    rasterKernels::ditherRun (line, row, y, from, to, table);
}

void ArtRaster::flushTo (ArtLayerList& layers, juce::Colour colour, float opacity)
{
    if (dirtyIsEmpty())
        return;
    juce::Image image;
    // What the chosen image may hold other than clear pixels; none for an image made elsewhere.
    std::vector<std::uint64_t>* held = nullptr;
    // Takes the first image that is missing, of the wrong size, or held by nobody but its slot. A
    // higher reference count means an earlier layer still shows those pixels, so they must not be
    // overwritten.
    for (int n = 0; n < 3; ++n)
    {
        auto& slot = images[n];
        if (!slot.isValid() || slot.getWidth() != width || slot.getHeight() != height)
        {
            slot = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
            inked[n].assign (marked.size(), 0);
            image = slot;
            held = &inked[n];
            break;
        }
        if (slot.getPixelData()->getReferenceCount() <= 1)
        {
            image = slot;
            held = &inked[n];
            break;
        }
    }
    // With every slot in use, a one-off image is made without clearing. Its dirty rectangle gets
    // written in full below, and the clip hides the rest.
    if (!image.isValid())
        image = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

    juce::PixelARGB table[256];
    const float alpha = (float)colour.getAlpha();
    for (int i = 0; i < 256; ++i)
    {
        // Entries are premultiplied by alpha, as PixelARGB expects. At alpha 128 the last entry
        // stores a red of 200 as (200 * 128 + 127) >> 8 = 100.
        const int ai = std::min (255, (int)std::nearbyint (alpha * (float)i / 255.0f));
        if (ai == 0)
            table[i].setARGB (0, 0, 0, 0);
        else if (ai == 255)
            table[i].setARGB (255, colour.getRed(), colour.getGreen(), colour.getBlue());
        else
            table[i].setARGB ((juce::uint8)ai, (juce::uint8) ((colour.getRed() * ai + 127) >> 8),
                              (juce::uint8) ((colour.getGreen() * ai + 127) >> 8),
                              (juce::uint8) ((colour.getBlue() * ai + 127) >> 8));
    }
    static_assert (sizeof (juce::PixelARGB) == sizeof (std::uint32_t));
    std::uint32_t words[256];
    std::memcpy (words, table, sizeof (words));
    {
        // A blank cell is entry 0 whatever its dither, a clear pixel.
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        const int w0 = dirtyMinX / wordColumns, w1 = (dirtyMaxX - 1) / wordColumns;
        for (int y = dirtyMinY; y < dirtyMaxY; ++y)
        {
            auto* line = reinterpret_cast<std::uint32_t*> (data.getLinePointer (y));
            const auto* marks = marked.data() + y * maskWords;
            auto* holds = held != nullptr ? held->data() + y * maskWords : nullptr;
            int run = -1;
            // Runs one word past the last, which is never ink, to close a run that reaches the
            // right edge.
            for (int w = w0; w <= w1 + 1; ++w)
            {
                const int from = std::max (w * wordColumns, dirtyMinX),
                          to = std::min ((w + 1) * wordColumns, dirtyMaxX);
                const auto bit = std::uint64_t{1} << (w & 63);
                // The range test comes first, so the mark of the extra word is not read. Without
                // skipping, every word counts as ink.
                const bool ink = w <= w1 && (!skipsBlankWords || (marks[w >> 6] & bit) != 0);
                if (ink)
                {
                    run = run < 0 ? from : run;
                }
                else if (run >= 0)
                {
                    // Neighbouring inked words are converted in one call, which suits the wide
                    // kernel.
                    convertRow (line, y, run, std::min (from, dirtyMaxX), words);
                    run = -1;
                }
                if (w > w1)
                    break;
                if (!ink && (holds == nullptr || (holds[w >> 6] & bit) != 0))
                    std::memset (line + from, 0, sizeof (std::uint32_t) * (size_t)(to - from));
                if (holds != nullptr)
                {
                    // A bit may be dropped only when the whole word was wiped. If the dirty
                    // rectangle starts at column 40, word 1 keeps its bit, as columns 32 to 39 may
                    // still hold old pixels.
                    const bool whole =
                        from == w * wordColumns && to == std::min ((w + 1) * wordColumns, width);
                    holds[w >> 6] = ink ? holds[w >> 6] | bit : whole ? holds[w >> 6] & ~bit : holds[w >> 6];
                }
            }
        }
    }
    // The clipped picture shares the image's pixels and keeps a reference, which marks the slot as
    // busy while the layer lives.
    const auto picture =
        image.getClippedImage ({dirtyMinX, dirtyMinY, dirtyMaxX - dirtyMinX, dirtyMaxY - dirtyMinY});
    const float o = juce::jlimit (0.0f, 1.0f, opacity);
    if (!picture.isValid() || o <= 0.002f)
        return;
    ArtLayer layer;
    layer.width = 1.0f;
    layer.opacity = o;
    layer.filled = true;
    layer.image = picture;
    layer.imageX = (float)(originX + dirtyMinX);
    layer.imageY = (float)(originY + dirtyMinY);
    layers.push_back (std::move (layer));
}
} // namespace qs::gui
