#pragma once

#include "core/AudioFileLoader.h"
#include "core/MessageThreadTrigger.h"
#include "test_audio/SourceLevel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace qs
{
// Plays a test file (or a recorded take) into the signal entering the chain: forwards or
// backwards, at five speeds, looping over a region with a crossfade, at a gain in dB. Records the
// incoming signal as a new take, steps through the audio files of the file's folder and saves the
// loaded sound.
class TestAudioPlayer : public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int recordSeconds = 999;
    static constexpr int fadeSamples = 512;
    static constexpr int shortestTake = 1024;

    TestAudioPlayer();
    ~TestAudioPlayer() override;

    void prepare (double sampleRate);
    void attachToState (juce::AudioProcessorValueTreeState* tree);
    void detachFromState();
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Audio thread; left and right may be the same buffer.
    void process (float* left, float* right, int numSamples, float gainDb) noexcept;
    // Audio thread: a block that plays nothing (switched off, stopped, recording or nothing
    // loaded); the level reads nothing until it plays again.
    void idle() noexcept { measuredLevel.restart(); }

    void togglePlay();
    void toggleReverse();
    void toggleRecording();
    void slowDown() noexcept;
    void speedUp() noexcept;
    void previousFile();
    void nextFile();

    void loadFile (const juce::File& file);
    void loadRandomFile();
    void rescanFolder();
    // The loaded audio as a WAV file; a failure's message tells why.
    juce::Result saveAudioToFile (const juce::File& file);
    void computePeaks (int columns);

    float getLoopPlayhead() const noexcept;
    double getPositionSeconds() const noexcept;
    double getLengthSeconds() const noexcept;
    float getLoadProgress() const noexcept;
    float getLevelDb() const noexcept;
    int getLoadedSamples() const noexcept { return loader.getSamplesLoaded(); }
    int getTotalSamples() const noexcept { return loader.getTotalSamples(); }
    // The rate the loaded sound was made at; playback and saving keep it.
    double getSoundSampleRate() const noexcept { return soundRate.load(); }
    int getRecordCapacity() const noexcept { return capacity; }
    int getRecordPosition() const noexcept { return recordPosition.load(); }
    const juce::AudioBuffer<float>& getPlayBuffer() const noexcept { return playBuffer; }
    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    const juce::String& getDisplayName() const noexcept { return displayName; }
    const juce::Array<juce::File>& getFolderList() const noexcept { return folderList; }
    int getFolderIndex() const noexcept { return folderIndex; }
    const std::vector<float>& getPeakMinima() const noexcept { return peakMinima; }
    const std::vector<float>& getPeakMaxima() const noexcept { return peakMaxima; }
    int getPeakColumns() const noexcept { return peakColumns; }

    std::atomic<bool> playing{false}, reverse{false}, recording{false};
    std::atomic<int> speedStep{2};
    std::atomic<float> loopStart{0.0f}, loopEnd{1.0f};
    std::atomic<bool> peaksStale{true};
    std::atomic<bool> measuring{false};
    std::atomic<bool> meteringWanted{false};
    float fallbackGainDb = 0.0f;

private:
    enum Trigger
    {
        playTrigger,
        reverseTrigger,
        recordTrigger,
        halfTrigger,
        doubleTrigger,
        previousTrigger,
        nextTrigger,
        numTriggers
    };

    void stopRecording (bool keep);
    bool allocateRecordBuffer();
    void serveFileRequests();
    static bool onMessageThread();

    juce::AudioBuffer<float> playBuffer;
    juce::AudioBuffer<float> recordBuffer;
    float* recordLeft = nullptr;
    float* recordRight = nullptr;
    juce::File currentFile;
    juce::String displayName;
    juce::Array<juce::File> folderList;
    int folderIndex = -1;
    // Written by the audio thread once a block (and under the lock by the message thread), read
    // by the panel.
    std::atomic<double> playPosition{0.0};
    std::atomic<int> recordPosition{0};
    int capacity = 0;
    double sampleRate = 44100.0;
    std::atomic<double> soundRate{44100.0};
    AudioFileLoader loader;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::atomic<float>* enabledValue = nullptr;
    std::atomic<float>* gainValue = nullptr;
    juce::CriticalSection lock;
    SourceLevel measuredLevel;
    std::vector<float> peakMinima, peakMaxima;
    int peakColumns = 0;
    float triggerValues[numTriggers]{};

    // File work asked for on another thread (host automation on the audio thread) runs here.
    std::atomic<int> pendingSteps{0};
    std::atomic<bool> pendingRecordToggle{false}, fullTakePending{false};
    qs::core::MessageThreadTrigger fileWork;
};
} // namespace qs
