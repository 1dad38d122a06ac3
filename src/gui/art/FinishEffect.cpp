/*
 * Replaces all non-text layers of a frame with one finished picture carrying colour aberration,
 * glitches and a vignette. The layers are first drawn as coverage into a single-channel mask; each
 * output row then reads that mask three times, for red, green and blue, at slightly different
 * places. The glitch timers and seed live in the object between calls, so apply should run once
 * per frame with that frame's time step. Output images are recycled once no one else holds them,
 * and text layers stay sharp on top of the picture.
 */
#include "gui/art/FinishEffect.h"

#include "gui/art/FinishShading.h"

#include <cmath>
#include <cstring>

namespace qs::gui
{
namespace
{
// Scrambles the bits and scales the low 24 of them to a value from 0 up to but not including 1; 24
// bits fit a float exactly, so the top value cannot round up to 1. An input of 0 gives 0.
float unitHash (std::uint32_t v) noexcept
{
    v ^= v >> 15;
    v *= 739982445u;
    v ^= v >> 12;
    v *= 695872825u;
    v ^= v >> 15;
    return (float)(v & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

// An image layer enlarged into the mask on whole pixels, as the framework's bilinear image fill
// draws it (its alpha, at the layer's opacity), without the fill's per-pixel set-up.
bool screenEnlargedImage (juce::Image::BitmapData& mask, int W, int H, const juce::Image& image, float left,
                          float top, float scale, juce::uint8 opacity)
{
    // False means nothing was drawn and the caller must use the general path. Writing the scale
    // test as a negation also turns away a NaN.
    if (image.getFormat() != juce::Image::ARGB || !(scale > 1.0f))
        return false;
    const int w = image.getWidth(), h = image.getHeight();
    const float right = left + (float)w * scale, bottom = top + (float)h * scale;
    const auto whole = [] (float v) { return std::abs (v - std::round (v)) < 0.001f; };
    // Only edges that land on whole pixels are handled, since a fractional edge would need partly
    // covered border pixels that the loops below don't compute.
    if (!whole (left) || !whole (top) || !whole (right) || !whole (bottom))
        return false;
    const int x0 = std::max (0, (int)std::round (left)), x1 = std::min (W, (int)std::round (right));
    const int y0 = std::max (0, (int)std::round (top)), y1 = std::min (H, (int)std::round (bottom));
    // Wholly outside the mask: there is nothing to draw, but the layer is dealt with, so the
    // answer is true.
    if (x1 <= x0 || y1 <= y0)
        return true;
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    // Where each mask pixel's centre falls in the image, in 1/256 pixel, half a pixel back.
    const auto sample = [scale] (int p, float origin)
    { return (int)std::floor (((float)p + 0.5f - origin) / scale * 256.0f) - 128; };
    // Two source columns and a weight per mask column. At scale 2 with left at 0, x = 1 samples
    // 192 - 128 = 64: column 0 with weight 192 and column 1 with weight 64. At x = 0 the sample is
    // -64, giving columns -1 and 0, both clamped to 0, so the edge pixel is repeated.
    std::vector<int> columns ((size_t)(2 * (x1 - x0))), weights ((size_t)(x1 - x0));
    for (int x = x0; x < x1; ++x)
    {
        const int hi = sample (x, left), lo = hi >> 8;
        columns[(size_t)(2 * (x - x0))] = juce::jlimit (0, w - 1, lo);
        columns[(size_t)(2 * (x - x0) + 1)] = juce::jlimit (0, w - 1, lo + 1);
        weights[(size_t)(x - x0)] = hi & 255;
    }
    // Adding 1 before the shift keeps the ends exact: opacity 255 gives 255 and opacity 0 gives 0.
    const int level = (255 * ((int)opacity + 1)) >> 8;
    const int stride = source.pixelStride;
    // The rows' blend first (for every image column), then the columns': the same sums.
    std::vector<std::uint32_t> blended ((size_t)w);
    for (int y = y0; y < y1; ++y)
    {
        const int hi = sample (y, top), lo = hi >> 8;
        const auto fy = (std::uint32_t) (hi & 255);
        const auto* rowA = source.getLinePointer (juce::jlimit (0, h - 1, lo)) + juce::PixelARGB::indexA;
        const auto* rowB = source.getLinePointer (juce::jlimit (0, h - 1, lo + 1)) + juce::PixelARGB::indexA;
        // The sums stay scaled by 256 here; the column blend scales by 256 again, so one rounded
        // shift by 16 brings the result back to a byte without losing precision halfway.
        for (int c = 0; c < w; ++c)
            blended[(size_t)c] = (256u - fy) * rowA[c * stride] + fy * rowB[c * stride];
        auto* line = mask.getLinePointer (y);
        for (int x = x0; x < x1; ++x)
        {
            const auto fx = (std::uint32_t)weights[(size_t)(x - x0)];
            const std::uint32_t a = ((256u - fx) * blended[(size_t)columns[(size_t)(2 * (x - x0))]] +
                                     fx * blended[(size_t)columns[(size_t)(2 * (x - x0) + 1)]] + 32768u) >>
                                    16;
            const std::uint32_t share = level >= 0xfe ? a : (((std::uint32_t)level + 1u) * a) >> 8;
            auto& pixel = line[x * mask.pixelStride];
            // Screen blend: existing ink is dimmed by the new share and the share added. 128 over
            // 128 gives 64 + 128 = 192, and a full 255 stays 255 for any share, so the byte never
            // overflows.
            pixel = (juce::uint8) ((((std::uint32_t)pixel * (0x100u - share)) >> 8) + share);
        }
    }
    return true;
}
} // namespace

void describeFinishParameters (FinishSettings& finish, ArtParameterList& list)
{
    list.add (1, "Finish (this plugin, not saved)", "Aberration", "Aberration")
        .bind (finish.aberration)
        .description =
        juce::String (
            "Chromatic aberration: red pulled outward from the middle and blue inward, nothing in the "
            "middle and the most at the corners. An onset widens it.") +
        "\n" + "Try values here, then put them in the plugin's setFinish call.";
    list.add (1, nullptr, "Glitch", "Glitch").bind (finish.glitch).description =
        "Now and then an onset glitches the art for a moment: bands slide sideways, split into red and blue, "
        "or "
        "smear. Higher is more often and harder.";
    list.add (1, nullptr, "Vignette", "Vignette").bind (finish.vignette).description =
        "Fades the art toward the corners.";
}

FinishEffect::FinishEffect() : random (juce::Random::getSystemRandom().nextInt64()) {}

// Returns an image whose pixels are not cleared, so the caller has to write every row.
juce::Image FinishEffect::takeOutputImage (int width, int height)
{
    for (auto& slot : output)
    {
        if (!slot.isValid() || slot.getWidth() != width || slot.getHeight() != height)
        {
            slot = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
            return slot;
        }
        // A reference count above one means an earlier frame's picture is still held somewhere,
        // and writing into it would change that picture. Such a slot is passed over.
        if (slot.getPixelData()->getReferenceCount() <= 1)
            return slot;
    }
    // All slots are in use: hand out a one-off image that no slot remembers, rather than wait or
    // overwrite.
    return juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
}

void FinishEffect::apply (ArtLayerList& layers, const FinishSettings& settings,
                          const ArtAudioFeatures& features, float dt, juce::Rectangle<float> bounds,
                          float renderScale, juce::Colour colourA, juce::Colour colourB, float widthScale)
{
    const float glitch = juce::jlimit (0.0f, 1.0f, settings.glitch);
    // The first call only records the count, so onsets from before this effect was running don't
    // set off a glitch.
    if (!onsetCountSet)
    {
        lastOnsetCount = features.onsetCount;
        onsetCountSet = true;
    }
    else if (features.onsetCount != lastOnsetCount)
    {
        lastOnsetCount = features.onsetCount;
        // At full glitch about half of the onsets pass, at 0.5 about a quarter. Several onsets
        // since the last call count as one chance.
        if (glitch > 0.0f && glitch * 0.5f > random.nextFloat())
        {
            const float d = random.nextFloat(), s = random.nextFloat();
            float strength = 0.4f + 0.6f * s;
            // An onset during a running glitch may strengthen or lengthen it but never weakens or
            // shortens it.
            if (glitchTime > 0.0f)
                strength = std::max (strength, glitchStrength);
            glitchStrength = juce::jlimit (0.0f, 1.0f, strength);
            // Lasts between 0.06 and 0.28. Clearing patternTime makes the block below pick a new
            // seed in this same call.
            glitchTime = std::max (glitchTime, 0.06f + 0.22f * d);
            patternTime = 0.0f;
        }
    }
    // The timers run before the early returns, so a glitch still expires during frames where
    // nothing is finished.
    if (glitchTime > 0.0f)
    {
        glitchTime -= dt;
        patternTime -= dt;
        if (patternTime <= 0.0f)
        {
            patternSeed = (std::uint32_t)random.nextInt();
            // The seed is held for a while so the bands can be seen: with a step of 1/60 one
            // pattern stays for four frames.
            patternTime = 1.0f / 18.0f;
        }
    }

    const float aberration = juce::jlimit (0.0f, 1.0f, settings.aberration);
    const float vignette = juce::jlimit (0.0f, 1.0f, settings.vignette);
    // Leaves the layers exactly as they came. A glitch setting above zero goes on even while no
    // glitch is running.
    if ((aberration <= 0.0f && glitch <= 0.0f && vignette <= 0.0f) || bounds.isEmpty())
        return;
    if (std::all_of (layers.begin(), layers.end(), [] (const ArtLayer& l) { return l.isText(); }))
        return;

    const float t = juce::jlimit (1.0f, 4.0f, renderScale);
    // The mask and picture are in device pixels, t per unit of bounds, with t held to 1 to 4 to
    // limit their size.
    const int W = juce::roundToInt (t * bounds.getWidth()), H = juce::roundToInt (t * bounds.getHeight());
    if (W <= 0 || H <= 0)
        return;

    // Spare zero columns on the right: samples that fall outside the picture read the first, and
    // eight pixels at a time are tested for ink by whole words.
    if (!mask.isValid() || mask.getWidth() != W + maskPad || mask.getHeight() != H)
        mask = juce::Image (juce::Image::SingleChannel, W + maskPad, H, true, juce::SoftwareImageType());
    else
        mask.clear (mask.getBounds());
    {
        const auto transform = juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()).scaled (t);
        juce::Image::BitmapData maskPixels (mask, juce::Image::BitmapData::readWrite);
        juce::Graphics g (mask);
        // Keeps drawing out of the spare columns, which have to stay zero for out-of-range samples
        // to read as blank.
        g.reduceClipRegion (0, 0, W, H);
        g.addTransform (transform);
        strokes.setSize (W, H);
        for (const auto& layer : layers)
        {
            if (layer.isText())
                continue;
            // Drawn in white because the mask keeps only coverage; the colours come in during
            // shading, from colourA and colourB.
            const auto colour = juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, layer.opacity));
            if (!layer.isImage() && !layer.filled && ArtStrokeRaster::suits (t * widthScale * layer.width))
            {
                // Thin strokes are the bulk of most frames: drawn straight into the mask.
                strokes.addStroke (layer.path, transform, t * widthScale * layer.width);
                strokes.screenInto (maskPixels, colour.getAlpha());
                continue;
            }
            // Handles images stored at one pixel per unit, enlarged by t. When t is 1 the helper
            // declines and the general drawing below takes the layer.
            if (layer.isImage() && layer.imageScale == 1.0f &&
                screenEnlargedImage (maskPixels, W, H, layer.image, (layer.imageX - bounds.getX()) * t,
                                     (layer.imageY - bounds.getY()) * t, t, colour.getAlpha()))
                continue;
            g.setColour (colour);
            drawArtLayer (g, layer, widthScale);
        }
    }
    const juce::Image::BitmapData maskData (mask, juce::Image::BitmapData::readOnly);
    rowHasInk.assign ((size_t)H, 0);
    for (int y = 0; y < H; ++y)
    {
        const auto* row = maskData.getLinePointer (y);
        int x = 0;
        // Stops at the first word with ink and lets the byte loop find the exact pixel; the same
        // loop covers the tail. With W = 20, two words cover 0 to 15 and pixels 16 to 19 are
        // tested singly. The memcpy allows reading at an unaligned address.
        for (; x + 8 <= W; x += 8)
        {
            std::uint64_t word;
            std::memcpy (&word, row + x, sizeof (word));
            if (word != 0)
                break;
        }
        for (; x < W; ++x)
            if (row[x] != 0)
            {
                rowHasInk[(size_t)y] = 1;
                break;
            }
    }

