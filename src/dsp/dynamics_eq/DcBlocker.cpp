/*
 * Computes the high-pass coefficients and the drive values of a saturator stage, and clears its
 * filter memory whenever the rate is set.
 */
#include "dsp/dynamics_eq/DcBlocker.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace qs::dsp
{
DcBlocker::DcBlocker()
{
    prepare (rate);
}

void DcBlocker::prepare (double sampleRate)
{
    setSampleRate (sampleRate > 0.0 ? sampleRate : 44100.0);
}

void DcBlocker::setSampleRate (double sampleRate) noexcept
{
    // An invalid rate keeps the current one, whereas prepare falls back to 44100.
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
    // The numerator sums to 0, so a constant input decays to nothing.
    b0 = c;
    b1 = -2.0 * c;
    b2 = c;
    a1 = 2.0 * c * (k * k - 1.0);
    a2 = c * (1.0 - root2 * k + k * k);
}

void DcBlocker::reset() noexcept
{
    for (auto* states : {&wet, &dry})
        for (auto& state : *states)
            state.fill (0.0);
    previousDriven.fill (0.0f);
}

float DcBlocker::makeUpFor (float driveGain) noexcept
{
    // Drive 1 gives 1; drive 2 gives about 0.465.
    return std::pow (driveGain, -2.5f) * 0.65f + 0.35f;
}

void DcBlocker::setDriveDb (float decibels) noexcept
{
    drive = std::pow (10.0f, decibels / 20.0f);
    makeUp = makeUpFor (drive);
}
} // namespace qs::dsp
