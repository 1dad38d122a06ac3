#pragma once

#include "core/SafeFileWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace qs::cli
{
// One MIDI event of a render: its time from the start of the run and its bytes.
struct TimedMidiEvent
{
    double seconds = 0.0;
    juce::MidiMessage message;
};

struct MidiFileContent
{
    std::vector<TimedMidiEvent> events; // tracks concatenated in file order
    std::optional<double> bpm;          // the first tempo event of the file
    double eventsEnd = 0.0;
};

// Every failure's message is "cannot read the MIDI file ", the path, ": " and what is wrong (each
// track is read up to its end-of-track event), or "cannot write ", the path and why after a colon
// ("cannot write x.wav: no space left on the device").
juce::Result readMidiFile (const juce::File& file, MidiFileContent& content);

// Writes an output the user named: the name of an open descriptor ("/dev/stdout", "/dev/stderr",
// "/dev/fd/N") takes the finished bytes through that descriptor, appending where it appends; a
// device or a pipe ("/dev/null") takes them in place; anything else is written as
// core::writeFileSafely writes it, its folder made first. Fails with "cannot write ", the path and
// why after a colon.
juce::Result writeOutput (const juce::File& file, juce::int64 leastBytes,
                          const core::FileContentMaker& produce);
// Whether writeOutput makes the whole content in memory before it writes to the file.
bool takesBytesAtOnce (const juce::File& file);

// Writes beside the target first and moves the finished file over it, so that an existing file
// is only replaced by a complete one.
juce::Result writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, int numSamples,
                           double sampleRate, int numChannels, int bits);
juce::Result writeMidiFile (const juce::File& file, const std::vector<TimedMidiEvent>& events, double bpm);
} // namespace qs::cli
