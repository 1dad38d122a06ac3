/*
 * Simulates a ripple tank: point sources radiate sine waves, their sum is sampled on a grid, and
 * the sum's contours are drawn as lines. render runs the steps in a fixed order: buildSources
 * fills the sources from settings, time and audio, the masks mark which cells are drawn,
 * sampleField sums the waves into the field, and the tracer turns the field into one path per
 * level. The sources, masks, field and tracer buffers are members reused from frame to frame, so
 * each step depends on the one before having refreshed them. The tracer works out crossed cells a
 * row at a time, links segment ends that share a cell edge, and then walks the links into whole
 * lines.
 */
#include "gui/art/InterferenceMode.h"

#include "gui/art/ArtStrokeRaster.h"
#include "gui/art/ArtVectorForm.h"
#include "gui/art/FlowNoise.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qs::gui
{
namespace
{
// bits must be from 1 to 31, since at 0 or 32 one of the shifts would be by the full width, which
// is undefined.
std::uint32_t rotateLeft (std::uint32_t x, int bits) noexcept
{
    return (x << bits) | (x >> (32 - bits));
}

// An integer hash onto 0..1, so that every source keeps its own wobble from frame to frame.
float sourceRandom (std::uint32_t seed, std::uint32_t offset) noexcept
{
    std::uint32_t x = seed + offset;
    // The value's own top four bits choose a shift from 4 to 19.
    x ^= x >> ((x >> 28) + 4u);
    x *= 277803737u;
    x ^= x >> 22;
    // The result can be exactly 1, because the largest integers round up on the way to float.
    return (float)((double)x / 4294967296.0);
}

void setBit (std::vector<std::uint32_t>& bits, int n) noexcept
{
    // Bit 37 is bit 5 of word 1. The vector must already be large enough for n, as nothing here
    // grows it.
    bits[(size_t)(n / 32)] |= 1u << (n % 32);
}
bool hasBit (const std::vector<std::uint32_t>& bits, int n) noexcept
{
    return (bits[(size_t)(n / 32)] & (1u << (n % 32))) != 0;
}

// fastSin with the nearest whole turn taken by adding and taking away 1.5 x 2^23 (no call, no
// branch), so that a loop of them runs in vectors: the same curve for the few thousand turns a
// tank's distances reach.
inline float sineOf (float a) noexcept
{
    constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;
    constexpr float shift = 12582912.0f;
    // Floats near the shift are one apart, so adding it rounds to a whole number of turns: 7 is
    // 1.11 turns, rounds to 1 and leaves about 0.717. The parentheses matter, since a build
    // allowed to reassociate floats could cancel the shift and lose the rounding.
    a -= twoPi * ((a / twoPi + shift) - shift);
    // A parabola through 0 at zero and at half a turn, and through 1 at a quarter turn, valid only
    // for the -pi to pi range the line above leaves.
    const float y = (4.0f / pi) * a - (4.0f / (pi * pi)) * a * std::abs (a);
    // Pulls the parabola toward the sine while leaving 0 and 1 as they are: for pi / 6 the
    // parabola gives 0.5556 and this makes it 0.5.
    return y + 0.225f * (y * std::abs (y) - y);
}

// The sources' waves added to a row's points from to to, source by source along the row, so that
// the points go through in vectors.
__attribute__ ((always_inline)) inline void
addWavesPlain (float* row, int from, int to, float vx, float y, float cell,
               const std::vector<InterferenceMode::WaveSource>& sources) noexcept
{
    for (const auto& source : sources)
    {
        const float dy = y - source.y, dy2 = dy * dy;
        // Copied to locals so that writes through row cannot appear to change them, which would
        // hinder vectorising the inner loop.
        const float sx = source.x, k = source.waveNumber, phase = source.phase;
        const float amplitude = source.amplitude, damping = source.damping;
        for (int j = from; j < to; ++j)
        {
            const float dx = vx + (float)j * cell - sx;
            const float d = std::sqrt (dx * dx + dy2);
            // Subtracting a phase that grows with time moves the crests outward. The added 1 keeps
            // the divisor from reaching zero at the source itself, where the wave has its full
            // amplitude.
            row[j] += sineOf (d * k - phase) * amplitude / (d * damping + 1.0f);
        }
    }
}

#if QS_ART_VECTOR
// Inlines the plain loop into a function compiled for AVX2. It must run only on a processor that
// has it, which is why addWaves asks artVectorFormRuns() first.
__attribute__ ((target ("avx2"))) void
addWavesAvx2 (float* row, int from, int to, float vx, float y, float cell,
              const std::vector<InterferenceMode::WaveSource>& sources) noexcept
{
    addWavesPlain (row, from, to, vx, y, cell, sources);
}
#endif

float pixelUnit (const ArtFrameInput& frame) noexcept
{
    return std::isfinite (frame.uiScale) && frame.uiScale > 0.0f ? juce::jlimit (0.25f, 4.0f, frame.uiScale)
                                                                 : 1.0f;
}
} // namespace

// Adds to what the row holds, so the caller clears it first. x is the position of column 0, not of
// from, and to is one past the last point written.
void InterferenceMode::addWaves (float* row, int from, int to, float x, float y, float cell,
                                 const std::vector<WaveSource>& sources, bool vectorForm) noexcept
{
#if QS_ART_VECTOR
    if (vectorForm && artVectorFormRuns())
    {
        addWavesAvx2 (row, from, to, x, y, cell, sources);
        return;
    }
#else
    juce::ignoreUnused (vectorForm);
#endif
    addWavesPlain (row, from, to, x, y, cell, sources);
}

void InterferenceMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    // The ranges below bound the controls only. buildSources and render clamp the same values
    // again, so widening a range here has no effect beyond the clamp there.
    auto& s = settings.interference;
    const auto describe = [] (ArtParameter& p, const char* text) { p.description = text; };
    describe (
        list.add (0, "Tank", "Sources", "Sources").bind (s.sources).range (2, 16, 1),
        "Point sources radiating waves. Each owns a slice of the frequency axis, lowest at the centre.");
    describe (
        list.add (0, nullptr, "Wavelength Max", "WavelengthMax").bind (s.wavelengthMax).range (4, 400, 1),
        "Wavelength of the lowest band's source, in pixels.");
    describe (
        list.add (0, nullptr, "Wavelength Min", "WavelengthMin").bind (s.wavelengthMin).range (4, 200, 1),
        "Wavelength of the highest band's source. The spread between the two is what makes the fringes "
        "beat.");
    describe (list.add (0, nullptr, "Damping", "Damping").bind (s.damping),
              "How quickly a wave fades with distance from its source. 0 fills the tank with every wave.");
    describe (list.add (0, "Contours", "Levels", "ContourLevels").bind (s.contourLevels).range (1, 12, 1),
              "Iso-lines on each side of zero. Crests are drawn brightest, troughs a little dimmer.");
    describe (list.add (0, nullptr, "Resolution", "Resolution").bind (s.resolution).range (2, 24, 1),
              "Pixels per marching-squares cell. Lower is smoother and costs more.");
    describe (list.add (0, nullptr, "Line Width", "LineWidth").bind (s.lineWidth).range (0.2, 4, 0.05),
              "Stroke width of the outermost contours. Every other level is drawn a little thinner.");
    describe (list.add (0, nullptr, "Opacity Min", "OpacityMin").bind (s.opacityMin),
              "Opacity of the contour nearest zero.");
    describe (list.add (0, nullptr, "Opacity Max", "OpacityMax").bind (s.opacityMax),
              "Opacity of the highest contour, and of the source rings.");
    describe (list.add (0, nullptr, "Show Sources", "ShowSources").bind (s.showSources).range (0, 1, 1),
              "Draw a ring at each source, sized by its amplitude.");
    describe (list.add (1, "Motion", "Wave Speed", "PhaseSpeed").bind (s.phaseSpeed).range (0, 2, 0.01),
              "How fast the waves travel outward. The fringes between sources stay put; the waves move "
              "through them.");
    describe (list.add (1, nullptr, "Drift", "DriftSpeed").bind (s.driftSpeed),
              "How fast the sources wander. The fringes migrate with them.");
    describe (list.add (1, "Audio Reactivity", "Band Amplitude", "AudioAmplitude").bind (s.audioAmplitude),
              "How much a source's amplitude follows the energy in its band. With no analysis, the level "
              "drives every source.");
    describe (list.add (1, nullptr, "Silence Floor", "SilenceFloor").bind (s.silenceFloor),
              "Amplitude every source keeps when nothing is playing, so the tank still ripples.");
    describe (list.add (1, nullptr, "Onset Swell", "AudioOnset").bind (s.audioOnset),
              "An onset swells the source nearest the band it came from, then lets it settle.");
    list.addAudioMotion (s.motion, true, {});
}

