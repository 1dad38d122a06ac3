#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/modulation_space/PartitionedConvolution.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace qs::dsp
{
// Convolves the signal with an impulse response loaded from an audio file, with a dry/wet mix,
// an output gain and a 10 ms on/off fade of its own. Identifiers are fixed ("irEnabled", "irMix",
// "irOutputGain"). Files are read and the convolution built on the calling (message) thread; the
// audio thread switches to a new one at its next block with the convolution's own crossfade.
class IRLoader : public EffectBase
{
public:
    static constexpr double maximumSeconds = 20.0;
    static constexpr float dryShare = 0.125f;

    IRLoader();
    ~IRLoader() override;

    // Message thread. A path that is not a regular file, or a file that cannot be read whole (the
    // checks of core::openCheckedAudioFile), is empty or is longer than 20 s, is refused with a
    // message and the previous impulse response stays. The file is opened and read once; before
    // prepare what was read is kept for prepare to build.
    juce::Result loadIrFile (const juce::String& path);
    // Message thread. Whether loadIrFile would take the file, with the message it would give; nothing
    // is loaded or stored.
    static juce::Result checkIrFile (const juce::String& path);
    // Loads the stored path again; a stored path that has become invalid leaves nothing loaded.
    juce::Result reloadIrFile();
    // Forgets the path; the response fades out, and one loaded later fades in from silence.
    void clearIr();
    // Message thread. Keeps a path that could not be loaded (a file that is missing or refused) as
    // the one the sound names: nothing is loaded, and the path stays stored, and saved with the
    // state, until another file is loaded or the response is cleared.
    void keepUnloadedPath (const juce::String& path);

    // The stored path, also one that names no loadable file (kept by keepUnloadedPath).
    juce::String getIrFilePath() const;
    // The stored path while it still names a regular file; otherwise empty.
    juce::String getExistingIrFilePath() const;

    // Message thread: whether the stored path is this one and its response is held (running, or
    // read and waiting for prepare); a path only kept is not.
    bool holdsResponseOf (const juce::String& path) const;

    bool isEnabled() const noexcept override { return enabled.load(); }
    bool isLoaded() const noexcept { return loaded.load(); }
    // Samples of the impulse response the convolution runs now (audio-thread state; for tests).
    int getCurrentIrSize() const;

    std::atomic<bool> enabled{false};
    qs::core::SmoothedParameterValue mix{1.0f}, outputGain{0.0f};

private:
    bool processesWhileOff() const noexcept override { return true; }
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    // Opens and checks the file once and reads it into the convolution: built and handed over, or
    // only stored for prepare to build.
    juce::Result readAndHandOver (const juce::String& path, bool build);
    // Stores the path whose response was just read; once prepared it runs.
    void holdResponse (const juce::String& newPath);
    // Forgets the path (or keeps one that is not loaded); the response fades out first.
    void dropResponse (const juce::String& keptPath);

    SwitchedConvolution convolution;

    std::atomic<bool> prepared{false};
    std::atomic<bool> loaded{false};
    // Set when the response is dropped: the audio thread stops the convolution once faded out.
    std::atomic<bool> stopWanted{false};
    bool held = false; // the stored path's response is held; message thread, under the path lock
    double preparedRate = 0.0;
    int preparedBlock = 0;

    juce::String path;
    juce::CriticalSection pathLock; // message thread only

    juce::LinearSmoothedValue<float> onOff{0.0f};
    juce::AudioBuffer<float> scratch;
};
} // namespace qs::dsp
