#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace qs::dsp
{
// One band stage of the saturator: the 20 Hz high-passes before the sigmoid and on the clean
// band signal, the sigmoid's drive, make-up and knee, and its anti-aliasing memory per channel.
class DcBlocker
{
public:
    static constexpr int maxChannels = 2;

    DcBlocker();

    // New shared coefficients (allocates), states cleared.
    void prepare (double sampleRate);
    // Recomputes the shared coefficients in place (no allocation), then resets.
    void setSampleRate (double sampleRate) noexcept;
    void reset() noexcept;

    double wetHighPass (int channel, double x) noexcept { return wet[(size_t)channel].processSample (x); }
    double dryHighPass (int channel, double x) noexcept { return dry[(size_t)channel].processSample (x); }

    // drive^-2.5 * 0.65 + 0.35
    static float makeUpFor (float drive) noexcept;
    void setDriveDb (float decibels) noexcept;

    std::array<float, maxChannels> previousDriven{};
    float drive = 1.0f;
    float makeUp = 1.0f;
    float knee = 1.0f;
    double rate = 44100.0;
    bool antiAliasing = true;

private:
    void writeCoefficients() noexcept;

    juce::dsp::IIR::Coefficients<double>::Ptr coefficients;
    std::array<juce::dsp::IIR::Filter<double>, maxChannels> wet, dry;
};
} // namespace qs::dsp
