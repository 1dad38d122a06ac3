/*
 * Writes test audio to disk, reads it back whole and gives a test a folder to work in. Both
 * writers replace an existing file and hand the stream to the format writer only once that writer
 * exists. Reading reports failure through the ok flag of its result, which stays false until the
 * samples are in.
 */
#include "support/WavFiles.h"

namespace qs::test
{
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bits)
{
    // A FileOutputStream opens an existing file at its end, so without this the new data would
    // follow the old.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), bits, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer now owns the stream. Releasing it before the null check would leak it when no
    // writer could be made.
    stream.release();
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                     int bits)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    // An unknown extension returns here, before the file already in place is deleted.
    if (format == nullptr)
        return false;
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

WavContent readWav (const juce::File& file)
{
    WavContent content;
    juce::WavAudioFormat format;
    // The true makes the format delete the stream when it can't make a reader; otherwise the
    // reader owns it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return content;
    content.sampleRate = reader->sampleRate;
    content.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    content.isFloat = reader->usesFloatingPointData;
    content.samples.setSize (static_cast<int> (reader->numChannels),
                             static_cast<int> (reader->lengthInSamples));
    content.ok =
        reader->read (&content.samples, 0, static_cast<int> (reader->lengthInSamples), 0, true, true);
    return content;
}

ScratchFolder::ScratchFolder()
    // The home folder is the test process's own, so parallel test processes never share one.
    : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                  .getNonexistentChildFile ("scratch", "", false))
{
    // Created at once, so a second ScratchFolder alive in the same process finds the name taken
    // and gets another.
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}
} // namespace qs::test