    rowShift.assign ((size_t)H, 0.0f);
    rowSplit.assign ((size_t)H, 0.0f);
    rowSource.resize ((size_t)H);
    // Each row reads itself unless a smeared band redirects it below.
    for (int y = 0; y < H; ++y)
        rowSource[(size_t)y] = y;
    // Uses the current setting as well as the stored strength, so lowering the control calms a
    // glitch that is already running.
    const float g = glitchTime > 0.0f ? juce::jlimit (0.0f, 1.0f, glitchStrength * glitch) : 0.0f;
    if (g > 0.0f)
    {
        const std::uint32_t O = patternSeed * 0x9E3779B1u;
        // Gives 6 to 47 bands, but no more than there are rows, so no band is empty. All band
        // choices are hashed from the seed and band number instead of drawn from random, so the
        // pattern repeats exactly until the seed changes.
        const int bands = std::min (H, 6 + (int)(42.0f * unitHash (O ^ 0x47BB0A3Au)));
        for (int n = 0; n < bands; ++n)
        {
            const std::uint32_t k = (std::uint32_t)n * 794710968u;
            // At full strength about 55 in 100 bands are hit, and proportionally fewer for weaker
            // glitches.
            if (unitHash (O ^ (k + 546039603u)) >= 0.55f * g)
                continue;
            // Integer edges meet without gaps: 100 rows in 6 bands start at 0, 16, 33, 50, 66 and
            // 83.
            const int y0 = H * n / bands, y1 = H * (n + 1) / bands;
            const bool freeze = unitHash (O ^ (k - 1303427432u)) < 0.35f;
            // At most 7 percent of the width either way: 70 pixels for a width of 1000 at full
            // strength. The split is always above zero here, so a chosen band always takes the
            // glitched path when shading.
            const float shift = (unitHash (O ^ (k - 1502105174u)) - 0.5f) * g * 0.14f * (float)W;
            const float split = (18.0f * unitHash (O ^ (k + 744717345u)) + 4.0f) * g * t;
            for (int y = y0; y < y1; ++y)
            {
                // Every row of the band repeats its first row, which smears the picture downward.
                if (freeze)
                    rowSource[(size_t)y] = y0;
                rowShift[(size_t)y] = shift;
                rowSplit[(size_t)y] = split;
            }
        }
    }

