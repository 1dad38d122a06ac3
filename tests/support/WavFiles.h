#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace qs::test
{
struct WavContent
{
    bool ok = false;
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
};

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
               int bits = 24);
WavContent readWav (const juce::File& file);
// A file in the format its extension names, of the framework's basic formats (WAV, AIFF, FLAC, ...).
bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                     int bits = 24);

// A folder of its own for one test, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};
} // namespace qs::test
