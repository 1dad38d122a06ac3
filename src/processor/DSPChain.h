#pragma once

#include "core/ChainOrder.h"
#include "dsp/core/SmoothedParameterValue.h"
#include "dsp/dynamics_eq/GraphicEQ.h"
#include "dsp/dynamics_eq/HpLpFilter.h"
#include "dsp/dynamics_eq/Limiter.h"
#include "dsp/dynamics_eq/MultibandCompressor.h"
#include "dsp/dynamics_eq/MultibandSaturator.h"
#include "dsp/dynamics_eq/NoiseGate.h"
#include "dsp/dynamics_eq/ParametricEQ.h"
#include "dsp/modulation_space/AdvancedLooper.h"
#include "dsp/modulation_space/CabSimulator2.h"
#include "dsp/modulation_space/Flanger.h"
#include "dsp/modulation_space/IRLoader.h"
#include "dsp/modulation_space/Looper.h"
#include "dsp/modulation_space/Phaser.h"
#include "dsp/modulation_space/Reverb.h"
#include "dsp/modulation_space/SpilloverManager.h"
#include "dsp/modulation_space/StereoDelay.h"
#include "dsp/modulation_space/Tremolo.h"
#include "dsp/modulation_space/Wah.h"
#include "dsp/pitch/PitchShifter.h"
#include "dsp/voice/Air.h"
#include "dsp/voice/BreathControl.h"
#include "dsp/voice/DeEsser.h"
#include "dsp/voice/Doubler.h"
#include "dsp/voice/Harmonizer.h"
#include "dsp/voice/PitchCorrection.h"
#include "dsp/voice/Throat.h"
#include "dsp/voice/Vocoder.h"
#include "processor/ChainSlot.h"
#include "processor/MidiSpan.h"
#include "state/SnapshotAudioHooks.h"
#include "test_audio/TestAudioPlayer.h"
#include "test_audio/TestSignalGenerator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace qs::modulation
{
class ModulationEngine;
}

namespace qs::core
{
class DSPChain;

// The stages of the chain: input, pre and post run in the user's packed orders, tone in its fixed
// order; output holds the loopers and the limiter.
enum class Stage
{
    input,
    pre,
    tone,
    post,
    output
};

// Which latency an effect reports to the processor's sum: none, summed when the sum is computed,
// or also polled at the start of every block.
enum class Latency
{
    none,
    summed,
    polled
};

// One place of the chain: the effect that sits there, where it runs, how it binds and what the
// processor reads of it.
struct ChainPlace
{
    const char* name; // the chain member
    Stage stage;
    int value;             // the value an order word names (tone and output: the place's own value)
    const char* prefix;    // identifier prefix; for fixed identifiers the effect's own (kept)
    bool fixedIdentifiers; // binds with the identifiers its constructor lists
    Latency latency;
    int levelRank; // -1: not in its stage's level reading; tone: the reading's order
    MonoRoute mono;
    bool resetsAtSnapshotSilence; // cleared when a snapshot change has faded to silence; the rest ring on
    qs::dsp::EffectBase* (*effect) (DSPChain&); // null while the effect is not part of the chain
    const char* switchPrefix = nullptr; // prefix of the switches it shares with its slot's other effect
    const char* sharedPrefix = nullptr; // the voice effects' common detection settings ("pitch")
};

// Owns every sound-producing object of one processor and runs its stages.
//
// Adding an effect: declare it below as a member (construction order is member order) and give its
// place's row in the table of places (DSPChain.cpp) the member through `member<&DSPChain::name>`.
// Construction of the places, binding, preparation, reset, tempo and transport, latency, level
// readings and the generic effect checks of the tests all loop over that table; then give the
// effect a case in tests/support/ChainEffectCases.cpp (what its settings must do to a signal).
class DSPChain : public SnapshotAudioHooks
{
public:
    static constexpr std::uint64_t defaultInputChainOrder = PackedChainOrders::defaultInput;
    static constexpr std::uint64_t defaultPreChainOrder = PackedChainOrders::defaultPre;
    static constexpr std::uint64_t defaultPostChainOrder = PackedChainOrders::defaultPost;

    static constexpr int inputPositions = PackedChainOrders::inputCount;
    static constexpr int prePositions = PackedChainOrders::preCount;
    static constexpr int postPositions = PackedChainOrders::postCount;
    static constexpr int maxCallSamples = 1024;

