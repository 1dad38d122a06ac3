/*
 * Holds the centre frequency tables of the graphic EQ and maps a requested count or a choice value
 * to one of them. A caller first turns its number into a supported count and then asks for the
 * table of that count. The functions keep no state and read constants only.
 */
#include "dsp/dynamics_eq/GraphicEqLayouts.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr float octaves[] = {31.5f, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

constexpr float twoThirds[] = {25,   40,   63,   100,  160,  250,   400,  630,
                               1000, 1600, 2500, 4000, 6300, 10000, 16000};

constexpr float thirds[] = {20,   25,   31.5f, 40,   50,   63,    80,    100,   125,  160,  200,
                            250,  315,  400,   500,  630,  800,   1000,  1250,  1600, 2000, 2500,
                            3150, 4000, 5000,  6300, 8000, 10000, 12500, 16000, 20000};

constexpr float sixths[] = {
    20,   22.4f, 25,   28,   31.5f, 35.5f, 40,    45,    50,    56,    63,    71,    80,   90,   100,  112,
    125,  140,   160,  180,  200,   224,   250,   280,   315,   355,   400,   450,   500,  560,  630,  710,
    800,  900,   1000, 1120, 1250,  1400,  1600,  1800,  2000,  2240,  2500,  2800,  3150, 3550, 4000, 4500,
    5000, 5600,  6300, 7100, 8000,  9000,  10000, 11200, 12500, 14000, 16000, 18000, 20000};

constexpr float twelfths[] = {
    20,    21.2f, 22.4f, 23.7f, 25,    26.5f, 28,    29.7f, 31.5f, 33.5f, 35.5f, 37.5f, 40,    42.5f,
    45,    47.5f, 50,    53,    56,    59.5f, 63,    67,    71,    75,    80,    85,    90,    95,
    100,   106,   112,   118,   125,   132,   140,   150,   160,   170,   180,   190,   200,   212,
    224,   237,   250,   265,   280,   297,   315,   335,   355,   375,   400,   425,   450,   475,
    500,   530,   560,   595,   630,   670,   710,   750,   800,   850,   900,   950,   1000,  1060,
    1120,  1180,  1250,  1320,  1400,  1500,  1600,  1700,  1800,  1900,  2000,  2120,  2240,  2360,
    2500,  2650,  2800,  2970,  3150,  3350,  3550,  3750,  4000,  4250,  4500,  4750,  5000,  5300,
    5600,  5950,  6300,  6700,  7100,  7500,  8000,  8500,  9000,  9500,  10000, 10600, 11200, 11800,
    12500, 13200, 14000, 15000, 16000, 17000, 18000, 19000, 20000};

// Callers copy as many values as the count says, so a table shorter than its count would be read
// past its end.
static_assert (std::size (octaves) == 10 && std::size (twoThirds) == 15 && std::size (thirds) == 31 &&
               std::size (sixths) == 61 && std::size (twelfths) == 121);
} // namespace

int snapGraphicEqBandCount (int count) noexcept
{
    if (std::find (graphicEqBandCounts.begin(), graphicEqBandCounts.end(), count) !=
        graphicEqBandCounts.end())
        return count;
    if (count <= 12)
        return 10;
    if (count <= 23)
        return 15;
    if (count <= 46)
        return 31;
    // The limits lie midway between neighbouring layouts, and a tie goes to the smaller one: 91 is
    // 30 away from both 61 and 121 and gives 61, while 92 gives 121. Zero and negative requests
    // have already given 10.
    if (count < 92)
        return 61;
    return 121;
}

const float* graphicEqCentreFrequencies (int count) noexcept
{
    // The tables are constants that last as long as the program, so callers may keep the pointer
    // and must not free it.
    switch (count)
    {
    case 10:
        return octaves;
    case 15:
        return twoThirds;
    case 31:
        return thirds;
    case 61:
        return sixths;
    case 121:
        return twelfths;
    default:
        return nullptr;
    }
}

int graphicEqBandCountForChoice (float choiceValue) noexcept
{
    const float rounded = std::isfinite (choiceValue) ? std::nearbyint (choiceValue) : 0.0f;
    // Limited as a float before the cast, since converting a huge float to int is undefined. A
    // value of 1.0e20 becomes 5, then index 4, which is 121 bands; NaN was already turned into 0
    // and gives 10.
    return graphicEqBandCounts[(size_t)std::clamp ((int)std::clamp (rounded, -1.0f, 5.0f), 0, 4)];
}
} // namespace qs::dsp
