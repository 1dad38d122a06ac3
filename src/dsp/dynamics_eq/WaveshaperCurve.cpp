/*
 * Builds, edits, stores and publishes the transfer curve. Presets are computed point by point from
 * formulas, hand edits change the same points and mark the curve as custom, and the text form
 * holds edit mode, preset, handles and points together. Each change of the points ends in
 * rebuildTable(), which copies them into the published array under a spin lock and raises the
 * version. The two copy methods read the published array; the working points have no lock of their
 * own.
 */
#include "dsp/dynamics_eq/WaveshaperCurve.h"

#include "core/SizedBase64.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::dsp
{
namespace
{
struct PresetShape
{
    const char* name;
    std::vector<WaveshaperCurve::ControlPoint> handles;
};

const std::vector<PresetShape>& presetShapes()
{
    // The position in this list is the preset number: it must match the cases of shape(), and the
    // last entry must stay at customPreset (20), because setPreset() and getPresetName() index the
    // list up to there.
    static const std::vector<PresetShape> shapes = {
        {"Linear", {{-1, -1}, {1, 1}}},
        {"Soft Clip", {{-1, -0.905f}, {-0.5f, -0.635f}, {0, 0}, {0.5f, 0.635f}, {1, 0.905f}}},
        {"Hard Clip", {{-1, -0.7f}, {-0.467f, -0.7f}, {0.467f, 0.7f}, {1, 0.7f}}},
        {"Tube Warm", {{-1, -0.85f}, {-0.5f, -0.58f}, {0, 0}, {0.5f, 0.54f}, {1, 0.83f}}},
        {"Tube Drive", {{-1, -0.85f}, {-0.3f, -0.72f}, {0, 0}, {0.3f, 0.68f}, {1, 0.99f}}},
        {"Foldback", {{-1, 0}, {-0.5f, -1}, {0, 0}, {0.5f, 1}, {1, 0}}},
        {"Foldback x2",
         {{-1, 0},
          {-0.75f, 1},
          {-0.5f, 0},
          {-0.25f, -1},
          {0, 0},
          {0.25f, 1},
          {0.5f, 0},
          {0.75f, -1},
          {1, 0}}},
        {"Asymmetric", {{-1, -0.58f}, {-0.5f, -0.46f}, {0, 0}, {0.5f, 0.6f}, {1, 0.8f}}},
        {"BitCrush 4", {{-1, -1}, {1, 1}}},
        {"BitCrush 8", {{-1, -1}, {1, 1}}},
        {"Rectify", {{-1, 1}, {0, 0}, {1, 1}}},
        {"Half Rect", {{-1, 0}, {0, 0}, {1, 1}}},
        {"S-Curve", {{-1, -1}, {-0.5f, -0.5f}, {0, 0}, {0.5f, 0.5f}, {1, 1}}},
        {"Sigmoid", {{-1, -0.96f}, {-0.5f, -0.76f}, {0, 0}, {0.5f, 0.76f}, {1, 0.96f}}},
        {"Cheby 2nd", {{-1, 1}, {-0.5f, -0.5f}, {0, -1}, {0.5f, -0.5f}, {1, 1}}},
        {"Cheby 3rd", {{-1, -1}, {-0.5f, 0.5f}, {0, 0}, {0.5f, -0.5f}, {1, 1}}},
        {"West Coast",
         {{-1, 0.59f}, {-0.6f, -0.95f}, {-0.2f, 0.59f}, {0.2f, -0.59f}, {0.6f, 0.95f}, {1, -0.59f}}},
        {"Sine Fold", {{-1, -0.91f}, {-0.5f, -0.71f}, {0, 0}, {0.5f, 0.71f}, {1, 0.91f}}},
        {"Fuzz", {{-1, -0.7f}, {-0.25f, -0.55f}, {0, 0}, {0.25f, 0.7f}, {1, 0.9f}}},
        {"Soft Knee Drive", {{-1, -0.85f}, {-0.33f, -0.33f}, {0, 0}, {0.33f, 0.33f}, {1, 0.85f}}},
        {"Custom", {{-1, -1}, {1, 1}}},
    };
    return shapes;
}

float nearest (float v) noexcept
{
    return std::round (v); // halves away from zero
}

float shape (int type, float x) noexcept
{
    switch (type)
    {
    case 0:
        return x;
    case 1:
        return std::tanh (1.5f * x);
    case 2:
        return std::clamp (1.5f * x, -0.7f, 0.7f);
    case 3:
        return x >= 0.0f ? std::tanh (1.2f * x) : 0.9f * std::tanh (1.8f * x);
    case 4:
        return x >= 0.0f ? std::tanh (2.5f * x) : 0.85f * std::tanh (3.5f * x);
    case 5:
    {
        // Doubles the input and reflects it at 1 and -1 until it fits: x = 0.75 gives 1.5, then 2
        // - 1.5 = 0.5, and x = 1 comes back to 0.
        float e = 2.0f * x;
        while (std::abs (e) > 1.0f)
            e = e > 1.0f ? 2.0f - e : -2.0f - e;
        return e;
    }
    case 6:
    {
        // For inputs in -1..1 two reflections are enough: x = 1 goes 4, -2, 0. Values already in
        // range pass the remaining rounds unchanged.
        float e = 4.0f * x;
        for (int i = 0; i < 4; ++i)
            e = e > 1.0f ? 2.0f - e : (e < -1.0f ? -2.0f - e : e);
        return e;
    }
    case 7:
        return x >= 0.0f ? std::clamp (1.2f * x, 0.0f, 0.8f) : 0.6f * std::tanh (2.0f * x);
    case 8:
        return nearest (x * 16.0f * 0.5f) / 8.0f;
    case 9:
        return nearest (x * 256.0f * 0.5f) / 128.0f;
    case 10:
        return std::abs (x);
    case 11:
        return x > 0.0f ? x : 0.0f;
    case 12:
    {
        const float e = std::abs (x);
        const float s = 3.0f * e * e - 2.0f * e * e * e;
        return x < 0.0f ? -s : s;
    }
    case 13:
        return 2.0f / (std::exp (-4.0f * x) + 1.0f) - 1.0f;
    case 14:
        return std::clamp (2.0f * x * x - 1.0f, -1.0f, 1.0f);
    case 15:
        return std::clamp (4.0f * x * x * x - 3.0f * x, -1.0f, 1.0f);
    case 16:
        return std::sin (2.5f * 3.1415927f * x);
    case 17:
        return std::sin (2.0f * 1.5707964f * x);
    case 18:
    {
        // The halves saturate differently: the positive one reaches its 0.9 limit at x = 0.75 (3.6
        // / 4), the negative one its -0.7 limit near x = -0.34.
        const float e = 4.0f * x;
        if (e >= 0.0f)
        {
            const float v = 1.2f * e / (std::abs (e) + 1.0f);
            return v < 0.0f ? 0.0f : std::min (0.9f, v);
        }
        const float v = e / (0.7f * std::abs (e) + 1.0f);
        return v < -0.7f ? -0.7f : std::min (0.0f, v);
    }
    case 19:
    {
        // k is the room left above the knee at 0.33. Dividing by k inside the tanh and multiplying
        // by it outside keeps the slope at 3 across the knee, so the curve has no corner at x =
        // 0.11.
        const float k = 1.0f - 0.33f;
        const float e = 3.0f * x;
        float v = e;
        if (e > 0.33f)
            v = 0.33f + k * std::tanh ((e - 0.33f) / k);
        else if (e < -0.33f)
            v = k * std::tanh ((e + 0.33f) / k) - 0.33f;
        return std::clamp (v, -1.0f, 1.0f);
    }
    default:
        return x;
    }
}

// Layout of the stored block: one byte for the edit mode, one for the preset, two for the handle
// count with the low byte first, then x and y of each handle as floats, then the curve points as
// floats up to the end.
constexpr int headerBytes = 4;
constexpr int pointBytes = 8;

std::uint32_t readU32 (const std::uint8_t* p) noexcept
{
    return (std::uint32_t)p[0] | ((std::uint32_t)p[1] << 8) | ((std::uint32_t)p[2] << 16) |
           ((std::uint32_t)p[3] << 24);
}

float readFloat (const std::uint8_t* p) noexcept
{
    const auto bits = readU32 (p);
    float v;
    std::memcpy (&v, &bits, sizeof v);
    return v;
}

void writeFloat (std::uint8_t* p, float v) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i)
        p[i] = (std::uint8_t) (bits >> (8 * i));
}
} // namespace

