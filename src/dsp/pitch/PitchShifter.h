#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/core/LinearRamp.h"
#include "dsp/pitch/OctaveStretchProcessor.h"
#include "dsp/pitch/Octaver.h"
#include "dsp/pitch/PeaksShifter.h"
#include "dsp/pitch/SpliceShifter.h"

#include <atomic>
#include <vector>

namespace qs::dsp
{
// Pitch shifter of the pre stage: transposes by -24..+24 semitones and mixes five octave voices
// of the transposed signal plus the dry input (optionally delayed to line up). "Splice" is the
// splice shifter followed by the octaver, "Smooth" the octave stretch processor, "Peaks" the
// spectral-peaks shifter. Only the selected
// engine runs; the others keep their state and receive the levels every block.
class PitchShifter : public EffectBase
{
public:
    enum Algorithm
    {
        splice,
        smooth,
        peaks
    };

    PitchShifter();
    ~PitchShifter() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    int getLatencySamples() const noexcept override;

    // Calls parameterChanged with every current value, after a sound was applied.
    void readAllParameters();

    int getAlgorithm() const noexcept { return algorithm.load (std::memory_order_relaxed); }
    const pitchshift::SpliceShifter& getSpliceShifter() const noexcept { return spliceShifter; }
    const pitchshift::Octaver& getOctaver() const noexcept { return octaver; }

private:
    void prepareEffect (double rate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    void parameterStored (int index, float value) override;
    void notifyLatency() const;
    void addDrySplice (float* left, float* right, int numSamples) noexcept;

    qs::core::SmoothedParameterValue semitones{0.0f}, octMinus2{0.0f}, octMinus1{0.0f}, octBase{0.5f},
        octPlus1{0.0f}, octPlus2{0.0f}, smoothDry{0.0f};
    qs::core::SmoothedParameterValue crossfadeMs{5.0f}, tonalityLimit{8000.0f}, formantFactor{1.0f},
        formantBase{100.0f}, octaverDry{0.0f}, peaksLatencyMs{10.0f}, peaksTransientReset{2.0f},
        peaksTonalityLimit{8000.0f}, peaksTimbre{0.0f};
    std::atomic<int> algorithm{splice};
    std::atomic<int> blockSamples{0}, intervalSamples{0};
    std::atomic<bool> splitComputation{false}, formantCompensate{false}, delayDry{false},
        octaverDelayDry{false};

    int semitonesIndex = -1, enabledIndex = -1, algorithmIndex = -1, crossfadeIndex = -1;
    int octaveIndices[5]{};
    int peaksLatencyIndex = -1, peaksTransientIndex = -1, peaksTonalityIndex = -1, peaksTimbreIndex = -1;
    int smoothDryIndex = -1, delayDryIndex = -1, blockIndex = -1, intervalIndex = -1, splitIndex = -1,
        tonalityIndex = -1, formantFactorIndex = -1, formantCompensateIndex = -1, formantBaseIndex = -1;

    pitchshift::SpliceShifter spliceShifter;
    pitchshift::Octaver octaver;
    pitchshift::OctaveStretchProcessor stretch;
    pitchshift::PeaksShifter peaksShifter;

    std::vector<float> dryLeft, dryRight, scratch;
    std::vector<float> ringLeft, ringRight;
    int ringSize = 0, dryWriteIndex = 0, dryFilled = 0;
    LinearRamp dryRamp;
};
} // namespace qs::dsp
