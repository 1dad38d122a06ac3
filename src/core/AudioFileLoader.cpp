#include "core/AudioFileLoader.h"

#include <algorithm>
#include <new>

namespace qs
{
namespace
{
// The first basic format that takes the file gives the reader; null when none does.
std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (!format->canHandleFile (file))
            continue;
        auto stream = std::make_unique<juce::FileInputStream> (file);
        if (!stream->openedOk())
            continue;
        if (auto* reader = format->createReaderFor (stream.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);
    }
    return nullptr;
}

// Reads count samples from the reader's position `from` into the buffer at the same position.
bool readInto (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int from, int count)
{
    float* channels[AudioFileLoader::maximumChannels]{};
    const auto numChannels = std::min (buffer.getNumChannels(), AudioFileLoader::maximumChannels);
    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = buffer.getWritePointer (ch) + from;
    return reader.read (channels, numChannels, from, count);
}
} // namespace

class AudioFileLoader::LoaderThread : public juce::Thread
{
public:
    LoaderThread (AudioFileLoader& l, juce::AudioBuffer<float>& b, const juce::File& f)
        : juce::Thread ("AudioFileLoader"), loader (l), buffer (b), file (f)
    {
    }

    void run() override
    {
        auto reader = openReader (file);
        if (reader == nullptr)
            return;
        auto b = loader.samplesLoaded.load (std::memory_order_relaxed);
        const auto a = loader.totalSamples.load (std::memory_order_relaxed);
        while (b < a && !threadShouldExit())
        {
            const auto c = std::min (a - b, chunkSamples);
            if (!readInto (*reader, buffer, b, c))
                break;
            b += c;
            loader.samplesLoaded.store (b, std::memory_order_release);
            if (loader.onChunkLoaded)
                loader.onChunkLoaded();
            juce::Thread::sleep (1);
        }
    }

private:
    AudioFileLoader& loader;
    juce::AudioBuffer<float>& buffer;
    juce::File file;
};

AudioFileLoader::AudioFileLoader() = default;

AudioFileLoader::~AudioFileLoader()
{
    cancel();
    onChunkLoaded = nullptr;
}

void AudioFileLoader::cancel()
{
    if (thread != nullptr)
        thread->stopThread (2000);
    thread.reset();
}

bool AudioFileLoader::isLoading() const
{
    return thread != nullptr && thread->isThreadRunning();
}

float AudioFileLoader::getProgress() const noexcept
{
    const auto total = getTotalSamples();
    return total > 0 ? (float)getSamplesLoaded() / (float)total : 1.0f;
}

bool AudioFileLoader::startLoading (const juce::File& file, juce::AudioBuffer<float>& destination,
                                    int maximumSamples)
{
    if (!file.existsAsFile())
        return false;

    // The file is checked before anything changes, so that an unreadable one keeps the previous sound.
    auto reader = openReader (file);
    if (reader == nullptr)
        return false;
    const auto channels = (int)reader->numChannels;
    const auto length = reader->lengthInSamples;
    if (channels < 1 || channels > maximumChannels || length < 1 || length > maximumFileSamples)
        return false;
    const auto n = maximumSamples > 0 && maximumSamples < length ? maximumSamples : (int)length;

    cancel();
    totalSamples.store (0, std::memory_order_release);
    samplesLoaded.store (0, std::memory_order_release);

    try
    {
        if (destination.getNumChannels() != channels || destination.getNumSamples() != n)
            destination.setSize (channels, n, false, true, false);
        else
            destination.clear();
    }
    catch (const std::bad_alloc&)
    {
        return false; // a forged header asked for more than the machine lends
    }

    const auto first = std::min (n, firstPartSamples);
    if (!readInto (*reader, destination, 0, first))
        return false;

    fileSampleRate.store (reader->sampleRate, std::memory_order_release);
    totalSamples.store (n, std::memory_order_release);
    samplesLoaded.store (first, std::memory_order_release);

    if (first < n)
    {
        thread = std::make_unique<LoaderThread> (*this, destination, file);
        thread->startThread (juce::Thread::Priority::background);
    }
    return true;
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, int numSamples,
                   double sampleRate)
{
    if (numSamples <= 0 || buffer.getNumChannels() <= 0 || numSamples > buffer.getNumSamples())
        return false;

    juce::TemporaryFile temp (file);
    auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), 32768);
    if (!stream->openedOk())
        return false;

    auto* rawStream = stream.get();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (rawStream, sampleRate, (unsigned int)buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false; // the stream is still ours and is deleted here
    stream.release();

    if (!writer->writeFromAudioSampleBuffer (buffer, 0, numSamples) || !writer->flush())
        return false;
    rawStream->flush();
    if (rawStream->getStatus().failed())
        return false;
    writer.reset();
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace qs
