/*
 * Samples are windowed as they are collected, and a full frame is transformed, scaled to dB and
 * smoothed into the spectrum on the pushing thread. A spin lock guards the spectrum: the pushing
 * side gives up a frame when the lock is taken, while copySpectrum waits for it. The ready flag is
 * raised after the spectrum is written and tells a reader that a new frame exists.
 */
#include "dsp/dynamics_eq/EqSpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
const EqSpectrumAnalyser::WindowTable& EqSpectrumAnalyser::windowTable (Window kind)
{
    const auto make = [] (Window k)
    {
        WindowTable table;
        // Dividing by frameSize - 1 brings the last value back to 0; dividing by frameSize leaves
        // that 0 to the first sample of the next period.
        const float period = k == Window::periodicHann ? (float)frameSize : (float)(frameSize - 1);
        for (int i = 0; i < frameSize; ++i)
        {
            table.values[(size_t)i] = 0.5f * (1.0f - std::cos ((float)i * 6.2831855f / period));
            table.sum += table.values[(size_t)i];
        }
        return table;
    };
    if (kind == Window::periodicHann)
    {
        static const WindowTable periodic = make (Window::periodicHann);
        return periodic;
    }
    static const WindowTable symmetric = make (Window::symmetricHann);
    return symmetric;
}

EqSpectrumAnalyser::EqSpectrumAnalyser (Window kind)
    : window (windowTable (kind).values), windowSum (windowTable (kind).sum)
{
    input.spectrumDb.fill (initialDb);
    output.spectrumDb.fill (initialDb);
}

void EqSpectrumAnalyser::reset() noexcept
{
    for (auto* d : {&input, &output})
    {
        d->collected.fill (0.0f);
        d->writePosition.store (0);
        // Set before the lock is tried: if a reader holds it, the next analysis that gets the lock
        // clears the old spectrum before smoothing into it.
        d->clearPending = true;
        const juce::SpinLock::ScopedTryLockType hold (lock);
        if (hold.isLocked())
            clearSpectrum (*d);
    }
}

void EqSpectrumAnalyser::clearSpectrum (Direction& direction) noexcept
{
    direction.spectrumDb.fill (initialDb);
    direction.clearPending = false;
}

void EqSpectrumAnalyser::push (Direction& direction, const float* samples, int numSamples) noexcept
{
    // The position survives between calls, so a frame may span blocks: with 512-sample blocks
    // every fourth call completes one.
    int p = direction.writePosition.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        direction.collected[(size_t)p] = window[(size_t)p] * samples[i];
        if (++p == frameSize)
        {
            analyse (direction);
            p = 0;
        }
    }
    direction.writePosition.store (p, std::memory_order_relaxed);
}

void EqSpectrumAnalyser::analyse (Direction& direction) noexcept
{
    std::copy (direction.collected.begin(), direction.collected.end(), work.begin());
    // The transform works in place and needs twice the frame length.
    std::fill (work.begin() + frameSize, work.end(), 0.0f);
    fft.performRealOnlyForwardTransform (work.data(), false);

    // A sine centred on a bin has a magnitude of its amplitude times windowSum / 2, so this scale
    // makes full scale read 0 dB.
    const float scale = windowSum > 0.0f ? 2.0f / windowSum : 0.0f;
    {
        // The audio thread never waits: while a panel is copying, this frame is dropped.
        const juce::SpinLock::ScopedTryLockType hold (lock);
        if (!hold.isLocked())
            return;
        if (direction.clearPending)
            clearSpectrum (direction);
        for (int k = 0; k < numBins; ++k)
        {
            const float re = work[(size_t)(2 * k)];
            const float im = work[(size_t)(2 * k + 1)];
            const float v = std::sqrt (re * re + im * im) * scale;
            auto& s = direction.spectrumDb[(size_t)k];
            // 30 % new and 70 % old: a bin at -100 dB that now measures 0 dB moves to -70. The
            // floor of 1e-10 limits silence to -200 dB.
            s = 0.3f * 20.0f * std::log10 (std::max (v, 1.0e-10f)) + 0.7f * s;
        }
    }
    direction.ready.store (true);
}

void EqSpectrumAnalyser::copySpectrum (const Direction& direction, float* destination) const
{
    const juce::SpinLock::ScopedLockType hold (lock);
    std::copy (direction.spectrumDb.begin(), direction.spectrumDb.end(), destination);
}

bool EqSpectrumAnalyser::tryTakeSpectrum (Direction& direction, float* destination) noexcept
{
    if (!direction.ready.load())
        return false;
    const juce::SpinLock::ScopedTryLockType hold (lock);
    if (!hold.isLocked())
        return false;
    // Lowered only once the lock is held, so a failed try leaves the frame marked as new.
    direction.ready.store (false);
    std::copy (direction.spectrumDb.begin(), direction.spectrumDb.end(), destination);
    return true;
}
} // namespace qs::dsp