    // Values of the tone places and the output places.
    enum ToneValue
    {
        eq1GraphicValue,
        eq1ParametricValue,
        toneFilter1Value,
        saturatorValue,
        toneFilter2Value,
        eq2GraphicValue,
        eq2ParametricValue,
        cabinetValue,
        irLoaderValue,
        tonePlaces
    };
    enum OutputValue
    {
        looperValue,
        advancedLooperValue,
        limiterValue,
        outputPlaces
    };

    // Values of the post order word that mark the space effects.
    static constexpr int postReverb = 5;
    static constexpr int postDelay = 6;

    DSPChain();
    ~DSPChain() override;

    // Every place of the chain, in construction order.
    static std::span<const ChainPlace> places();
    // The place of the effect with this member name, or null.
    static const ChainPlace* findPlace (std::string_view name);
    static const ChainPlace* findPlace (Stage stage, int value);
    template <auto Member> static qs::dsp::EffectBase* member (DSPChain& chain) { return &(chain.*Member); }

    // The place's entry in its stage (null while nothing sits there).
    ChainSlot*& slotAt (Stage stage, int value);
    ChainSlot* slotAt (Stage stage, int value) const;
    // Sum of the reported latencies of the places that report one; polledOnly keeps the ones
    // polled every block.
    int getLatencySamples (bool polledOnly = false) const;

    void attachParameters (juce::AudioProcessorValueTreeState* newTree);
    // Binds one place's effect to a tree with the place's prefixes (or its fixed identifiers).
    static void bind (const ChainPlace& place, qs::dsp::EffectBase& effect,
                      juce::AudioProcessorValueTreeState* newTree);
    // Installs the processor's latency update in every effect whose latency is summed (empty: removes it).
    void setLatencyListener (const std::function<void()>& listener);
    void prepare (double newSampleRate);
    void resetState();

    void switchSnapshot (int from, int to) override;
    void restartSnapshot (int slot) override;
    void reset() override;

    void updateTempo (double bpm);
    void setTransport (double position, bool playing);
    void setBeatsPerBar (int numerator, int denominator);

    // The pitch correction's held-note tracker reads every sub-block's MIDI.
    void processMidi (const MidiSpan& midi);

    void processTestSources (juce::AudioBuffer<float>& buffer,
                             juce::AudioProcessorValueTreeState* parameterTree, int c, int n);

    // The order words as the block runs them: each read once, so that a store from the message
    // thread lands between blocks, never between the parts of one.
    PackedChainOrders readChainOrders() noexcept;
    void processInputChain (juce::AudioBuffer<float>& buffer, int c, int n, std::uint64_t order);
    void processPreChain (juce::AudioBuffer<float>& buffer, int c, int n, std::uint64_t order);
    void processToneChain (juce::AudioBuffer<float>& buffer, int c, int n);
    void processPostChainHead (juce::AudioBuffer<float>& buffer, int c, int n, std::uint64_t order);
    void processPostChainTail (juce::AudioBuffer<float>& buffer, int c, int n, std::uint64_t order,
                               const float* rampGains);
    void processPostSlot (int type, juce::AudioBuffer<float>& buffer, int c, int n);
    static int findFirstSpaceSlot (std::uint64_t postOrder) noexcept;
    void mixSpilloverTails (juce::AudioBuffer<float>& buffer, int c, int n);
    void processOutputStage (juce::AudioBuffer<float>& buffer,
                             juce::AudioProcessorValueTreeState* parameterTree, int c, int n);
    void addLooperReturn (juce::AudioBuffer<float>& buffer, int c, int n);

    // Latency of one named place (0 while its effect is off or missing).
    int getLatencyOf (std::string_view name) const;

