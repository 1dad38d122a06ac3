#include "app/RenderFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace qs::cli
{
namespace
{
constexpr int streamBufferSize = 16384;
constexpr int ticksPerQuarterNote = 960;

juce::Result cannotWrite (const juce::File& file)
{
    return juce::Result::fail ("cannot write " + file.getFullPathName());
}
} // namespace

juce::Result readMidiFile (const juce::File& file, MidiFileContent& content)
{
    const auto failure = juce::Result::fail ("cannot read the MIDI file " + file.getFullPathName());
    if (file.isDirectory())
        return failure;

    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (!stream.openedOk() || !midiFile.readFrom (stream, true))
        return failure;

    if (midiFile.getTimeFormat() != 0)
        midiFile.convertTimestampTicksToSeconds();

    content = {};
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        for (const auto* holder : *midiFile.getTrack (t))
        {
            const auto& message = holder->message;
            const auto* bytes = message.getRawData();
            if (message.getRawDataSize() < 1)
                continue;

            if (!content.bpm.has_value() && message.isTempoMetaEvent())
            {
                const auto secondsPerQuarter = message.getTempoSecondsPerQuarterNote();
                if (secondsPerQuarter > 0.0)
                    content.bpm = 60.0 / secondsPerQuarter;
            }

            if (bytes[0] == 0xff || bytes[0] == 0xf0)
                continue;

            content.events.push_back ({message.getTimeStamp(), message});
            content.eventsEnd = juce::jmax (content.eventsEnd, message.getTimeStamp());
        }
    }
    return juce::Result::ok();
}

juce::Result writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, int numSamples,
                           double sampleRate, int numChannels, int bits)
{
    file.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), streamBufferSize);
        if (!stream->openedOk())
            return cannotWrite (file);

        auto* rawStream = stream.get();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            rawStream, sampleRate, static_cast<unsigned int> (numChannels), bits, {}, 0));
        if (writer == nullptr)
            return cannotWrite (file);
        stream.release();

        if (!writer->writeFromAudioSampleBuffer (buffer, 0, numSamples) || !writer->flush())
            return cannotWrite (file);
        rawStream->flush();
        if (rawStream->getStatus().failed())
            return cannotWrite (file);
    }

    const auto dataBytes = static_cast<juce::int64> (numSamples) * numChannels * (bits / 8);
    if (temporary.getFile().getSize() < dataBytes || !temporary.overwriteTargetFileWithTemporary())
        return cannotWrite (file);
    return juce::Result::ok();
}

juce::Result writeMidiFile (const juce::File& file, const std::vector<TimedMidiEvent>& events, double bpm)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / bpm)), 0.0);
    sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    for (const auto& event : events)
        sequence.addEvent (
            juce::MidiMessage (event.message, bpm * event.seconds / 60.0 * ticksPerQuarterNote));
    sequence.updateMatchedPairs();

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
    midiFile.addTrack (sequence);

    file.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile(), streamBufferSize);
        if (!stream.openedOk() || !midiFile.writeTo (stream, 1))
            return cannotWrite (file);
        stream.flush();
        if (stream.getStatus().failed())
            return cannotWrite (file);
    }

    if (!temporary.overwriteTargetFileWithTemporary())
        return cannotWrite (file);
    return juce::Result::ok();
}
} // namespace qs::cli
