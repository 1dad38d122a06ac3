#pragma once

#include "core/RelaxedAtomic.h"
#include "dsp/core/EnableFade.h"
#include "dsp/core/SmoothedParameterValue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <climits>
#include <functional>
#include <vector>

namespace qs::dsp
{
// What every effect of the chain shares: binding to the parameter tree by identifier prefix,
// storing parameter changes where the audio code reads them, the on/off fade, block metering and
// the non-finite guard. An effect lists its parameters in its constructor and supplies only its
// own DSP through the protected hooks.
class EffectBase : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ~EffectBase() override;

    // Detaches from the current tree, stores the new tree and prefix, then attaches.
    void setState (juce::AudioProcessorValueTreeState* newTree, const juce::String& newPrefix);
    // For effects with fixed identifiers (no prefix).
    void setState (juce::AudioProcessorValueTreeState* newTree) { setState (newTree, prefix); }
    // For effects that share their slot's switches with another effect: entries marked with
    // useSlotPrefix take slotPrefix (the prefix itself when empty) instead of the prefix.
    void setState (juce::AudioProcessorValueTreeState* newTree, const juce::String& newPrefix,
                   const juce::String& newSlotPrefix);

    // The second prefix of the voice effects' common detection settings; entries marked with
    // readUnderSharedPrefix use it while it is not empty. Set before binding.
    void setSharedPrefix (const juce::String& newSharedPrefix);
    const juce::String& getSharedPrefix() const noexcept { return sharedPrefix; }

    void attachToState();
    void detachFromState();
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    virtual void prepare (double newSampleRate, int maximumBlockSize);
    virtual void processMono (float* samples, int numSamples) noexcept;
    virtual void processStereo (float* left, float* right, int numSamples) noexcept;
    // Clears the processing state and the meters; parameters and sample rate stay.
    virtual void reset() noexcept;

    // The delay the effect adds now, in samples (0 while off).
    virtual int getLatencySamples() const noexcept { return 0; }
    // Stores getLatencySamples in latencySamples; when that changed, calls onLatencyChanged on this
    // thread. Effects whose latency follows a setting call it after the setting is stored.
    void updateLatency();
    // The latency last stored (prepare stores it without calling onLatencyChanged).
    std::atomic<int> latencySamples{0};
    // The processor's latency update; empty until the processor installs it.
    std::function<void()> onLatencyChanged;
    // The processor's chain level readings: asks for block metering, then reads the level the
    // effect shows as its output.
    virtual void requestMetering() noexcept { meteringWanted.store (true, std::memory_order_relaxed); }
    virtual float getOutputLevelDb() const noexcept;

    // The host's tempo and transport, handed to every effect of the chain each sub-block while
    // the host reports them; tempo-synced effects keep what they need.
    virtual void setHostTempo (double /*bpm*/) noexcept {}
    virtual void setHostTransport (double /*quarterNotePosition*/, bool /*playing*/) noexcept {}
    virtual void setHostBeatsPerBar (int /*numerator*/, int /*denominator*/) noexcept {}

