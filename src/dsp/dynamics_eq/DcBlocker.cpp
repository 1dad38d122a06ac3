#include "dsp/dynamics_eq/DcBlocker.h"

#include <cmath>

namespace qs::dsp
{
DcBlocker::DcBlocker()
{
    prepare (rate);
}

void DcBlocker::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    coefficients = new juce::dsp::IIR::Coefficients<double> (1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    for (auto* filters : {&wet, &dry})
        for (auto& f : *filters)
            f.coefficients = coefficients;
    writeCoefficients();
    reset();
}

void DcBlocker::setSampleRate (double sampleRate) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : rate;
    writeCoefficients();
    reset();
}

void DcBlocker::writeCoefficients() noexcept
{
    // Second-order Butterworth high-pass at 20 Hz by the bilinear transform.
    const double k = std::tan (juce::MathConstants<double>::pi * 20.0 / rate);
    const double root2 = std::sqrt (2.0);
    const double c = 1.0 / (1.0 + root2 * k + k * k);
    auto* raw = coefficients->getRawCoefficients(); // b0, b1, b2, a1, a2
    raw[0] = c;
    raw[1] = -2.0 * c;
    raw[2] = c;
    raw[3] = 2.0 * c * (k * k - 1.0);
    raw[4] = c * (1.0 - root2 * k + k * k);
}

void DcBlocker::reset() noexcept
{
    for (auto* filters : {&wet, &dry})
        for (auto& f : *filters)
            f.reset();
    previousDriven.fill (0.0f);
}

float DcBlocker::makeUpFor (float driveGain) noexcept
{
    return std::pow (driveGain, -2.5f) * 0.65f + 0.35f;
}

void DcBlocker::setDriveDb (float decibels) noexcept
{
    drive = std::pow (10.0f, decibels / 20.0f);
    makeUp = makeUpFor (drive);
}
} // namespace qs::dsp
