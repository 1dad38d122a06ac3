#pragma once

#include <juce_core/juce_core.h>

namespace qs::core
{
// The framework's base64 form of a memory block (MemoryBlock::toBase64Encoding): the byte count
// in decimal, a dot, then six bits per character. Its decoder sizes the block from the count alone,
// so a damaged count ("-1.", "4294967295.") asks for gigabytes. This holds when the count is plain
// digits, fits an int, and the characters after the dot carry at least that many bytes.
bool isSizedBase64Within (const juce::String& text);

// Decodes the form as the framework does once isSizedBase64Within holds; false, leaving the
// block empty, otherwise and when memory runs out.
bool decodeSizedBase64 (const juce::String& text, juce::MemoryBlock& block);
} // namespace qs::core