WaveshaperCurve::WaveshaperCurve()
{
    setPreset (1);
}

void WaveshaperCurve::setPreset (int type)
{
    // An out-of-range type is kept as given, so getPresetName() answers Unknown for it, while the
    // curve and the handles are those of the custom preset, a straight line.
    presetType = type;
    const bool known = type >= 0 && type <= customPreset;
    const int shapeType = known ? type : customPreset;
    for (int i = 0; i < numPoints; ++i)
        points[(size_t)i] = shape (shapeType, inputOf (i));
    controlPoints = presetShapes()[(size_t)shapeType].handles;
    rebuildTable();
}

juce::String WaveshaperCurve::getPresetName (int type)
{
    if (type < 0 || type > customPreset)
        return "Unknown";
    return presetShapes()[(size_t)type].name;
}

void WaveshaperCurve::setPoint (int index, float y)
{
    if (index < 0 || index >= numPoints)
        return;
    points[(size_t)index] = std::clamp (y, -1.0f, 1.0f);
    presetType = customPreset;
    rebuildTable();
}

void WaveshaperCurve::drawLine (float x0, float y0, float x1, float y1)
{
    // Clamped before the cast, so positions beyond the range land on the end points; x = 0 gives
    // 512, and x = 0.3 gives 665.6, rounded to 666.
    const auto indexOf = [] (float x)
    { return (int)std::clamp (nearest ((x + 1.0f) * 0.5f * 1024.0f), 0.0f, 1024.0f); };
    const int i0 = indexOf (x0), i1 = indexOf (x1);
    const int lo = std::min (i0, i1), hi = std::max (i0, i1);
    const float yLo = i0 <= i1 ? y0 : y1;
    const float yHi = i0 <= i1 ? y1 : y0;
    // With both ends on one point the interpolation below would divide by zero, so the height of
    // the stroke's second end is taken.
    if (lo == hi)
        points[(size_t)lo] = std::clamp (y1, -1.0f, 1.0f);
    else
        for (int i = lo; i <= hi; ++i)
            points[(size_t)i] =
                std::clamp (yLo + (float)(i - lo) / (float)(hi - lo) * (yHi - yLo), -1.0f, 1.0f);
    presetType = customPreset;
    rebuildTable();
}

