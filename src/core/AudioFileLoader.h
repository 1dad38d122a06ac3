#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

namespace qs
{
// Loads one audio file into a buffer its caller owns: the first second at once on the calling
// thread, the rest in chunks on a background thread while the audio thread plays what arrived.
// All operations run on the message thread; other threads read the counts only.
class AudioFileLoader
{
public:
    static constexpr int firstPartSamples = 44100;
    static constexpr int chunkSamples = 22050;
    static constexpr int maximumChannels = 8;
    static constexpr int maximumFileSamples = 0x3FFFFFFF;

    AudioFileLoader();
    ~AudioFileLoader();

    // Refuses a missing file, anything but a regular file (a folder, a device, a pipe), a file no
    // format reads, more than 8 channels, an empty or over-long file and a header the buffer
    // cannot be allocated for; a refused file changes nothing. maximumSamples <= 0 takes the whole file.
    bool startLoading (const juce::File& file, juce::AudioBuffer<float>& destination, int maximumSamples);
    // Stops a running background read (waiting up to 2000 ms); counts and buffer keep what they hold.
    void cancel();
    bool isLoading() const;
    float getProgress() const noexcept;

    int getSamplesLoaded() const noexcept { return samplesLoaded.load (std::memory_order_acquire); }
    int getTotalSamples() const noexcept { return totalSamples.load (std::memory_order_acquire); }
    // The rate of the file last loaded (no resampling happens); 0 before the first load.
    double getFileSampleRate() const noexcept { return fileSampleRate.load (std::memory_order_acquire); }

    // Run on the loader thread after each background chunk; set before starting a load.
    std::function<void()> onChunkLoaded;

    // Buffer samples below this count hold file data (published with release ordering).
    std::atomic<int> samplesLoaded{0};
    std::atomic<int> totalSamples{0};
    std::atomic<double> fileSampleRate{0.0};

    class LoaderThread;

private:
    std::unique_ptr<LoaderThread> thread;

    JUCE_DECLARE_NON_COPYABLE (AudioFileLoader)
};

// Writes numSamples of every channel as WAV ("bits" 16 or 24: integers, 32: floats) into the
// stream, in slices; false when the writer cannot be made or a write fails.
bool writeWavStream (juce::OutputStream& stream, const float* const* channels, int numChannels,
                     int numSamples, double sampleRate, int bits);

// Writes the first numSamples of every channel as a 24-bit WAV file with core::writeFileSafely:
// the target is replaced only when the writer was made, every sample written and the file flushed.
// A failure's message tells why ("no space left on the device").
juce::Result writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, int numSamples,
                           double sampleRate);
} // namespace qs
