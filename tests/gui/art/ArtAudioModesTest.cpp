// The modes drawn from the sound: Spectral Terrain, Pitch Spiral, Strange Attractor, Interference
// Recurrence Plot and Phase Portrait, fed with synthetic features.
#include "gui/art/AttractorMode.h"
#include "gui/art/InterferenceMode.h"
#include "gui/art/PitchSpiralMode.h"
#include "gui/art/PortraitMode.h"
#include "gui/art/RecurrenceMode.h"
#include "gui/art/SpectralTerrainMode.h"
#include "support/ArtModeRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qs::gui;

namespace
{
// Fixes the frame step at a thirtieth of a second, so row timers and envelopes advance by a known
// amount per render. A test that needs another step sets frame.dt before it calls render.
struct AudioModeRig : qs::test::ArtModeRig
{
    AudioModeRig (float width = 800, float height = 600) : ArtModeRig (width, height)
    {
        frame.dt = 1.0f / 30.0f;
    }

    // Without reset, a call carries on from the state the mode kept from the previous frame; that
    // is how the tests below age histories, echoes and envelopes.
    ArtLayerList render (int index, bool reset = false, bool fullyCovered = false)
    {
        return renderMode (index, reset, fullyCovered);
    }

    // A sine of the given period in samples, at amplitude 0.5, in the analysed waveform.
    void playSine (float period)
    {
        features.valid = 1;
        features.level = 0.5f;
        for (int i = 0; i < 512; ++i)
            features.wave[i] = 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float)i / period);
    }
};

// The points should be finite, since a NaN makes the extent meaningless; the map test checks each
// point before it calls this.
juce::Rectangle<float> boundsOf (const std::vector<juce::Point<float>>& points)
{
    return juce::Rectangle<float>::findAreaContainingPoints (points.data(), (int)points.size());
}

// Each index goes with the class named in the matching rig.mode call, so a change in the order of
// the modes has to be repeated here.
constexpr int terrain = 6, spiral = 7, attractor = 8, interference = 9, recurrence = 10, portrait = 11;
} // namespace

TEST (SpectralTerrainMode, RowsArriveOnTheirOwnClockAtMostFourAFrame)
{
    struct Case
    {
        float speed, dt;
        int rows;
    };
    // At Speed 1 one row per 40 ms; a long frame counts for at most four intervals.
    for (const auto& c : {Case{3.0f, 0.5f, 4}, Case{1.0f, 0.5f, 4}, Case{1.0f, 0.1f, 2}, Case{1.0f, 0.0f, 0}})
    {
        AudioModeRig rig;
        auto& mode = rig.mode<SpectralTerrainMode> (terrain);
        rig.frame.settings.terrain.speed = c.speed;
        rig.frame.dt = c.dt;
        rig.render (terrain, true);
        EXPECT_EQ (mode.getPushedRows(), c.rows) << c.speed << " " << c.dt;
        // The index starts at 0 after a reset, and four pushes are too few to wrap round the 40
        // rows, so here it equals the number of rows pushed.
        EXPECT_EQ (mode.getWriteIndex(), c.rows) << c.speed << " " << c.dt;
        // The whole grid of 3840 samples is counted, even in the case where no row was pushed.
        EXPECT_EQ (mode.getLastItemCount(), 40 * 96);
    }
}

TEST (SpectralTerrainMode, AColumnsChangeClearsTheHistoryAndKeepsTheRowTimer)
{
    AudioModeRig rig;
    auto& mode = rig.mode<SpectralTerrainMode> (terrain);
    rig.playSine (20.0f);
    for (auto& v : rig.features.spectrum)
        v = 0.8f;
    rig.frame.dt = 0.05f; // 1.25 rows: one pushed, a quarter left over
    // Five frames of 1.25 rows make 6.25: six rows are pushed and a quarter is left on the timer,
    // so the phase compared below is not simply zero.
    for (int i = 0; i < 5; ++i)
        rig.render (terrain, i == 0);
    const float phase = mode.getRowPhase();
    // Shows that the history held real values before the change; without this, the all-zero check
    // further down would prove nothing.
    EXPECT_GT (*std::max_element (mode.getHistory().begin(), mode.getHistory().end()), 0.5f);

    rig.frame.settings.terrain.columns = 128;
    // With no time passing, no row is pushed in the frame that changes the columns. A new row
    // would put values into the cleared history and move the phase.
    rig.frame.dt = 0.0f;
    rig.render (terrain);
    EXPECT_EQ (mode.getHistory().size(), (size_t)(40 * 128));
    EXPECT_EQ (*std::max_element (mode.getHistory().begin(), mode.getHistory().end()), 0.0f);
    EXPECT_FLOAT_EQ (mode.getRowPhase(), phase);
    EXPECT_EQ (mode.getLastItemCount(), 40 * 128);
}