void WaveshaperCurve::smooth (int passes)
{
    for (int pass = 0; pass < passes; ++pass)
    {
        // Works on a copy so that each point is averaged from the previous pass alone. A lone 1
        // between zeros becomes 0.25, 0.5, 0.25; the two end points keep their values.
        Points next = points;
        for (int i = 1; i < numPoints - 1; ++i)
            next[(size_t)i] =
                0.25f * points[(size_t)i - 1] + 0.5f * points[(size_t)i] + 0.25f * points[(size_t)i + 1];
        points = next;
    }
    presetType = customPreset;
    rebuildTable();
}

juce::String WaveshaperCurve::toString() const
{
    const auto n = (int)std::min<size_t> (controlPoints.size(), 0xffff);
    juce::MemoryBlock block ((size_t)(headerBytes + pointBytes * n + 4 * numPoints), true);
    auto* bytes = static_cast<std::uint8_t*> (block.getData());
    bytes[0] = (std::uint8_t)editMode;
    bytes[1] = (std::uint8_t)presetType;
    bytes[2] = (std::uint8_t) (n & 0xff);
    bytes[3] = (std::uint8_t) (n >> 8);
    auto* p = bytes + headerBytes;
    for (int i = 0; i < n; ++i, p += pointBytes)
    {
        writeFloat (p, controlPoints[(size_t)i].x);
        writeFloat (p + 4, controlPoints[(size_t)i].y);
    }
    for (int i = 0; i < numPoints; ++i, p += 4)
        writeFloat (p, points[(size_t)i]);
    return block.toBase64Encoding();
}

