#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/core/TransitionFade.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace qs::dsp
{
// Loudspeaker-cabinet response from a fixed chain of second-order sections: a high-pass of 1, 2, 4
// or 8 identical stages, a low shelf, nine peak bands, a high shelf, a low-pass of 1, 2, 4 or 8
// identical stages, then the volume. Its identifiers are fixed ("cab..."). Changes to many of its
// parameters at once go through its transition fade, which resets the filters in silence.
class CabSimulator2 : public EffectBase
{
public:
    static constexpr int maxStages = 8;
    static constexpr int numPeaks = 9;
    static constexpr int chunkWhileMoving = 32;

    using Duplicator =
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    CabSimulator2();
    ~CabSimulator2() override;

    // Stages for a cascade choice value: index (truncated, limited to 0..3) 0, 1, 2, 3 -> 1, 2, 4, 8.
    static int stagesForChoice (float value) noexcept;

    struct Shelf
    {
        qs::core::SmoothedParameterValue freq, gain, q;
    };

    qs::core::SmoothedParameterValue hpFreq{100.0f}, hpQ{0.6f};
    Shelf lowShelf{qs::core::SmoothedParameterValue{100.0f}, qs::core::SmoothedParameterValue{3.0f},
                   qs::core::SmoothedParameterValue{0.5f}};
    std::array<Shelf, numPeaks> peaks;
    Shelf highShelf{qs::core::SmoothedParameterValue{4000.0f}, qs::core::SmoothedParameterValue{-2.0f},
                    qs::core::SmoothedParameterValue{0.7071068f}};
    qs::core::SmoothedParameterValue lpFreq{5000.0f}, lpQ{0.7071068f};
    qs::core::SmoothedParameterValue volume{0.0f};

    std::atomic<int> highPassStages{2};
    std::atomic<int> lowPassStages{3};

    // The panel's changes in silence; its audio-thread action resets the filters.
    TransitionFade transition;

private:
    enum class Section
    {
        highPass,
        lowShelf,
        peak,
        highShelf,
        lowPass
    };

    void parameterStored (int index, float value) override;
    void stateAttached() override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    void blockFinished (float* left, float* right, int numSamples) noexcept override;

    void designAll (int smoothingSamples) noexcept;
    void designHighPass (float f, float q) noexcept;
    void designLowPass (float f, float q) noexcept;
    static void assign (Duplicator& d, const std::array<float, 6>& c) noexcept;
    bool anyFilterReaderMoving() const noexcept;

    std::array<Duplicator, maxStages> highPasses;
    Duplicator lowShelfFilter;
    std::array<Duplicator, numPeaks> peakFilters;
    Duplicator highShelfFilter;
    std::array<Duplicator, maxStages> lowPasses;

    int highPassCascadeEntry = -1, lowPassCascadeEntry = -1;
    std::atomic<int> highPassChoice{1}, lowPassChoice{2};
};
} // namespace qs::dsp
