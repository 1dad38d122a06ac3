#pragma once

#include <juce_core/juce_core.h>

namespace qs::test
{
// A binary XML framing around any text, well-formed or not, built by hand.
inline juce::MemoryBlock framingOfText (const juce::String& text)
{
    juce::MemoryBlock block ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32)text.getNumBytesAsUTF8());
    block.append (&length, 4);
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return block;
}
} // namespace qs::test
