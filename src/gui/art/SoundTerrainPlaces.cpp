/*
 * Turns land coordinates into repeatable names and hexadecimal codes. Coordinates are first
 * reduced to integer cells; the cell pair then seeds a small generator that picks syllables, or is
 * hashed to four digits. Only the name cache keeps state between calls.
 */
#include "gui/art/SoundTerrainPlaces.h"

#include <cmath>
#include <limits>

namespace qs::gui
{
namespace
{
// Floor keeps cells equally wide across zero: -0.5 with size 4 falls in cell -1, not 0. Converting
// an out-of-range float to int is undefined, so NaN becomes 0 and the extremes are clamped first.
int cellOf (float coordinate, float cellSize) noexcept
{
    const float cell = std::floor (coordinate / cellSize);
    if (std::isnan (cell))
        return 0;
    if (cell >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (cell < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return (int)cell;
}

class NameDraws
{
public:
    explicit NameDraws (std::uint32_t seed) : state (seed) {}

    std::uint32_t next (std::uint32_t n) noexcept
    {
        state = state * 747796405u + 0xAC564B05u;
        // The top four state bits choose a shift of 4 to 19, always below the word's 32 bits.
        const std::uint32_t w = ((state >> ((state >> 28) + 4u)) ^ state) * 277803737u;
        return ((w >> 22) ^ w) % n;
    }

private:
    std::uint32_t state;
};

// The draws in makePlaceName use the literal lengths 24, 12 and 12, so resizing a table means
// changing them too. Repeated entries are drawn more often.
constexpr const char* onsets[] = {"b", "d", "f",  "g",  "h",  "k",  "l",  "m",  "n",  "r",  "s", "t",
                                  "v", "z", "br", "dr", "gr", "kr", "st", "th", "sh", "tr", "",  ""};
constexpr const char* vowels[] = {"a", "e", "i", "o", "u", "a", "e", "o", "ai", "ei", "ou", "ae"};
constexpr const char* endings[] = {"", "", "n", "r", "l", "s", "th", "nd", "rn", "st", "m", "sk"};
} // namespace

juce::String makePlaceName (int i, int j)
{
    // The draw order is part of the result; an added or moved draw renames places.
    NameDraws draws (((std::uint32_t)j * 0x85EBCA77u + 0x7F4A7C15u) ^ ((std::uint32_t)i * 0x9E3779B1u));
    const int syllables = draws.next (3) == 0 ? 3 : 2;
    juce::String name;
    for (int k = 0; k < syllables; ++k)
    {
        name << onsets[draws.next (24)];
        name << vowels[draws.next (12)];
    }
    name << endings[draws.next (12)];
    return name.substring (0, 1).toUpperCase() + name.substring (1);
}

juce::String cellCode (float x, float z, float cellSize, std::uint32_t base)
{
    const auto i = (std::uint32_t)cellOf (x, cellSize);
    const auto j = (std::uint32_t)cellOf (z, cellSize);
    std::uint32_t h = (i * 0x9E3779B1u) ^ (j * 0x85EBCA77u + base);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Only 16 bits remain, so different cells can share a code; 0x3F prints as 003F.
    return juce::String::toHexString ((int)(h & 0xFFFFu)).toUpperCase().paddedLeft ('0', 4);
}

juce::String placeCode (float x, float z)
{
    // x = 1.3 lies in cell 1 of the first grid and cell 5 of the second.
    return cellCode (x, z, 1.0f, 0x3C6EF372u) + "-" + cellCode (x, z, 0.25f, 0xA54FF53Au);
}

juce::String SoundTerrainNameCache::placeName (float x, float z)
{
    const int column = cellOf (x, 4.0f), row = cellOf (z, 4.0f);
    // Unused entries also read column 0, row 0, so the name check keeps them from matching that
    // cell.
    for (const auto& e : entries)
        if (e.name.isNotEmpty() && e.column == column && e.row == row)
            return e.name;
    auto& e = entries[next];
    e.column = column;
    e.row = row;
    e.name = makePlaceName (column, row);
    // Only a miss advances the slot; a hit does not protect an entry from replacement.
    next = (next + 1) % size;
    return e.name;
}
} // namespace qs::gui
