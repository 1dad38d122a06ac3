/*
 * Converts a run of coverage cells to pixels with AVX2, giving the same results as the plain
 * kernel. Sixteen cells are tried first, so that blank stretches cost one test, then eight, and
 * the plain form finishes the rest. The target attribute lets just this function use AVX2, so a
 * caller must first check that the machine runs it.
 */
#include "gui/art/ArtRasterKernels.h"

#if QS_ART_VECTOR
namespace qs::gui::rasterKernels
{
// Eight cells at a time; the dither pattern repeats every four columns, so one vector serves the run.
// Eight is a multiple of four, so the pattern also fits the second eight of sixteen.
__attribute__ ((target ("avx2"))) void ditherRunAvx2 (std::uint32_t* line, const std::uint16_t* cells, int y,
                                                      int from, int to, const std::uint32_t* table) noexcept
{
    const int* d = dither[y & 3];
    // The pattern starts at the run's own column, not at 0: from column 6, p is 2 and the order is
    // d[2], d[3], d[0], d[1].
    const int p = from & 3;
    const __m256i pattern = _mm256_setr_epi32 (d[p], d[(p + 1) & 3], d[(p + 2) & 3], d[(p + 3) & 3], d[p],
                                               d[(p + 1) & 3], d[(p + 2) & 3], d[(p + 3) & 3]);
    const __m256i top = _mm256_set1_epi32 (255);
    const auto* entries = reinterpret_cast<const int*> (table);
    // As a mask this picks the bits worth 16 and up. The largest dither is 240, and 15 + 240 = 255
    // still shifts down to 0.
    const __m256i faint = _mm256_set1_epi16 ((short)0xFFF0);
    int x = from;
    for (; x + 16 <= to; x += 16)
    {
        // Cells under 16 stay under entry 1 whatever their dither.
        const __m256i c16 = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (cells + x));
        if (_mm256_testz_si256 (c16, faint))
        {
            const __m256i clear = _mm256_set1_epi32 ((int)table[0]);
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (line + x), clear);
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (line + x + 8), clear);
            continue;
        }
        const __m256i lo = _mm256_cvtepu16_epi32 (_mm256_castsi256_si128 (c16));
        const __m256i hi = _mm256_cvtepu16_epi32 (_mm256_extracti128_si256 (c16, 1));
        // The cap is needed at the top: 65535 + 240 shifts down to 256, one past the table.
        const __m256i indexLo = _mm256_min_epi32 (_mm256_srli_epi32 (_mm256_add_epi32 (lo, pattern), 8), top);
        const __m256i indexHi = _mm256_min_epi32 (_mm256_srli_epi32 (_mm256_add_epi32 (hi, pattern), 8), top);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (line + x),
                             _mm256_i32gather_epi32 (entries, indexLo, 4));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (line + x + 8),
                             _mm256_i32gather_epi32 (entries, indexHi, 4));
    }
    for (; x + 8 <= to; x += 8)
    {
        const __m256i c =
            _mm256_cvtepu16_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (cells + x)));
        const __m256i index = _mm256_min_epi32 (_mm256_srli_epi32 (_mm256_add_epi32 (c, pattern), 8), top);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (line + x),
                             _mm256_i32gather_epi32 (entries, index, 4));
    }
    // Fewer than eight cells are left. The plain form takes its dither from the column itself, so
    // the pattern carries on unbroken.
    ditherRun (line, cells, y, x, to, table);
}
} // namespace qs::gui::rasterKernels
#endif