TEST (SpectralTerrainMode, ColumnsReadTheSpectrumLogSpacedOrFoldedAboutTheCentre)
{
    for (bool mirror : {false, true})
    {
        AudioModeRig rig;
        auto& mode = rig.mode<SpectralTerrainMode> (terrain);
        rig.features.valid = 1;
        // A ramp makes each value tell its own position: a reading of v came from bin 255 v.
        for (int i = 0; i < 256; ++i)
            rig.features.spectrum[i] = (float)i / 255.0f;
        auto& t = rig.frame.settings.terrain;
        // Without smoothing the row holds the plain readings, not a blend that would miss the
        // narrow tolerance.
        t.smoothing = 0.0f;
        t.mirror = mirror;
        // Exactly one 40 ms interval, so a single row is pushed.
        rig.frame.dt = 0.04f;
        rig.render (terrain, true);
        // The write index names the row written last, not the next free one, so it can be used
        // directly to find the newest row.
        const int newest = mode.getWriteIndex();
        const float* row = mode.getHistory().data() + newest * 96;
        // Inside the tapered ends, column i reads bin 255 i / 95, or the folded position.
        for (int i : {6, 20, 47, 48, 70, 89})
        {
            const float d = (float)i / 95.0f;
            // Column 20 has d = 0.2105 and reads that value unfolded, or |0.421 - 1| = 0.579 when
            // mirrored. Columns 47 and 48 lie either side of the centre and both fold to 1/95.
            EXPECT_NEAR (row[i], mirror ? std::abs (2.0f * d - 1.0f) : d, 0.002f) << mirror << " " << i;
        }
        // The taper brings both ends to exactly zero. The ramp alone would give 1 in the last
        // column, and in both end columns when mirrored.
        EXPECT_EQ (row[0], 0.0f);
        EXPECT_EQ (row[95], 0.0f);
    }
}

TEST (SpectralTerrainMode, DrawsRowsFrontToBackAndNothingOnAnEmptyOrCoveredPage)
{
    AudioModeRig rig;
    rig.frame.settings.terrain.perspective = 0.0f;
    rig.frame.settings.terrain.fill = 0.0f;
    rig.frame.settings.terrain.decay = 0.0f;
    const auto layers = rig.render (terrain, true);
    // Flat rows, evenly spaced at full width between the front and the back baselines; the
    // newest row is still growing in (weight J) and the rest fully drawn.
    ASSERT_GE (layers.size(), 38u);
    for (const auto& layer : layers)
    {
        EXPECT_FALSE (layer.filled);
        EXPECT_NEAR (layer.path.getBounds().getWidth(), 800.0f, 0.01f);
    }
    // The front row comes first in the list and lies lowest on the page, and y grows downwards, so
    // its top has the larger y.
    EXPECT_GT (layers.front().path.getBounds().getY(), layers.back().path.getBounds().getY());
    // The last of 40 rows has its baseline at 582 - 421.2 = 160.8 px. The bounds give the top of
    // the path and not its baseline, hence the 25 px of tolerance.
    EXPECT_NEAR (layers.back().path.getBounds().getY(),
                 600.0f * 0.97f - 39.0f / 40.0f * (0.97f - 0.25f) * 600.0f, 25.0f);

    rig.frame.settings.terrain.fill = 0.5f;
    const auto filled = rig.render (terrain);
    EXPECT_GT (filled.size(), layers.size());
    // The history still holds its rows here, so the empty result comes from the covered page
    // alone.
    EXPECT_TRUE (rig.render (terrain, false, true).empty());

    AudioModeRig empty (0, 400);
    EXPECT_TRUE (empty.render (terrain, true).empty());
    EXPECT_EQ (empty.modes[terrain]->getLastItemCount(), 0);
}

