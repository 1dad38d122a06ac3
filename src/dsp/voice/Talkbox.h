#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace qs::dsp
{
// Linear-prediction vocoder: every hop (10 ms) an all-pole model is fitted to the last two hops of
// the pre-emphasised voice, and the carrier is filtered through it by a lattice whose reflection
// coefficients and gain glide from one frame to the next.
class Talkbox
{
public:
    static constexpr int maxOrder = 48;

    // Sizes everything for the rate; the only allocating call.
    void prepare (double sampleRate);
    // Clears the ring, the hop count, the coefficients, gains and lattice; sizes and windows stay.
    void reset() noexcept;

    // Feeds one modulator sample into the analysis ring.
    void pushModulator (float modulator) noexcept;
    // One output sample: the carrier through the current model.
    float synthesise (float carrier) noexcept;

    int getSamplesUntilHop() const noexcept { return hop - hopCount; }
    // Counts processed samples; runs the frame analysis when a hop completes.
    void advance (int numSamples) noexcept;
    void analyse() noexcept;

    int getOrder() const noexcept { return order; }
    int getHop() const noexcept { return hop; }
    double getTargetGain() const noexcept { return targetGain; }
    double getTargetReflection (int index) const noexcept { return targetK[(std::size_t)index]; }

private:
    int order = 22, hop = 441, frameLength = 882;
    std::vector<float> ring;
    std::vector<double> window, frame;
    double windowEnergy = 1.0;
    int position = 0, hopCount = 0;
    float previousModulator = 0.0f;

    using Coefficients = std::array<double, maxOrder + 1>;
    Coefficients lagWindow{}, currentK{}, incrementK{}, targetK{}, autocorrelation{}, polynomial{},
        previousPolynomial{};
    // The lattice writes one stage past the order.
    std::array<double, maxOrder + 2> backward{};
    double currentGain = 0.0, gainIncrement = 0.0, targetGain = 0.0;
};
} // namespace qs::dsp
