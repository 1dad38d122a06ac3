#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/dynamics_eq/EqSpectrumAnalyser.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace qs::dsp
{
// Equaliser of up to 32 bands of eleven filter types, with a global Q factor, a global gain factor
// and an output gain. Bound with its own prefix ("peq1") and its slot's prefix ("eq1"), whose
// switch and analyser mode it shares with the slot's graphic EQ.
class ParametricEQ : public EffectBase
{
public:
    static constexpr int maxBands = 32;
    static constexpr int chunkWhileMoving = 32;

    enum BandType : int
    {
        off = 0,
        highPass,
        highPass6dB,
        lowShelf,
        bandPass,
        allPass,
        allPass6dB,
        notch,
        peak,
        highShelf,
        lowPass6dB,
        lowPass
    };

    struct Band
    {
        std::atomic<int> type{peak};
        qs::core::SmoothedParameterValue freq{1000.0f};
        qs::core::SmoothedParameterValue gain{0.0f};
        qs::core::SmoothedParameterValue q{0.5f};
        std::atomic<bool> active{true};
        std::atomic<bool> dirty{true};
        float designedFrequency = 0.0f, designedGainDb = 0.0f, designedQ = 0.0f;
        bool designedFirstOrder = false;
        // Always second order (first-order designs have zero second taps), so the filters never
        // renew their state blocks on the audio thread.
        std::array<juce::dsp::IIR::Filter<float>, 2> filters;
    };

    ParametricEQ();
    ~ParametricEQ() override;

    using EffectBase::setState;

    // Design inputs limited so that any reader value gives a stable design.
    struct DesignInputs
    {
        float frequency, q, gainDb, gainFactor;
    };
    static DesignInputs limitDesignInputs (float frequency, float q, float gainDb,
                                           double sampleRate) noexcept;
    // The type's design (second-order form) from limited inputs; true when it is first order.
    static bool designInto (std::array<float, 6>& coefficients, int type, const DesignInputs& in,
                            double sampleRate) noexcept;

    // For the EQ graph (message thread).
    juce::dsp::IIR::Coefficients<float>::Ptr getBandCoefficients (int index);
    void computeMagnitudeResponse (const double* frequencies, double* magnitudes, int count);
    float getBandGain (int index);
    float getBandFreq (int index);
    float getBandGainValue (int index);
    float getBandQ (int index);
    int getBandType (int index) const;
    bool isBandActive (int index) const;
    float getGlobalQ() const noexcept { return globalQ.target; }
    float getGlobalGain() const noexcept { return globalGain.target; }
    bool isAnalyserOn() const noexcept { return analyserMode.load() > 0; }
    int getNumBands() const noexcept { return bandCount.load(); }
    void removeBand (int index);

    EqSpectrumAnalyser analyser{EqSpectrumAnalyser::Window::periodicHann};

    std::array<Band, maxBands> bands;
    std::atomic<int> bandCount{0};
    qs::core::SmoothedParameterValue globalQ{1.0f}, globalGain{24.0f}, output{0.0f};
    std::atomic<int> analyserMode{0};

private:
    static constexpr int firstBandEntry = 6;
    static constexpr int entriesPerBand = 5;
    int globalQEntry = -1, globalGainEntry = -1;

    void parameterStored (int index, float value) override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    void processBands (float* left, float* right, int numSamples) noexcept;
    void updateBandFilters (Band& band, float frequency, float q, float gainDb) noexcept;
    bool anythingMoving() const noexcept;
    void markAllDirty() noexcept;
};
} // namespace qs::dsp