    const float D = 0.5f * std::hypot ((float)W, (float)H);
    // The spread as a fraction of the distance from the middle. A 1600 by 1200 picture has D =
    // 1000, so full aberration at t = 1 gives 0.012, or 12 pixels at a corner, and 36 at the peak
    // of an onset. The cap of 0.5 keeps 1 - a, the divisor for blue, well away from zero.
    const float a = std::min (
        0.5f, aberration * 12.0f * t * (1.0f + 2.0f * juce::jlimit (0.0f, 1.0f, features.onsetEnvelope)) / D);
    // Indexed by squared distance from the middle, with 1024 at the corners, so shading needs no
    // square root per pixel. The falloff is a smooth step starting at r = 0.45; a corner reaches q
    // = 0.6875, which leaves about 23 percent at full vignette. Dividing by 255 folds the scaling
    // of a mask byte into the same factor.
    for (int i = 0; i <= 1024; ++i)
    {
        const float r = std::sqrt ((float)i / 1024.0f);
        const float q = juce::jlimit (0.0f, 1.0f, (r - 0.45f) / 0.8f);
        vignetteTable[i] = (1.0f - q * q * (3.0f - 2.0f * q) * vignette) / 255.0f;
    }

    // Rows without a glitch take their red and blue columns from two tables.
    const float halfW = (float)W * 0.5f, halfH = (float)H * 0.5f, invD2 = 1024.0f / (D * D);
    const float redScale = 1.0f / (1.0f + a), blueScale = 1.0f / (1.0f - a);
    // Anything off either side maps to W, the first spare column, which is always zero. The
    // negative test has to precede the cast, because truncation would turn -0.4 into column 0.
    const auto columnFor = [W] (float column) { return column < 0.0f ? W : std::min (W, (int)column); };
    redColumns.resize ((size_t)W);
    blueColumns.resize ((size_t)W);
    for (int x = 0; x < W; ++x)
    {
        const float c = (float)x + 0.5f + 0.0f;
        // Dividing the offset by 1 + a reads nearer the middle, which pushes red outward. With W =
        // 1600 and a = 0.012, x = 0 reads red column 9, while blue falls at about -9 and reads
        // blank.
        redColumns[(size_t)x] = columnFor ((c + 0.0f - halfW) * redScale + halfW);
        blueColumns[(size_t)x] = columnFor ((c - 0.0f - halfW) * blueScale + halfW);
    }
    glitchColumns.resize ((size_t)(3 * W));
    // As wide as a mask row including its padding, so a column index of W is valid here too.
    blankRow.assign ((size_t)(W + maskPad), 0);
    // Rows outside the picture and rows without ink share the blankRow pointer, which lets the
    // shading loop recognise an empty row by comparing addresses.
    const auto rowFor = [&] (float row) -> const juce::uint8*
    {
        if (row < 0.0f)
            return blankRow.data();
        const int r = (int)row;
        if (r >= H || rowHasInk[(size_t)r] == 0)
            return blankRow.data();
        return maskData.getLinePointer (r);
    };

