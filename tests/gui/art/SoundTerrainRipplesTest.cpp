// The ripples' exp and sin against the library's.
#include "gui/art/SoundTerrainRipples.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qs::gui;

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