// Places each source and works out its wave for this frame. Position, wavelength and audio band
// all follow from the source's share e of the 0 to 1 axis, so low frequencies sit near the centre
// and high ones outside.
void InterferenceMode::buildSources (const ArtRenderContext& context, int count, float cell,
                                     juce::Rectangle<float> view)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.interference;
    const auto& features = context.features;
    const float twoPi = juce::MathConstants<float>::twoPi, pi = juce::MathConstants<float>::pi;
    const float T = frame.time;
    const float* p = frame.signature;
    const float unit = pixelUnit (frame);
    const float wavelengthMin = juce::jlimit (4.0f, 200.0f, s.wavelengthMin) * unit;
    const float wavelengthMax = juce::jlimit (4.0f, 400.0f, s.wavelengthMax) * unit;
    const float dampingSetting = juce::jlimit (0.0f, 1.0f, s.damping);
    const float audioAmplitude = juce::jlimit (0.0f, 1.0f, s.audioAmplitude);
    const float silenceFloor = juce::jlimit (0.0f, 1.0f, s.silenceFloor);
    const float onsetAmount = juce::jlimit (0.0f, 1.0f, s.audioOnset);
    const float drift = T * juce::jlimit (0.0f, 1.0f, s.driftSpeed);
    const float phaseSpeed = juce::jlimit (0.0f, 2.0f, s.phaseSpeed);
    sources.resize ((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        auto& source = sources[(size_t)i];
        // The middle of the source's share: four sources get 0.125, 0.375, 0.625 and 0.875.
        const float e = ((float)i + 0.5f) / (float)count;
        // The square root spreads the sources evenly by area; using e itself would crowd them at
        // the centre.
        const float r = std::sqrt (e) * (p[1] * 0.35f + 0.55f);
        // Each source turns about 137.5 degrees on from the last, so neighbours in index do not
        // line up along a spoke.
        const float a = (float)i * 2.3999631f + p[0] * twoPi + r * (p[2] - 0.5f) * pi;
        // Seeded by the index alone, so a source keeps its wobble in each frame and whatever the
        // number of sources.
        const std::uint32_t g = rotateLeft (((std::uint32_t)i * 0x9E3779B1u) ^ 0x1F2E3D4Cu, 13) * 0xDEDC5689u;
        // Each axis has its own rate, 0.6 to 1.4 times the drift, and its own starting angle, so
        // the sources do not move in step.
        const float wobbleX =
            (sourceRandom (g, 0x32F9B4B9u) * 0.8f + 0.6f) * drift + sourceRandom (g, 0x5F8C2C6Eu) * twoPi;
        const float wobbleY =
            (sourceRandom (g, 0x8C1EA423u) * 0.8f + 0.6f) * drift + sourceRandom (g, 0xB8B11BD8u) * twoPi;
        // Positions are relative to the visible bounds, with a wobble of up to a tenth of half the
        // view's size.
        source.x = view.getCentreX() + (fastSin (wobbleX) * 0.1f + std::cos (a) * r) * view.getWidth() * 0.5f;
        source.y =
            view.getCentreY() + (fastSin (wobbleY) * 0.1f + std::sin (a) * r) * view.getHeight() * 0.5f;
        // Interpolates the logarithms, so the steps are equal ratios: halfway between 200 and 50
        // is 100, not 125. The floor of three cells keeps a wave from being too short for the grid
        // to sample, so a coarse resolution lengthens the shortest waves.
        const float lambda = juce::jmax (
            std::exp (std::log (wavelengthMax) + (std::log (wavelengthMin) - std::log (wavelengthMax)) * e),
            3.0f * cell);
        source.waveNumber = twoPi / lambda;
        // Damping is per wavelength: at setting 1 a wave has half its amplitude one wavelength
        // from its source.
        source.damping = dampingSetting / lambda;
        // Reduced to a single turn so that the phase does not grow with running time and cost
        // sineOf its precision.
        source.phase = std::fmod (sourceRandom (g, 0xE543938Du) * twoPi + phaseSpeed * twoPi * T, twoPi);
        float energy;
        if (features.valid != 0)
        {
            // Band k has its centre at k + 0.5 on the 24-band axis: e = 0.5 gives 11.5, an equal
            // mix of bands 11 and 12.
            const float position = e * 24.0f - 0.5f;
            const int low = juce::jlimit (0, 23, (int)std::floor (position));
            const int high = juce::jmin (low + 1, 23);
            const float frac = juce::jlimit (0.0f, 1.0f, position - (float)low);
            energy = features.bands[low] + (features.bands[high] - features.bands[low]) * frac;
        }
        else
            energy = features.level;
        source.amplitude = energy * audioAmplitude + silenceFloor;
        if (onsetAmount > 0.001f && features.onsetEnvelope > 0.001f)
        {
            // Distance from the onset in shares of the axis. A source one share away gets exp(-1),
            // about 0.37 of the swell of one right at the onset.
            const float q = (e - features.onsetCentroid) * (float)count;
            source.amplitude += std::exp (-q * q) * onsetAmount * 0.8f * features.onsetEnvelope;
        }
    }
}

