#include "gui/art/ArtStrokeKernels.h"

#if QS_ART_VECTOR
namespace qs::gui::strokeKernels
{
// The terms a segment's words share.
struct SegmentTermsAvx2
{
    __m256 dx, dy, inverseLength2, last;
    const std::uint8_t* shares;
};

// The table's entries at eight positions, as the low eight bytes. The entries are read one by
// one (a gather costs more than eight reads on some machines) and put together in a register.
__attribute__ ((target ("avx2"))) inline __m128i entriesAt (const std::uint8_t* shares,
                                                            __m256 position) noexcept
{
    const __m256i index = _mm256_cvttps_epi32 (position);
    const __m128i low = _mm256_castsi256_si128 (index), high = _mm256_extracti128_si256 (index, 1);
    const auto q0 = (std::uint64_t)_mm_cvtsi128_si64 (low), q1 = (std::uint64_t)_mm_extract_epi64 (low, 1),
               q2 = (std::uint64_t)_mm_cvtsi128_si64 (high), q3 = (std::uint64_t)_mm_extract_epi64 (high, 1);
    const auto at = [shares] (std::uint64_t q, int shift) {
        return (std::uint64_t)shares[(std::uint32_t)q] << shift | (std::uint64_t)shares[q >> 32]
                                                                      << (shift + 8);
    };
    return _mm_cvtsi64_si128 ((long long)(at (q0, 0) | at (q1, 16) | at (q2, 32) | at (q3, 48)));
}

// The table positions of eight pixels, as the plain form finds them, from their columns' offsets ex
// from the segment's start and their products with its dx, their rows' offsets ey and those
// products with its dy; the pixels set in outside take the last entry (0).
__attribute__ ((target ("avx2"))) inline __m256 positionsOf (const SegmentTermsAvx2& s, __m256 ex,
                                                             __m256 exDx, __m256i outside, __m256 ey,
                                                             __m256 eyDy) noexcept
{
    const __m256 t = _mm256_min_ps (
        _mm256_max_ps (_mm256_mul_ps (_mm256_add_ps (exDx, eyDy), s.inverseLength2), _mm256_setzero_ps()),
        _mm256_set1_ps (1.0f));
    const __m256 ox = _mm256_sub_ps (ex, _mm256_mul_ps (t, s.dx)),
                 oy = _mm256_sub_ps (ey, _mm256_mul_ps (t, s.dy));
    const __m256 distance2 = _mm256_add_ps (_mm256_mul_ps (ox, ox), _mm256_mul_ps (oy, oy));
    const __m256 steps = _mm256_set1_ps ((float)ArtStrokeRaster::SegmentRun::steps);
    return _mm256_blendv_ps (
        _mm256_min_ps (_mm256_add_ps (_mm256_mul_ps (distance2, steps), _mm256_set1_ps (0.5f)), s.last),
        s.last, _mm256_castsi256_ps (outside));
}

// The word of eight at target raised to the entries at the lanes' positions.
__attribute__ ((target ("avx2"))) inline void raiseWord (std::uint8_t* target, __m128i levels) noexcept
{
    auto* word = reinterpret_cast<__m128i*> (target);
    _mm_storel_epi64 (word, _mm_max_epu8 (_mm_loadl_epi64 (word), levels));
}

// Eight lanes' columns (x plus lanes) as offsets from the segment's start x0, their products with
// its dx, and those outside from to to.
struct WordColumnsAvx2
{
    __m256 ex, exDx;
    __m256i outside;
};

__attribute__ ((target ("avx2"))) inline WordColumnsAvx2 columnsOf (int x, __m256i lanes, int from, int to,
                                                                    __m256 x0, __m256 dx) noexcept
{
    const __m256i column = _mm256_add_epi32 (_mm256_set1_epi32 (x), lanes);
    const __m256 ex = _mm256_sub_ps (_mm256_add_ps (_mm256_cvtepi32_ps (column), _mm256_set1_ps (0.5f)), x0);
    return {ex, _mm256_mul_ps (ex, dx),
            _mm256_or_si256 (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (from), column),
                             _mm256_cmpgt_epi32 (column, _mm256_set1_epi32 (to - 1)))};
}

