/*
 * Turns one row of red, green and blue coverage bytes into premultiplied pixels. shadeFinishRow
 * picks the AVX2 loop or the plain one; both write runs of eight blank pixels as zeros and send
 * the rest through the same arithmetic, with shadeFinishPixel also finishing the tail of the AVX2
 * loop. That arithmetic exists in a scalar and a vector form, so a change to one has to be made in
 * the other or the two loops stop giving equal pixels. Nothing is kept between rows.
 */
#include "gui/art/FinishShading.h"

#include "gui/art/ArtVectorForm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::gui
{
// The largest coverage A sets the alpha, and each channel mixes the two colours: a by its own
// sample, b by what the sample lacks of A. The vignette entry carries the scaling too: with v =
// 1/255, A = 200 gives alpha 200, and a sample of 50 with a = 255 and b = 0 gives 50.
void shadeFinishPixel (const FinishRow& row, juce::PixelARGB* line, int x, int R, int G, int B) noexcept
{
    const int A = std::max ({R, G, B});
    const float dx = (float)x + 0.5f - row.halfW;
    // The table runs over squared distance, which saves a square root; pixels past its end share
    // the last entry.
    const float v = row.vignette[std::min (1024, (int)((dx * dx + row.dy * row.dy) * row.invD2))];
    const int alpha = std::min (255, (int)std::lrint ((float)A * v * 255.0f));
    const auto channel = [&] (int sample, juce::uint8 a8, juce::uint8 b8)
    {
        const float value = ((float)(A - sample) * b8 + (float)sample * a8) * v;
        // A premultiplied channel may not exceed its alpha, which has itself been capped at 255.
        return (juce::uint8)std::min (alpha, (int)value);
    };
    line[x].setARGB ((juce::uint8)alpha, channel (R, row.a[0], row.b[0]), channel (G, row.a[1], row.b[1]),
                     channel (B, row.a[2], row.b[2]));
}

namespace
{
int greenAt (const FinishRow& row, int x) noexcept
{
    return row.green[row.greenColumn == nullptr ? x : row.greenColumn[x]];
}

// Eight pixels without ink in any of the three rows.
bool blankEight (const FinishRow& row, int x) noexcept
{
    const auto blank = [] (const juce::uint8* r, int first, int last)
    {
        // The two loads below cover sixteen bytes from first, so the columns must rise and span at
        // most 15. Just the end columns are checked, which relies on the six between them lying
        // within that span. Answering false merely costs speed, as the pixels are then shaded one
        // by one or in lanes.
        if (first > last || last - first > 15)
            return false;
        std::uint64_t low, high;
        std::memcpy (&low, r + first, sizeof (low));
        std::memcpy (&high, r + first + 8, sizeof (high));
        return (low | high) == 0;
    };
    const bool green = row.greenColumn == nullptr
                           ? blank (row.green, x, x + 7)
                           : blank (row.green, row.greenColumn[x], row.greenColumn[x + 7]);
    return green && blank (row.red, row.redColumn[x], row.redColumn[x + 7]) &&
           blank (row.blue, row.blueColumn[x], row.blueColumn[x + 7]);
}

void shadePlain (const FinishRow& row, juce::PixelARGB* line) noexcept
{
    const int W = row.width;
    for (int x = 0; x < W; ++x)
    {
        if ((x & 7) == 0 && x + 8 <= W && blankEight (row, x))
        {
            // Zero coverage gives zero alpha and zero channels, so clearing equals shading.
            std::memset (line + x, 0, sizeof (juce::PixelARGB) * 8);
            // The loop's own increment adds the eighth.
            x += 7;
            continue;
        }
        shadeFinishPixel (row, line, x, row.red[row.redColumn[x]], greenAt (row, x),
                          row.blue[row.blueColumn[x]]);
    }
}

#if QS_ART_VECTOR
// Lane form of the channel lambda in shadeFinishPixel: the conversion truncates as the int cast
// does there, and the result is capped by alpha.
__attribute__ ((target ("avx2"), always_inline)) inline __m256i
tintAvx2 (__m256i A, __m256i sample, __m256i alpha, __m256 v, __m256 a8, __m256 b8) noexcept
{
    const __m256 rest = _mm256_cvtepi32_ps (_mm256_sub_epi32 (A, sample));
    const __m256 value = _mm256_mul_ps (
        _mm256_add_ps (_mm256_mul_ps (rest, b8), _mm256_mul_ps (_mm256_cvtepi32_ps (sample), a8)), v);
    return _mm256_min_epi32 (alpha, _mm256_cvttps_epi32 (value));
}

// Eight bytes of a row at eight columns, each widened to a lane: one read and a shuffle where
// the columns lie within sixteen bytes from the first, else a gather.
__attribute__ ((target ("avx2"), always_inline)) inline __m256i bytesAtAvx2 (const juce::uint8* row,
                                                                             const int* columns) noexcept
{
    const __m256i index = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (columns));
    const __m256i offset = _mm256_sub_epi32 (index, _mm256_set1_epi32 (columns[0]));
    // Marks lanes whose column lies before the first or more than 15 past it, out of reach of a
    // sixteen-byte shuffle.
    const __m256i apart = _mm256_or_si256 (_mm256_cmpgt_epi32 (offset, _mm256_set1_epi32 (15)),
                                           _mm256_cmpgt_epi32 (_mm256_setzero_si256(), offset));
    if (_mm256_testz_si256 (apart, apart))
    {
        // Narrows the eight offsets to bytes to serve as shuffle indices. The upper eight indices
        // are zero, and the widening ignores what they select.
        const __m128i order = _mm_packus_epi16 (
            _mm_packus_epi32 (_mm256_castsi256_si128 (offset), _mm256_extracti128_si256 (offset, 1)),
            _mm_setzero_si128());
        const __m128i bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (row + columns[0]));
        return _mm256_cvtepu8_epi32 (_mm_shuffle_epi8 (bytes, order));
    }
    // The gather reads four bytes at each column, so the mask keeps the lowest, and up to three
    // bytes past the column must be readable.
    return _mm256_and_si256 (_mm256_i32gather_epi32 (reinterpret_cast<const int*> (row), index, 1),
                             _mm256_set1_epi32 (0xff));
}

