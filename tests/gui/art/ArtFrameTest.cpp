// The art frame's tick clock, its worker's motion block and its painting.
#include "gui/art/ArtFrame.h"
#include "gui/art/FlowNoise.h"
#include "support/StubArtMode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace qs::gui;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// The six parameter sums as the weights give them.
std::array<float, 6> parameterSums (const std::vector<float>& values)
{
    // The braces zero the six sums. The loop below adds into them, so an empty list leaves every
    // one at 0.
    std::array<float, 6> S{};
    for (size_t n = 0; n < values.size(); ++n)
    {
        // A value's weight depends on its index, so reordering the same values changes the sums.
        // At index 0 the first weight is sin 0 = 0: the single value 0.7 adds nothing to S[0] but
        // gives S[1] = 0.7 x sin 1.7, about 0.694.
        const float i = (float)n;
        const float w[6] = {std::sin (0.13f * i),        std::sin (0.17f * i + 1.7f),
                            std::cos (0.11f * i + 3.1f), std::sin (0.19f * i + 4.8f),
                            std::cos (0.23f * i + 6.2f), std::sin (0.07f * i + 7.9f)};
        for (int k = 0; k < 6; ++k)
            S[(size_t)k] += w[k] * values[n];
    }
    // Dividing by the root of the count keeps long lists comparable with short ones: forty values
    // divide by about 6.32. An empty list divides by 1, since 0 / 0 would make every expected
    // value NaN.
    const float norm = values.empty() ? 1.0f : std::sqrt ((float)values.size());
    for (auto& x : S)
        x /= norm;
    return S;
}

// A mode that fills the page and hands over a motion block the test sets.
class MotionMode final : public qs::test::StubArtMode
{
public:
    MotionMode() : StubArtMode ("motion", "Motion") {}
    void render (const ArtRenderContext& context, ArtLayerList& layers) override
    {
        // One vertical line down the middle.
        const auto bounds = context.frame.getBounds();
        juce::Path p;
        p.startNewSubPath (bounds.getCentreX(), bounds.getY());
        p.lineTo (bounds.getCentreX(), bounds.getBottom());
        addArtPath (layers, std::move (p), 2.0f, 1.0f, false);
    }
    // The pointer goes to the member itself, so the mode must outlive any use of the block. Null
    // stands for a mode without motion, a case the renderer test covers separately.
    ArtMotion* getMotion (ArtSettings&) override { return withMotion ? &motion : nullptr; }

    ArtMotion motion;
    bool withMotion = true;
};

// The rightmost column of an image that holds any ink (alpha above a trace), or -1.
int lastInkedColumn (const juce::Image& image)
{
    // Scanning from the right lets the first hit end the search. The threshold of 16 out of 255
    // skips the faintest antialiased fringe, which would otherwise shift the result by a column.
    for (int x = image.getWidth() - 1; x >= 0; --x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 16)
                return x;
    return -1;
}
} // namespace

TEST (ArtFramePaint, TextWiderThanItsAreaRunsPastItUncut)
{
    const juce::String text = "Feedback Delay Time";
    const juce::Font font (20.0f);
    const float fullWidth = font.getStringWidthFloat (text);
    const juce::Rectangle<float> area (10.0f, 10.0f, 60.0f, 30.0f);
    // The text must be much wider than the 60 px area, or the ink checks below could pass even for
    // a line that was cut or squeezed.
    ASSERT_GT (fullWidth, 2.0f * area.getWidth());

    ArtFrame frame;
    addArtText (frame.layers, text, 20.0f, area, juce::Justification::centredLeft, 1.0f);
    ASSERT_EQ (frame.layers.size(), 1u);
    // The image starts cleared to transparent, so any alpha found later comes from the text. Its
    // 400 px must hold the full line, or the image edge would cut it.
    juce::Image image (juce::Image::ARGB, 400, 50, true, juce::SoftwareImageType());
    {
        // The inner scope ends the graphics context before the pixels are read.
        juce::Graphics g (image);
        paintArtFrame (g, frame, juce::Colours::white, font);
    }
    // The whole line is drawn: ink reaches close to the text's own end, far past the area's.
    const int last = lastInkedColumn (image);
    // The area ends at x = 70, so the ink has to pass column 90.
    EXPECT_GT (last, (int)area.getRight() + 20);
    EXPECT_GT ((float)last, area.getX() + fullWidth - 8.0f);

    // No "..." in place of the tail: the drawn pixels are those of the full line.
    juce::Image reference (juce::Image::ARGB, 400, 50, true, juce::SoftwareImageType());
    {
        juce::Graphics g (reference);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (
            text, (int)area.getX(),
            juce::roundToInt (area.getCentreY() + (font.getAscent() - font.getDescent()) / 2.0f));
    }
    // The reference is placed on a whole-pixel x and a rounded baseline, so antialiasing may move
    // the last column by one.
    EXPECT_NEAR (lastInkedColumn (reference), last, 1);
}

