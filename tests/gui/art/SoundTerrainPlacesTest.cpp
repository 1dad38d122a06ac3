// Region names and address codes of the Sound Terrain land, and the small cache of names.
#include "gui/art/SoundTerrainPlaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qs::gui;

TEST (SoundTerrainPlaces, NamesOfFixedCellsAreAlwaysTheSame)
{
    struct Case
    {
        int i, j;
        const char* name;
    };
    for (const auto& c : {Case{0, 0, "Dososk"}, Case{1, 0, "Reishol"}, Case{0, 1, "Naenarn"},
                          Case{-1, -1, "Boukrorn"}, Case{-3, 7, "Debourn"}, Case{12345, -678, "Eisend"}})
        EXPECT_EQ (makePlaceName (c.i, c.j), juce::String (c.name)) << c.i << ", " << c.j;
}

TEST (SoundTerrainPlaces, CodesOfFixedPointsAreAlwaysTheSame)
{
    struct Case
    {
        float x, z;
        const char* code;
    };
    for (const auto& c :
         {Case{0.0f, 0.0f, "D29E-8E41"}, Case{0.3f, 0.8f, "D29E-E5B8"}, Case{-0.1f, -0.1f, "9F91-59AB"},
          Case{5.7f, -2.2f, "A721-E19F"}, Case{3.99f, 1.0f, "AD09-4B43"}, Case{4.0f, 1.0f, "5D94-222F"}})
        EXPECT_EQ (placeCode (c.x, c.z), juce::String (c.code)) << c.x << ", " << c.z;

    // The first part names the 1-unit cell, the second the quarter-unit spot in it.
    EXPECT_EQ (cellCode (0.3f, 0.8f, 1.0f, 0x3C6EF372u), cellCode (0.0f, 0.0f, 1.0f, 0x3C6EF372u));
    EXPECT_NE (cellCode (0.3f, 0.8f, 0.25f, 0xA54FF53Au), cellCode (0.0f, 0.0f, 0.25f, 0xA54FF53Au));
}

TEST (SoundTerrainPlaces, OneNameForEveryPointOfAFourUnitCell)
{
    SoundTerrainNameCache cache;
    struct Case
    {
        float x, z;
        const char* name;
    };
    for (const auto& c :
         {Case{0.0f, 0.0f, "Dososk"}, Case{3.99f, 3.99f, "Dososk"}, Case{2.0f, 0.5f, "Dososk"},
          Case{4.0f, 1.0f, "Reishol"}, Case{7.9f, 3.0f, "Reishol"}, Case{1.0f, 4.0f, "Naenarn"},
          Case{-0.01f, -0.01f, "Boukrorn"}, Case{-4.0f, -4.0f, "Boukrorn"}, Case{-4.01f, -0.5f, "Hegreth"}})
        EXPECT_EQ (cache.placeName (c.x, c.z), juce::String (c.name)) << c.x << ", " << c.z;
}

TEST (SoundTerrainPlaces, CacheKeepsEightCellsAndReplacesTheOldestFirst)
{
    SoundTerrainNameCache cache;
    for (int k = 0; k < SoundTerrainNameCache::size; ++k)
        cache.placeName (4.0f * (float)k, 0.0f);
    EXPECT_EQ (cache.nextToReplace(), 0);

    // A cell already held is found, and nothing is replaced.
    EXPECT_EQ (cache.placeName (12.5f, 1.0f), makePlaceName (3, 0));
    EXPECT_EQ (cache.nextToReplace(), 0);

    // A ninth cell takes the first entry; the second cell is still held.
    EXPECT_EQ (cache.placeName (0.0f, 40.0f), makePlaceName (0, 10));
    EXPECT_EQ (cache.entry (0).row, 10);
    EXPECT_EQ (cache.entry (1).column, 1);
    EXPECT_EQ (cache.nextToReplace(), 1);
    // The replaced cell gets its own name back when asked again.
    EXPECT_EQ (cache.placeName (0.0f, 0.0f), juce::String ("Dososk"));
    EXPECT_EQ (cache.entry (1).column, 0);
}

TEST (SoundTerrainPlaces, PointsFarOffOrNotANumberStillGetAnAddress)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float v : {std::nanf (""), inf, -inf, 1.0e30f, -1.0e30f, 8.6e9f})
    {
        const auto code = placeCode (v, -v);
        EXPECT_EQ (code.length(), 9) << v;
        EXPECT_TRUE (code.containsOnly ("0123456789ABCDEF-")) << v;
        SoundTerrainNameCache cache;
        EXPECT_TRUE (cache.placeName (v, v).isNotEmpty()) << v;
    }
}