    juce::AudioProcessorValueTreeState* getTree() const noexcept { return tree; }
    const juce::String& getPrefix() const noexcept { return prefix; }
    const juce::String& getSlotPrefix() const noexcept { return slotPrefix; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getMaximumBlockSize() const noexcept { return maximumBlock; }
    // The effect's switch (the on/off fade's target, unless the effect has a fade of its own).
    virtual bool isEnabled() const noexcept { return enableFade.enabled.load (std::memory_order_relaxed); }

    // Full identifier of the parameter at `index` of the list, for the current prefix.
    const juce::String& getParameterId (int index) const { return parameters[(size_t)index].identifier; }
    int getNumParameters() const noexcept { return (int)parameters.size(); }
    // The reader of a continuous parameter of the list, or null for a switch or a choice.
    const qs::core::SmoothedParameterValue* getReader (int index) const
    {
        return parameters[(size_t)index].reader;
    }

    EnableFade enableFade;

    // Block peaks (linear, both channels) are measured while either flag is on: the effect's panel
    // writes meteringEnabled on every UI tick; the processor's level readings set meteringWanted.
    std::atomic<bool> meteringEnabled{false};
    std::atomic<bool> meteringWanted{false};
    // Written by the audio thread, read by the panels' meters and the processor's level readings.
    qs::core::RelaxedAtomic<float> inputPeak{0.0f};
    qs::core::RelaxedAtomic<float> outputPeak{0.0f};

protected:
    explicit EffectBase (juce::String defaultPrefix = {});

    // The parameter list, in registration/reading/matching order; call from the constructor.
    // Returns the entry's index. "Enabled" is added by addEnabledSwitch.
    int addContinuous (const juce::String& suffix, qs::core::SmoothedParameterValue& reader);
    // With the parameter's range, which the reader keeps until it is attached to a tree.
    int addContinuous (const juce::String& suffix, qs::core::SmoothedParameterValue& reader, float minValue,
                       float maxValue);
    int addSwitch (const juce::String& suffix, std::atomic<bool>& value);
    int addChoice (const juce::String& suffix, std::atomic<int>& value, int minValue = INT_MIN,
                   int maxValue = INT_MAX);
    int addEnabledSwitch() { return addSwitch ("Enabled", enableFade.enabled); }
    // A plain float stored by atomic exchange (no smoothing, no modulation).
    int addValue (const juce::String& suffix, std::atomic<float>& value);
    // The entry is read as shared prefix + suffix once a shared prefix is set.
    void readUnderSharedPrefix (int index);
    // The entry is read under this whole identifier, whatever the prefixes; empty binds nothing.
    void setWholeIdentifier (int index, const juce::String& identifier);
    // The entry's identifier is formed with the slot prefix.
    void useSlotPrefix (int index);
    // A command button: triggered (index) runs when the value rises above 0.5 from 0.5 or less.
    // Attaching stores the current value without acting on it.
    int addTrigger (const juce::String& suffix);

    // Called after a parameter's value was stored, on the thread that changed it (or while
    // attaching), for effects that derive values at once.
    virtual void parameterStored (int /*index*/, float /*value*/) {}
    // A trigger's rising edge, on the thread that changed the parameter.
    virtual void triggered (int /*index*/) {}
    // An effect that must keep working while it is off and faded out (a running learn) returns
    // true: the block is then processed, metered and guarded as if on, without the fade's mixing.
    virtual bool processesWhileOff() const noexcept { return false; }
    // Called at the end of attachToState.
    virtual void stateAttached() {}
    // True while attachToState reads the current values (parameterStored runs then too).
    bool isAttaching() const noexcept { return attaching; }
    // Called after the on/off fade has mixed a processed block (not for skipped blocks), for
    // effects with a fade stage of their own after it.
    virtual void blockFinished (float* /*left*/, float* /*right*/, int /*numSamples*/) noexcept {}
    // Sizes the effect's own buffers; the base has stored the rate and prepared fade and readers.
    virtual void prepareEffect (double /*sampleRate*/, int /*maximumBlockSize*/) {}
    // Clears filter states, delay lines and the like.
    virtual void resetEffect() noexcept {}
    // The effect's in-place processing; right is null for one channel. numSamples never exceeds
    // the prepared maximum block size.
    virtual void processEffect (float* left, float* right, int numSamples) noexcept = 0;

    // Effects whose processing may produce infinite or NaN samples from bad input turn this on:
    // such samples become 0, the processing state is cleared and both peaks become 0.
    bool guardsNonFinite = false;
    // Effects that keep signal history start a fade-in after skipped blocks from a clean state.
    bool resetsAfterSkippedBlocks = false;
    // Effects whose panels show levels across a re-preparation (delay, reverb, impulse loader).
    bool keepsPeaksAcrossPrepare = false;

    // For effects that run their own block sequence: whether block peaks are wanted, and the
    // largest magnitude of both channels (returned as is when non-finite, for the caller to refuse).
    bool meteringRequested() const noexcept
    {
        return meteringEnabled.load (std::memory_order_relaxed) ||
               meteringWanted.load (std::memory_order_relaxed);
    }
    static float blockPeak (const float* left, const float* right, int numSamples) noexcept;

private:
    enum class Kind
    {
        continuous,
        toggle,
        choice,
        value,
        trigger
    };

    enum class Naming
    {
        own,
        shared, // the shared prefix while one is set, else the own prefix
        slot,   // the slot prefix
        whole   // the identifier as given
    };

    struct Entry
    {
        juce::String suffix;
        juce::String identifier;
        Kind kind;
        qs::core::SmoothedParameterValue* reader = nullptr;
        std::atomic<bool>* toggle = nullptr;
        std::atomic<int>* choice = nullptr;
        std::atomic<float>* value = nullptr;
        Naming naming = Naming::own;
        int minValue = INT_MIN;
        int maxValue = INT_MAX;
        float lastValue = 0.0f;
    };

    int addEntry (Entry entry);
    void formIdentifier (Entry& entry) const;
    void formIdentifiers();
    // Detaches, re-forms every identifier and attaches again when bound.
    void rebind();
    void store (int index, float value) noexcept;
    void processChunk (float* left, float* right, int numSamples) noexcept;
    bool guardOutput (float* left, float* right, int numSamples) noexcept;

    std::vector<Entry> parameters;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String prefix;
    juce::String sharedPrefix;
    juce::String slotPrefix;
    double sampleRate = 44100.0;
    int maximumBlock = 0;
    bool skippedBlocks = false;
    // Off, faded out and nothing requested: a block would pass untouched.
    bool isResting() const noexcept;
    bool attaching = false;

    JUCE_DECLARE_NON_COPYABLE (EffectBase)
};
} // namespace qs::dsp