TEST (PitchSpiralMode, CountsGeometryAndPointsCAtTheTop)
{
    AudioModeRig rig;
    auto& mode = rig.mode<PitchSpiralMode> (spiral);
    EXPECT_FALSE (rig.render (spiral, true).empty());
    // 7 turns of 120 points, the closing one, and the 256 bins.
    EXPECT_EQ (mode.getLastItemCount(), 1097);
    // Class k lies k/12 of a turn clockwise from the top. Class 0 gives (0, -1), which is up
    // because y grows downwards, and class 9 gives 270 degrees, (-1, 0).
    const auto c = mode.getPitchClassDirection (0);
    EXPECT_NEAR (c.x, 0.0f, 1e-3f);
    EXPECT_NEAR (c.y, -1.0f, 1e-3f);
    const auto a = mode.getPitchClassDirection (9); // A: three quarters round, to the left
    EXPECT_NEAR (a.x, -1.0f, 1e-3f);

    // A page 8 px wide has an area but is still too narrow for a spiral, so it is treated like one
    // of zero width, with no layers and no items.
    for (float side : {8.0f, 0.0f})
    {
        AudioModeRig small (side, 300);
        EXPECT_TRUE (small.render (spiral, true).empty()) << side;
        EXPECT_EQ (small.modes[spiral]->getLastItemCount(), 0);
    }
}

TEST (PitchSpiralMode, BloomsFollowTheThresholdAndTheRayAPitchOnTheSpiral)
{
    // With the rays off, filled layers stand for blooms: the case at threshold 1 finds none, so
    // nothing else in the picture is filled.
    const auto filledLayers = [] (const ArtLayerList& layers)
    {
        int n = 0;
        for (const auto& layer : layers)
            n += layer.filled ? 1 : 0;
        return n;
    };
    AudioModeRig rig;
    auto& mode = rig.mode<PitchSpiralMode> (spiral);
    rig.features.valid = 1;
    for (int i = 0; i < 256; ++i)
        rig.features.spectrum[i] = i == 100 ? 1.0f : 0.5f;
    auto& s = rig.frame.settings.spiral;
    s.harmonicRays = false;
    struct Case
    {
        float threshold;
        bool blooms;
    };
    // The strongest bin holds 1.0 and blooms at a threshold of 0.99 but not at 1.0, so the top
    // setting turns the blooms off even for a full bin.
    for (const auto& c : {Case{1.0f, false}, Case{0.99f, true}, Case{0.15f, true}})
    {
        s.threshold = c.threshold;
        EXPECT_EQ (filledLayers (rig.render (spiral, true)) > 0, c.blooms) << c.threshold;
    }

    // A confident pitch inside the spiral brings the ray within a few frames; one below the base
    // frequency keeps it hidden while its strength still follows.
    s.harmonicRays = true;
    s.threshold = 1.0f;
    // Together with the threshold of 1, zero opacity and zero spokes empty the picture of all but
    // the ray, so the layer count below measures the ray alone.
    s.spiralOpacity = 0.0f;
    s.chromaSpokes = 0.0f;
    rig.features.pitchConfidence = 0.9f;
    for (float pitch : {220.0f, 20.0f})
    {
        rig.features.pitchHz = pitch;
        rig.render (spiral, true);
        ArtLayerList layers;
        for (int i = 0; i < 5; ++i)
            layers = rig.render (spiral);
        // The strength passes the confidence of 0.9 it was given, so it is an envelope of its own
        // and not a copy of the confidence.
        EXPECT_GT (mode.getRayStrength(), 0.9f) << pitch;
        // 220 Hz lies above the 32.7 Hz base and gives the two layers of the ray; 20 Hz has no
        // place on the spiral and gives none.
        EXPECT_EQ (layers.size(), pitch > 32.7f ? 2u : 0u) << pitch;
    }
}