// The vignette's entries at eight indices: one read of eight entries and a permute where the
// indices lie within eight from the lower end's, else a gather.
__attribute__ ((target ("avx2"), always_inline)) inline __m256 vignetteAtAvx2 (const float* table,
                                                                               __m256i index) noexcept
{
    // Indices fall towards the row's centre and rise away from it, so the smallest is normally at
    // one end. Where the centre lies inside the block, a middle index can be smaller; its negative
    // offset then selects the gather.
    const int first = std::min (_mm256_cvtsi256_si32 (index), _mm256_extract_epi32 (index, 7));
    const __m256i offset = _mm256_sub_epi32 (index, _mm256_set1_epi32 (first));
    const __m256i apart = _mm256_or_si256 (_mm256_cmpgt_epi32 (offset, _mm256_set1_epi32 (7)),
                                           _mm256_cmpgt_epi32 (_mm256_setzero_si256(), offset));
    // A start of 1017 reads entries 1017 to 1024, the last eight in the table.
    if (first <= 1024 - 7 && _mm256_testz_si256 (apart, apart))
        return _mm256_permutevar8x32_ps (_mm256_loadu_ps (table + first), offset);
    return _mm256_i32gather_ps (table, index, 4);
}

// The plain form's arithmetic lane by lane: no fused products, the same roundings.
__attribute__ ((target ("avx2"))) void shadeAvx2 (const FinishRow& row, juce::PixelARGB* line) noexcept
{
    const int W = row.width;
    const __m256 half = _mm256_set1_ps (0.5f), halfW = _mm256_set1_ps (row.halfW);
    const __m256 dy2 = _mm256_set1_ps (row.dy * row.dy), invD2 = _mm256_set1_ps (row.invD2);
    const __m256 full = _mm256_set1_ps (255.0f);
    const __m256i top = _mm256_set1_epi32 (1024), most = _mm256_set1_epi32 (255);
    const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    __m256 colA[3], colB[3];
    for (int c = 0; c < 3; ++c)
    {
        colA[c] = _mm256_set1_ps ((float)row.a[c]);
        colB[c] = _mm256_set1_ps ((float)row.b[c]);
    }
    int x = 0;
    for (; x + 8 <= W; x += 8)
    {
        if (blankEight (row, x))
        {
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (line + x), _mm256_setzero_si256());
            continue;
        }
        const __m256i R = bytesAtAvx2 (row.red, row.redColumn + x);
        const __m256i B = bytesAtAvx2 (row.blue, row.blueColumn + x);
        const __m256i G =
            row.greenColumn == nullptr
                ? _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (row.green + x)))
                : bytesAtAvx2 (row.green, row.greenColumn + x);
        const __m256i A = _mm256_max_epi32 (_mm256_max_epi32 (R, G), B);

        const __m256 px = _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (x), lanes));
        const __m256 dx = _mm256_sub_ps (_mm256_add_ps (px, half), halfW);
        const __m256 d2 = _mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (dx, dx), dy2), invD2);
        const __m256i index = _mm256_min_epi32 (top, _mm256_cvttps_epi32 (d2));
        const __m256 v = vignetteAtAvx2 (row.vignette, index);
        const __m256 Af = _mm256_cvtepi32_ps (A);
        // This conversion rounds as lrint does, while the index above truncates as a cast does;
        // swapping them would change pixels.
        const __m256i alpha =
            _mm256_min_epi32 (most, _mm256_cvtps_epi32 (_mm256_mul_ps (_mm256_mul_ps (Af, v), full)));
        // Alpha, red, green and blue from the top byte down, which has to match the memory layout
        // of PixelARGB.
        __m256i word = _mm256_slli_epi32 (alpha, 24);
        word = _mm256_or_si256 (word, _mm256_slli_epi32 (tintAvx2 (A, R, alpha, v, colA[0], colB[0]), 16));
        word = _mm256_or_si256 (word, _mm256_slli_epi32 (tintAvx2 (A, G, alpha, v, colA[1], colB[1]), 8));
        word = _mm256_or_si256 (word, tintAvx2 (A, B, alpha, v, colA[2], colB[2]));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (line + x), word);
    }
    // The last width % 8 pixels: for a width of 21, columns 16 to 20.
    for (; x < W; ++x)
        shadeFinishPixel (row, line, x, row.red[row.redColumn[x]], greenAt (row, x),
                          row.blue[row.blueColumn[x]]);
}
#endif
} // namespace

void shadeFinishRow (const FinishRow& row, juce::PixelARGB* line, bool vectorised) noexcept
{
#if QS_ART_VECTOR
    // The flag is a request; the second test keeps AVX2 instructions off machines that can't run
    // them.
    if (vectorised && artVectorFormRuns())
    {
        shadeAvx2 (row, line);
        return;
    }
#endif
    juce::ignoreUnused (vectorised);
    shadePlain (row, line);
}
} // namespace qs::gui
