/*
 * Binds the parameters of a noise reducer and passes audio on to the denoiser it owns. The
 * parameter objects hold targets, which are modulated and handed to the denoiser at the start of
 * each block, before its samples are processed. A mono block gets a silent buffer as its second
 * channel.
 */
#include "dsp/dynamics_eq/NoiseGate.h"

#include <algorithm>

namespace qs::dsp
{
NoiseGate::NoiseGate() : denoiser (std::make_unique<FilterBandDenoiser>())
{
    guardsNonFinite = true;
    threshold.setRange (0.0f, 48.0f);
    ratio.setRange (1.0f, 100.0f);
    attack.setRange (0.1f, 100.0f);
    release.setRange (10.0f, 1000.0f);
    addSwitch ("denoiseEnabled", enableFade.enabled);
    addContinuous ("denoiseRatio", ratio);
    addContinuous ("denoiseAttack", attack);
    addContinuous ("denoiseRelease", release);
    addContinuous ("denoiseFilterBandThreshold", threshold);
}

NoiseGate::~NoiseGate()
{
    // The destructor body runs before the members are destroyed, so the detaching happens while
    // the parameters bound in the constructor still exist.
    detachFromState();
}

void NoiseGate::prepareEffect (double rate, int maximumBlockSize)
{
    denoiser->setSampleRate (rate);
    denoiser->design();
    // Sized here so that processEffect can serve mono blocks without allocating.
    scratch.assign ((size_t)maximumBlockSize, 0.0f);
}

void NoiseGate::resetEffect() noexcept
{
    denoiser->reset();
}

bool NoiseGate::processesWhileOff() const noexcept
{
    // A learn that has started runs to its end on the incoming signal, which stays silent.
    return denoiser->isLearning();
}

void NoiseGate::processEffect (float* left, float* right, int n) noexcept
{
    // The listeners only store targets; the settings reach the denoiser here, with modulation.
    denoiser->setParameters (threshold.applyModulation (threshold.target),
                             ratio.applyModulation (ratio.target), attack.applyModulation (attack.target),
                             release.applyModulation (release.target));
    if (right == nullptr)
    {
        n = std::min (n, (int)scratch.size());
        // Refilled for each mono block, so nothing left from an earlier one enters as the right
        // channel.
        std::fill (scratch.begin(), scratch.begin() + n, 0.0f);
        denoiser->process (left, scratch.data(), n);
    }
    else
    {
        denoiser->process (left, right, n);
    }
}
} // namespace qs::dsp
