#pragma once

#include "dsp/dynamics_eq/HpLpFilter.h"
#include "dsp/dynamics_eq/Limiter.h"
#include "dsp/dynamics_eq/MultibandCompressor.h"
#include "dsp/dynamics_eq/NoiseGate.h"
#include "processor/ChainSlot.h"
#include "processor/MidiHeldNoteTracker.h"
#include "dsp/core/SmoothedParameterValue.h"
#include "state/SnapshotAudioHooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qs::modulation
{
class ModulationEngine;
}

namespace qs::core
{
// Owns every sound-producing object of one processor and runs its stages.
//
// An effect joins the chain as a member (in the chain's member order) with a place adapter beside
// it (StereoMonoSlot, StereoOnlySlot or SharedChannelStereoSlot); the constructor puts the adapter
// into the effect's place of inputSlots, preSlots, postSlots, toneSlots or the output stage, and
// attachParameters, prepare and resetState gain one line each for it.
class DSPChain : public SnapshotAudioHooks
{
public:
    static constexpr std::uint64_t defaultInputChainOrder = 0x76543210ull;
    static constexpr std::uint64_t defaultPreChainOrder = 0x543210ull;
    static constexpr std::uint64_t defaultPostChainOrder = 0x9658432170ull;

    static constexpr int inputPositions = 8;
    static constexpr int prePositions = 6;
    static constexpr int postPositions = 10;
    static constexpr int maxCallSamples = 1024;

    // Value of the pre order word that names the pre compressor.
    static constexpr int preCompressorValue = 1;

    // Values of the post order word that mark the space effects.
    static constexpr int postReverb = 5;
    static constexpr int postDelay = 6;

    DSPChain();
    ~DSPChain() override;

    void attachParameters (juce::AudioProcessorValueTreeState* newTree);
    void prepare (double newSampleRate);
    void resetState();

    void switchSnapshot (int from, int to) override;
    void restartSnapshot (int slot) override;
    void reset() override;

    void updateTempo (double bpm);
    void setTransport (double position, bool playing);
    void setBeatsPerBar (int numerator, int denominator);

    // The pitch correction's held-note tracker reads every sub-block's MIDI.
    void processMidi (const juce::MidiBuffer& midi);

    void processTestSources (juce::AudioBuffer<float>& buffer,
                             juce::AudioProcessorValueTreeState* parameterTree, int c, int n);

    void processInputChain (juce::AudioBuffer<float>& buffer, int c, int n);
    void processPreChain (juce::AudioBuffer<float>& buffer, int c, int n);
    void processToneChain (juce::AudioBuffer<float>& buffer, int c, int n);
    void processPostChainHead (juce::AudioBuffer<float>& buffer, int c, int n);
    void processPostChainTail (juce::AudioBuffer<float>& buffer, int c, int n, const float* rampGains);
    void processPostSlot (int type, juce::AudioBuffer<float>& buffer, int c, int n);
    int findFirstSpaceSlot() const;
    void mixSpilloverTails (juce::AudioBuffer<float>& buffer, int c, int n);
    void processOutputStage (juce::AudioBuffer<float>& buffer,
                             juce::AudioProcessorValueTreeState* parameterTree, int c, int n);
    void addLooperReturn (juce::AudioBuffer<float>& buffer, int c, int n);

    // Latency sources that the processor sums (0 while an effect is off or missing).
    int getSaturatorLatency() const;
    int getPitchShifterLatency() const;
    int getPitchCorrectionLatency() const;
    int getVocoderLatency() const;
    int getDeEsserLatency() const;
    int getFormantShifterLatency() const;
    int getLimiterLatency() const;

    static float readParameter (juce::AudioProcessorValueTreeState* parameterTree, juce::StringRef id,
                                float defaultValue);
    static bool zeroNonFinite (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
    static int orderField (std::uint64_t word, int position)
    {
        return (int)((word >> (4 * position)) & 0xFu);
    }

    std::uint64_t inputChainOrder = defaultInputChainOrder;
    std::uint64_t preChainOrder = defaultPreChainOrder;
    std::uint64_t postChainOrder = defaultPostChainOrder;

    // The effects, in construction order.
    qs::dsp::HpLpFilter inputFilter;
    qs::dsp::NoiseGate noiseGate;
    qs::dsp::HpLpFilter preFilter;
    qs::dsp::MultibandCompressor preCompressor;
    qs::dsp::HpLpFilter toneFilter1;
    qs::dsp::HpLpFilter toneFilter2;
    qs::dsp::MultibandCompressor postCompressor;
    qs::dsp::HpLpFilter postFilter;
    qs::dsp::Limiter limiter;

    // Places of the stages, by the value an order word names. An effect joins the chain by being
    // a member here and having its slot put into its place by the constructor.
    std::array<ChainSlot*, 16> inputSlots{};
    std::array<ChainSlot*, 16> preSlots{};
    std::array<ChainSlot*, 16> postSlots{};

    struct ToneSlots
    {
        ChainSlot* eq1Graphic = nullptr;
        ChainSlot* eq1Parametric = nullptr;
        ChainSlot* toneFilter1 = nullptr;
        ChainSlot* saturator = nullptr;
        ChainSlot* toneFilter2 = nullptr;
        ChainSlot* eq2Graphic = nullptr;
        ChainSlot* eq2Parametric = nullptr;
        ChainSlot* cabinet = nullptr;
        ChainSlot* irLoader = nullptr;
    };
    ToneSlots toneSlots;

    ChainSlot* limiterSlot = nullptr;
    ChainSlot* looperSlot = nullptr;

    // Held MIDI keys for the pitch correction's MIDI modes; fed every sub-block whether or not the
    // effect is on.
    qs::dsp::MidiHeldNoteTracker heldNotes;

    juce::AudioBuffer<float> tailBuffer;
    bool tailsPending = false;

    std::vector<float> scratch;
    juce::AudioBuffer<float> looperReturnBuffer;
    bool looperReturnPending = false;
    int looperMode = 0;

    SmoothedParameterValue testPlayerGainReader{0.0f};
    SmoothedParameterValue testGenGainReader{0.0f};
    SmoothedParameterValue testGenFrequencyReader{440.0f};

    double sampleRate = 44100.0;
    int blockSize = 512;
    qs::modulation::ModulationEngine* modulationEngine = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::atomic<float>* eq1Mode = nullptr;
    std::atomic<float>* eq2Mode = nullptr;

private:
    // The places of the effects above.
    StereoMonoSlot<qs::dsp::HpLpFilter> inputFilterSlot { inputFilter }, preFilterSlot { preFilter },
        toneFilter1Slot { toneFilter1 }, toneFilter2Slot { toneFilter2 }, postFilterSlot { postFilter };
    StereoMonoSlot<qs::dsp::NoiseGate> noiseGateSlot { noiseGate };
    StereoMonoSlot<qs::dsp::MultibandCompressor> preCompressorSlot { preCompressor },
        postCompressorSlot { postCompressor };
    StereoMonoSlot<qs::dsp::Limiter> limiterEffectSlot { limiter };

    void prepareEffects();
    void runSlot (ChainSlot* slot, juce::AudioBuffer<float>& buffer, int c, int n);
    // Runs the places the packed order word names, first field first; values past the stage's
    // positions are skipped.
    void runOrderedStage (std::uint64_t word, int positions, const std::array<ChainSlot*, 16>& slots,
                          juce::AudioBuffer<float>& buffer, int c, int n);

    JUCE_DECLARE_NON_COPYABLE (DSPChain)
};
} // namespace qs::core