// Checks a single first tick against formulas recomputed here, with a fresh clock and input for
// each list. The influences and bases are all set to non-neutral numbers, so a dropped factor or
// offset shows up.
TEST (ArtFrameClock, ParameterSumsSetTheTargetsAndTheSignature)
{
    struct Case
    {
        std::vector<float> values;
    };
    const Case cases[] = {{{}},
                          {{0.7f}},
                          {{0.2f, 0.9f, 0.4f}},
                          {std::vector<float> (40, 1.0f)},
                          {{0.0f, 1.0f, 0.5f, 0.25f, 0.75f, 0.1f, 0.6f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.values.size());
        ArtSettings s;
        s.positionInfluence = 0.5f;
        s.baseOffsetX = 11.0f;
        s.baseOffsetY = -3.0f;
        s.scaleInfluence = 0.8f;
        s.baseScale = 1.5f;
        s.rotationInfluence = 0.3f;
        s.baseRotation = 90.0f;
        ArtFrameClock clock;
        ArtFrameInput f;
        clock.tick (f, 0.3, c.values, s);
        const auto S = parameterSums (c.values);
        // With no values S[0] is 0 and the target is the bare offset of 11; the influence scales
        // the sum's part but not the offset.
        EXPECT_NEAR (f.targetX, 600.0f * S[0] * 0.5f + 11.0f, 1.0e-3f);
        EXPECT_NEAR (f.targetY, 600.0f * S[1] * 0.5f - 3.0f, 1.0e-3f);
        // The first tick takes its targets at once.
        EXPECT_FLOAT_EQ (f.offsetX, f.targetX);
        // A sum of 0 is neutral: 0.35 + 0.65 - 1 = 0, so the influence has nothing to scale and
        // the zoom is the base 1.5.
        EXPECT_NEAR (f.zoom, (((0.35f + 0.65f * (S[2] + 1.0f)) - 1.0f) * 0.8f + 1.0f) * 1.5f, 1.0e-5f);
        // The base rotation is given in degrees and the result is in radians: 90 becomes pi / 2.
        EXPECT_NEAR (f.rotation, 2.0f * S[3] * 0.3f + pi / 2.0f, 1.0e-5f);
        EXPECT_NEAR (f.cosRotation, std::cos (f.rotation), 1.0e-6f);
        EXPECT_NEAR (f.fieldSpread, 0.15f + 0.6f * (S[4] + 1.0f), 1.0e-5f);
        EXPECT_NEAR (f.fieldDetail, 0.5f + 0.45f * (S[5] + 1.0f), 1.0e-5f);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR (f.rawSignature[k], 0.5f + 0.5f * std::sin (pi * S[(size_t)k]), 1.0e-5f) << k;
        // The last two signature slots hold the mean and the root mean square. For 0.2, 0.9, 0.4
        // they are 0.5 and sqrt (1.01 / 3), about 0.580.
        float mean = 0.0f, square = 0.0f;
        for (float v : c.values)
        {
            mean += v;
            square += v * v;
        }
        const float count = (float)juce::jmax<size_t> (1, c.values.size());
        EXPECT_NEAR (f.rawSignature[6], mean / count, 1.0e-5f);
        EXPECT_NEAR (f.rawSignature[7], std::sqrt (square / count), 1.0e-5f);
        // Exact equality is meant here: on the first tick the signature equals the raw one without
        // any smoothing.
        EXPECT_EQ (f.signature[7], f.rawSignature[7]);
    }
}

TEST (ArtFrameClock, ValuesThatMoveOrComeBackAreSummedAfresh)
{
    // Values at rest are not summed again: each tick's signature must still be that of its own
    // values, whatever came before.
    const std::vector<std::vector<float>> ticks = {{0.2f, 0.9f, 0.4f},
                                                   {0.2f, 0.9f, 0.4f},
                                                   {0.2f, 0.1f, 0.4f},
                                                   {0.2f, 0.1f, 0.4f},
                                                   {0.2f, 0.9f, 0.4f},
                                                   {0.2f, 0.9f},
                                                   {0.2f, 0.9f, 0.4f, 0.0f},
                                                   {},
                                                   {0.5f}};
    // One clock and one input serve the whole sequence, so a sum kept from an earlier tick would
    // show up. The list changes in place, goes back, shrinks, grows and empties. The appended 0.0
    // adds nothing to the weighted sums, yet it changes the divisor from sqrt 3 to 2, so a change
    // of length alone must count.
    ArtSettings s;
    ArtFrameClock clock;
    ArtFrameInput f;
    for (size_t t = 0; t < ticks.size(); ++t)
    {
        SCOPED_TRACE (t);
        clock.tick (f, 0.04, ticks[t], s);
        const auto S = parameterSums (ticks[t]);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR (f.rawSignature[k], 0.5f + 0.5f * std::sin (pi * S[(size_t)k]), 1.0e-5f) << k;
        float mean = 0.0f;
        for (float v : ticks[t])
            mean += v;
        EXPECT_NEAR (f.rawSignature[6], ticks[t].empty() ? 0.0f : mean / (float)ticks[t].size(), 1.0e-6f);
    }
}

TEST (ArtFrameClock, FirstTickCountsAFifthOfATenthThenSmoothsByTheInterval)
{
    ArtSettings s;
    ArtFrameClock clock;
    ArtFrameInput f;
    // A lone 0 makes every sum 0, which gives the later cases a known start to move away from.
    clock.tick (f, 7.0, {0.0f}, s); // the interval of the first tick is not used
    EXPECT_TRUE (clock.hasTicked());
    EXPECT_FLOAT_EQ (f.dt, 0.05f);
    EXPECT_FLOAT_EQ (f.time, 0.45f * 0.05f);
    EXPECT_FLOAT_EQ (f.slowTime, 0.18f * 0.05f);
    EXPECT_EQ (f.frameCounter, 1);

    struct Case
    {
        double interval;
        float dt, ratio; // the interval in units of 0.04 s the smoothing uses
    };
    // The two expected columns part at the extremes. An interval of 2 s gives a dt capped at 0.5
    // but a smoothing ratio of 50; zero and negative intervals give a dt of 0.001 but a ratio of
    // 1.
    const Case cases[] = {{0.1, 0.1f, 2.5f},   {0.04, 0.04f, 1.0f},  {0.0400000005, 0.04f, 1.0f},
                          {0.0, 0.001f, 1.0f}, {-1.0, 0.001f, 1.0f}, {0.02, 0.02f, 0.5f},
                          {2.0, 0.5f, 50.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.interval);
        // Copies of the input and the clock let each case be the second tick after the same first
        // one, so the cases do not affect each other and the counter reads 2 each time.
        ArtFrameInput g = f;
        const float before = g.targetX;
        ArtFrameClock next = clock;
        next.tick (g, c.interval, {1.0f, 1.0f}, s);
        // If the target stood still, the smoothing check below would hold for any factor and prove
        // nothing.
        ASSERT_NE (g.targetX, before);
        // The share of the way covered in one tick: 0.04 at a ratio of 1, about 0.097 at 2.5 and
        // about 0.87 at 50. Starting from targetX is right because the first tick put the offset
        // on its target.
        const float a = 1.0f - std::pow (0.96f, c.ratio);
        EXPECT_NEAR (g.offsetX, before + (g.targetX - before) * a, 1.0e-3f);
        EXPECT_FLOAT_EQ (g.dt, c.dt);
        EXPECT_EQ (g.frameCounter, 2);
        if (c.interval > 0.0)
        {
            // The time follows the interval itself and not the capped dt: 2 s moves it by 0.9,
            // where a dt of 0.5 would give 0.225.
            EXPECT_NEAR (g.time - f.time, 0.45f * (float)c.interval, 1.0e-5f);
        }
    }
}

TEST (ArtFrameClock, ClocksLoseAThousandWhenTheyPassIt)
{
    ArtSettings s;
    ArtFrameClock clock;
    ArtFrameInput f;
    clock.tick (f, 0.05, {}, s);
    // The running times live in the input and the tick adds to them, so writing them here sets up
    // the wrap without thousands of ticks.
    f.time = 999.99f;
    f.slowTime = 999.99f;
    clock.tick (f, 0.1, {}, s);
    // 999.99 + 0.045 = 1000.035, which leaves 0.035: the excess is kept rather than reset to 0.
    // The tolerance allows for the coarse float steps near 1000.
    EXPECT_NEAR (f.time, 999.99f + 0.045f - 1000.0f, 1.0e-3f);
    EXPECT_NEAR (f.slowTime, 999.99f + 0.018f - 1000.0f, 1.0e-3f);
    f.time = 999.0f;
    clock.tick (f, 0.1, {}, s);
    EXPECT_NEAR (f.time, 999.045f, 1.0e-3f); // below 1000: kept
}

TEST (ArtFrameClock, PivotFollowsItsMode)
{
    ArtSettings s;
    s.pivotX = 5.0f;
    s.pivotY = 7.0f;
    ArtFrameClock clock;
    ArtFrameInput f;
    f.x = 10.0f;
    f.y = 20.0f;
    f.width = 400.0f;
    f.height = 300.0f;
    // This tick uses up the first-tick rule, so each mode below is tested on an ordinary tick.
    clock.tick (f, 0.05, {}, s);
    f.time = 12.3f;
    for (int mode = 0; mode <= 4; ++mode)
    {
        s.pivotMode = mode;
        ArtFrameInput g = f;
        ArtFrameClock next = clock;
        next.tick (g, 0.04, {}, s);
        // The seed comes from the time after the tick: 12.3 + 0.45 x 0.04 = 12.318 gives 1231.
        // Reading the time before the tick would give another seed and other random pivots.
        const auto n = (std::uint32_t) (int)(100.0f * g.time);
        // Indexed by pivot mode: the origin, the area's centre (10 + 400 / 2 = 210), the area's
        // corner plus the set pivot, a random point in the area, and a random point in a fixed
        // 1920 x 1080 space that ignores the area. The y axis hashes n + 1000 so that it does not
        // repeat x.
        const juce::Point<float> expected[] = {
            {0.0f, 0.0f},
            {210.0f, 170.0f},
            {15.0f, 27.0f},
            {10.0f + hashToUnit (n) * 400.0f, 20.0f + hashToUnit (n + 1000) * 300.0f},
            {hashToUnit (n) * 1920.0f, hashToUnit (n + 1000) * 1080.0f}};
        EXPECT_NEAR (g.pivotX, expected[mode].x, 1.0e-3f) << mode;
        EXPECT_NEAR (g.pivotY, expected[mode].y, 1.0e-3f) << mode;
    }
}

namespace
{
// The worker's steps for a one-mode set, with the analyser's level as the only sound.
struct MotionRig
{
    MotionRig()
    {
        auto owned = std::make_unique<MotionMode>();
        // The raw pointer is taken before ownership moves into the set. It stays valid as long as
        // the set holds the mode, and lets a test change the motion after construction.
        mode = owned.get();
        modes.push_back (std::move (owned));
        noise.reset();
        input.x = 0.0f;
        input.y = 0.0f;
        input.width = 800.0f;
        input.height = 600.0f;
        input.dt = 0.5f;
        // Only the top-left corner is free: the visible centre is not the page's.
        input.freeRectangles.add ({0, 0, 200, 100});
        input.coverageKnown = true;
    }

    // The assertion macro returns from its function without a value, so this helper has to be
    // void. A failed frame ends the loop here but does not stop the calling test.
    void renderFrames (float level, int count = 4)
    {
        analyser.setFallbackLevel (level);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (renderer.renderFrame (input, modes, noise, analyser, frame));
    }

    FlowNoise noise;
    ArtModeSet modes;
    MotionMode* mode = nullptr;
    ArtAudioAnalyser analyser;
    ArtFrameRenderer renderer;
    ArtFrameInput input;
    ArtFrame frame;
};
} // namespace

TEST (ArtFrameRenderer, MotionBlockWeighsOpacityAtSilenceAndMovesWithTheLevel)
{
    // Silence: m = 0, the picture stands still, but the pulse still dims it.
    MotionRig silent;
    // The amount comes first, the pulse fifth and the thickness last. All the movements are
    // non-zero, so the neutral results below come from the silence and not from the block; 1 - 0.8
    // x 0.5 leaves an opacity of 0.6.
    silent.mode->motion = {0.8f, 1.0f, 1.0f, 1.0f, 0.5f, 1.0f};
    silent.renderFrames (0.0f);
    EXPECT_FLOAT_EQ (silent.frame.opacityFactor, 1.0f - 0.8f * 0.5f);
    EXPECT_TRUE (silent.frame.transform.isIdentity());
    EXPECT_EQ (silent.frame.scaleFactor, 1.0f);
    EXPECT_EQ (silent.frame.thicknessFactor, 1.0f);

    // Without a block: everything 1 and no transform.
    MotionRig none;
    none.mode->withMotion = false;
    none.renderFrames (1.0f);
    EXPECT_EQ (none.frame.opacityFactor, 1.0f);
    EXPECT_TRUE (none.frame.transform.isIdentity());

    // Full level (the smoothed level reaches 1 within a few half-second frames): m = amount.
    struct Case
    {
        ArtMotion motion;
    };
    const Case cases[] = {{{0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
                          {{1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f}},
                          {{0.6f, -0.5f, 0.7f, 1.0f, 1.0f, 0.0f}},
                          {{0.25f, 0.0f, 0.0f, -2.0f, 0.0f, 2.0f}}};
    for (const auto& c : cases)
    {
        MotionRig rig;
        rig.mode->motion = c.motion;
        rig.renderFrames (1.0f);
        const auto& mo = c.motion;
        const float m = mo.amount;
        // The first case has an amount of 0.5 and a scale of 1, so k = 1.2. The third has a
        // negative scale and shrinks the picture: 1 - 0.4 x 0.6 x 0.5 = 0.88.
        const float k = 1.0f + 0.4f * m * mo.scale, turn = 0.4f * m * mo.rotate;
        const juce::Point<float> shift (60.0f * m * mo.move * 0.87f, 60.0f * m * mo.move * 0.5f);
        const auto centre = rig.renderer.getGrid().getVisibleBounds().getCentre();
        // Guards the checks below: if both centres were the same, scaling about the wrong one
        // would go unnoticed.
        ASSERT_LT (centre.x, 300.0f); // the free corner's, not the page's 400
        SCOPED_TRACE (m);
        EXPECT_NEAR (rig.frame.scaleFactor, k, 1.0e-4f);
        EXPECT_NEAR (rig.frame.thicknessFactor, 1.0f + 2.0f * m * mo.thickness, 1.0e-4f);
        // At full level the pulse gives back what it takes, so the opacity returns to 1; the third
        // case, with a pulse of 1, is the one that tests this.
        EXPECT_NEAR (rig.frame.opacityFactor, 1.0f - m * mo.pulse + m * mo.pulse, 1.0e-4f);
        // The visible centre goes only by the move; a point 10 px right of it turns and scales about it.
        auto p = centre;
        rig.frame.transform.transformPoint (p.x, p.y);
        EXPECT_NEAR (p.x, centre.x + shift.x, 1.0e-2f);
        EXPECT_NEAR (p.y, centre.y + shift.y, 1.0e-2f);
        // The centre alone cannot reveal scale or rotation, since it is their fixed point. The
        // second point can: in the first case it ends 12 px from the moved centre instead of 10.
        auto q = centre + juce::Point<float> (10.0f, 0.0f);
        rig.frame.transform.transformPoint (q.x, q.y);
        EXPECT_NEAR (q.x, centre.x + shift.x + 10.0f * k * std::cos (turn), 1.0e-2f);
        EXPECT_NEAR (q.y, centre.y + shift.y + 10.0f * k * std::sin (turn), 1.0e-2f);
    }
}

TEST (ArtFrameRenderer, TheFinishDrawsStrokesAtTheThicknessOverTheScale)
{
    // Ink columns of the middle row of the finished picture: the 2 px line times thickness / scale.
    const auto lineWidth = [] (ArtMotion motion)
    {
        // A new rig for each motion starts the smoothed level afresh, so one measurement cannot
        // leak into the next.
        MotionRig rig;
        // The whole page has to be drawable here, because the measured line runs down its middle,
        // outside the free corner.
        rig.input.freeRectangles.clear();
        rig.input.coverageKnown = false;
        // A slight vignette is enough to call for the finish, which is expected to leave one image
        // layer, and dims the line too little to upset the brightness count.
        rig.input.finish.vignette = 0.05f;
        rig.mode->motion = motion;
        rig.renderFrames (1.0f);
        const auto& layers = rig.frame.layers;
        // -1 lies outside every accepted range below, so a picture without the single image layer
        // fails the test instead of being measured.
        if (layers.size() != 1 || !layers[0].isImage())
            return -1;
        const auto& image = layers[0].image;
        int columns = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, image.getHeight() / 2).getPerceivedBrightness() > 0.25f)
                ++columns;
        return columns;
    };
    EXPECT_NEAR (lineWidth ({1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}), 2, 1);
    EXPECT_NEAR (lineWidth ({1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}), 6, 1);  // thickness factor 3
    // The scale of 1.5 divides the thickness factor 3 down to 2, and 2 x 2 px makes 4 columns.
    EXPECT_NEAR (lineWidth ({1.0f, 1.25f, 0.0f, 0.0f, 0.0f, 1.0f}), 4, 1); // 3 / (1 + 0.4 x 1.25)
}
