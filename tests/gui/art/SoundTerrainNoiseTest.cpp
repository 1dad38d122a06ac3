// The land's noise lattice: its packed corners against the permutation, and the wide octaves
// against the plain ones.
#include "gui/art/SoundTerrainMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qs::gui;

namespace
{
// The noise as the permutation gives it, corner by corner.
float noiseFromPermutation (const unsigned char* perm, float x, float y)
{
    // Written as a negated "less than" so that NaN, which fails every comparison, also ends here.
    // It keeps the casts to int below within range too.
    if (!(std::abs (x) < 1.0e9f && std::abs (y) < 1.0e9f))
        return 0.5f;
    const float fx = std::floor (x), fy = std::floor (y);
    // Going through int lets negative cells wrap properly: a floor of -4 becomes 252 under the
    // mask.
    const auto i = (unsigned)(int)fx & 255u, j = (unsigned)(int)fy & 255u;
    const auto i1 = (i + 1u) & 255u, j1 = (j + 1u) & 255u;
    // The inner entry is at most 255 and j at most 255, so the index can reach 510 and the table
    // must hold that many entries beyond its first.
    const float v00 = perm[perm[i] + j], v10 = perm[perm[i1] + j];
    const float v01 = perm[perm[i] + j1], v11 = perm[perm[i1] + j1];
    const float tx = x - fx, ty = y - fy;
    // The smooth weight runs from 0 to 1 and is flat at both ends: 0.25 gives 0.0625 * 2.5 =
    // 0.15625.
    const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
    const float a = v00 + (v10 - v00) * sx, b = v01 + (v11 - v01) * sx;
    return (a + (b - a) * sy) / 255.0f;
}

// A start and a step for a run of points. The loops let x advance throughout, while y starts over
// after a fixed count.
struct Place
{
    const char* name;
    float x0, y0, dx, dy;
};

// Rows of points: inside one cell, across the lattice's wrap at 256 (where j + 1 becomes 0),
// negative, and out where every value is 0.5.
const Place places[] = {{"near the origin", -3.1f, -2.7f, 0.173f, 0.119f},
                        {"across the wrap", 250.3f, 251.9f, 0.311f, 0.297f},
                        {"negative wrap", -262.7f, -257.1f, 0.293f, 0.207f},
                        {"far but inside", 1.0e6f, -3.0e6f, 13.7f, 9.1f},
                        {"beyond the lattice's reach", 9.9e8f, 2.0e9f, 1.0e7f, 1.0e7f}};
} // namespace

TEST (SoundTerrainNoise, PackedCornersGiveThePermutationsNoise)
{
    const SoundTerrainMode mode;
    soundTerrain::NoiseLattice lattice;
    lattice.build (mode.getPermutation());
    for (const auto& place : places)
        for (int n = 0; n < 400; ++n)
        {
            const float x = place.x0 + place.dx * (float)n, y = place.y0 + place.dy * (float)(n % 37);
            // Equality is exact, so the lattice must round as the reference does, and reordering
            // the arithmetic in either can break this.
            ASSERT_EQ (lattice.value (x, y), noiseFromPermutation (mode.getPermutation(), x, y))
                << place.name << " " << x << "," << y;
            ASSERT_EQ (mode.valueNoise (x, y), lattice.value (x, y));
        }
    EXPECT_EQ (lattice.value (std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.5f);
}

TEST (SoundTerrainNoise, WideOctavesAreThePlainOctaves)
{
    const SoundTerrainMode mode;
    soundTerrain::NoiseLattice lattice;
    lattice.build (mode.getPermutation());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& place : places)
        for (int octaves = 0; octaves <= 9; ++octaves) // 9: more than one wide step holds
            for (int n = 0; n < 60; ++n)
            {
                const float x = place.x0 + place.dx * (float)n, y = place.y0 + place.dy * (float)(n % 11);
                const float plain = lattice.fractalPlain (x, y, octaves);
                ASSERT_EQ (lattice.fractal (x, y, octaves, true), plain)
                    << place.name << " " << octaves << " " << x << "," << y;
                ASSERT_EQ (lattice.fractal (x, y, octaves, false), plain);
                // Several points side by side, and pairs of them, give each point's own value.
                const float xs[3] = {x, nan, x + 0.04f}, ys[3] = {y, 0.0f, y + 0.04f};
                const float bxs[3] = {y, -x, 1.0e10f}, bys[3] = {x, y * 0.25f, y};
                float many[3], pairedA[3], pairedB[3];
                lattice.fractals<3> (xs, ys, octaves, many);
                // The two sets carry their own octave counts, the changing one for the first and 3
                // for the second, so pairs of unequal length are covered too.
                lattice.fractalPairs<3> (xs, ys, octaves, bxs, bys, 3, pairedA, pairedB);
                for (int p = 0; p < 3; ++p)
                {
                    const float own = lattice.fractalPlain (xs[p], ys[p], octaves);
                    ASSERT_EQ (many[p], own) << place.name << " " << p;
                    ASSERT_EQ (pairedA[p], own) << place.name << " " << p;
                    ASSERT_EQ (pairedB[p], lattice.fractalPlain (bxs[p], bys[p], 3))
                        << place.name << " " << p;
                }
            }
}