TEST (PitchSpiralMode, WithoutAnalysisAGlideClimbsTheSpiral)
{
    AudioModeRig rig;
    auto& mode = rig.mode<PitchSpiralMode> (spiral);
    // o = 0.18 T octaves above 32.7 Hz: T = 10 puts the glide 1.8 octaves up, near 114 Hz.
    rig.frame.time = 10.0f;
    rig.render (spiral, true);
    const auto& e = mode.getEnergies();
    const auto peak = std::max_element (e.begin(), e.end()) - e.begin();
    // Turns the glide's frequency into a place among the 256 bins. The peak can only fall on a
    // whole bin, so one bin of difference is allowed.
    const float expected = 255.0f * logFrequencyPosition (32.7f * std::pow (2.0f, 1.8f));
    EXPECT_NEAR ((float)peak, expected, 1.0f);
    // The glide swells and fades over the seven octaves: sin (pi x 1.8 / 7) is about 0.723, which
    // makes the peak about 0.325. At either end of the climb the sine is zero.
    EXPECT_NEAR (e[(size_t)peak], 0.45f * std::sin (juce::MathConstants<float>::pi * 1.8f / 7.0f), 1e-4f);
}

TEST (RecurrenceMode, AToneRecursOncePerPeriodAndTheStoreOutlivesAnEmbeddingChange)
{
    AudioModeRig rig;
    auto& mode = rig.mode<RecurrenceMode> (recurrence);
    // A period of 16 samples at hop 2 is 8 series steps.
    rig.playSine (16.0f);
    // Without persistence the plot shows the current frame only, so half-period pairs can be
    // compared with exactly zero.
    rig.frame.settings.recurrence.persistence = 0.0f;
    EXPECT_FALSE (rig.render (recurrence, true).empty());
    // 192 x 191 / 2: each unordered pair in a window of 192 steps is counted once, without the
    // diagonal.
    EXPECT_EQ (mode.getLastItemCount(), 18336);
    EXPECT_EQ (mode.getItemNounPlural(), "pairs");
    // Steps 0 and 8 are one period apart and steps 10 and 26 two periods, so they recur. Steps 0
    // and 4, or 3 and 7, are half a period apart, where the sine has the opposite sign.
    EXPECT_GT (mode.getPair (0, 8), 0.9f);
    EXPECT_GT (mode.getPair (10, 26), 0.9f);
    EXPECT_EQ (mode.getPair (0, 4), 0.0f);
    EXPECT_EQ (mode.getPair (3, 7), 0.0f);

    rig.frame.settings.recurrence.persistence = 0.99f;
    rig.frame.settings.recurrence.embedding = 4;
    rig.features = {};
    rig.features.valid = 1; // silence: nothing new recurs with weight, the old plot decays slowly
    rig.render (recurrence);
    // The tone is gone from the features, so this value can only come from the stored plot. Had
    // the new embedding cleared the store, the pair would read zero.
    EXPECT_GT (mode.getPair (0, 8), 0.8f);

    // Unlike the embedding, the window size sets how many pairs there are, so a new size starts an
    // empty store. 64 steps leave 2016 pairs.
    rig.frame.settings.recurrence.windowSize = 64;
    rig.render (recurrence);
    EXPECT_EQ (mode.getWindowSize(), 64);
    EXPECT_EQ (mode.getPair (0, 8), 0.0f);
    EXPECT_EQ (mode.getLastItemCount(), 64 * 63 / 2);
}

TEST (RecurrenceMode, TheDotLimitShowsInTheNounAndAnEmptyViewClearsIt)
{
    AudioModeRig rig;
    auto& mode = rig.mode<RecurrenceMode> (recurrence);
    rig.playSine (64.0f);
    auto& r = rig.frame.settings.recurrence;
    r.windowSize = 512;
    // A wide threshold lets so many of the 130816 pairs recur that the limit on dots is reached.
    r.epsilon = 1.0f;
    const auto layers = rig.render (recurrence, true);
    EXPECT_EQ (mode.getLastItemCount(), 130816);
    EXPECT_EQ (mode.getItemNounPlural(), "pairs (dots capped)");
    // The brightness bins, the diagonal and the frame.
    EXPECT_LE (layers.size(), 6u);

    AudioModeRig covered;
    auto& coveredMode = covered.mode<RecurrenceMode> (recurrence);
    covered.playSine (64.0f);
    covered.frame.settings.recurrence = r;
    // With the same sound and settings the pairs are still compared, but no dots are drawn on a
    // covered page, so the noun must not claim that they were capped.
    EXPECT_TRUE (covered.render (recurrence, true, true).empty());
    EXPECT_EQ (coveredMode.getItemNounPlural(), "pairs");
    EXPECT_EQ (coveredMode.getLastItemCount(), 130816);
}

