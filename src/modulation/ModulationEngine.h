#pragma once

#include "modulation/ModulationMapping.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>

namespace qs::modulation
{
// Audio-thread half of the modulation system. So far it holds the per-parameter states and the
// processing list through which the parameter readers find a parameter's modulation; the sources
// and the per-sample tick come with the rest of the modulation engine.
class ModulationEngine
{
public:
    static constexpr int maxListedParameters = 1024;

    struct ParameterState
    {
        juce::String id;
        juce::NormalisableRange<float> range;
        bool semitoneUnits = false;
        const std::atomic<float>* rateScale = nullptr;
        const std::atomic<float>* depthScale = nullptr;

        // Derived at the settings hand-over on the audio thread.
        int mappingMode = 0;
        bool semitone = false;

        // Results, in the parameter's own units.
        std::atomic<float> offset { 0.0f };
        std::atomic<float> displayValue { 0.0f };
    };

    ModulationEngine() = default;
    ~ModulationEngine() = default;

    // Message thread: creates the parameter's state, or updates range, units and scale pointers.
    void registerParameter (const juce::String& id,
                            juce::NormalisableRange<float> range,
                            bool semitoneUnits,
                            const std::atomic<float>* rateScale,
                            const std::atomic<float>* depthScale);
    bool hasParameterState (const juce::String& id) const;

    // Lock-free; the list only grows while the engine lives.
    int getNumListedParameters() const noexcept { return listedCount.load (std::memory_order_acquire); }
    ParameterState* getListedParameter (int index) const noexcept;

    // Copies what a reader needs; a null state gives the default mapping (no modulation).
    ModulationMapping readModulation (const ParameterState* state) const noexcept;

    // What the processor hands the engine on the audio thread.
    static constexpr int ringSize = 2048;

    void prepare (double newSampleRate, int newBlockSize);
    void reset();
    void process() noexcept;
    void noteOn (int note, float velocity) noexcept;
    void noteOff() noexcept;
    void allNotesOff() noexcept;
    void setTransport (double ppq, bool playing, int numerator, int denominator, double barStartPpq,
                       juce::int64 barCount) noexcept;
    void setPosition (double ppq, bool playing) noexcept;
    void writePlayerRing (const float* samples, int numSamples) noexcept;

    std::int64_t seed = 0;
    std::atomic<int> heldNoteCount { 0 };
    double tempo = 120.0;
    float globalRate = 0.0f;
    float globalSmoothing = 0.0f;
    int globalRatioIndex = 0;
    bool wantsAudio = false;
    std::array<float, ringSize> inputRing {};
    std::array<float, ringSize> sidechainRing {};
    std::array<float, ringSize> playerRing {};
    int ringIndex = 0;
    int lastWrittenCount = 0;

    double sampleRate = 44100.0;
    int blockSize = 1024;
    juce::int64 clock = 0;
    juce::int64 noteTime = 0;
    std::atomic<bool> noteTriggered { false };
    float keyValue = 0.0f;
    float noteVelocity = 0.0f;
    float noteRandom = 0.0f;
    std::uint64_t noteRandomState = 0;

    double transportPpq = 0.0;
    bool transportPlaying = false;
    int transportNumerator = 4;
    int transportDenominator = 4;
    double transportBarStartPpq = 0.0;
    juce::int64 transportBarCount = -1;
    juce::int64 samplesSincePosition = 0;

private:
    mutable juce::SpinLock engineLock;
    std::map<juce::String, std::unique_ptr<ParameterState>> parameterTable;
    std::array<std::atomic<ParameterState*>, maxListedParameters> processingList {};
    std::atomic<int> listedCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationEngine)
};
} // namespace qs::modulation