// Fills the field from the current sources and returns how many points drawn cells need. With
// masked set, sampleMask must already describe a grid of these same dimensions.
int InterferenceMode::sampleField (float vx, float vy, float cell, int columns, int rows, bool masked)
{
    // Cleared in full because addWaves accumulates, and because points outside a row's run are
    // still read when the tracer sorts points into bands.
    field.assign ((size_t)(columns * rows), 0.0f);
    int evaluated = 0;
    for (int i = 0; i < rows; ++i)
    {
        // The row's points from the first to the last one a drawn cell needs.
        int from = 0, to = columns;
        if (masked)
        {
            while (from < columns && !hasBit (sampleMask, i * columns + from))
                ++from;
            while (to > from && !hasBit (sampleMask, i * columns + to - 1))
                --to;
            // Gaps inside the run are computed too, to keep the loop unbroken, but only the needed
            // points count.
            for (int j = from; j < to; ++j)
                evaluated += hasBit (sampleMask, i * columns + j) ? 1 : 0;
        }
        else
            evaluated += columns;
        if (to <= from)
            continue;
        float* row = field.data() + (size_t)(i * columns);
        const float y = vy + (float)i * cell;
        addWaves (row, from, to, vx, y, cell, sources, true);
    }
    return evaluated;
}

// Writes a line of at least two points to the path, merging points while the piece stays straight
// enough. end runs to count itself so that the last point is always written. For four points with
// a bend at the third, the test fails at end 3, point 2 is written and becomes the new start, and
// end 4 writes point 3.
void InterferenceMode::IsoLineTracer::addStraightened (const juce::Point<float>* line, int count,
                                                       juce::Path& path) const
{
    path.startNewSubPath (line[0]);
    int start = 0;
    for (int end = 2; end <= count; ++end)
    {
        // end < count comes first, as line[count] does not exist. A straightness of zero keeps
        // every point, and a merged piece spans at most 16 steps.
        const bool straight = end < count && end - start <= 16 && straightness > 0.0f &&
                              staysStraight (line + start, end - start, line[end], straightness);
        if (!straight)
        {
            path.lineTo (line[end - 1]);
            start = end - 1;
        }
    }
}

