#include "dsp/dynamics_eq/NoiseGate.h"

#include <algorithm>

namespace qs::dsp
{
NoiseGate::NoiseGate() : denoiser (std::make_unique<FilterBandDenoiser>())
{
    guardsNonFinite = true;
    addSwitch ("denoiseEnabled", enableFade.enabled);
    addContinuous ("denoiseRatio", ratio);
    addContinuous ("denoiseAttack", attack);
    addContinuous ("denoiseRelease", release);
    addContinuous ("denoiseFilterBandThreshold", threshold);
}

NoiseGate::~NoiseGate()
{
    detachFromState();
}

void NoiseGate::parameterStored (int, float)
{
    denoiser->setParameters (threshold.target, ratio.target, attack.target, release.target);
}

void NoiseGate::prepareEffect (double rate, int maximumBlockSize)
{
    denoiser->setSampleRate (rate);
    denoiser->design();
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
    if (right == nullptr)
    {
        n = std::min (n, (int)scratch.size());
        std::fill (scratch.begin(), scratch.begin() + n, 0.0f);
        denoiser->process (left, scratch.data(), n);
    }
    else
    {
        denoiser->process (left, right, n);
    }
}
} // namespace qs::dsp
