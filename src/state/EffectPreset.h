#pragma once

#include "state/EffectClipboard.h"

#include <optional>

namespace qs::core
{
// A clip as a "QsEffectSettings" tree, and back. No clip for another tree, one without "type" or
// one with nothing usable in it.
juce::ValueTree writeEffectPreset (const EffectClipboard::Clip& clip);
std::optional<EffectClipboard::Clip> readEffectPreset (const juce::ValueTree& tree);

// Effect preset files: "tormivex2fx" files in the maker folder, "tormivex2", "effect presets" and
// the effect type.
juce::String getEffectPresetExtension();
juce::File getEffectPresetFolder (const juce::String& type);

// Reads a file of at most 16 MB as XML text from memory; no clip when it is missing, larger, does
// not parse (or is not safe to) or is no effect preset, and problem (when given) says which.
std::optional<EffectClipboard::Clip> readEffectPresetFile (const juce::File& file,
                                                           juce::String* problem = nullptr);
juce::Result writeEffectPresetFile (const EffectClipboard::Clip& clip, const juce::File& file);

// What a load into an effect of the given type tells the user; empty when the clip fits.
juce::String describeEffectPresetMismatch (const std::optional<EffectClipboard::Clip>& clip,
                                           const juce::String& type);
} // namespace qs::core