void WaveshaperCurve::setFromString (const juce::String& text)
{
    if (text.isEmpty())
    {
        setPreset (1);
        return;
    }
    juce::MemoryBlock block;
    if (!qs::core::decodeSizedBase64 (text, block) || block.getSize() < (size_t)headerBytes)
    {
        setPreset (1);
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    const auto size = (std::int64_t)block.getSize();
    editMode = bytes[0];
    const int storedPreset = bytes[1];
    const int n = bytes[2] | (bytes[3] << 8);
    // Checked before the handles are read, so a count larger than the block can hold does not lead
    // past its end.
    if (size < headerBytes + (std::int64_t)pointBytes * n)
    {
        setPreset (1);
        return;
    }

    std::vector<ControlPoint> handles ((size_t)n);
    const auto* p = bytes + headerBytes;
    for (int i = 0; i < n; ++i, p += pointBytes)
        handles[(size_t)i] = {readFloat (p), readFloat (p + 4)};

    // The rest of the block is the curve, at whatever resolution it was stored, and p already
    // stands at its first point. Fewer than 16 points are refused in favour of the default preset.
    const auto d = (int)((size - headerBytes - (std::int64_t)pointBytes * n) / 4);
    if (d < 16)
    {
        setPreset (1);
        return;
    }
    presetType = storedPreset;
    controlPoints = std::move (handles);
    if (d == numPoints)
    {
        for (int i = 0; i < numPoints; ++i)
            points[(size_t)i] = readFloat (p + 4 * i);
    }
    else
    {
        for (int i = 0; i < numPoints; ++i)
        {
            // Maps the 1025 points onto the d stored ones by linear interpolation. With d = 257,
            // point 6 falls at 1.5, halfway between stored points 1 and 2; point 1024 falls on the
            // last one, which is taken alone because it has no right neighbour.
            const float g = (float)i * (float)(d - 1) / 1024.0f;
            const int j = (int)g;
            const float fraction = g - (float)j;
            points[(size_t)i] =
                j < d - 1 ? readFloat (p + 4 * j) * (1.0f - fraction) + readFloat (p + 4 * (j + 1)) * fraction
                          : readFloat (p + 4 * (d - 1));
        }
    }
    rebuildTable();
    if (onChange)
        onChange();
}

void WaveshaperCurve::rebuildTable()
{
    // A failed exchange writes the value it found into expected, which is why the loop sets it
    // back to 0 before the next try.
    int expected = 0;
    while (!publishLock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
        expected = 0;
    published = points;
    // Raised while the lock is held, so a reader's copy and the version it gets belong together.
    version.fetch_add (1, std::memory_order_release);
    publishLock.store (0, std::memory_order_release);
}

int WaveshaperCurve::copyPublished (float* destination) const
{
    int expected = 0;
    while (!publishLock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
        expected = 0;
    std::copy (published.begin(), published.end(), destination);
    const int read = version.load (std::memory_order_relaxed);
    publishLock.store (0, std::memory_order_release);
    return read;
}

bool WaveshaperCurve::tryCopyPublished (float* destination, int& versionRead) const noexcept
{
    int expected = 0;
    // The strong form, because with a single attempt a spurious failure of the weak one would look
    // like a held lock. On false neither output is written.
    if (!publishLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return false;
    std::copy (published.begin(), published.end(), destination);
    versionRead = version.load (std::memory_order_relaxed);
    publishLock.store (0, std::memory_order_release);
    return true;
}
} // namespace qs::dsp
