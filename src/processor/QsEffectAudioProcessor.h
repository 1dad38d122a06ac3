#pragma once

#include "processor/CommandLineTarget.h"
#include "modulation/qsModulationManager.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "processor/DSPChain.h"
#include "processor/InstanceSeedParameter.h"
#include "core/MessageThreadTrigger.h"
#include "processor/OutputHighPass.h"
#include "processor/SilenceDetector.h"
#include "dsp/core/SmoothedParameterValue.h"
#include "dsp/core/TransitionFade.h"
#include "state/MidiLearn.h"
#include "state/SnapshotManager.h"
#include "state/SoundDefinition.h"
#include "state/StateSerializer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace qs::core
{
// Requested sub-block length; every host block is cut on multiples of it.
inline constexpr int subBlockSamples = 128;
} // namespace qs::core

class QsEffectAudioProcessor : public juce::AudioProcessor,
                               public juce::AudioProcessorValueTreeState::Listener,
                               public qs::cli::CommandLineTarget
{
public:
    QsEffectAudioProcessor();
    ~QsEffectAudioProcessor() override;

    const juce::String getName() const override { return "tormivex2"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 3.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override { requestDspReset(); }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int size) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // Message thread: serves the program, undo and redo requests queued by the audio thread.
    void handleAsyncUpdate();
    // Queues handleAsyncUpdate for the message thread; lock-free, safe on the audio thread.
    void triggerAsyncUpdate() noexcept { hostRequests.trigger(); }
    void handleUpdateNowIfNeeded() { hostRequests.handleNowIfNeeded(); }
    void cancelPendingUpdate() noexcept { hostRequests.cancelPending(); }

    // Command-line side.
    bool loadPresetData (const void* data, int size) override;
    bool savePresetData (juce::MemoryBlock& destination) override;
    juce::String getPresetExtension() override { return "tormivex2preset"; }
    bool setRandomSeed (juce::uint32 seed) override { return setRandomSeed64 ((juce::uint64)seed); }
    bool setRandomSeed64 (juce::uint64 seed) override;
    qs::qsRandomizationControlStrip* getRandomizationStrip (juce::AudioProcessorEditor*) override;
    juce::StringArray getPageNames() override { return {"input", "pre", "tone", "post"}; }
    bool showPage (juce::AudioProcessorEditor* editor, const juce::String& name) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void requestDspReset();
    bool loadProgram (int index, bool direct);
    void processHostTriggers();
    static bool isRisingEdge (const std::atomic<float>* value, bool& wasHigh);
    void refreshTransport();

    void updateLatency();
    void updateLatencyIfChanged();
    void delayDrySignal (juce::AudioBuffer<float>& buffer, bool write);
    float getInputChainLevelDb();
    float getPreChainLevelDb();
    float getToneChainLevelDb();

    void processSubBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int offset);
    void updateTransport (int offset);
    void runEffectChain (juce::AudioBuffer<float>& buffer, int c, int n);

    struct HostTransport
    {
        bool hasPosition = false;
        bool isPlaying = false;
        std::optional<double> bpm;
        double ppqPosition = 0.0;
        double ppqPositionOfLastBarStart = 0.0;
        juce::int64 barCount = -1;
        int timeSigNumerator = 4;
        int timeSigDenominator = 4;
        bool hasTimeSignature = false;
        double sampleRate = 44100.0;
        juce::int64 blockStartSample = 0;
    };

    struct RoutingOverlayStyle
    {
        bool shown = true;
        float size = 11.0f;
        float minimum = 0.6f;
        float maximum = 1.0f;
    };

    struct ProgramEntry
    {
        juce::String name;
    };

    // Latency bookkeeping.
    bool latencyDirty = false;
    int lastLimiterLatency = 0;
    int lastSaturatorLatency = 0;

    int subBlockLength = qs::core::subBlockSamples;
    HostTransport transport;
    bool tempoLockActive = false;
    double tempoLockPpq = 0.0;
    double tempoLockBpm = 0.0;
    juce::int64 tempoLockSample = 0;

    std::vector<ProgramEntry> programList;
    int currentProgram = 0;
    std::array<std::atomic<float>*, 6> hostTriggers{};
    std::array<bool, 5> triggerWasHigh{};
    int lastPresetSelect = 0;
    std::atomic<int> pendingProgram{-1};
    std::atomic<int> pendingUndoCount{0};
    std::atomic<int> pendingRedoCount{0};
    qs::core::MessageThreadTrigger hostRequests{[this] { handleAsyncUpdate(); }};

    qs::core::InstanceSeedParameter instanceSeed;
    juce::int64 processedSamples = 0;
    juce::MidiBuffer subBlockMidi;
    std::atomic<bool> resetPending{false};

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    qsRandomizationManager randomizationManager;
    qsRandomizationController randomizationController;
    qs::modulation::qsModulationManager modulationManager;
    std::unique_ptr<qs::core::SoundDefinition> soundDefinition;
    qs::core::SnapshotManager snapshotManager;
    qs::core::StateSerializer stateSerializer;
    qs::dsp::TransitionFade chainEntryFade;
    qs::dsp::TransitionFade postSplitFade;
    qs::core::DSPChain dspChain;

    std::atomic<float>* tunerEnabled = nullptr;

    float uiScaleFactor = 0.0f;
    int selectedTab = 0;

    bool parameterArtEnabled = true;
    bool adaaEnabled = true;
    int oversamplingFactor = 2;
    bool displaySignalLevels = true;
    int looperMode = 1;
    bool suspendEffectsOnSilence = true;

    juce::String lastPresetDirectory;
    juce::String lastThemeDirectory;
    juce::String lastRandomizableDirectory;

    float inputGainDb = 0.0f;
    float inputLevel = 0.0f;
    float inputLevelAfterGain = 0.0f;
    float chainOutputLevel = 0.0f;
    float outputLevel = 0.0f;

    RoutingOverlayStyle routingOverlayStyle;
    std::vector<float> monoMixBuffer;

    juce::AudioBuffer<float> rightDelayRing;
    int rightDelayWriteIndex = 0;
    int rightDelayCurrent = 0;
    int rightDelayFade = 0;

    // CPU figures; every field but the ring is guarded by cpuMeterLock.
    std::atomic<int> cpuMeterLock{0};
    double lastBlockMs = 0.0;
    double meanBlockMs = 0.0;
    double peakBlockMs = 0.0;
    float lastBlockPercent = 0.0f;
    float meanBlockPercent = 0.0f;
    float peakBlockPercent = 0.0f;
    std::array<double, 30> blockTimesMs{};
    int blockTimeIndex = 0;
    bool blockTimesFull = false;
    double blockTimesSum = 0.0;

    double currentSampleRate = 44100.0;
    double blockBudgetMs = 0.0;

    std::atomic<float>* inputGain = nullptr;
    std::atomic<float>* outputGain = nullptr;
    std::atomic<float>* outputPan = nullptr;
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* tunerBaseFrequency = nullptr;
    std::atomic<float>* outputHP = nullptr;
    std::atomic<float>* learnNoise = nullptr;
    std::atomic<float>* invertRight = nullptr;
    std::atomic<float>* delayRightSamples = nullptr;
    std::atomic<float>* globalModRate = nullptr;
    std::atomic<float>* globalModSmoothing = nullptr;
    std::atomic<float>* globalModRatio = nullptr;

    qs::core::SmoothedParameterValue outputGainReader{0.0f};
    qs::core::SmoothedParameterValue outputPanReader{0.0f};
    qs::dsp::OutputHighPass outputHighPass;
    bool outputHighPassOn = false;

    juce::AudioBuffer<float> dryBuffer;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> dryDelay;
    qs::core::SmoothedParameterValue mixReader{1.0f};
    int dryDelayCap = 0;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> bypassDelay;

    qs::core::SilenceDetector silenceDetector;
    qs::core::SmoothedParameterValue globalModRateReader{7.83f};
    qs::core::SmoothedParameterValue globalModSmoothingReader{1.0f};

    bool levelLearnActive = false;
    bool levelLearnDone = false;
    std::atomic<float> levelLearnPeak{0.0f};
    juce::int64 levelLearnSamples = 0;
    float levelLearnTargetDb = -3.0f;

    qs::modulation::ModulationEngine* modulationEngine = nullptr;

    qs::MidiLearn midiLearn;

private:
    void applyInputGainAndMeters (juce::AudioBuffer<float>& buffer, int c, int n);
    void feedModulation (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int c, int n, int offset);
    void applyRightChannelDelay (float* right, int n);
    void applyOutputStage (juce::AudioBuffer<float>& buffer, int c, int n);
    void publishBlockTime (double ms);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QsEffectAudioProcessor)
};