// Traces each level into the path of the same index. levels must ascend, because a level's index
// is compared with the points' bands. Where the input has no cells or no levels, the paths are
// left empty.
void InterferenceMode::IsoLineTracer::trace (const float* g, int columns, int rows, float cell,
                                             juce::Point<float> origin, const std::vector<float>& levels,
                                             const std::uint32_t* mask, std::vector<juce::Path>& paths)
{
    // A path the last frame left (one that did not show was not taken) starts empty.
    paths.resize (levels.size());
    for (auto& path : paths)
        path.clear();
    if (g == nullptr || columns < 2 || rows < 2 || levels.empty())
        return;
    const int cellColumns = columns - 1, cellRows = rows - 1;
    // Each point's band, the number of levels below it: a cell's corners' least and greatest bands
    // bound the levels that cross it, those at or above its lowest corner and below its highest (a
    // cell left out by the mask crosses none).
    bands.assign ((size_t)(columns * rows), 0);
    // With levels -2, -1, 1 and 2, a point at 0.5 is in band 2 and one at 1.5 in band 3, so a cell
    // holding both is crossed by index 2, the level 1. The strict comparison matches the one in
    // traceLevel; if they differed, a cell reported as crossed could turn out to have no segment.
    for (const float level : levels)
        for (size_t p = 0; p < bands.size(); ++p)
            bands[p] += level < g[p] ? 1 : 0;
    lowest.resize ((size_t)(cellColumns * cellRows));
    highest.resize (lowest.size());
    for (int i = 0; i < cellRows; ++i)
    {
        const auto* top = bands.data() + i * columns;
        const auto* bottom = top + columns;
        auto* low = lowest.data() + i * cellColumns;
        auto* high = highest.data() + i * cellColumns;
        for (int j = 0; j < cellColumns; ++j)
        {
            low[j] = std::min (std::min (top[j], top[j + 1]), std::min (bottom[j], bottom[j + 1]));
            high[j] = std::max (std::max (top[j], top[j + 1]), std::max (bottom[j], bottom[j + 1]));
        }
        if (mask != nullptr)
            for (int j = 0; j < cellColumns; ++j)
            {
                const int n = i * cellColumns + j;
                // Equal bands leave no level that is at or above the lowest and below the highest,
                // so a cell outside the mask drops out without a test of its own later.
                high[j] = (mask[n / 32] & (1u << (n % 32))) != 0 ? high[j] : low[j];
            }
    }
    // The grid's lines, each from its own index as a crossing's point is placed on them.
    xs.resize ((size_t)columns);
    for (int j = 0; j < columns; ++j)
        xs[(size_t)j] = origin.x + (float)j * cell;
    ys.resize ((size_t)rows);
    for (int i = 0; i < rows; ++i)
        ys[(size_t)i] = origin.y + (float)i * cell;
    rowCells.resize ((size_t)cellColumns);
    // At most two segments a cell, and a spare end for partners that are not there.
    const auto endRoom = (size_t)(4 * cellColumns * cellRows + 1);
    // Grown but not shrunk, so traceLevel finds the spare end from the buffer's actual size, not
    // from this frame's grid.
    if (segmentEnds.size() < endRoom)
        segmentEnds.resize (endRoom);
    for (size_t n = 0; n < levels.size(); ++n)
        traceLevel (g, columns, rows, cell, levels[n], (int)n, paths[n]);
}