TEST (RecurrenceMode, WithoutAnalysisTheSyntheticToneStillDrawsStripes)
{
    AudioModeRig rig;
    for (auto& v : rig.frame.signature)
        v = 0.5f;
    const auto layers = rig.render (recurrence, true);
    int filled = 0;
    // Layers with an empty path are left out, since a brightness bin without dots would otherwise
    // count as a stripe.
    for (const auto& layer : layers)
        filled += layer.filled && !layer.path.isEmpty() ? 1 : 0;
    EXPECT_GT (filled, 0);
}

TEST (InterferenceMode, SamplesTheTankAndDrawsNoContoursWithoutAmplitude)
{
    AudioModeRig rig;
    auto& s = rig.frame.settings.interference;
    // (133 + 2) x (100 + 2) points of 6 px, each summing 6 sources.
    EXPECT_FALSE (rig.render (interference, true).empty());
    EXPECT_EQ (rig.modes[interference]->getLastItemCount(), 82620);

    // Without analysis the floor is what gives the sources their amplitude, so at zero the surface
    // is flat and has no contours.
    s.silenceFloor = 0.0f;
    const auto silent = rig.render (interference);
    ASSERT_EQ (silent.size(), 1u); // the source rings only
    EXPECT_FLOAT_EQ (silent[0].opacity, s.opacityMax);
    s.showSources = false;
    EXPECT_TRUE (rig.render (interference).empty());

    // One level: a crest and a trough at full and at 0.85 of the top opacity.
    s.silenceFloor = 0.25f;
    s.contourLevels = 1;
    const auto one = rig.render (interference);
    ASSERT_EQ (one.size(), 2u);
    EXPECT_FLOAT_EQ (one[0].opacity, 0.8f);
    EXPECT_FLOAT_EQ (one[1].opacity, 0.85f * 0.8f);
}

TEST (InterferenceMode, ClampsSourcesAndWavelengthsAndFollowsTheBands)
{
    AudioModeRig rig;
    auto& mode = rig.mode<InterferenceMode> (interference);
    auto& s = rig.frame.settings.interference;
    // Sources are held between 2 and 16. The last pair leaves six in the settings, and the band
    // checks at the end depend on that number.
    for (const auto& [asked, used] : std::vector<std::pair<int, int>>{{1, 2}, {20, 16}, {6, 6}})
    {
        s.sources = asked;
        rig.render (interference);
        EXPECT_EQ (mode.getSources().size(), (size_t)used) << asked;
    }
    // A wavelength below three cells is raised to three cells.
    s.resolution = 24;
    // Equal limits leave no spread between the sources, so all of them should have the same raised
    // wavelength of 3 x 24 = 72 px.
    s.wavelengthMin = s.wavelengthMax = 4.0f;
    rig.render (interference);
    for (const auto& source : mode.getSources())
        EXPECT_NEAR (source.waveNumber, juce::MathConstants<float>::twoPi / 72.0f, 1e-6f);

    // With analysis, the low bands drive the centre source only (source 0 of 6 reads bands 1 and 2).
    rig.features.valid = 1;
    rig.features.bands[1] = rig.features.bands[2] = 1.0f;
    // With the floor and the onset at zero only the bands can give amplitude, so a source whose
    // bands are silent must read exactly zero.
    s.silenceFloor = 0.0f;
    s.audioOnset = 0.0f;
    rig.render (interference);
    EXPECT_NEAR (mode.getSources()[0].amplitude, 0.8f, 1e-5f);
    EXPECT_EQ (mode.getSources()[5].amplitude, 0.0f);

    AudioModeRig covered;
    EXPECT_TRUE (covered.render (interference, true, true).empty());
    // A covered page skips the field altogether, so nothing is counted, whereas the recurrence
    // plot still counts its pairs.
    EXPECT_EQ (covered.modes[interference]->getLastItemCount(), 0);
}