__attribute__ ((target ("avx2"))) inline WordColumnsAvx2 columnsOf (int x, int from, int to, __m256 x0,
                                                                    __m256 dx) noexcept
{
    return columnsOf (x, _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7), from, to, x0, dx);
}

// The plain form's arithmetic lane by lane, no fused products, on words of eight pixels taken in
// order: a word that overlaps the one before reads that one's writes. Lanes outside the word's
// columns read the table's last entry, 0, and a covered share only ever rises, so they change
// nothing.
__attribute__ ((target ("avx2"))) void coverWordsAvx2 (const ArtStrokeRaster::SegmentRun& s,
                                                       std::uint8_t* blocks,
                                                       const ArtStrokeRaster::CoverWord* words,
                                                       size_t count) noexcept
{
    const SegmentTermsAvx2 terms{_mm256_set1_ps (s.dx), _mm256_set1_ps (s.dy),
                                 _mm256_set1_ps (s.inverseLength2), _mm256_set1_ps (s.last), s.shares};
    const __m256 x0 = _mm256_set1_ps (s.x0);
    const float segmentDy = s.dy; // held apart: each byte store would make the compiler read s.dy again
    for (size_t n = 0; n < count; ++n)
    {
        const auto& word = words[n];
        const auto c = columnsOf (word.x, word.from, word.to, x0, terms.dx);
        raiseWord (
            blocks + word.at,
            entriesAt (terms.shares, positionsOf (terms, c.ex, c.exDx, c.outside, _mm256_set1_ps (word.ey),
                                                  _mm256_set1_ps (word.ey * segmentDy))));
    }
}