namespace
{
#if defined(__SSE2__)
// By a mask of eight cells: the set bits' positions and their count.
struct CrossedColumns
{
    // For the mask 00100101 the offsets begin 0, 2, 5 and the count is 3; the entries after those
    // stay zero.
    std::uint8_t offsets[256][8], counts[256];
    constexpr CrossedColumns() : offsets(), counts()
    {
        for (int m = 0; m < 256; ++m)
            for (int k = 0; k < 8; ++k)
                if ((m & (1 << k)) != 0)
                    offsets[m][counts[m]++] = (std::uint8_t)k;
    }
};
constexpr CrossedColumns crossedColumns;
#endif

// The columns of the row's cells the band crosses (at or above a cell's lowest band and below
// its highest) written to cells, eight at a time where SSE2 runs (a block's stores stay within
// its columns); their count.
int crossedCells (const std::uint16_t* low, const std::uint16_t* high, int columns, std::uint16_t band,
                  int* cells) noexcept
{
    int count = 0, j = 0;
#if defined(__SSE2__)
    // Unsigned 16-bit comparisons as signed ones of values moved down by 2^15.
    const __m128i bias = _mm_set1_epi16 ((short)0x8000), bands = _mm_set1_epi16 ((short)band);
    for (; j + 8 <= columns; j += 8)
    {
        const __m128i lows = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (low + j));
        const __m128i highs = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (high + j));
        // If the band is below the lowest, the subtraction wraps to a large unsigned value, so one
        // comparison checks both limits.
        const __m128i above = _mm_xor_si128 (_mm_sub_epi16 (bands, lows), bias);
        const __m128i span = _mm_xor_si128 (_mm_sub_epi16 (highs, lows), bias);
        const __m128i crossed = _mm_cmplt_epi16 (above, span);
        // Packing turns each 16-bit result into one byte, so the mask has one bit per cell.
        const int m = _mm_movemask_epi8 (_mm_packs_epi16 (crossed, _mm_setzero_si128())) & 0xFF;
        const __m128i offsets =
            _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (crossedColumns.offsets[m])),
                               _mm_setzero_si128());
        const __m128i first = _mm_set1_epi32 (j);
        // All eight slots are written, but count advances only past the crossed ones, and the next
        // block overwrites the rest. As count never exceeds j, the writes end within the row's
        // columns.
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (cells + count),
                          _mm_add_epi32 (_mm_unpacklo_epi16 (offsets, _mm_setzero_si128()), first));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (cells + count + 4),
                          _mm_add_epi32 (_mm_unpackhi_epi16 (offsets, _mm_setzero_si128()), first));
        count += crossedColumns.counts[m];
    }
#endif
    for (; j < columns; ++j)
    {
        // Written before the test and kept only if count advances, which avoids a branch.
        cells[count] = j;
        // At or above the lowest band and below the highest, in one comparison.
        count += (std::uint16_t) (band - low[j]) < (std::uint16_t) (high[j] - low[j]) ? 1 : 0;
    }
    return count;
}