TEST (AttractorMode, EveryMapPlotsItsPointsWithoutNaNAndFillsTheView)
{
    for (int type = 0; type < 4; ++type)
    {
        AudioModeRig rig;
        auto& mode = rig.mode<AttractorMode> (attractor);
        rig.frame.settings.attractor.type = type;
        // The signature is set to fixed values so that each map is tested with the same input on
        // every run.
        for (auto& v : rig.frame.signature)
            v = 0.7f;
        const auto layers = rig.render (attractor, true);
        EXPECT_EQ (mode.getLastItemCount(), 12000) << type;
        ASSERT_EQ (mode.getPoints().size(), 12000u);
        for (const auto& p : mode.getPoints())
            ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y)) << type;
        const auto box = boundsOf (mode.getPoints());
        // The cloud is fitted to 0.8 x 0.9 of the shorter side, about the centre.
        EXPECT_NEAR (juce::jmax (box.getWidth() / 800.0f, box.getHeight() / 600.0f), 0.72f, 0.02f) << type;
        EXPECT_GE (layers.size(), 2u) << type;
    }
}

TEST (AttractorMode, DriftsWithoutAudioAndRefitsOnAMapChange)
{
    AudioModeRig rig;
    auto& mode = rig.mode<AttractorMode> (attractor);
    for (auto& v : rig.frame.signature)
        v = 0.7f;
    rig.frame.dt = 0.5f;
    rig.render (attractor, true);
    // Taken as a copy, because the next render fills the same list with new points.
    const auto first = mode.getPoints()[500];
    for (int i = 0; i < 4; ++i)
        rig.render (attractor);
    // Five renders cover 2.5 s of frame time while the clock reads 0.25, so it runs at a slower
    // rate of its own and does not count seconds.
    EXPECT_NEAR (mode.getDriftClock(), 0.25f, 1e-5f);
    EXPECT_NE (mode.getPoints()[500], first);

    rig.frame.settings.attractor.type = 1;
    rig.render (attractor);
    // The new map's bounds are taken at once: its cloud spans the fitted size in this frame.
    const auto box = boundsOf (mode.getPoints());
    EXPECT_NEAR (juce::jmax (box.getWidth() / 800.0f, box.getHeight() / 600.0f), 0.72f, 0.02f);

    rig.frame.settings.attractor.driftSpeed = 0.0f;
    const float clock = mode.getDriftClock();
    // The first render at speed 0 gives the reference position. After the second the clock must be
    // exactly equal, but the point may differ by less than 1 px.
    rig.render (attractor);
    const auto held = mode.getPoints()[500];
    rig.render (attractor);
    EXPECT_EQ (mode.getDriftClock(), clock);
    EXPECT_LT (held.getDistanceFrom (mode.getPoints()[500]), 1.0f);

    // A view below 2 px draws nothing and leaves the clock alone.
    AudioModeRig narrow (1.5f, 600);
    auto& narrowMode = narrow.mode<AttractorMode> (attractor);
    EXPECT_TRUE (narrow.render (attractor, true).empty());
    EXPECT_EQ (narrowMode.getDriftClock(), 0.0f);
}

TEST (PortraitMode, WithoutAnalysisOnlyTheIdleKnotAndIdleZeroLeavesThePageEmpty)
{
    AudioModeRig rig;
    auto& mode = rig.mode<PortraitMode> (portrait);
    auto& s = rig.frame.settings.portrait;
    EXPECT_FALSE (rig.render (portrait, true).empty());
    EXPECT_EQ (mode.getLastItemCount(), 360);
    EXPECT_TRUE (mode.getNewestFrame().closed);
    // Echoes pile up to their count; Echoes 0 shows only the newest frame.
    for (int i = 0; i < 4; ++i)
        rig.render (portrait);
    // The newest frame and four echoes, of 360 points each.
    EXPECT_EQ (mode.getLastItemCount(), 5 * 360);
    s.echoes = 0;
    s.points = 1500;
    rig.render (portrait);
    // The 1500 points asked for are held to 1200, and with no echoes that one frame is the whole
    // count.
    EXPECT_EQ (mode.getLastItemCount(), 1200);

    s.idle = 0.0f;
    // Echoes are switched on again to show that the empty page comes from the idle amount; the
    // reset drops the frames kept from before.
    s.echoes = 10;
    EXPECT_TRUE (rig.render (portrait, true).empty());
    EXPECT_EQ (mode.getLastItemCount(), 0);
}

