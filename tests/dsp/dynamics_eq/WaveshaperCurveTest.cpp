/*
 * Covers the shaping curve's presets, drawing edits, text form and published copy. The text
 * helpers build and take apart the binary block behind the string, so damaged blocks can be made
 * on purpose. An edit has to change the points, raise the version and reach the published copy
 * together, and the tests read these through separate calls. A text that can't be read has to
 * leave a complete soft-clip curve, not a half-loaded one.
 */
#include "dsp/dynamics_eq/WaveshaperCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using qs::dsp::WaveshaperCurve;

namespace
{
// A failed decode is reported without ending the test, so callers check the size before they index
// the block.
juce::MemoryBlock decode (const juce::String& text)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (block.fromBase64Encoding (text));
    return block;
}

// A text form: edit mode, preset, n control points claimed, the given floats after the header.
juce::String encode (std::uint8_t editMode, std::uint8_t preset, std::uint16_t claimedPoints,
                     const std::vector<float>& floats)
{
    // The claimed count is independent of the floats supplied, which lets a header promise more
    // than the block holds.
    juce::MemoryBlock block (4 + floats.size() * 4, true);
    auto* bytes = static_cast<std::uint8_t*> (block.getData());
    bytes[0] = editMode;
    bytes[1] = preset;
    // The count is stored low byte first: 600 becomes 88 and then 2, since 2 * 256 + 88 = 600.
    bytes[2] = (std::uint8_t) (claimedPoints & 0xff);
    bytes[3] = (std::uint8_t) (claimedPoints >> 8);
    std::memcpy (bytes + 4, floats.data(), floats.size() * 4); // little-endian host
    return block.toBase64Encoding();
}

// Index 512 is the centre and 0 and 1024 are the ends, so the samples cover the middle, both
// extremes and two points between.
void expectSoftClip (const WaveshaperCurve& curve)
{
    EXPECT_EQ (curve.presetType, 1);
    EXPECT_EQ (curve.controlPoints.size(), 5u);
    for (int i : {0, 300, 512, 800, 1024})
        EXPECT_FLOAT_EQ (curve.getPoints()[(size_t)i], std::tanh (1.5f * WaveshaperCurve::inputOf (i))) << i;
}

std::vector<float> published (const WaveshaperCurve& curve)
{
    // copyPublished gets a bare pointer, so the buffer must have its full size beforehand.
    std::vector<float> copy (WaveshaperCurve::numPoints);
    curve.copyPublished (copy.data());
    return copy;
}
} // namespace

TEST (WaveshaperCurve, NewCurveIsSoftClipAndItsTextFormIs4144Bytes)
{
    WaveshaperCurve curve;
    expectSoftClip (curve);
    EXPECT_EQ (curve.getVersion(), 1);
    const auto block = decode (curve.toString());
    // The size is a 4-byte header, 5 control points of 8 bytes and 1025 curve floats of 4 bytes: 4
    // + 40 + 4100.
    ASSERT_EQ (block.getSize(), 4144u);
    EXPECT_EQ ((int)block[1], 1);
    EXPECT_EQ ((int)block[2] | ((int)block[3] << 8), 5);
}

TEST (WaveshaperCurve, TextFormRoundTripsEveryFieldAndNotifies)
{
    WaveshaperCurve drawn;
    drawn.setPreset (7);
    drawn.drawLine (-0.3f, 0.9f, 0.4f, -0.2f);
    // The fields are set after the drawing call and differ from a new curve's, so a field lost in
    // the text form can't pass by matching the default.
    drawn.editMode = 1;
    drawn.controlPoints = {{-1.0f, 0.25f}, {0.5f, -0.75f}};

    WaveshaperCurve restored;
    int notified = 0;
    restored.onChange = [&] { ++notified; };
    const int versionBefore = restored.getVersion();
    restored.setFromString (drawn.toString());

    EXPECT_EQ (notified, 1);
    EXPECT_EQ (restored.getVersion(), versionBefore + 1);
    EXPECT_EQ (restored.editMode, 1);
    EXPECT_EQ (restored.presetType, WaveshaperCurve::customPreset);
    ASSERT_EQ (restored.controlPoints.size(), 2u);
    EXPECT_FLOAT_EQ (restored.controlPoints[1].y, -0.75f);
    EXPECT_EQ (restored.getPoints(), drawn.getPoints());
    EXPECT_EQ (published (restored), std::vector<float> (drawn.getPoints().begin(), drawn.getPoints().end()));
}