// A cell's edges, and by kind (the corners above the level: a 1, b 2, d 4, c 8, as the tracer
// counts them) the edges its one segment joins, from and to; saddles and empty cells are worked
// out apart.
enum Edge : std::uint8_t
{
    // The order matters: even values are the horizontal edges and odd ones the vertical, which
    // addEnd tests by the low bit, and its corner tables are indexed by these values.
    topEdge,
    rightEdge,
    bottomEdge,
    leftEdge
};
// Kind 1, with only corner a above the level, joins the left edge to the top edge. Its opposite,
// kind 14, has the same segment.
constexpr std::uint8_t segmentFrom[16] = {0,        leftEdge, topEdge,  leftEdge, rightEdge, 0,
                                          topEdge,  leftEdge, leftEdge, topEdge,  0,         rightEdge,
                                          leftEdge, topEdge,  leftEdge, 0};
constexpr std::uint8_t segmentTo[16] = {
    0,          topEdge,    rightEdge, rightEdge,  bottomEdge, 0,         bottomEdge, bottomEdge,
    bottomEdge, bottomEdge, 0,         bottomEdge, rightEdge,  rightEdge, topEdge,    0};
// Kinds with other than one segment.
constexpr unsigned unusualKinds = (1u << 0) | (1u << 5) | (1u << 10) | (1u << 15);
} // namespace

