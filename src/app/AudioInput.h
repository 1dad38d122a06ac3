#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace qs::cli
{
// The opened "--in" file.
struct AudioInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 samplesHeld = 0; // what the file really holds; a header may claim more
};

// Opens the file with the framework's basic formats. A WAV file's chunks are checked against the
// file's size first and only its format and its samples reach the framework's reader, wherever
// they lie in the file. Failures: "cannot read the audio file " and the path, for a broken WAV
// file followed by what is wrong with it.
juce::Result openAudioInput (const juce::File& file, AudioInput& input);
} // namespace qs::cli
