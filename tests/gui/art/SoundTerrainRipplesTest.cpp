// The ripples' lanes: their exp and sin against the library's, and the wide sum against the plain.
#include "gui/art/SoundTerrainMode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qs::gui;

namespace
{
// Ripples of every shape and several ages, as onsets leave them.
struct RippledLand
{
    FlowNoise noise;
    ArtFrameInput frame;
    ArtAudioFeatures features;
    FreeRegionGrid grid;
    ArtNoteList notes;
    SoundTerrainMode mode;
    ArtLayerList layers;

    RippledLand()
    {
        noise.reset();
        frame.width = 800;
        frame.height = 500;
        for (float& v : frame.signature)
            v = 0.5f;
        mode.setRandomSeed (5);
        frame.settings.terrain3d.particles = 200;
        frame.settings.terrain3d.scatter = 1.0f;
        features.valid = 1;
        features.level = 0.5f;
        for (float& b : features.bands)
            b = 0.8f;
        grid.build ({}, frame.getBounds(), false);
        for (int i = 0; i < 24; ++i)
        {
            features.onsetCount = i;
            features.onsetCentroid = (float)(i % 8) / 8.0f;
            frame.settings.terrain3d.rippleShape = i % 5;
            frame.dt = 0.25f;
            layers.clear();
            mode.render ({frame, features, noise, grid, false, notes}, layers);
        }
    }
};
} // namespace

TEST (SoundTerrainRipples, ExpAndSinKeepToTheLibrarys)
{
    struct Case
    {
        const char* name;
        float from, to, step;
        bool sine;
        float tolerance; // relative for exp, absolute for sin
    };
    for (const auto& c : {Case{"exp of the ring", -12.0f, 0.0f, 0.0037f, false, 3e-7f},
                          Case{"exp far out", -87.0f, -12.0f, 0.031f, false, 3e-7f},
                          Case{"sin of the ring", -14.0f, 14.0f, 0.0041f, true, 2e-7f},
                          Case{"sin of an old ring's core", -110.0f, 110.0f, 0.037f, true, 4e-7f}})
        for (float x = c.from; x <= c.to; x += c.step)
        {
            if (c.sine)
                ASSERT_NEAR (soundTerrain::rippleSin (x), std::sin (x), c.tolerance) << c.name << " " << x;
            else
                ASSERT_NEAR (soundTerrain::rippleExp (x) / std::exp (x), 1.0f, c.tolerance)
                    << c.name << " " << x;
        }
    // Below the float range the library's exp gives 0, this one next to nothing.
    EXPECT_LT (soundTerrain::rippleExp (-500.0f), 1e-37f);
    EXPECT_EQ (soundTerrain::rippleExp (0.0f), 1.0f);
}

TEST (SoundTerrainRipples, TheWideSumIsThePlainSum)
{
#if QS_ART_VECTOR
    if (!artVectorFormRuns())
        GTEST_SKIP() << "no AVX2 here";
    const RippledLand land;
    const auto& lanes = land.mode.getRippleLanes();
    ASSERT_GT (lanes.groups, 1);
    const auto centre = land.mode.getCamera();
    int touched = 0;
    for (float dz = -14.0f; dz <= 14.0f; dz += 0.173f)
        for (float dx = -14.0f; dx <= 14.0f; dx += 0.191f)
        {
            const float x = centre.cx + dx, z = centre.cz + dz;
            const float plain = lanes.sumPlain (x, z);
            ASSERT_EQ (lanes.sumAvx2 (x, z), plain) << dx << "," << dz;
            touched += std::abs (plain) > 0.001f ? 1 : 0;
        }
    EXPECT_GT (touched, 1000);
#else
    GTEST_SKIP() << "no AVX2 form in this build";
#endif
}