    static float readParameter (juce::AudioProcessorValueTreeState* parameterTree, juce::StringRef id,
                                float defaultValue);
    // The value pointer cached at attachment when parameterTree is the chain's own tree, otherwise
    // looked up by identifier (null when the tree lacks it).
    const std::atomic<float>* findValue (juce::AudioProcessorValueTreeState* parameterTree,
                                         const std::atomic<float>* cached, juce::StringRef id) const;
    static bool zeroNonFinite (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
    static int orderField (std::uint64_t word, int position)
    {
        return (int)((word >> (4 * position)) & 0xFu);
    }

    // Written by the message thread with one 64-bit store each (std::atomic_ref).
    std::uint64_t inputChainOrder = defaultInputChainOrder;
    std::uint64_t preChainOrder = defaultPreChainOrder;
    std::uint64_t postChainOrder = defaultPostChainOrder;

    // The effects, in construction order.
    qs::dsp::HpLpFilter inputFilter;
    qs::dsp::NoiseGate noiseGate;
    qs::dsp::BreathControl breathControl;
    qs::dsp::PitchCorrection pitchCorrection;
    qs::dsp::Throat formantShifter;
    qs::dsp::Harmonizer harmonizer;
    qs::dsp::Vocoder vocoder;
    qs::dsp::DeEsser deEsser;
    qs::dsp::HpLpFilter preFilter;
    qs::dsp::MultibandCompressor preCompressor;
    qs::dsp::PitchShifter pitchShifter;
    qs::dsp::Flanger preFlanger;
    qs::dsp::Phaser prePhaser;
    qs::dsp::Wah preWah;
    qs::dsp::ParametricEQ eq1Parametric;
    qs::dsp::HpLpFilter toneFilter1;
    qs::dsp::MultibandSaturator saturator;
    qs::dsp::HpLpFilter toneFilter2;
    qs::dsp::ParametricEQ eq2Parametric;
    qs::dsp::GraphicEQ eq2Graphic;
    qs::dsp::GraphicEQ eq1Graphic;
    qs::dsp::CabSimulator2 cabinet;
    qs::dsp::IRLoader irLoader;
    qs::dsp::MultibandCompressor postCompressor;
    qs::dsp::Flanger postFlanger;
    qs::dsp::Phaser postPhaser;
    qs::dsp::Wah postWah;
    qs::dsp::Tremolo tremolo;
    qs::dsp::Reverb reverb;
    qs::dsp::StereoDelay delay;
    qs::dsp::Air air;
    qs::dsp::Doubler doubler;
    qs::dsp::HpLpFilter postFilter;
    qs::dsp::Looper looper;
    qs::dsp::AdvancedLooper advancedLooper;
    // Which of the reverb's and the delay's voices belongs to which snapshot.
    qs::dsp::SpilloverManager spillover;
    qs::dsp::Limiter limiter;
    qs::TestAudioPlayer testPlayer;
    qs::TestSignalGenerator testGenerator;

    // Places of the stages, by value. The constructor fills them from the table of places.
    std::array<ChainSlot*, 16> inputSlots{};
    std::array<ChainSlot*, 16> preSlots{};
    std::array<ChainSlot*, 16> postSlots{};
    std::array<ChainSlot*, 16> toneSlots{};
    std::array<ChainSlot*, 16> outputSlots{};
    ChainSlot*& limiterSlot = outputSlots[limiterValue];
    ChainSlot*& looperSlot = outputSlots[looperValue];
    ChainSlot*& advancedLooperSlot = outputSlots[advancedLooperValue];

    juce::AudioBuffer<float> tailBuffer;
    bool tailsPending = false;

    std::vector<float> scratch;
    juce::AudioBuffer<float> looperReturnBuffer;
    bool looperReturnPending = false;
    std::atomic<int> looperMode{0}; // written by the message thread, read by the output stage

    SmoothedParameterValue testPlayerGainReader{0.0f};
    SmoothedParameterValue testGenGainReader{0.0f};
    SmoothedParameterValue testGenFrequencyReader{440.0f};

    double sampleRate = 44100.0;
    int blockSize = 512;
    qs::modulation::ModulationEngine* modulationEngine = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::atomic<float>* eq1Mode = nullptr;
    std::atomic<float>* eq2Mode = nullptr;
    std::atomic<float>* looperLimiterSwapped = nullptr;
    // The test sources' settings, found once at attachment.
    std::atomic<float>*testGenEnabled = nullptr, *testGenType = nullptr, *testGenGain = nullptr,
    *testGenFrequency = nullptr, *testPlayerEnabled = nullptr, *testPlayerGain = nullptr;

private:
    // The places of the effects above, one per row with an effect; sized once by the constructor.
    std::vector<EffectSlot> effectSlots;
    std::vector<float> monoScratch;

    void prepareEffects();
    void prepareOutputEffects (bool withLoopers);
    void runSlot (ChainSlot* slot, juce::AudioBuffer<float>& buffer, int c, int n);
    void runLooperStep (juce::AudioBuffer<float>& buffer, int c, int n);
    // Runs the places the packed order word names, first field first; values past the stage's
    // positions are skipped.
    void runOrderedStage (std::uint64_t word, int positions, const std::array<ChainSlot*, 16>& slots,
                          juce::AudioBuffer<float>& buffer, int c, int n);

    JUCE_DECLARE_NON_COPYABLE (DSPChain)
};
} // namespace qs::core
