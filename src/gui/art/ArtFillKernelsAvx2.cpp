#include "gui/art/ArtFillKernels.h"

#if QS_ART_VECTOR
#include <cstring>

namespace qs::gui::fillKernels
{
namespace
{
// Levels of one column: its eight rows' windings, carried on.
__attribute__ ((target ("avx2"))) inline __m256i columnLevels (__m256& winding, float* sums) noexcept
{
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7FFFFFFF));
    winding = _mm256_add_ps (winding, _mm256_loadu_ps (sums));
    _mm256_storeu_ps (sums, _mm256_setzero_ps());
    const __m256 share = _mm256_mul_ps (_mm256_and_ps (winding, magnitude), _mm256_set1_ps (256.0f));
    return _mm256_cvttps_epi32 (_mm256_min_ps (share, _mm256_set1_ps (255.0f)));
}

// Four columns' levels as bytes, each 32-bit word one row's four (rows 0 to 3 low, 4 to 7 high).
__attribute__ ((target ("avx2"))) inline __m256i fourColumns (__m256& winding, float* sums) noexcept
{
    const __m256i a = columnLevels (winding, sums), b = columnLevels (winding, sums + 8);
    const __m256i c = columnLevels (winding, sums + 16), d = columnLevels (winding, sums + 24);
    // Bytes 4 c + r of each half (column c, row r) into 4 r + c.
    const __m256i turn = _mm256_setr_epi8 (0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12,
                                           1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm256_shuffle_epi8 (_mm256_packus_epi16 (_mm256_packs_epi32 (a, b), _mm256_packs_epi32 (c, d)),
                                turn);
}
} // namespace

__attribute__ ((target ("avx2"))) bool sweepTileAvx2 (float* sums, float* winding,
                                                      std::uint8_t* coverage) noexcept
{
    __m256 carried = _mm256_loadu_ps (winding);
    __m256i any = _mm256_setzero_si256();
    for (int x = 0; x < 32; x += 8)
    {
        const __m256i left = fourColumns (carried, sums + x * 8);
        const __m256i right = fourColumns (carried, sums + x * 8 + 32);
        // Each 64-bit word one row's eight: rows 0, 1, 4, 5 and 2, 3, 6, 7.
        const __m256i low = _mm256_unpacklo_epi32 (left, right), high = _mm256_unpackhi_epi32 (left, right);
        any = _mm256_or_si256 (any, _mm256_or_si256 (low, high));
        const std::int64_t rows[8] = {_mm256_extract_epi64 (low, 0),  _mm256_extract_epi64 (low, 1),
                                      _mm256_extract_epi64 (high, 0), _mm256_extract_epi64 (high, 1),
                                      _mm256_extract_epi64 (low, 2),  _mm256_extract_epi64 (low, 3),
                                      _mm256_extract_epi64 (high, 2), _mm256_extract_epi64 (high, 3)};
        for (int r = 0; r < 8; ++r)
            std::memcpy (coverage + r * 32 + x, &rows[r], 8);
    }
    _mm256_storeu_ps (winding, carried);
    return _mm256_testz_si256 (any, any) == 0;
}
} // namespace qs::gui::fillKernels
#endif
