/*
 * Cuts windowed blocks out of a multi-channel input ring, turns them into spectra, and
 * overlap-adds the inverse transforms into an output ring that carries its own running divisor.
 * configure sizes the buffers and zeroes the windows, so setInterval has to follow it, and reset
 * comes last because it builds the starting divisor from the windows and the hop. A block then
 * passes through analyseChannel and synthesiseChannel, and samples leave through readOutputSample,
 * with advanceOutput clearing what was passed. Analysis and synthesis work in the same spectrum
 * array and time buffer.
 */
#include "dsp/pitch/StretchStft.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp::pitchshift
{
namespace
{
// Keeps the division in readOutputSample defined where no window has reached: silence gives 0 /
// 1e-30 = 0 instead of 0 / 0.
constexpr float emptyProduct = 1e-30f;

// Series sum of the modified Bessel function I0.
double besselI0 (double z)
{
    double term = 1.0, sum = 0.0;
    int k = 0;
    do
    {
        ++k;
        sum += term;
        // Deriving each term from the last avoids factorials: z = 2 gives 1, 1, 0.25, 0.028. Once
        // the terms fall they keep falling, so the first at or below 1e-4 can end the sum.
        term *= z * z / (4.0 * k * k);
    } while (term > 1e-4);
    return sum;
}

template <typename Vector> void copySameSize (const Vector& from, Vector& to) noexcept
{
    // Stops at the shorter vector and never resizes, so it cannot allocate; a longer target keeps
    // its old tail.
    std::copy_n (from.begin(), std::min (from.size(), to.size()), to.begin());
}
} // namespace

void StretchStft::configure (size_t analysisChannelCount, size_t synthesisChannelCount, size_t blockLength,
                             size_t extraInputHistory)
{
    analysisChannels = analysisChannelCount;
    synthesisChannels = synthesisChannelCount;
    blockSamples = blockLength;
    // The length is a multiple of 4, searched for in quarters rounded up: a block of 10 asks for
    // (10 + 3) / 4 = 3.
    fftSamples = 4 * (size_t)qs::dsp::fftFriendlySize ((unsigned)((blockSamples + 3) / 4));
    bins = fftSamples / 2;
    inputLength = blockSamples + extraInputHistory;
    transform.setSize ((int)fftSamples);

    input.ring.assign (analysisChannels * inputLength, 0.0f);
    input.writePosition = 0;
    output.ring.assign (synthesisChannels * blockSamples, 0.0f);
    output.windowProducts.assign (blockSamples, 0.0f);
    output.position = 0;
    analysisWindow.assign (blockSamples, 0.0f);
    synthesisWindow.assign (blockSamples, 0.0f);
    spectra.assign (std::max (analysisChannels, synthesisChannels) * bins, {});
    timeBuffer.assign (std::max (fftSamples, blockSamples), 0.0f);
}

void StretchStft::setInterval (size_t interval)
{
    intervalSamples = interval;
    const size_t B = blockSamples;
    if (B == 0 || interval == 0)
        return;

    // Kaiser window whose shape follows the overlap.
    const double overlap = (double)B / (double)interval;
    // The floor of 2 on x keeps the root below real. An overlap of 1 gives 0.5 + 1 + 0.5 = 2, so
    // beta is 0 and the window flat; an overlap of 4 gives x of about 4.16 and beta of about 5.74.
    double x = 8.0 / ((overlap + 3.0) * (overlap + 3.0)) + overlap + std::max (0.0, 3.0 - overlap) * 0.25;
    x = std::max (2.0, x);
    const double beta = 3.141592653589793 * std::sqrt (x * x / 4.0 - 1.0);
    const double norm = besselI0 (beta);
    for (size_t i = 0; i < B; ++i)
    {
        // Adding B % 2 centres odd lengths too: B = 5, i = 2 gives 5 / 5 - 1 = 0.
        const double r = (double)(2 * i + (B % 2)) / (double)B - 1.0;
        const double z = beta * std::sqrt (std::max (0.0, 1.0 - r * r));
        synthesisWindow[i] = (float)(besselI0 (z) / norm);
    }

    // Normalised so that analysis x synthesis windows overlap-add to 1 at every phase.
    for (size_t p = 0; p < interval && p < B; ++p)
    {
        // Samples a hop apart land on the same output sample. Both windows are equal, so it is
        // their squares that must sum to 1: with B = 8 and a hop of 2, phase 0 covers samples 0,
        // 2, 4 and 6.
        double sum = 0.0;
        for (size_t j = p; j < B; j += interval)
            sum += (double)synthesisWindow[j] * (double)synthesisWindow[j];
        const double scale = sum > 0.0 ? 1.0 / std::sqrt (sum) : 0.0;
        for (size_t j = p; j < B; j += interval)
            synthesisWindow[j] = (float)(synthesisWindow[j] * scale);
    }
    analysisWindow = synthesisWindow;

    auto originOf = [B] (const std::vector<float>& window)
    {
        size_t offset = B / 2;
        for (size_t i = 0; i < B; ++i)
            if (window[i] > window[offset])
                offset = i;
        return offset;
    };
    analysisOffset = originOf (analysisWindow);
    synthesisOffset = originOf (synthesisWindow);
}

void StretchStft::reset (float productWeight)
{
    const size_t B = blockSamples;
    input.writePosition = inputLength > 0 ? B % inputLength : 0;
    output.position = 0;
    std::fill (input.ring.begin(), input.ring.end(), 0.0f);
    std::fill (output.ring.begin(), output.ring.end(), 0.0f);
    std::fill (spectra.begin(), spectra.end(), std::complex<float>{});
    std::fill (output.windowProducts.begin(), output.windowProducts.end(), 0.0f);
    if (B == 0)
        return;

    accumulateWindowProducts();
    // The steady-state sum of the earlier blocks.
    const size_t I = intervalSamples;
    // Runs downwards so that each entry adds one that already holds its own later hops. With B = 8
    // and I = 2, entry 0 ends as the sum of 0, 2, 4 and 6; upwards it would get only 0 and 2.
    if (I < B)
        for (size_t i = B - I; i-- > 0;)
            output.windowProducts[i] += output.windowProducts[i + I];
    for (auto& product : output.windowProducts)
        product = product * productWeight + emptyProduct;
    // Leaves the position one hop on, where the next block supplies the newest share that the sums
    // still lack.
    advanceOutput (I);
}

void StretchStft::accumulateWindowProducts() noexcept
{
    const auto B = (std::ptrdiff_t)blockSamples;
    // Lines the windows up at their time origins and keeps both indices in range: B = 8 with a
    // shift of 2 pairs synthesis samples 2 to 7 with analysis samples 0 to 5.
    const auto shift = (std::ptrdiff_t)synthesisOffset - (std::ptrdiff_t)analysisOffset;
    const auto N = (float)fftSamples;
    const auto first = std::max<std::ptrdiff_t> (shift, 0);
    size_t index = (output.position + (size_t)first) % blockSamples;
    for (auto i = first; i < std::min (B + shift, B); ++i)
    {
        // The factor N makes readOutputSample divide out the transform length together with the
        // windows.
        output.windowProducts[index] += analysisWindow[(size_t)(i - shift)] * synthesisWindow[(size_t)i] * N;
        if (++index == blockSamples)
            index = 0;
    }
}

void StretchStft::analyseChannel (size_t channel, size_t samplesInPast) noexcept
{
    const size_t B = blockSamples, N = fftSamples, a = analysisOffset;
    const float* ring = input.ring.data() + channel * inputLength;
    // Adding two ring lengths keeps the unsigned subtraction from going below zero. With a ring of
    // 10, B = 8, write position 3 and 1 sample in the past, start is 14 % 10 = 4, and the block
    // takes 4 to 9, then 0 and 1.
    const size_t start = (input.writePosition + 2 * inputLength - B - samplesInPast) % inputLength;
    const float* window = analysisWindow.data();
    float* time = timeBuffer.data();
    // Window samples from..to read the ring on from source, without wrapping. The part before the
    // time origin wraps to the end of the transform with its sign inverted.
    auto windowSpan = [=] (size_t from, size_t to, const float* source)
    {
        // Half-bin frequencies change sign over N samples, so a sample before the origin needs the
        // minus to keep its phase when stored N later.
        for (size_t j = from; j < std::min (to, a); ++j)
            time[N - a + j] = -(window[j] * source[j - from]);
        for (size_t j = std::max (from, a); j < to; ++j)
            time[j - a] = window[j] * source[j - from];
    };
    const size_t beforeWrap = std::min (B, inputLength - start);
    windowSpan (0, beforeWrap, ring + start);
    windowSpan (beforeWrap, B, ring);
    // The buffer still holds the previous transform, so the gap between the two window parts must
    // be cleared.
    std::fill (timeBuffer.begin() + (std::ptrdiff_t) (B - a), timeBuffer.begin() + (std::ptrdiff_t) (N - a),
               0.0f);
    transform.forward (timeBuffer.data(), spectrum (channel));
}

void StretchStft::synthesiseChannel (size_t channel) noexcept
{
    // The divisor is shared by the channels, so channel 0 must be synthesised exactly once per
    // block.
    if (channel == 0)
        accumulateWindowProducts();
    transform.inverse (spectrum (channel), timeBuffer.data());
    const size_t B = blockSamples, N = fftSamples, s = synthesisOffset;
    float* out = output.ring.data() + channel * B;
    const float* window = synthesisWindow.data();
    const float* time = timeBuffer.data();
    // Window samples from..to add on from target, without wrapping.
    auto addSpan = [=] (size_t from, size_t to, float* target)
    {
        // Undoes the sign change made in analyseChannel for the part before the origin.
        for (size_t j = from; j < std::min (to, s); ++j)
            target[j - from] += -window[j] * time[N - s + j];
        for (size_t j = std::max (from, s); j < to; ++j)
            target[j - from] += window[j] * time[j - s];
    };
    const size_t beforeWrap = B - output.position;
    addSpan (0, beforeWrap, out + output.position);
    addSpan (beforeWrap, B, out);
}

float StretchStft::readOutputSample (size_t channel) const noexcept
{
    return output.ring[channel * blockSamples + output.position] / output.windowProducts[output.position];
}

void StretchStft::advanceOutput (size_t samples) noexcept
{
    const size_t B = blockSamples;
    for (size_t j = 0; j < samples; ++j)
    {
        // Slots must be emptied before the position moves on, since later blocks add into them
        // after the ring wraps.
        const size_t index = (output.position + j) % B;
        for (size_t c = 0; c < synthesisChannels; ++c)
            output.ring[c * B + index] = 0.0f;
        output.windowProducts[index] = emptyProduct;
    }
    output.position = (output.position + samples) % B;
}

void StretchStft::swapInput (InputState& other) noexcept
{
    // Vectors trade storage without resizing, so the other ring must already have this layout or
    // later indexing would leave it.
    std::swap (input.ring, other.ring);
    std::swap (input.writePosition, other.writePosition);
}

void StretchStft::swapOutput (OutputState& other) noexcept
{
    std::swap (output.ring, other.ring);
    std::swap (output.windowProducts, other.windowProducts);
    std::swap (output.position, other.position);
}

void StretchStft::copyInputTo (InputState& other) const noexcept
{
    copySameSize (input.ring, other.ring);
    other.writePosition = input.writePosition;
}

void StretchStft::copyOutputTo (OutputState& other) const noexcept
{
    copySameSize (output.ring, other.ring);
    copySameSize (output.windowProducts, other.windowProducts);
    other.position = output.position;
}
} // namespace qs::dsp::pitchshift