TEST (PortraitMode, APureSineIsAClosedCircleAndAnOutOfRangePitchKeepsThePeriod)
{
    AudioModeRig rig;
    auto& mode = rig.mode<PortraitMode> (portrait);
    auto& s = rig.frame.settings.portrait;
    // Depth and spin are taken out so that the distance from the origin is the plain radius of the
    // curve.
    s.depth = 0.0f;
    s.spin = 0.0f;
    rig.features.valid = 1;
    rig.features.sampleRate = 44100.0;
    rig.features.level = 0.5f;
    // 44100 / 441 is 100 samples, the same period as the sine written into mono below.
    rig.features.pitchHz = 441.0f;
    rig.features.pitchConfidence = 0.9f;
    for (int i = 0; i < 2048; ++i)
        rig.features.mono[i] = 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float)i / 100.0f + 0.3f);
    for (int i = 0; i < 10; ++i)
        rig.render (portrait, i == 0);
    EXPECT_NEAR (mode.getPeriod(), 100.0f, 1e-3f);
    EXPECT_LT (mode.getNoisiness(), 0.01f);
    const auto& f = mode.getNewestFrame();
    EXPECT_TRUE (f.closed);
    ASSERT_EQ (f.count, 360);
    float low = 1e9f, high = 0.0f;
    for (int i = 0; i < f.count; ++i)
    {
        low = juce::jmin (low, f.points[(size_t)i].getDistanceFromOrigin());
        high = juce::jmax (high, f.points[(size_t)i].getDistanceFromOrigin());
    }
    // A curve shrunk to a point would make the ratio below meaningless, so a real radius is
    // required first.
    EXPECT_GT (low, 0.1f);
    EXPECT_LT (high / low, 1.01f);

    // 20 Hz would mean a period of 2205 samples and 3000 Hz one of 14.7. Both are refused and the
    // last period stays.
    for (float pitch : {20.0f, 3000.0f})
    {
        rig.features.pitchHz = pitch;
        rig.render (portrait);
        EXPECT_NEAR (mode.getPeriod(), 100.0f, 1e-3f) << pitch;
    }
    rig.features.pitchHz = 441.0f;
    rig.features.pitchConfidence = 0.3f;
    // A new sample rate makes a wrong acceptance visible: 48000 / 441 would give 108.8, while at
    // the old rate the refused pitch would also give 100.
    rig.features.sampleRate = 48000.0;
    rig.render (portrait);
    EXPECT_NEAR (mode.getPeriod(), 100.0f, 1e-3f);
}

TEST (PortraitMode, NoiseLetsTheRawScribbleThroughAndOpensTheCurve)
{
    AudioModeRig rig;
    auto& mode = rig.mode<PortraitMode> (portrait);
    rig.features.valid = 1;
    rig.features.level = 0.5f;
    rig.features.pitchHz = 220.0f;
    // The pitch claims to be certain while the samples are noise, so the noisiness has to be found
    // from the waveform and not from the confidence.
    rig.features.pitchConfidence = 0.9f;
    // A fixed seed gives the same noise on every run.
    juce::Random random (3);
    for (int frame = 0; frame < 12; ++frame)
    {
        for (auto& v : rig.features.mono)
            v = random.nextFloat() - 0.5f;
        rig.render (portrait, frame == 0);
    }
    EXPECT_GT (mode.getNoisiness(), 0.6f);
    EXPECT_FALSE (mode.getNewestFrame().closed);
    // Goes through the whole container and not only the first count entries, so unused places must
    // be finite too.
    for (const auto& p : mode.getNewestFrame().points)
        ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
}