// Collects the level's segments as pairs of ends, then joins them into lines. Ends 2s and 2s + 1
// belong to segment s, so e ^ 1 is the other end of the same segment, and partner is the end that
// meets it on the shared edge in the neighbouring cell.
void InterferenceMode::IsoLineTracer::traceLevel (const float* g, int columns, int rows, float cell,
                                                  float level, int band, juce::Path& path)
{
    const int cellColumns = columns - 1;
    // By column, the end on the bottom edge of the cell above (valid from the row above's first
    // end on); the first end on an edge waits there or on the left cell's right edge for the
    // second, its partner.
    belowEnds.assign ((size_t)cellColumns, -1);
    auto* const end = segmentEnds.data();
    const int spare = (int)segmentEnds.size() - 1;
    const std::uint16_t band16 = (std::uint16_t)band;
    int ends = 0, rowStart = 0;
    for (int i = 0; i + 1 < rows; ++i)
    {
        // An end numbered below the start of the row above was left by an older row. Comparing
        // with that start discards it without clearing belowEnds for each row.
        const int aboveStart = rowStart;
        rowStart = ends;
        const auto* low = lowest.data() + i * cellColumns;
        const auto* high = highest.data() + i * cellColumns;
        const int count = crossedCells (low, high, cellColumns, band16, rowCells.data());
        const float* upper = g + i * columns;
        const float* lower = upper + columns;
        const float yTop = ys[(size_t)i], yBottom = ys[(size_t)i + 1];
        // Starts at -2 because -1 would look like a left neighbour to column 0.
        int lastColumn = -2, rightEnd = -1;
        for (int k = 0; k < count; ++k)
        {
            const int j = rowCells[(size_t)k];
            const float corner[4] = {upper[j], upper[j + 1], lower[j], lower[j + 1]};
            const float a = corner[0], b = corner[1], c = corner[2], d = corner[3];
            const int kind =
                (level < c ? 8 : 0) + (level < d ? 4 : 0) + (level < b ? 2 : 0) + (level < a ? 1 : 0);
            // Read before any end is added, since a bottom end overwrites this column's entry and
            // may be added ahead of the top one.
            const int above = belowEnds[(size_t)j] >= aboveStart ? belowEnds[(size_t)j] : -1;
            // rightEnd may date from an earlier cell if the left one has no right end, but then
            // this cell has no left end to use it, as both read the same two corners.
            const int left = lastColumn == j - 1 ? rightEnd : -1;
            const float xLeft = xs[(size_t)j], xRight = xs[(size_t)j + 1];
            // An end on the edge: its crossing from the edge's own corners, whichever cell finds it.
            const auto addEnd = [&] (int edge)
            {
                // Both cells sharing an edge go along it in the same direction, left to right or
                // top to bottom, and so find the same point.
                static constexpr std::uint8_t fromCorner[4] = {0, 1, 2, 0}, toCorner[4] = {1, 3, 3, 2};
                const float from = corner[fromCorner[edge]], to = corner[toCorner[edge]];
                // With corners 1 and 3, level 1.5 lies at 0.25 of the edge. Nearly equal corners
                // take the middle instead of dividing by almost zero.
                const float t = std::abs (to - from) < 0.000001f
                                    ? 0.5f
                                    : juce::jlimit (0.0f, 1.0f, (level - from) / (to - from));
                const float along = t * cell;
                const bool across = (edge & 1) == 0;
                const int e = ends++;
                const juce::Point<float> point (
                    (edge == rightEdge ? xRight : xLeft) + (across ? along : 0.0f),
                    (edge == bottomEdge ? yBottom : yTop) + (across ? 0.0f : along));
                const int waiting = edge == topEdge ? above : (edge == leftEdge ? left : -1);
                end[e] = {point, waiting, 0};
                // Links the waiting end back to this one. With none waiting, the write goes to the
                // spare end, which no walk reads, so no branch is needed. An end that never gets a
                // partner keeps -1, and the line stops there, as at the grid's border or beside a
                // masked cell.
                end[waiting >= 0 ? waiting : spare].partner = e;
                rightEnd = edge == rightEdge ? e : rightEnd;
                belowEnds[(size_t)j] = edge == bottomEdge ? e : belowEnds[(size_t)j];
            };
            if (((unusualKinds >> kind) & 1u) == 0)
            {
                // The two ends of a segment are added one straight after the other; the pairing by
                // e ^ 1 relies on it.
                addEnd (segmentFrom[kind]);
                addEnd (segmentTo[kind]);
            }
            else if (kind == 5 || kind == 10)
            {
                // Saddles, split as the cell's mean says.
                if ((level < (a + b + c + d) * 0.25f) == (kind == 5))
                {
                    addEnd (leftEdge);
                    addEnd (topEdge);
                    addEnd (rightEdge);
                    addEnd (bottomEdge);
                }
                else
                {
                    addEnd (leftEdge);
                    addEnd (bottomEdge);
                    addEnd (topEdge);
                    addEnd (rightEdge);
                }
            }
            lastColumn = j;
        }
    }
    const int segments = ends / 2;
    if (segments == 0)
        return;
    path.preallocateSpace (3 * ends);
    // Each line from its first segment: the ends behind it written backwards from the middle of
    // the buffer, those ahead forwards after them.
    walked.resize ((size_t)(2 * segments + 4));
    // One walk writes at most one point per segment, so this leaves room for all of them on either
    // side.
    auto* const middle = walked.data() + segments + 1;
    // From end e on, the points of the line until it stops or comes round, written at at and on
    // by step; where the next would go.
    const auto walk = [end] (int e, juce::Point<float>* at, int step)
    {
        for (;;)
        {
            *at = end[e].point;
            at += step;
            // The partner has the same position as this end, so it is not written again. The walk
            // moves to the far end of the partner's segment, whose done flag is kept in its even
            // end.
            const int next = end[e].partner;
            if (next < 0 || end[next & ~1].done != 0)
                return at;
            end[next & ~1].done = 1;
            e = next ^ 1;
        }
    };
    for (int s = 0; s < segments; ++s)
    {
        if (end[2 * s].done != 0)
            continue;
        end[2 * s].done = 1;
        // In a closed line this first walk goes all the way round, and the second adds just one
        // point, equal to the line's first, which closes it. In an open line the two walks cover
        // the two sides of the segment.
        auto* const first = walk (2 * s, middle, -1);
        auto* const last = walk (2 * s + 1, middle + 1, 1);
        // first is one before the line's earliest point and last one past its latest: a lone
        // segment gives middle - 1 and middle + 2, so two points.
        addStraightened (first + 1, (int)(last - first - 1), path);
    }
}

void InterferenceMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.interference;
    const auto& grid = context.grid;
    const auto view = grid.getVisibleBounds();
    if (frame.width <= 0.0f || frame.height <= 0.0f || view.getWidth() <= 0.0f || view.getHeight() <= 0.0f)
    {
        itemCount = 0;
        return;
    }
    const int n = juce::jlimit (2, 16, s.sources);
    const int levels = juce::jlimit (1, 12, s.contourLevels);
    // Cells, wavelengths and rings are given at interface scale 1: a larger page shows the same
    // picture, not a finer one.
    const float unit = pixelUnit (frame);
    // Resolution 6 at a scale of 2 gives cells of 12 pixels.
    const float cell = (float)juce::jlimit (2, 24, s.resolution) * unit;
    buildSources (context, n, cell, view);

    const float vx = view.getX(), vy = view.getY();
    const int cols = (int)std::floor (view.getWidth() / cell),
              rows = (int)std::floor (view.getHeight() / cell);
    // The cells reach past the view's far edges so that no strip is left undrawn: a view of 100
    // with cells of 8 has cols 12, then 13 cells and 14 points, covering 104.
    const int pointColumns = cols + 2, pointRows = rows + 2;
    const int cellColumns = cols + 1;
    const bool masked = !grid.allFree;
    if (masked)
    {
        cellMask.assign ((size_t)((cellColumns * (rows + 1) + 31) / 32), 0u);
        sampleMask.assign ((size_t)((pointColumns * pointRows + 31) / 32), 0u);
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= cols; ++j)
                if (grid.contains (vx + ((float)j + 0.5f) * cell, vy + ((float)i + 0.5f) * cell))
                {
                    // The index must be row times cellColumns plus column, as the tracer computes
                    // it from the point columns less one.
                    setBit (cellMask, i * cellColumns + j);
                    // A drawn cell needs the field at all four corners, including those it shares
                    // with cells that are not drawn.
                    for (int corner : {i * pointColumns + j, i * pointColumns + j + 1,
                                       (i + 1) * pointColumns + j, (i + 1) * pointColumns + j + 1})
                        setBit (sampleMask, corner);
                }
    }
    // The item count is wave evaluations, needed points times sources, not lines drawn.
    itemCount = sampleField (vx, vy, cell, pointColumns, pointRows, masked) * n;

    // Levels are set relative to the strongest source, so the contours keep their number and
    // spread when the sound is quiet.
    float G = 0.0f;
    for (const auto& source : sources)
        G = juce::jmax (G, source.amplitude);
    const float lineWidth = juce::jlimit (0.2f, 4.0f, s.lineWidth);
    const float opacityMin = juce::jlimit (0.0f, 1.0f, s.opacityMin);
    const float opacityMax = juce::jlimit (0.0f, 1.0f, s.opacityMax);
    // A tenth of a picture pixel: the stroke raster's own straightness is half that.
    const float pixels =
        std::isfinite (frame.renderScale) && frame.renderScale > 0.0f ? frame.renderScale : 1.0f;
    tracer.straightness = 0.1f / pixels;
    // With practically no amplitude the levels would all collapse onto zero, so no contours are
    // traced.
    if (G > 0.0001f)
    {
        // Troughs from the lowest up, then crests.
        levelValues.resize ((size_t)(2 * levels));
        for (int j = 1; j <= levels; ++j)
        {
            // For three levels and a strongest amplitude of 1 the crests are at about 0.27, 0.53
            // and 0.8. The two writes below fill the array from the middle outward, which gives
            // the ascending order trace needs.
            const float level = (float)j * G * 0.8f / (float)levels;
            levelValues[(size_t)(levels - j)] = -level;
            levelValues[(size_t)(levels + j - 1)] = level;
        }
        tracer.trace (field.data(), pointColumns, pointRows, cell, {vx, vy}, levelValues,
                      masked ? cellMask.data() : nullptr, levelPaths);
        for (int j = 1; j <= levels; ++j)
        {
            const float width = j % 2 == 1 ? lineWidth : lineWidth * 0.65f;
            // A single level takes the full opacity; the ramp would otherwise divide by zero.
            const float o = opacityMin + (opacityMax - opacityMin) *
                                             (levels < 2 ? 1.0f : (float)(j - 1) / (float)(levels - 1));
            addArtPath (layers, std::move (levelPaths[(size_t)(levels + j - 1)]), width,
                        juce::jlimit (0.0f, 1.0f, o), false);
            addArtPath (layers, std::move (levelPaths[(size_t)(levels - j)]), width,
                        juce::jlimit (0.0f, 1.0f, 0.85f * o), false);
        }
    }

    // Apart from the contours on purpose of order: rings appear even when the amplitude is too low
    // for any contour.
    if (s.showSources)
    {
        juce::Path rings;
        for (const auto& source : sources)
            if (grid.contains (source.x, source.y))
            {
                // An amplitude of 0.5 gives a radius of 5 at scale 1, and a silent source still
                // shows a ring of radius 2.
                const float r = (source.amplitude * 6.0f + 2.0f) * unit;
                rings.addEllipse (source.x - r, source.y - r, 2.0f * r, 2.0f * r);
            }
        addArtPath (layers, std::move (rings), lineWidth, opacityMax, false);
    }
}
} // namespace qs::gui
