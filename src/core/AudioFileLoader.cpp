#include "core/AudioFileLoader.h"

#include "core/AudioFileChecks.h"
#include "core/BoundedRead.h"
#include "core/SafeFileWriter.h"

#include <algorithm>
#include <new>
#include <vector>

namespace qs
{
namespace
{
// The first basic format that takes the file gives the reader; null when none does or it is no
// regular file (a pipe's open would wait for a writer). The file is opened once: the reader reads
// through what was checked.
std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
{
    std::shared_ptr<core::OpenedFile> opened;
    if (core::OpenedFile::open (file, opened).failed())
        return nullptr;
    return core::createBasicReader (file, *opened);
}

// The channels a load writes. Taken on the message thread: asking the buffer for them marks it as
// not clear, a flag the message thread reads under the owner's lock.
struct LoadChannels
{
    explicit LoadChannels (juce::AudioBuffer<float>& buffer)
        : count (std::min (buffer.getNumChannels(), AudioFileLoader::maximumChannels))
    {
        for (int ch = 0; ch < count; ++ch)
            channels[ch] = buffer.getWritePointer (ch);
    }
    float* channels[AudioFileLoader::maximumChannels]{};
    int count = 0;
};

// Reads count samples from the reader's position `from` into the channels at the same position.
bool readInto (juce::AudioFormatReader& reader, const LoadChannels& target, int from, int count)
{
    float* channels[AudioFileLoader::maximumChannels]{};
    for (int ch = 0; ch < target.count; ++ch)
        channels[ch] = target.channels[ch] + from;
    return reader.read (channels, target.count, from, count);
}
} // namespace

class AudioFileLoader::LoaderThread : public juce::Thread
{
public:
    LoaderThread (AudioFileLoader& l, juce::AudioBuffer<float>& b, std::unique_ptr<juce::AudioFormatReader> r)
        : juce::Thread ("AudioFileLoader"), loader (l), target (b), reader (std::move (r))
    {
    }

    void run() override
    {
        auto b = loader.samplesLoaded.load (std::memory_order_relaxed);
        const auto a = loader.totalSamples.load (std::memory_order_relaxed);
        while (b < a && !threadShouldExit())
        {
            const auto c = std::min (a - b, chunkSamples);
            if (!readInto (*reader, target, b, c))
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
    const LoadChannels target;
    std::unique_ptr<juce::AudioFormatReader> reader; // the file's first part was read through it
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
    if (!readInto (*reader, LoadChannels (destination), 0, first))
        return false;

    fileSampleRate.store (reader->sampleRate, std::memory_order_release);
    totalSamples.store (n, std::memory_order_release);
    samplesLoaded.store (first, std::memory_order_release);

    if (first < n)
    {
        thread = std::make_unique<LoaderThread> (*this, destination, std::move (reader));
        thread->startThread (juce::Thread::Priority::background);
    }
    return true;
}

namespace
{
// Lends a stream to a writer, which deletes what it is given.
class LentStream : public juce::OutputStream
{
public:
    explicit LentStream (juce::OutputStream& s) : target (s) {}
    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t size) override { return target.write (data, size); }

private:
    juce::OutputStream& target;
};
} // namespace

bool writeWavStream (juce::OutputStream& stream, const float* const* channels, int numChannels,
                     int numSamples, double sampleRate, int bits)
{
    if (numChannels <= 0 || numSamples < 0)
        return false;
    auto lent = std::make_unique<LentStream> (stream);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        lent.get(), sampleRate, static_cast<unsigned int> (numChannels), bits, {}, 0));
    if (writer == nullptr)
        return false;
    lent.release();

    // Slices keep the writer's own copy of the encoded samples small.
    constexpr int sliceSamples = 16384;
    std::vector<const float*> slice (static_cast<size_t> (numChannels) + 1, nullptr);
    for (int start = 0; start < numSamples; start += sliceSamples)
    {
        for (int c = 0; c < numChannels; ++c)
            slice[static_cast<size_t> (c)] = channels[c] + start;
        if (!writer->writeFromFloatArrays (slice.data(), numChannels,
                                           juce::jmin (sliceSamples, numSamples - start)))
            return false;
    }
    return writer->flush();
}

juce::Result writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, int numSamples,
                           double sampleRate)
{
    if (numSamples <= 0 || buffer.getNumChannels() <= 0 || numSamples > buffer.getNumSamples())
        return juce::Result::fail ("there is no audio to write");
    return qs::core::writeFileSafely (file,
                                      [&] (juce::OutputStream& stream)
                                      {
                                          return writeWavStream (stream, buffer.getArrayOfReadPointers(),
                                                                 buffer.getNumChannels(), numSamples,
                                                                 sampleRate, 24);
                                      });
}
} // namespace qs