// As coverWordsAvx2 on the rows' words, each column's terms found once for all rows. Runs of at
// most four columns take two rows a vector: lanes 0 to 3 the row, 4 to 7 the next.
__attribute__ ((target ("avx2"))) void coverNarrowRowsAvx2 (const ArtStrokeRaster::SegmentRun& s,
                                                            const ArtStrokeRaster::NarrowRows& rows) noexcept
{
    const SegmentTermsAvx2 terms{_mm256_set1_ps (s.dx), _mm256_set1_ps (s.dy),
                                 _mm256_set1_ps (s.inverseLength2), _mm256_set1_ps (s.last), s.shares};
    const __m256 x0 = _mm256_set1_ps (s.x0), y0 = _mm256_set1_ps (rows.y0), half = _mm256_set1_ps (0.5f);
    constexpr int rowBytes = ArtStrokeRaster::inkTileWidth, tileHeight = ArtStrokeRaster::inkTileHeight;
    const int from = rows.from, to = rows.to, yStart = rows.yStart, yEnd = rows.yEnd;
    // Row y's word: its tile row's, tileWidth bytes a row further on.
    const int firstTileRow = yStart / tileHeight;
    const auto rowWord = [words = rows.words, firstTileRow] (int y)
    { return words[y / tileHeight - firstTileRow] + (y % tileHeight) * rowBytes; };
    if (to - from > 4)
    {
        const auto c = columnsOf (rows.x, from, to, x0, terms.dx);
        __m256i row = _mm256_set1_epi32 (yStart);
        for (int y = yStart; y < yEnd; ++y)
        {
            const __m256 ey = _mm256_sub_ps (_mm256_add_ps (_mm256_cvtepi32_ps (row), half), y0);
            row = _mm256_add_epi32 (row, _mm256_set1_epi32 (1));
            raiseWord (rowWord (y), entriesAt (terms.shares, positionsOf (terms, c.ex, c.exDx, c.outside, ey,
                                                                          _mm256_mul_ps (ey, terms.dy))));
        }
        return;
    }
    // Four columns from the run's first, or from the word's fifth where the run ends in it.
    const int start = std::min (from, rows.x + 4), skip = start - rows.x;
    const auto c = columnsOf (start, _mm256_setr_epi32 (0, 1, 2, 3, 0, 1, 2, 3), from, to, x0, terms.dx);
    __m256i row = _mm256_add_epi32 (_mm256_set1_epi32 (yStart), _mm256_setr_epi32 (0, 0, 0, 0, 1, 1, 1, 1));
    for (int y = yStart; y < yEnd; y += 2)
    {
        const __m256 ey = _mm256_sub_ps (_mm256_add_ps (_mm256_cvtepi32_ps (row), half), y0);
        row = _mm256_add_epi32 (row, _mm256_set1_epi32 (2));
        const __m128i levels = entriesAt (
            terms.shares, positionsOf (terms, c.ex, c.exDx, c.outside, ey, _mm256_mul_ps (ey, terms.dy)));
        std::uint8_t* const upper = rowWord (y) + skip;
        std::uint32_t first, second = 0;
        std::memcpy (&first, upper, 4);
        std::uint8_t* const lower = y + 1 < yEnd ? rowWord (y + 1) + skip : nullptr;
        if (lower != nullptr)
            std::memcpy (&second, lower, 4);
        const __m128i raised = _mm_max_epu8 (_mm_setr_epi32 ((int)first, (int)second, 0, 0), levels);
        first = (std::uint32_t)_mm_cvtsi128_si32 (raised);
        std::memcpy (upper, &first, 4);
        if (lower != nullptr)
        {
            second = (std::uint32_t)_mm_extract_epi32 (raised, 1);
            std::memcpy (lower, &second, 4);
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

// Half of eight unpacked ARGB pixels blended at their spread coverage (see below), colour's
// channels held in the high bytes of its lanes. The plain form's steps: a covered share of each
// channel ((channel * level) >> 8, the high half of the product with the channel's high byte),
// and the pixel kept by the share the alpha leaves. A premultiplied colour's channels are at most
// its alpha, so no sum passes 255: the plain form's clamp changes nothing.
__attribute__ ((target ("avx2"))) inline __m256i blendHalfAvx2 (__m256i d, __m256i levels,
                                                                __m256i colourHigh) noexcept
{
    const __m256i alphas = _mm256_setr_epi8 (6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6,
                                             7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i share = _mm256_mulhi_epu16 (colourHigh, levels);
    const __m256i keep = _mm256_sub_epi16 (_mm256_set1_epi16 (256), _mm256_shuffle_epi8 (share, alphas));
    return _mm256_add_epi16 (share, _mm256_srli_epi16 (_mm256_mullo_epi16 (d, keep), 8));
}

// The premultiplied colour's channels in memory order (blue, green, red, alpha), four pixels over,
// each in its lane's high byte.
__attribute__ ((target ("avx2"))) inline __m256i spreadColourAvx2 (juce::PixelARGB colour) noexcept
{
    return _mm256_slli_epi16 (_mm256_cvtepu8_epi16 (_mm_set1_epi32 ((int)colour.getNativeARGB())), 8);
}

// A word of eight coverage levels spread over the channels of its unpacked pixels: low holds
// pixels 0, 1 | 4, 5 and high 2, 3 | 6, 7, as _mm256_unpacklo/hi_epi8 lay them out. A whole pixel
// takes the colour as it is (level 256).
struct BlendTileLevels
{
    __m256i low, high;
};

__attribute__ ((target ("avx2"))) inline BlendTileLevels
blendTileLevelsAvx2 (const std::uint8_t* word) noexcept
{
    const __m256i spreadLow = _mm256_setr_epi8 (0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1, 4, -1,
                                                4, -1, 4, -1, 4, -1, 5, -1, 5, -1, 5, -1, 5, -1);
    const __m256i spreadHigh = _mm256_setr_epi8 (2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1, 6,
                                                 -1, 6, -1, 6, -1, 6, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    std::int64_t bytes;
    std::memcpy (&bytes, word, sizeof (bytes));
    const __m256i both = _mm256_set1_epi64x (bytes), whole = _mm256_set1_epi16 (255);
    const __m256i low = _mm256_shuffle_epi8 (both, spreadLow), high = _mm256_shuffle_epi8 (both, spreadHigh);
    // 255 compares as all ones, that is -1: taking it away adds one.
    return {_mm256_sub_epi16 (low, _mm256_cmpeq_epi16 (low, whole)),
            _mm256_sub_epi16 (high, _mm256_cmpeq_epi16 (high, whole))};
}

// The pixels of one word of eight (columns x, x + 7 of line) blended with the layers set in
// layers, in order, each read and written once.
__attribute__ ((target ("avx2"))) inline void blendTileWordAvx2 (std::uint8_t* pixelsAt, std::uint64_t layers,
                                                                 const std::uint8_t* const* coverage, int at,
                                                                 const __m256i* colourHigh) noexcept
{
    auto* pixels = reinterpret_cast<__m256i*> (pixelsAt);
    const __m256i p = _mm256_loadu_si256 (pixels), zero = _mm256_setzero_si256();
    __m256i low = _mm256_unpacklo_epi8 (p, zero), high = _mm256_unpackhi_epi8 (p, zero);
    for (; layers != 0; layers &= layers - 1)
    {
        const int l = __builtin_ctzll (layers);
        const auto levels = blendTileLevelsAvx2 (coverage[l] + at);
        low = blendHalfAvx2 (low, levels.low, colourHigh[l]);
        high = blendHalfAvx2 (high, levels.high, colourHigh[l]);
    }
    _mm256_storeu_si256 (pixels, _mm256_packus_epi16 (low, high));
}

// One tile of ARGB pixels, columns x0 to x1 (x0 a multiple of eight) and rows y0 to y1, blended
// with each layer's premultiplied colour at its coverage in turn as the plain form does (a covered
// share of each channel, the pixel kept by the share the colour leaves): the pixels of each inked
// word are read and written once whatever the number of layers, and bare words are not visited.
__attribute__ ((target ("avx2"))) void blendTileArgbAvx2 (const std::uint8_t* const* coverage,
                                                          const juce::PixelARGB* colours,
                                                          const std::uint32_t* words, int layers,
                                                          juce::Image::BitmapData& picture, int x0, int x1,
                                                          int y0, int y1, int rowBytes) noexcept
{
    constexpr int most = blendLayersMost;
    __m256i colourHigh[most];
    std::uint32_t inked = 0;
    for (int l = 0; l < layers; ++l)
    {
        colourHigh[l] = spreadColourAvx2 (colours[l]);
        inked |= words[l];
    }
    // By word: the layers that ink it, so that a word visits only those (a tile of one layer, the
    // most common, needs none). Only the inked words' entries are cleared and read.
    std::uint64_t layersAt[32];
    if (layers > 1)
    {
        for (auto set = inked; set != 0; set &= set - 1)
            layersAt[__builtin_ctz (set)] = 0;
        for (int l = 0; l < layers; ++l)
            for (auto set = words[l]; set != 0; set &= set - 1)
                layersAt[__builtin_ctz (set)] |= std::uint64_t (1) << l;
    }
    for (; inked != 0; inked &= inked - 1)
    {
        const int w = __builtin_ctz (inked), y = y0 + w / 4, x = x0 + 8 * (w % 4);
        if (y >= y1)
            break;
        auto* line = picture.getLinePointer (y);
        const int at = (y - y0) * rowBytes + (x - x0);
        const std::uint64_t wordLayers = layers > 1 ? layersAt[w] : 1u;
        if (x + 8 > x1)
        {
            for (auto set = wordLayers; set != 0; set &= set - 1)
            {
                const int l = __builtin_ctzll (set);
                for (int i = x; i < x1; ++i)
                    if (const std::uint32_t level = coverage[l][at + i - x]; level != 0)
                        blendAtLevel (*reinterpret_cast<juce::PixelARGB*> (line + i * 4), colours[l], level);
            }
            continue;
        }
        blendTileWordAvx2 (line + x * 4, wordLayers, coverage, at, colourHigh);
    }
}

// Four words of eight a read, each word's lane compared whole with nothing.
__attribute__ ((target ("avx2"))) std::uint32_t inkedWordsAvx2 (const std::uint8_t* tile) noexcept
{
    std::uint32_t mask = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (int i = 0; i < 8; ++i)
    {
        const __m256i words = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (tile + 32 * i));
        const auto bare =
            (std::uint32_t)_mm256_movemask_pd (_mm256_castsi256_pd (_mm256_cmpeq_epi64 (words, zero)));
        mask |= (~bare & 15u) << (4 * i);
    }
    return mask;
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
} // namespace qs::gui::strokeKernels
#endif
