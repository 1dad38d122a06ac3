#pragma once

#include <array>
#include <cstddef>

namespace qs::dsp
{
// One band stage of the saturator: the 20 Hz high-passes before the sigmoid and on the clean
// band signal, the sigmoid's drive, make-up and knee, and its anti-aliasing memory per channel.
class DcBlocker
{
public:
    static constexpr int maxChannels = 2;

    DcBlocker();

    // New coefficients, states cleared.
    void prepare (double sampleRate);
    // The same, on any thread (no allocation).
    void setSampleRate (double sampleRate) noexcept;
    void reset() noexcept;

    // Inline, as the oversampled loop calls them per sample.
    double wetHighPass (int channel, double x) noexcept { return highPass (wet[(std::size_t)channel], x); }
    double dryHighPass (int channel, double x) noexcept { return highPass (dry[(std::size_t)channel], x); }

    // drive^-2.5 * 0.65 + 0.35
    static float makeUpFor (float drive) noexcept;
    void setDriveDb (float decibels) noexcept;

    using State = std::array<double, 2>;
    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };
    Coefficients getCoefficients() const noexcept { return {b0, b1, b2, a1, a2}; }
    // Each channel's states, for a loop that runs the channels side by side.
    State& wetState (int channel) noexcept { return wet[(std::size_t)channel]; }
    State& dryState (int channel) noexcept { return dry[(std::size_t)channel]; }

    std::array<float, maxChannels> previousDriven{};
    float drive = 1.0f;
    float makeUp = 1.0f;
    float knee = 1.0f;
    double rate = 44100.0;
    bool antiAliasing = true;

private:
    // Transposed direct form II, each step as JUCE's IIR filter takes it.
    double highPass (State& state, double x) const noexcept
    {
        const double y = (b0 * x) + state[0];
        state[0] = (b1 * x) - (a1 * y) + state[1];
        state[1] = (b2 * x) - (a2 * y);
        return y;
    }
    void writeCoefficients() noexcept;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    std::array<State, maxChannels> wet{}, dry{};
};
} // namespace qs::dsp
