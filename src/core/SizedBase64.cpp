/*
 * Tests the byte count in front of the dot against the characters behind it before the framework's
 * decoder allocates by that count.
 */
#include "core/SizedBase64.h"

#include <limits>
#include <new>

namespace qs::core
{
bool isSizedBase64Within (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    if (dot <= 0)
        return false;
    juce::uint64 count = 0;
    for (auto p = text.getCharPointer(); *p != '.'; ++p)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            return false;
        count = count * 10 + (juce::uint64) (c - '0');
        // Tested after each digit, so the running count cannot overflow 64 bits however many
        // digits there are.
        if (count > (juce::uint64)std::numeric_limits<int>::max())
            return false;
    }
    const auto characters = (juce::uint64)text.length() - (juce::uint64)dot - 1;
    // Compares bits: "3.abcd" claims 24 and its four characters carry 24, so it holds; "4.abcd"
    // claims 32 and fails.
    return count * 8 <= characters * 6;
}

bool decodeSizedBase64 (const juce::String& text, juce::MemoryBlock& block)
{
    block.reset();
    try
    {
        if (isSizedBase64Within (text) && block.fromBase64Encoding (text))
            return true;
    }
    catch (const std::bad_alloc&)
    {
    }
    // A refused text, a failed decode and bad_alloc all end here, so no partial result is left in
    // the block.
    block.reset();
    return false;
}
} // namespace qs::core
