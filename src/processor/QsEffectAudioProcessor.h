/*
 * Presents an audio effect to the plug-in host, the editor and the command line, and hands most of
 * the work to the parts it owns. The parameter tree and the effect chain are the shared state that
 * several of those parts are bound to. Program, undo and redo requests raised on the audio thread
 * are queued in hostRequests and served on the message thread, while changes passed to
 * startTransition run with the output faded out. Atomic flags and levels carry small facts between
 * threads. Several members take references to members declared above them, so the declaration
 * order is part of the design.
 */
#pragma once

#include "core/RelaxedAtomic.h"

#include "dsp/core/SmoothedParameterValue.h"
#include "dsp/core/TransitionFade.h"
#include "modulation/qsModulationManager.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "processor/BlockDriver.h"
#include "processor/CommandLineTarget.h"
#include "processor/CpuMeter.h"
#include "processor/DSPChain.h"
#include "processor/GraphicEqBandCounts.h"
#include "processor/HostRequests.h"
#include "processor/InstanceSeedParameter.h"
#include "processor/InstanceSettings.h"
#include "processor/KeyDetector.h"
#include "processor/OutputStage.h"
#include "processor/ProcessorTransition.h"
#include "processor/SampleHistory.h"
#include "processor/SilenceDetector.h"
#include "processor/TreeFlushPause.h"
#include "processor/Tuner.h"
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

