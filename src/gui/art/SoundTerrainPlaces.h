#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace qs::gui
{
// The region name of the 4-unit cell (i, j): the same every time.
juce::String makePlaceName (int i, int j);

// Four upper-case hex digits for the cell of (x, z) with cells of cellSize and a base. Coordinates
// that are not finite or lie beyond the int range of cells are held to it, so any place gets a code.
juce::String cellCode (float x, float z, float cellSize, std::uint32_t base);

// The two-part address of a land point: its 1-unit cell, then its 0.25-unit cell.
juce::String placeCode (float x, float z);

// Region names of the last eight 4-unit cells asked for, replaced round robin.
class SoundTerrainNameCache
{
public:
    struct Entry
    {
        int column = 0, row = 0;
        juce::String name;
    };
    static constexpr int size = 8;

    juce::String placeName (float x, float z);

    const Entry& entry (int index) const noexcept { return entries[index]; }
    int nextToReplace() const noexcept { return next; }

private:
    Entry entries[size];
    int next = 0;
};
} // namespace qs::gui
