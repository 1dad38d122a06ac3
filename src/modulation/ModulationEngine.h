#pragma once

#include "modulation/ModulationMapping.h"
#include "modulation/ModulationSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace qs::modulation
{
// Tick and sample stamps wrap round and never take the value 0, which marks "never"; a stamp moved
// by several steps at once lands where that many single steps would.
constexpr std::uint32_t advanceStamp (std::uint32_t stamp, std::uint32_t steps = 1) noexcept
{
    const std::uint32_t next = stamp + steps;
    return next < stamp ? next + 1 : next;
}

// Audio-thread half of the modulation system: every parameter with settings has a state here; at a
// control rate of about 3000 ticks per second the engine computes each parameter's sources, combines
// them and publishes one offset in the parameter's units, which the parameter readers apply.
class ModulationEngine
{
public:
    static constexpr int maxListedParameters = 1024;
    static constexpr int ringSize = 2048;
    static constexpr int shareTableSize = 2048;
    static constexpr int displayDivider = 8;

    // One follower filter: trapezoidal state-variable form.
    struct FilterBlock
    {
        double sampleRate = 44100.0;
        float cutoff = 20.0f;
        float k = 1.4142135f;
        float g = 0.0f;
        float h = 0.0f;
        float s1 = 0.0f;
        float s2 = 0.0f;

        void setup (double rate, float newCutoff) noexcept;
        // One sample through the filter; the high-pass or the low-pass output.
        float process (float x, bool lowPass) noexcept;
    };

    struct ParameterState;

    struct LfoState
    {
        float phase = 0.0f;
        std::int64_t cycle = 0;
        std::int64_t lastCycle = 0;
        bool started = false;
        float lastValue = 0.0f;
        std::uint32_t stamp = 0;
        float held = 0.0f;
        float chaos = 0.5f;
        std::int64_t chaosCycle = 0;
        float previous = 0.0f;
        float cachedH = -1.0f;
        float coefficient = 0.0f;
    };

    struct FollowerState
    {
        float level = 0.0f;
        float output = 0.0f;
        FilterBlock highPass;
        FilterBlock lowPass;
        bool highPassOn = false;
        bool lowPassOn = false;
        float attack = 0.0f;
        float release = 0.0f;
        std::uint64_t key = 0;
        ParameterState* shared = nullptr;
        std::uint32_t generation = 0;
        float value = 0.0f;
        float seenLevel = 0.0f;
    };

    struct StepState
    {
        float position = 0.0f;
        std::int64_t counter = 0;
        int index = -1;
        std::uint32_t generator = 0x9e3779b9u;
        int walk = 0;
        float previous = 0.0f;
        float cachedH = -1.0f;
        float coefficient = 0.0f;
    };

    struct KeyEnvelopeState
    {
        int stage = 0;
        float level = 0.0f;
        float progress = 0.0f;
        float startLevel = 0.0f;
        float position = 0.0f;
        bool finished = false;
        float msegPrevious = 0.0f;
        float cachedH = -1.0f;
        float coefficient = 0.0f;
    };

    struct ParameterState
    {
        juce::String id;
        juce::NormalisableRange<float> range;
        bool semitoneUnits = false;
        const std::atomic<float>* rateScale = nullptr;
        const std::atomic<float>* depthScale = nullptr;
        const std::atomic<float>* enable = nullptr;
        bool wasDisabled = false;

        ModulationSettings settings;
        std::atomic<bool> pendingFlag{false};
        std::atomic<bool> pendingLock{false};

        // Derived at the hand-over. The mapping fields are read by the display too.
        std::atomic<int> mappingMode{0};
        std::atomic<bool> semitone{false};
        bool active = false;        // the settings have an active source
        bool formulaActive = false; // the formula source is on, deep enough and compiled

        std::atomic<ParameterState*> linkLeader{nullptr};
        std::atomic<bool> usesEnvelope{false};

        std::uint32_t seed = 1;
        std::uint32_t formulaRandom = 1;

        LfoState lfo;
        FollowerState follower;
        StepState step;
        KeyEnvelopeState key;
        float inputPrevious = 0.0f;
        double formulaY = 0.0;
        double formulaTime = 0.0;
        float outputPrevious = 0.0f;

        std::atomic<float> offset{0.0f};
        std::atomic<float> displayValue{0.0f};
        std::atomic<float> stepPosition{-1.0f};

        // Last, so that a tick's working fields lie together.
        ModulationSettings pending;
    };

    ModulationEngine();
    ~ModulationEngine() = default;

    // Message thread, under the engine lock.
    void registerParameter (const juce::String& id, juce::NormalisableRange<float> range, bool semitoneUnits,
                            const std::atomic<float>* rateScale, const std::atomic<float>* depthScale);
    void setEnableParameter (const juce::String& id, const std::atomic<float>* value);
    void postSettings (const juce::String& id, const ModulationSettings& settings);
    void clearSettings (const juce::String& id);
    void setLinkGroups (const std::map<juce::String, std::set<juce::String>>& groups);
    ModulationMapping getMapping (const juce::String& id) const;
    bool hasParameterState (const juce::String& id) const;
    float getDepthFactor (const juce::String& id) const;
    float getStepPosition (const juce::String& id) const;
    float getDisplayValue (const juce::String& id) const;
    float getModulatedValue (const juce::String& id, juce::AudioProcessorValueTreeState& tree) const;
    bool usesSignalEnvelope() const noexcept { return wantsAudio.load (std::memory_order_relaxed); }

    // Lock-free; the list only grows while the engine lives.
    int getNumListedParameters() const noexcept { return listedCount.load (std::memory_order_acquire); }
    ParameterState* getListedParameter (int index) const noexcept;
    // A parameter's state by identifier, without the engine lock (an identifier never changes).
    const ParameterState* findListedParameter (const juce::String& id) const noexcept;

    // Copies what a reader needs; a null state gives the default mapping (no modulation).
    ModulationMapping readModulation (const ParameterState* state) const noexcept;

    // Every write of a state's offset. An offset that leaves zero counts as a change of the
    // bindings: steady readers look at a state's offset only while it is not zero.
    static void storeOffset (ParameterState& state, float value) noexcept;

    // Audio thread.
    void prepare (double newSampleRate, int newBlockSize);
    void reset();
    void process() noexcept;                // one sample
    void process (int numSamples) noexcept; // the same as numSamples calls of process()
    // Any thread.
    void setGlobalRate (float hz) noexcept;
    void setGlobalSmoothing (float value) noexcept;
    void setGlobalRatio (int index) noexcept;
    void setTempo (double bpm) noexcept { tempo = bpm; }
    void noteOn() noexcept;
    void noteOff() noexcept;
    void allNotesOff() noexcept;
    void setTransport (double ppq, bool playing, int numerator, int denominator, double barStartPpq,
                       juce::int64 barCount) noexcept;
    void setPosition (double ppq, bool playing) noexcept;
    void writeInputRing (const float* samples, int numSamples) noexcept;
    void writeSidechainRing (const float* samples, int numSamples) noexcept;
    void writePlayerRing (const float* samples, int numSamples) noexcept;

    int getDecimation() const noexcept { return decimation; }
    float getControlRate() const noexcept { return controlRate; }

    static float ratioValue (int index) noexcept;
    static float noteValueCyclesPerBeat (int index) noexcept;

    // Fields the processor writes directly.
    std::int64_t seed = 0x1a2b3c4d5e6f7788ll;
    std::atomic<int> heldNoteCount{0};
    double tempo = 120.0;
    // The processor copies them from their parameters every block; a restored modulation state
    // sets them on the message thread, which also reads them. A control tick reads each once.
    std::atomic<float> globalRate{7.83f};
    std::atomic<float> globalSmoothing{1.0f};
    std::atomic<float> globalDepth{1.0f};
    std::atomic<int> globalRatioIndex{4};
    bool keySourcesEnabled = true;
    std::atomic<bool> wantsAudio{false};
    std::array<float, ringSize> inputRing{};
    std::array<float, ringSize> sidechainRing{};
    std::array<float, ringSize> playerRing{};
    int ringIndex = 0;
    int lastWrittenCount = 0;
    juce::int64 clock = 0; // samples processed; readers use it to tell that nothing has moved

private:
    struct ShareSlot
    {
        std::uint32_t generation = 0;
        std::uint64_t key = 0;
        ParameterState* state = nullptr;
    };

    struct TickContext
    {
        bool gate = false;
        bool trigger = false;
        double seconds = 0.0;
        double age = 0.0;
        double beats = 0.0;
        double bars = 0.0;
        bool synced = false; // playing with positive tempo and sample rate
    };

    void controlTick() noexcept;
    void evaluateParameter (ParameterState& state, const TickContext& tick) noexcept;
    bool takePending (ParameterState& state) noexcept;
    void refreshUsesSignalEnvelope() noexcept;
    void resetSourceState (ParameterState& state) noexcept;
    void deriveFormulaRandom (ParameterState& state) noexcept;

    // Sources.
    float getLfoRate (const ParameterState& state) const noexcept;
    float getStepRate (const ParameterState& state) const noexcept;
    float evaluateLfo (ParameterState& state, float rate, const TickContext& tick) noexcept;
    float perlinNoise (const ModulationSettings& settings, double position) const noexcept;
    float smoothLfo (ParameterState& state, float value) noexcept;
    float shareFollower (ParameterState& state) noexcept;
    float tickFollower (ParameterState& state) noexcept;
    void copyFollowerState (ParameterState& state, const ParameterState& from) noexcept;
    void releaseFollower (ParameterState& state) noexcept;
    void updateFollowerCoefficients (ParameterState& state) noexcept;
    void updateFollowerFilters (ParameterState& state) noexcept;
    bool sameFollowerSettings (const ParameterState& a, const ParameterState& b) const noexcept;
    float evaluateStepSequencer (ParameterState& state, const TickContext& tick) noexcept;
    float evaluateKeyEnvelope (ParameterState& state, bool trigger, bool gate) noexcept;
    float evaluateInput (ParameterState& state) noexcept;
    void readRingsAt (int position) noexcept;

    mutable juce::SpinLock engineLock;
    std::map<juce::String, std::unique_ptr<ParameterState>> parameterTable;
    std::array<std::atomic<ParameterState*>, maxListedParameters> processingList{};
    std::atomic<int> listedCount{0};

    std::array<ParameterState*, maxListedParameters> followerList{};
    int followerCount = 0;
    std::array<ShareSlot, shareTableSize> shareTable{};
    std::uint32_t generation = 0;

    double sampleRate = 44100.0;
    int blockSize = 512;
    bool prepared = false;

    double transportPpq = 0.0;
    bool transportPlaying = false;
    int samplesSincePosition = 0;
    int transportNumerator = 4;
    int transportDenominator = 4;
    double transportBarStartPpq = 0.0;
    juce::int64 transportBarCount = -1;

    double controlTicks = 0.0;
    double beatClock = 0.0;
    double noteTime = 0.0;

    // The global values as the current control tick read them.
    float tickRate = 7.83f;
    float tickSmoothing = 1.0f;
    float tickDepth = 1.0f;
    int tickRatioIndex = 4;

    int displayCounter = 0;
    bool displayTick = false;
    std::uint32_t sampleStamp = 0;
    int decimation = 1;
    int countdown = 1;
    float controlRate = 44100.0f;

    std::atomic<bool> noteTriggered{false};
    float noteValue = 60.0f / 127.0f;
    float velocityValue = 1.0f;
    float noteRandom = 0.0f;
    std::uint64_t noteRandomState = 0;

    int readPosition = 0;
    float inputSample = 0.0f;
    float playerSample = 0.0f;
    float sidechainSample = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationEngine)
};
} // namespace qs::modulation