class QsEffectAudioProcessor : public juce::AudioProcessor,
                               public juce::AudioProcessorValueTreeState::Listener,
                               public qs::cli::CommandLineTarget
{
public:
    QsEffectAudioProcessor();
    ~QsEffectAudioProcessor() override;

    const juce::String getName() const override { return "tormivex2"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    // Nothing is freed when playback stops, so memory held by members such as monoMixBuffer stays
    // allocated.
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // Hosts call this in place of processBlock while the plug-in is bypassed. JUCE expects the
    // passed-through signal to be delayed by the reported latency, or it would arrive early
    // against the other tracks.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // A fixed figure that does not follow the current settings. A host that honours it keeps
    // calling for 3 seconds after the input ends, for example 144000 samples at 48 kHz.
    double getTailLengthSeconds() const override { return 3.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // Goes through the same request as other callers of requestDspReset, so a host reset has no
    // separate path.
    void reset() override { requestDspReset(); }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return hostRequests.getNumPrograms(); }
    int getCurrentProgram() override { return hostRequests.getCurrentProgram(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int size) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    // JUCE calls this on whichever thread changed the parameter, which can be the audio thread
    // under host automation, so the body must not assume the message thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // Message thread: serves the program, undo and redo requests queued by the audio thread.
    void handleAsyncUpdate() { hostRequests.handleRequests (isNonRealtime()); }
    // Queues handleAsyncUpdate for the message thread; lock-free, safe on the audio thread.
    void triggerAsyncUpdate() noexcept { hostRequests.trigger(); }
    // This and its neighbours carry the names of juce::AsyncUpdater methods, but the class does
    // not derive from it: the pending state lives in hostRequests, and a call through an
    // AsyncUpdater pointer is not possible.
    void handleUpdateNowIfNeeded() { hostRequests.handleNowIfNeeded(); }
    void cancelPendingUpdate() noexcept { hostRequests.cancelPending(); }

    // Command-line side.
    bool loadPresetData (const void* data, int size) override;
    // The text comes from stateSerializer, not from the result of loadPresetData, so read it after
    // the load it should describe.
    juce::String getPresetLoadFault() override { return stateSerializer.getSoundLoadFault(); }
    juce::StringArray getPresetLoadProblems() override;
    juce::StringArray getPresetLoadNotes() override { return stateSerializer.getLoadNotes(); }
    void startUndoHistory() override;
    bool savePresetData (juce::MemoryBlock& destination) override;
    juce::String getPresetExtension() override { return "tormivex2preset"; }
    // Widens without changing the value, so seed 5 here and seed 5 given to setRandomSeed64 are
    // the same request.
    bool setRandomSeed (juce::uint32 seed) override { return setRandomSeed64 ((juce::uint64)seed); }
    bool setRandomSeed64 (juce::uint64 seed) override;
    qs::qsRandomizationControlStrip* getRandomizationStrip (juce::AudioProcessorEditor*) override;
    juce::StringArray getPageNames() override { return {"input", "pre", "tone", "post"}; }
    bool showPage (juce::AudioProcessorEditor* editor, const juce::String& name) override;

    // Static because the layout is needed to construct the parameter tree, at a time when the
    // members declared after the tree do not exist yet.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void requestDspReset();
    // Runs the change on the message thread while the output is faded out. False when a transition
    // was already running: the change then runs in the next one.
    bool startTransition (std::function<void()> change) { return transition.start (std::move (change)); }
    // Only a snapshot: a transition may begin or end right after the call. To know whether a
    // change was taken up at once, use the result of startTransition.
    bool isTransitionRunning() const noexcept { return transition.isRunning(); }
    bool loadProgram (int index, bool direct);
    void applyDefaultSound();
    // The bytes belong to the caller, while a transition runs its change later on the message
    // thread; a change that needs them must hold its own copy.
    bool loadPresetDataWithTransition (const void* data, int size);
    bool savePresetDataCopy (juce::MemoryBlock& destination) { return savePresetData (destination); }
    bool loadRandomizableState (const void* data, int size);
    void saveRandomizableState (juce::MemoryBlock& destination);
    void processHostTriggers() { hostRequests.processTriggers (isNonRealtime()); }
    // The caller keeps one wasHigh for each trigger and passes the same one every time, since an
    // edge can only be told by comparing with the previous reading. Sharing one between two
    // triggers would mix up their edges.
    static bool isRisingEdge (const std::atomic<float>* value, bool& wasHigh)
    {
        // The qualified name is needed: an unqualified call would find this method first and
        // recurse.
        return qs::core::HostRequests::isRisingEdge (value, wasHigh);
    }
    void refreshTransport() { blockDriver.refreshTransport (getPlayHead(), currentSampleRate); }

    void updateLatency();
    void updateLatencyIfChanged();
    void delayDrySignal (juce::AudioBuffer<float>& buffer, bool write);
    float getInputChainLevelDb();
    float getPreChainLevelDb();
    float getToneChainLevelDb();
    float readStageLevel (qs::core::Stage stage, std::uint64_t word, int positions, float levelDb);

    void processSubBlock (juce::AudioBuffer<float>& buffer, const qs::core::MidiSpan& midi, int offset);
    void updateTransport (int offset);
    void runEffectChain (juce::AudioBuffer<float>& buffer, int c, int n);

    struct RoutingOverlayStyle
    {
        bool shown = true;
        float size = 11.0f;
        float minimum = 0.6f;
        float maximum = 1.0f;
    };

    // The processor's parts, for the editor, the command line and the tests.
    qs::core::BlockDriver& getBlockDriver() noexcept { return blockDriver; }
    qs::core::OutputStage& getOutputStage() noexcept { return outputStage; }
    qs::core::HostRequests& getHostRequests() noexcept { return hostRequests; }
    qs::core::AudioActivity& getAudioActivity() noexcept { return audioActivity; }
    const qs::core::CpuMeter& getCpuMeter() const noexcept { return cpuMeter; }
    std::atomic<bool>& resetRequest() noexcept { return resetPending; }
    // The input peak before and after the input gain (linear peak followers, read by the header).
    float getInputLevel() const noexcept { return inputLevel; }
    // Read separately from getInputLevel, so the two values can stem from different blocks; do not
    // derive an exact gain from their ratio.
    float getInputLevelAfterGain() const noexcept { return inputLevelAfterGain; }
    // The level leaving the chain, ahead of the output stage (linear peak follower).
    float getChainOutputLevel() const noexcept { return chainOutputLevel; }
    int getMonoMixSize() const noexcept { return (int)monoMixBuffer.size(); }
    const qs::core::SilenceDetector& getSilenceDetector() const noexcept { return silenceDetector; }

    // The objects the processor owns, in construction order.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    // Built from parameters, so it must stay below it; being destroyed first, it also never
    // outlives the tree.
    qs::core::TreeFlushPause treeFlushPause{parameters};
    qsRandomizationManager randomizationManager;
    qsRandomizationController randomizationController;
    qs::modulation::qsModulationManager modulationManager;
    std::unique_ptr<qs::core::SoundDefinition> soundDefinition;
    qs::core::SnapshotManager snapshotManager;
    qs::core::StateSerializer stateSerializer;
    qs::dsp::TransitionFade chainEntryFade;
    qs::dsp::TransitionFade postSplitFade;
    qs::core::DSPChain dspChain;
    qs::MidiLearn midiLearn;

    RoutingOverlayStyle routingOverlayStyle;

    // Input-level learn: the editor starts, polls and ends it; the audio thread measures.
    std::atomic<bool> levelLearnActive{false};
    std::atomic<bool> levelLearnDone{false};
    std::atomic<float> levelLearnPeak{0.0f};
    // 64 bits wide so that a long measurement cannot wrap: at 48 kHz a signed 32-bit count would
    // overflow after about 12.4 hours.
    std::atomic<juce::int64> levelLearnSamples{0};
    // In decibels, unlike a linear sample peak: -3 dB corresponds to about 0.708 of full scale.
    float levelLearnTargetDb = -3.0f;
    void startInputLevelLearn();
    void cancelInputLevelLearn();
    float getInputLevelLearnProgress() const;
    void applyInputLevelLearn();

    // Analysis services for the editor.
    qs::core::LockedPropertySet editorViewProperties;
    // Per-instance settings (kept in the host state).
    qs::core::InstanceSettings instanceSettings{qs::SettingsManager::getInstance(), dspChain,
                                                editorViewProperties};
    void setDisplaySignalLevels (bool on) { instanceSettings.setDisplaySignalLevels (on); }
    void setLooperMode (int mode) { instanceSettings.setLooperMode (mode); }
    qs::core::SampleHistory sampleHistory;
    qs::dsp::KeyDetector keyDetector;

    // The tuner (its tuning choice is kept in editorViewProperties).
    void setTunerCustomNote (const qs::dsp::TunerSettings& settings) { tuner.setSettings (settings); }
    qs::dsp::TunerSettings getTunerTuning() const { return tuner.getSettings(); }
    static juce::String tunerCustomNoteKey (int index) { return qs::core::Tuner::customNoteKey (index); }
    void setTunerPolyphonic (bool on) { tuner.setPolyphonic (on); }
    bool isTunerPolyphonic() const { return tuner.isPolyphonic(); }
    void setTunerEnabled (bool on);
    void prepareTunerAnalysis (double sampleRate) { tuner.prepare (sampleRate); }
    void analyseTuner();
    float smoothTunerFrequency (float frequency) { return tuner.smoothFrequency (frequency); }
    qs::core::Tuner& getTuner() noexcept { return tuner; }

private:
    // Binds the chain's effects, the band layout listener and the modulation manager to the tree;
    // once, at construction, before any other thread can reach them.
    void attachToParameters();
    void applyInputGainAndMeters (juce::AudioBuffer<float>& buffer, int c, int n);
    void feedModulation (juce::AudioBuffer<float>& buffer, const qs::core::MidiSpan& midi, int c, int n,
                         int offset);

    // Set by the latency listener of the chain's effects on the thread of a setting's change; the
    // next block reports the new total.
    std::atomic<bool> latencyDirty{false};
    int lastPolledLatency = 0; // the limiter's and the saturator's latency when the sum was computed

    void runWithAudioKeptOut (const std::function<void()>& work);

    qs::core::HostRequests hostRequests;
    // The callback captures this and can reach any member, so it must not be invoked before
    // construction has finished.
    qs::core::AudioActivity audioActivity{[this] (const std::function<void()>& work)
                                          { runWithAudioKeptOut (work); }};
    // Holds on to the two fades of the public section and to audioActivity, so all three have to
    // be declared earlier.
    qs::core::ProcessorTransition transition{chainEntryFade, postSplitFade, audioActivity};
    qs::core::InstanceSeedParameter instanceSeed;
    qs::core::BlockDriver blockDriver;
    qs::core::OutputStage outputStage;
    qs::core::CpuMeter cpuMeter;
    // Tied to the two graphic equalisers inside dspChain, which therefore has to be built before
    // it and destroyed after it.
    qs::core::GraphicEqBandCounts graphicEqBandCounts{dspChain.eq1Graphic, dspChain.eq2Graphic};
    qs::core::Tuner tuner{editorViewProperties};
    // A flag and not a count: several requests made before it is consumed collapse into one reset.
    std::atomic<bool> resetPending{false};
    // A usable rate for refreshTransport until another is stored; zero would be unsafe in any
    // division by the rate.
    double currentSampleRate = 44100.0;

    // These pointers match what the parameter tree returns for raw values. They own nothing and
    // start null, so they must be bound before audio code dereferences them.
    std::atomic<float>* tunerEnabled = nullptr;
    std::atomic<float>* inputGain = nullptr;
    std::atomic<float>* tunerBaseFrequency = nullptr;
    std::atomic<float>* learnNoise = nullptr;
    std::atomic<float>* globalModRate = nullptr;
    std::atomic<float>* globalModSmoothing = nullptr;
    std::atomic<float>* globalModRatio = nullptr;
    qs::core::SmoothedParameterValue inputGainReader{0.0f};
    qs::core::SmoothedParameterValue globalModRateReader{7.83f};
    qs::core::SmoothedParameterValue globalModSmoothingReader{1.0f};

    // In decibels, so it needs converting before it multiplies samples: 0 gives a factor of 1 and
    // -6 gives about 0.5.
    float inputGainDb = 0.0f;
    // Written by the audio thread, read by the editor's meters.
    qs::core::RelaxedAtomic<float> inputLevel{0.0f};
    qs::core::RelaxedAtomic<float> inputLevelAfterGain{0.0f};
    qs::core::RelaxedAtomic<float> chainOutputLevel{0.0f};
    std::vector<float> monoMixBuffer;
    qs::core::SilenceDetector silenceDetector;
    // Not owned here and null until it is set; whatever it points to must outlive its use by the
    // audio code.
    qs::modulation::ModulationEngine* modulationEngine = nullptr;

    // A copy would also be wrong in itself, because the audioActivity callback and the members
    // bound to each other would still refer to the first object.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QsEffectAudioProcessor)
};
