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

bool NoiseGate::learningWhileOff() const noexcept
{
    return !enableFade.enabled.load (std::memory_order_relaxed) && !enableFade.active &&
           denoiser->isLearning();
}

void NoiseGate::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (!learningWhileOff())
    {
        EffectBase::processStereo (left, right, numSamples);
        return;
    }
    // Off but learning: the learn runs to its end on the incoming signal, which stays silent.
    for (int start = 0; start < numSamples; start += std::max (1, getMaximumBlockSize()))
    {
        const int n = std::min (std::max (1, getMaximumBlockSize()), numSamples - start);
        processEffect (left + start, right != nullptr ? right + start : nullptr, n);
    }
}

void NoiseGate::processMono (float* samples, int numSamples) noexcept
{
    processStereo (samples, nullptr, numSamples);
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
