/*
 * Imposes the spectral shape of a modulator on a carrier. pushModulator fills a ring, analyse
 * turns its contents into target reflection coefficients and a gain, and synthesise moves towards
 * these by one increment per sample. A frame's model is therefore fully reached one hop after its
 * analysis. prepare must come first, and advance has to count the samples that synthesise
 * processes, or the glide stops short of its target or runs past it.
 */
#include "dsp/voice/Talkbox.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr double twoPi = 6.283185307179586;
} // namespace

void Talkbox::prepare (double sampleRate)
{
    const double rate = std::max (sampleRate, 8000.0);
    // The order follows the rate, giving 22 at 44.1 kHz and 24 at 48 kHz; the upper limit keeps it
    // inside the fixed arrays.
    order = std::clamp ((int)std::nearbyint (rate * 24.0 / 48000.0), 8, maxOrder);
    hop = std::max (16, (int)std::nearbyint (0.01 * rate));
    frameLength = 2 * hop;
    ring.assign ((size_t)frameLength, 0.0f);
    frame.assign ((size_t)frameLength, 0.0);
    window.resize ((size_t)frameLength);
    windowEnergy = 0.0;
    for (int i = 0; i < frameLength; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (twoPi * (i + 0.5) / frameLength);
        window[(size_t)i] = w;
        windowEnergy += w * w;
    }
    for (int i = 0; i <= maxOrder; ++i)
    {
        const double x = i * 251.32741228718345 / rate; // 2 pi 40 Hz
        lagWindow[(size_t)i] = std::exp (-0.5 * x * x);
    }
    reset();
}

void Talkbox::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    position = hopCount = 0;
    previousModulator = 0.0f;
    currentK.fill (0.0);
    incrementK.fill (0.0);
    targetK.fill (0.0);
    backward.fill (0.0);
    currentGain = gainIncrement = targetGain = 0.0;
}

void Talkbox::pushModulator (float modulator) noexcept
{
    ring[(size_t)position] = modulator - 0.95f * previousModulator;
    previousModulator = modulator;
    if (++position == frameLength)
        position = 0;
}

float Talkbox::synthesise (float carrier) noexcept
{
    const double g = currentGain;
    for (int j = 1; j <= order; ++j)
        currentK[(size_t)j] += incrementK[(size_t)j];
    currentGain += gainIncrement;

    double f = carrier * g;
    // Stages run from the top down so that backward[j] still holds the previous sample's value
    // when read; stage j overwrites only j + 1, which has already been used.
    for (int j = order; j >= 1; --j)
    {
        const auto k = currentK[(size_t)j];
        f -= k * backward[(size_t)j];
        backward[(size_t)j + 1] = k * f + backward[(size_t)j];
    }
    backward[1] = f;
    return (float)f;
}

void Talkbox::advance (int numSamples) noexcept
{
    hopCount += numSamples;
    if (hopCount >= hop)
    {
        hopCount = 0;
        analyse();
    }
}

void Talkbox::analyse() noexcept
{
    // Landing exactly on the old targets removes the rounding error of the summed increments.
    currentK = targetK;
    currentGain = targetGain;

    // position is the next slot to be written, hence the oldest sample, so the frame is read in
    // time order.
    for (int i = 0; i < frameLength; ++i)
        frame[(size_t)i] = ring[(size_t)((position + i) % frameLength)] * window[(size_t)i];
    for (int i = 0; i <= order; ++i)
    {
        double sum = 0.0;
        for (int j = i; j < frameLength; ++j)
            sum += frame[(size_t)(j - i)] * frame[(size_t)j];
        autocorrelation[(size_t)i] = lagWindow[(size_t)i] * sum;
    }

    targetK.fill (0.0);
    targetGain = 0.0;
    double r0 = autocorrelation[0];
    // A silent or non-finite frame leaves the targets at zero, so the gain fades out over the next
    // hop.
    if (r0 > windowEnergy * 1.0e-12 && std::isfinite (r0))
    {
        r0 *= 1.0001;
        autocorrelation[0] = r0;
        polynomial.fill (0.0);
        polynomial[0] = 1.0;
        double error = r0;
        for (int i = 1; i <= order; ++i)
        {
            double acc = autocorrelation[(size_t)i];
            for (int j = 1; j < i; ++j)
                acc += autocorrelation[(size_t)(i - j)] * polynomial[(size_t)j];
            // Magnitudes below 1 keep the lattice stable, and a linear glide between two such
            // values stays below 1 as well.
            const double k = std::clamp (-acc / error, -0.995, 0.995);
            // The update reads the old coefficients from both ends, j and i - j, so working in
            // place would mix old and new values.
            previousPolynomial = polynomial;
            for (int j = 1; j < i; ++j)
                polynomial[(size_t)j] =
                    previousPolynomial[(size_t)j] + k * previousPolynomial[(size_t)(i - j)];
            polynomial[(size_t)i] = k;
            targetK[(size_t)i] = k;
            error *= 1.0 - k * k;
            if (error <= 0.0)
                break;
        }
        targetGain = std::sqrt (std::max (error, 0.0) / windowEnergy);
    }

    for (int j = 1; j <= order; ++j)
        incrementK[(size_t)j] = (targetK[(size_t)j] - currentK[(size_t)j]) / hop;
    gainIncrement = (targetGain - currentGain) / hop;
}
} // namespace qs::dsp