TEST (WaveshaperCurve, UnreadableTextsSelectSoftClip)
{
    const std::vector<float> tooFewPoints (15, 0.5f);
    struct Case
    {
        const char* what;
        juce::String text;
        int editModeAfter; // byte 0 is taken once the header could be read
    };
    juce::MemoryBlock three (3, true);
    // JUCE's own base64 form starts with the byte count and a dot, which "abcdef" lacks. In the
    // fourth case 600 points need 4800 bytes, but 4100 follow the header.
    const Case cases[] = {
        {"empty text", {}, 0},
        {"no byte count", "abcdef", 0},
        {"3-byte block", three.toBase64Encoding(), 0},
        {"header promises more points", encode (1, 9, 600, std::vector<float> (1025, 0.1f)), 1},
        {"fewer than 16 curve floats", encode (1, 9, 0, tooFewPoints), 1},
    };
    for (const auto& c : cases)
    {
        WaveshaperCurve curve;
        // Starting from another preset proves that the soft clip comes from the failed load. The
        // callback is attached afterwards, so this call isn't counted.
        curve.setPreset (0);
        int notified = 0;
        curve.onChange = [&] { ++notified; };
        curve.setFromString (c.text);
        SCOPED_TRACE (c.what);
        expectSoftClip (curve);
        EXPECT_EQ (curve.editMode, c.editModeAfter);
        EXPECT_EQ (notified, 0);
        // The fallback is published although onChange stays silent.
        EXPECT_EQ (published (curve)[1024], std::tanh (1.5f));
    }
}

TEST (WaveshaperCurve, ShortCurveIsStretchedTo1025Points)
{
    std::vector<float> stored (513);
    // The 512 stored intervals spread over 1024, so output index i reads stored position i / 2.
    // Index 513 falls at 256.5, midway between two stored values.
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = 0.002f * (float)i - 0.3f;
    WaveshaperCurve curve;
    curve.setFromString (encode (0, 20, 0, stored));
    EXPECT_FLOAT_EQ (curve.getPoints()[1024], stored[512]);
    EXPECT_FLOAT_EQ (curve.getPoints()[512], stored[256]);
    EXPECT_NEAR (curve.getPoints()[513], (stored[256] + stored[257]) * 0.5f, 1e-6f);
}

TEST (WaveshaperCurve, EditsChangeTheRightPointsAndPublish)
{
    WaveshaperCurve curve;
    curve.setPreset (1);
    auto before = curve.getPoints();
    // A line without width touches a single point, (0.2 + 1) * 512 = 614.4, rounded to 614, and
    // its end height wins.
    curve.drawLine (0.2f, 0.5f, 0.2f, 0.9f);
    int changed = 0;
    for (int i = 0; i < WaveshaperCurve::numPoints; ++i)
        changed += curve.getPoints()[(size_t)i] != before[(size_t)i] ? 1 : 0;
    EXPECT_EQ (changed, 1);
    EXPECT_FLOAT_EQ (curve.getPoints()[614], 0.9f);
    EXPECT_EQ (curve.presetType, WaveshaperCurve::customPreset);

    // Drawing from right to left has to give the same straight line as drawing from left to right.
    curve.drawLine (1.0f, 1.0f, -1.0f, -1.0f);
    for (int i : {0, 100, 512, 1000, 1024})
        EXPECT_NEAR (curve.getPoints()[(size_t)i], WaveshaperCurve::inputOf (i), 1e-6f);

    const int version = curve.getVersion();
    // The last valid index is 1024, so this is ignored and the version stays put.
    curve.setPoint (1025, 0.3f);
    EXPECT_EQ (curve.getVersion(), version);
    curve.setPoint (3, 7.0f);
    EXPECT_FLOAT_EQ (published (curve)[3], 1.0f);

    curve.setPreset (4);
    before = curve.getPoints();
    curve.smooth (0);
    EXPECT_EQ (curve.getPoints(), before);
    EXPECT_EQ (curve.presetType, WaveshaperCurve::customPreset);
    // The three counted edits are the clamped setPoint, setPreset and smooth(0), which counts and
    // marks the curve custom though no point moves.
    EXPECT_EQ (curve.getVersion(), version + 3);
}

TEST (WaveshaperCurve, PresetsFollowTheirShapes)
{
    struct Case
    {
        int type;
        const char* name;
        float x, y;
    };
    const Case cases[] = {
        {0, "Linear", -0.5f, -0.5f},       {2, "Hard Clip", 0.75f, 0.7f},
        {5, "Foldback", 0.75f, 0.5f},      {6, "Foldback x2", 0.375f, 0.5f},
        {8, "BitCrush 4", 0.1875f, 0.25f}, {10, "Rectify", -0.25f, 0.25f},
        {11, "Half Rect", -0.5f, 0.0f},    {12, "S-Curve", -0.5f, -0.5f},
        {14, "Cheby 2nd", 0.0f, -1.0f},    {15, "Cheby 3rd", 0.5f, -1.0f},
        {18, "Fuzz", -1.0f, -0.7f},        {19, "Soft Knee Drive", 0.0f, 0.0f},
        {25, "Unknown", 0.25f, 0.25f},
    };
    for (const auto& c : cases)
    {
        WaveshaperCurve curve;
        curve.setPreset (c.type);
        // The inputs are chosen to fall exactly on table points, for example 0.1875 on index 608,
        // so no interpolation error enters. Type 25 has no shape of its own: it reads as linear
        // here but keeps its number.
        const int index = (int)std::lround ((c.x + 1.0f) * 512.0f);
        EXPECT_NEAR (curve.getPoints()[(size_t)index], c.y, 1e-6f) << c.name;
        EXPECT_EQ (WaveshaperCurve::getPresetName (c.type), juce::String (c.name));
        EXPECT_EQ (curve.presetType, c.type);
    }
}