    auto image = takeOutputImage (W, H);
    {
        juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        FinishRow shading;
        shading.redColumn = redColumns.data();
        shading.blueColumn = blueColumns.data();
        shading.vignette = vignetteTable;
        shading.halfW = halfW;
        shading.invD2 = invD2;
        shading.width = W;
        shading.a[0] = colourA.getRed();
        shading.a[1] = colourA.getGreen();
        shading.a[2] = colourA.getBlue();
        shading.b[0] = colourB.getRed();
        shading.b[1] = colourB.getGreen();
        shading.b[2] = colourB.getBlue();
        for (int y = 0; y < H; ++y)
        {
            auto* line = reinterpret_cast<juce::PixelARGB*> (out.getLinePointer (y));
            const int s = rowSource[(size_t)y];
            const float shift = rowShift[(size_t)y], split = rowSplit[(size_t)y];
            // Sampling follows the source row s, while dy follows the output row y, so the
            // vignette stays in place even where a band is smeared.
            const float rowOffset = (float)s + 0.5f - halfH;
            shading.dy = (float)y + 0.5f - halfH;
            if (shift == 0.0f && split == 0.0f)
            {
                shading.green = rowFor ((float)s);
                shading.red = rowFor (rowOffset * redScale + halfH);
                shading.blue = rowFor (rowOffset * blueScale + halfH);
                // All three channels are blank, so the row is cleared directly; it can't be
                // skipped, because a recycled image still holds old pixels.
                if (shading.green == blankRow.data() && shading.red == blankRow.data() &&
                    shading.blue == blankRow.data())
                    std::memset (line, 0, sizeof (juce::PixelARGB) * (size_t)W);
                else
                    shadeFinishRow (shading, line, true);
                continue;
            }
            // A glitched row: its three columns per pixel (the same along a band), then shaded as an
            // unglitched one.
            auto* red = glitchColumns.data();
            auto* green = red + W;
            auto* blue = green + W;
            const bool sameAsLastRow =
                y > 0 && shift == rowShift[(size_t)(y - 1)] && split == rowSplit[(size_t)(y - 1)];
            // The columns depend only on shift and split, and unglitched rows don't touch this
            // buffer, so the previous row's values still hold.
            if (!sameAsLastRow)
                for (int x = 0; x < W; ++x)
                {
                    float c = (float)x + 0.5f + shift;
                    if (shift != 0.0f)
                    {
                        // The slide wraps round: with W = 1000 and a shift of -70, x = 0 reads
                        // from 930.5. The split is added after wrapping, so red and blue can run
                        // off the edge into blank.
                        c = std::fmod (c, (float)W);
                        if (c < 0.0f)
                            c += (float)W;
                    }
                    red[x] = columnFor ((c + split - halfW) * redScale + halfW);
                    green[x] = columnFor (c);
                    blue[x] = columnFor ((c - split - halfW) * blueScale + halfW);
                }
            shading.red = rowFor (rowOffset * redScale + halfH);
            shading.green = rowFor ((float)s);
            shading.blue = rowFor (rowOffset * blueScale + halfH);
            shading.redColumn = red;
            shading.greenColumn = green;
            shading.blueColumn = blue;
            shadeFinishRow (shading, line, true);
            // The same shading object serves all rows, so the plain tables must be put back or the
            // next unglitched row would be drawn with this band's columns.
            shading.redColumn = redColumns.data();
            shading.greenColumn = nullptr;
            shading.blueColumn = blueColumns.data();
        }
    }

    // The picture now contains these layers; leaving them in would draw them twice.
    layers.erase (
        std::remove_if (layers.begin(), layers.end(), [] (const ArtLayer& l) { return !l.isText(); }),
        layers.end());
    ArtLayer picture;
    // Shares the pixels rather than copying them, and so keeps the output slot marked as in use
    // until this layer is gone.
    picture.image = image;
    picture.imageX = bounds.getX();
    picture.imageY = bounds.getY();
    picture.imageScale = t;
    picture.opacity = 1.0f;
    picture.width = 1.0f;
    picture.filled = true;
    // Goes in front of the list so that the remaining text layers are drawn over it.
    layers.insert (layers.begin(), std::move (picture));
}
} // namespace qs::gui
