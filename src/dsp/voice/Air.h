#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/core/MonoScratch.h"
#include "dsp/core/StateVariableSection.h"

#include <array>
#include <vector>

namespace qs::dsp
{
// Exciter and dynamic air shelf: harmonics synthesised at twice the rate from a high-passed band,
// plus a high shelf whose boost backs off when the top end is already strong or sibilant. Both
// are added to the dry signal.
class Air : public EffectBase
{
public:
    static constexpr int controlPeriod = 16;
    static constexpr int halfBandCoefficients = 8;

    Air();
    ~Air() override;

    // The elliptic polyphase half-band design (8 coefficients, transition band 0.05).
    static std::array<float, halfBandCoefficients> designHalfBand();

    struct FilterBank
    {
        FilterBank();
        void reset() noexcept;

        StateVariableCoefficients exciterBand, harmonicsHighPass, harmonicsLowPass, shelfBand, sibilanceBand;
        StateVariableState exciterState, highPassState, lowPassState, shelfState, sibilanceState;
        float onePoleG = 0.0f, onePoleState = 0.0f;
        std::array<float, halfBandCoefficients> c{};
        std::array<float, halfBandCoefficients> upIn{}, upOut{}, downIn{}, downOut{};
        float bandLevel = 0.0f, meanSquare = 0.0f;
    };

    qs::core::SmoothedParameterValue frequency{3500.0f}, drive{6.0f}, evenOdd{-0.3f}, density{0.6f},
        harmonics{-18.0f}, airFreq{10000.0f}, airGain{3.0f}, dynamics{0.5f}, deEss{0.7f};
    std::atomic<int> shape{0}, listen{0};
    std::atomic<float> q{0.9f}, highCut{16000.0f}, dynThreshold{-12.0f};

    // The shelf gain after the dynamic reduction, for the panel.
    qs::core::RelaxedAtomic<float> currentShelfGainDb{0.0f};

private:
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    void processSamples (float* left, float* right, int numSamples) noexcept;
    void updateControl() noexcept;
    float generateHarmonics (FilterBank& bank, float x) noexcept;

    struct Ramp
    {
        float current = 0.0f, step = 0.0f;
    };

    double rate = 44100.0;
    std::array<FilterBank, 2> banks;
    float inputLevel = 0.0f, airLevel = 0.0f, sibilanceLevel = 0.0f;
    float coefficient1ms = 1.0f, coefficient50ms = 1.0f, coefficient60ms = 1.0f, coefficient10ms = 1.0f,
          coefficient20ms = 1.0f;
    float driveGain = 2.0f, densityValue = 0.6f, mixValue = 0.35f;
    Ramp harmonicGain{0.0f, 0.0f}, shelfGain{1.0f, 0.0f}, shelfGainRoot{1.0f, 0.0f};
    int countdown = 0;
    bool firstUpdate = true;
    MonoScratch mono;
};
} // namespace qs::dsp
