#pragma once

#include "core/BinaryXml.h"
#include "state/StateEnvelope.h"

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

// The state or preset with every "PARAM" of the id given that value's text, framed again; empty
// when the block does not read or the element does not write.
inline juce::MemoryBlock withParamValue (const juce::MemoryBlock& block, const juce::String& id,
                                         const juce::String& text)
{
    juce::MemoryBlock framed;
    auto element = qs::core::readStateBlob (block.getData(), (juce::int64)block.getSize());
    if (element == nullptr)
        return framed;
    for (auto* child : element->getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            child->setAttribute ("value", text);
    if (!qs::core::writeBinaryXml (*element, framed))
        framed.reset();
    return framed;
}
} // namespace qs::test
