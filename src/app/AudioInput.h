#pragma once

#include "core/AudioFileChecks.h"

namespace qs::cli
{
// The opened "--in" file.
using AudioInput = core::CheckedAudioFile;

// Opens the file with core::openCheckedAudioFile, all but the samples the file holds, which the
// render checks once it knows its buffers fit (core::heldSamplesProblem). Failures: "cannot read
// the audio file ", the path, ": " and what is wrong with it.
juce::Result openAudioInput (const juce::File& file, AudioInput& input);
} // namespace qs::cli
