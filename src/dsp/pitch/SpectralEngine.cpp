/*
 * Runs a frame-based spectral process: input is pre-emphasised into a ring, and after each hop a
 * frame is windowed, transformed and tracked in frequency bands before the client writes an output
 * spectrum, which is turned back and overlap-added. process drives this, runFrame orders the
 * stages of a frame, and trackBands corrects band values predicted from the frame before. Padded
 * spectra hold bin j at index j + 5, with mirrored bins at both ends for the convolution.
 * configure must come first, as it sizes the buffers. After long silence the engine idles until a
 * loud sample arrives.
 */
#include "dsp/pitch/SpectralEngine.h"

#include "dsp/pitch/ComplexFft.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qs::dsp::spectral
{
namespace
{
constexpr float silence = 1e-15f;

void zero (std::vector<float>& v)
{
    std::fill (v.begin(), v.end(), 0.0f);
}

// Adds v - v fr at element i and v fr at element i + 1 of each of N arrays, one component after
// another, with the same sums as one += per component; the two elements being summed stay in
// registers while consecutive components fall on the same or the next element.
template <std::size_t N> class BinSpreader
{
public:
    explicit BinSpreader (float* const (&arrays)[N]) noexcept
    {
        for (std::size_t k = 0; k < N; ++k)
            x[k] = arrays[k];
    }
    // The last pair is written back here, so the arrays hold the full sums only once the spreader
    // is gone or flushed; callers give it a scope of its own before they read them.
    ~BinSpreader() { flush(); }

    void add (int i, float fr, const float (&v)[N]) noexcept
    {
        if (i != current)
        {
            // One bin further on, the lower element is finished and stored, and the upper one
            // becomes the new lower with its sum so far, which the array does not hold yet.
            if (i == current + 1)
                for (std::size_t k = 0; k < N; ++k)
                {
                    x[k][current] = here[k];
                    here[k] = next[k];
                    next[k] = x[k][i + 1];
                }
            else
            {
                // The held pair goes back first because the new pair may share an element with it,
                // as when i drops by one.
                flush();
                for (std::size_t k = 0; k < N; ++k)
                {
                    here[k] = x[k][i];
                    next[k] = x[k][i + 1];
                }
            }
            current = i;
        }
        for (std::size_t k = 0; k < N; ++k)
        {
            // With fr = 0.25 a value of 8 adds 6 to the element at i and 2 to the next one.
            here[k] += v[k] - v[k] * fr;
            next[k] += v[k] * fr;
        }
    }

    void flush() noexcept
    {
        if (current < 0)
            return;
        for (std::size_t k = 0; k < N; ++k)
        {
            x[k][current] = here[k];
            x[k][current + 1] = next[k];
        }
        current = -2;
    }

private:
    float* x[N];
    float here[N] = {}, next[N] = {};
    // -2 rather than -1: with -1 an add at 0 would look like a step to the next element and write
    // below the array.
    int current = -2;
};

// The per-band steps of the band tracking, on arrays that never overlap so that they run in vectors.
void advanceTracks (int n, const float* __restrict oRe, const float* __restrict oIm,
                    const float* __restrict cosine, const float* __restrict sine,
                    const float* __restrict mixes, const float* __restrict keeps, float* __restrict tRe,
                    float* __restrict tIm, float* __restrict bRe, float* __restrict bIm,
                    float* __restrict pRe, float* __restrict pIm, float* __restrict tPow) noexcept
{
    for (int b = 0; b < n; ++b)
    {
        const float c = cosine[b], s = sine[b];
        const float mix = mixes[b], keep = keeps[b];
        // One hop turns a steady component at the band's frequency by the angle (c, s). The track
        // and the last band value are both turned by it; the track then leaks by keep and takes in
        // mix of the observation.
        const float r0 = tRe[b], i0 = tIm[b];
        tRe[b] = (r0 * c - i0 * s) * keep + oRe[b] * mix;
        tIm[b] = (r0 * s + i0 * c) * keep + oIm[b] * mix;
        // p keeps the full prediction, which correctTracks needs for the phase difference, while b
        // is left with the damped version as the starting point for the correction.
        pRe[b] = bRe[b] * c - bIm[b] * s;
        pIm[b] = bRe[b] * s + bIm[b] * c;
        bRe[b] = pRe[b] * keep;
        bIm[b] = pIm[b] * keep;
        tPow[b] = keep * keep * tPow[b] + (tRe[b] * tRe[b] + tIm[b] * tIm[b]) * mix;
    }
}

void startGains (int n, const float* __restrict s, float* __restrict tPow, float* __restrict gRe,
                 float* __restrict gIm) noexcept
{
    for (int b = 0; b < n; ++b)
    {
        // The gain is the band's own power over s, the kernel-smoothed power of the tracks around
        // it, and the power is then reduced by what the correction explains: 4 over 8 gives a gain
        // of 0.5 and leaves 4 - 0.5 x 8 x 0.5 = 2. The floor keeps the power positive for later
        // divisions.
        const float g = tPow[b] / (s[b] + 1e-15f);
        gRe[b] = g;
        gIm[b] = 0.0f;
        tPow[b] = std::max (1e-30f, tPow[b] - g * s[b] * g);
    }
}

void refineGains (int n, float step, const float* __restrict r, const float* __restrict q,
                  const float* __restrict inRe, const float* __restrict inIm, const float* __restrict tPow,
                  float* __restrict gRe, float* __restrict gIm) noexcept
{
    for (int b = 0; b < n; ++b)
    {
        // Moves the gain by the residual (r, q) times the conjugate of the innovation, weighted by
        // the track power and divided by the innovation's energy. The added 1e-30 avoids a
        // division by zero, and a zero innovation leaves its gain as it is.
        const float w = step * tPow[b] / (inIm[b] * inIm[b] + inRe[b] * inRe[b] + 1e-30f);
        gRe[b] += (inIm[b] * q[b] + inRe[b] * r[b]) * w;
        gIm[b] += (inRe[b] * q[b] - inIm[b] * r[b]) * w;
    }
}

void correctTracks (int n, float toHz, const float* __restrict inRe, const float* __restrict inIm,
                    const float* __restrict gRe, const float* __restrict gIm, const float* __restrict decays,
                    const float* __restrict frequencies, const float* __restrict pRe,
                    const float* __restrict pIm, float* __restrict bRe, float* __restrict bIm,
                    float* __restrict cross, float* __restrict pSum, float* __restrict estimate) noexcept
{
    for (int b = 0; b < n; ++b)
    {
        bRe[b] += inRe[b] * gRe[b] - inIm[b] * gIm[b];
        bIm[b] += inIm[b] * gRe[b] + inRe[b] * gIm[b];
        const float decay = decays[b];
        // The bracket is the imaginary part of conj (p) b, so it grows with the sine of the angle
        // between prediction and result. Divided by the sum of both powers it lies within -1 .. 1,
        // and toHz makes it a deviation from the band frequency: 0.1 rad at 200 frames per second
        // is about 3.2 Hz. Without energy the estimate is the band frequency itself.
        cross[b] = 2.0f * (pRe[b] * bIm[b] - pIm[b] * bRe[b]) + decay * cross[b];
        pSum[b] = decay * pSum[b] + bRe[b] * bRe[b] + bIm[b] * bIm[b] + pRe[b] * pRe[b] + pIm[b] * pIm[b];
        estimate[b] = toHz * cross[b] / (pSum[b] + 1e-30f) + frequencies[b];
    }
}

// y[j] = k0 x[j] + k1 (x[j - 1] + x[j + 1]) + ..., summed in that order; x and y never overlap, and
// a fixed width lets the loop over j run in vectors.
template <int width>
void convolveBins (const float* __restrict x, float* __restrict y, const float* kernel, int count) noexcept
{
    float k[(size_t)width + 1];
    for (int i = 0; i <= width; ++i)
        k[i] = kernel[i];
    // Reads x from -width to count - 1 + width, so the caller must have filled that many bins
    // beyond both ends.
    for (int j = 0; j < count; ++j)
    {
        float sum = k[0] * x[j];
        for (int i = 1; i <= width; ++i)
            sum += k[i] * (x[j - i] + x[j + i]);
        y[j] = sum;
    }
}
} // namespace

void SpectralEngine::configure (int channels, double rate, const Settings& settings)
{
    numChannels = std::max (1, channels);
    sampleRate = (float)rate;
    latencySamples = std::max (16, (int)std::trunc ((double)settings.latencyMs * rate * 0.001));
    // The overlap is at least 2, so 2 hop fits in the latency, which accumulateNormalisation
    // relies on for its window index: 4800 samples at an overlap of 4 give a hop of 1200.
    hop = std::max (1, (int)((float)latencySamples / std::max (settings.overlap, 2.0f)));
    frameLength = 2 * centre();
    fftSize = 2 * (int)qs::dsp::fftFriendlySize ((unsigned)centre());
    numBins = fftSize / 2 + 1;
    paddedBins = fftSize / 2 + 12;
    frameRate = sampleRate / (float)hop;
    bandDensity = std::max (1.0f, settings.bandDensity);

    fft.setSize (fftSize);
    timeBuffer.assign ((size_t)fftSize, 0.0f);
    packedSpectrum.assign ((size_t)fftSize / 2, {});
    // The round-trip gain of the transform is measured with a unit impulse instead of being
    // assumed, so the normalisation holds whatever scale the transform uses.
    timeBuffer[0] = 1.0f;
    fft.forward (timeBuffer.data(), packedSpectrum.data());
    fft.inverse (packedSpectrum.data(), timeBuffer.data());
    fftGain = timeBuffer[0];
    zero (timeBuffer);

    // The order matters: the kernel is the transform of the analysis window, and the rotations are
    // worked out per band.
    designWindows();
    computeWindowKernel();
    buildBands (settings.trackWarpedOnly);
    computeBandRotation (settings.frequencySmoothing);

    const auto nb = (size_t)numBins, pb = (size_t)paddedBins, ch = (size_t)numChannels;
    // designEmphasis writes into these tables without sizing them, so they are allocated first.
    preCompensation.assign (nb, 1.0f);
    postCompensation.assign (nb, 1.0f);
    designEmphasis (settings.emphasisDb);

    inputRing.assign (ch * (size_t)frameLength, 0.0f);
    outputRing.assign (ch * (size_t)frameLength, 0.0f);
    normalisationRing.assign ((size_t)frameLength, 0.0f);
    spectrumRe.assign (ch * nb, 0.0f);
    spectrumIm.assign (ch * nb, 0.0f);
    paddedRe.assign (ch * pb, 0.0f);
    paddedIm.assign (ch * pb, 0.0f);
    outputRe.assign (ch * pb, 0.0f);
    outputIm.assign (ch * pb, 0.0f);
    scratchRe.assign (pb, 0.0f);
    scratchIm.assign (pb, 0.0f);
    denominator.assign (pb, 0.0f);
    convolutionReData.assign (pb, 0.0f);
    convolutionImData.assign (pb, 0.0f);
    residualRe.assign (pb, 0.0f);
    residualIm.assign (pb, 0.0f);

    const auto bands = ch * (size_t)numBands, tracked = ch * (size_t)numTrackedBands;
    bandRe.assign (bands, 0.0f);
    bandIm.assign (bands, 0.0f);
    bandFrequencyEstimate.assign (bands, 0.0f);
    spreadPosition.assign ((size_t)numBands, 0.0f);
    for (auto* v : {&trackRe, &trackIm, &trackPower, &predictedRe, &predictedIm, &crossIm, &powerSum})
        v->assign (tracked, 0.0f);
    for (auto* v : {&innovationRe, &innovationIm, &gainRe, &gainIm, &gainReBackup, &gainImBackup,
                    &gatheredBandsA, &gatheredBandsB})
        v->assign ((size_t)numTrackedBands, 0.0f);

    // reset comes last because it fills the buffers sized above and needs the windows and fftGain
    // for the normalisation.
    reset();
    silentCount = 0;
    idle = true;
}

void SpectralEngine::designWindows()
{
    const int n = frameLength;
    analysisWindow.assign ((size_t)n, 0.0f);
    synthesisWindow.assign ((size_t)n, 0.0f);
    const double a = -((double)n * 0.6944444444444444 / (double)hop);
    const auto g = [a] (double x) { return std::exp (a * x * x); };
    // k makes the window reach zero at x = -1 and x = 1, where a plain Gaussian would end in a
    // step; the division below makes its centre 1.
    const double k = g (1.0) / (g (3.0) + g (1.0));
    // Sample 0 stays zero and the rest is symmetric about sample n / 2, which computeWindowKernel
    // needs for a real spectrum.
    for (int i = 1; i < n; ++i)
    {
        const double x = (2.0 * i - 1.0) / (double)(n - 1) - 1.0;
        analysisWindow[(size_t)i] =
            (float)((g (x) - k * (g (x + 2.0) + g (x - 2.0))) / (1.0 - k * (g (2.0) + g (-2.0))));
    }
    for (int i = 0; i < n; ++i)
    {
        // A raised cosine over the first 2 hop samples, peaking at 2; two of them one hop apart
        // sum to 2 where they overlap.
        const double h = (double)(i - hop) / (double)hop;
        synthesisWindow[(size_t)i] =
            std::abs (h) < 1.0 ? (float)(1.0 + std::cos (std::numbers::pi * h)) : 0.0f;
    }
}

void SpectralEngine::computeWindowKernel()
{
    zero (timeBuffer);
    // With the window's centre on sample 0 its transform is real, so the real parts are enough for
    // the kernel.
    for (int i = 0; i < frameLength; ++i)
        timeBuffer[(size_t)((fftSize + i - centre()) % fftSize)] = analysisWindow[(size_t)i];
    fft.forward (timeBuffer.data(), packedSpectrum.data());
    for (int k = 0; k < 6; ++k)
    {
        const float v = packedSpectrum[(size_t)k].real() / (float)frameLength;
        kernel[(size_t)k] = (k % 2 == 0) ? std::max (0.0f, v) : v;
    }
    zero (timeBuffer);
    int count = 0;
    // The kernel is cut at its first entry that is not positive, and the width stays within 2 ..
    // 5, the cases foldAndConvolve knows: six leading positive entries give 5, four give 3, fewer
    // give 2.
    while (count < 6 && kernel[(size_t)count] > 0.0f)
        ++count;
    kernelHalfWidth = count >= 4 ? count - 1 : 2;
}

void SpectralEngine::buildBands (bool trackWarpedOnly)
{
    bandFrequency.clear();
    bandWidth.clear();
    const double rate = sampleRate;
    // The place of half the sample rate on the warped scale: setting the frequency formula below
    // to rate / 2 and solving for l gives this quotient.
    const double upper = (7.669274 * rate + 289.6142) / (0.2764164 * rate + 1176.7571);
    const double spacing = rate / (double)frameLength;
    const double nyquist = rate / 2.0;

    int warped = 0;
    for (int i = 0;; ++i)
    {
        const double l = (double)i / (double)bandDensity + 0.24611214;
        if (l >= upper)
            break;
        const double m = 15.338548 - 0.5528328 * l;
        const double width = 17889.637 / (m * m) / (double)bandDensity;
        // Warped bands widen with frequency. Once one would be as wide as the frame's own
        // resolution, the rest is filled with even spacing up to half the rate.
        if (width >= spacing)
            break;
        bandFrequency.push_back ((float)((1176.7571 * l - 289.6142) / m));
        bandWidth.push_back ((float)width);
        ++warped;
    }
    double f = warped > 0 ? (double)bandFrequency.back() + spacing : 0.0;
    while (f < nyquist)
    {
        bandFrequency.push_back ((float)f);
        bandWidth.push_back ((float)spacing);
        f += spacing;
    }
    // The first position on the scale maps to almost exactly 0 Hz; the rounding left over is
    // removed so that band 0 is the true DC band.
    if (!bandFrequency.empty())
        bandFrequency[0] = 0.0f;
    numBands = (int)bandFrequency.size();

    numTrackedBands = trackWarpedOnly ? warped - 1 : numBands;
    // With no usable warped part, or fewer than 6 bands left over, the whole set is tracked. Bands
    // beyond the tracked ones take their value straight from the spectrum.
    if (numTrackedBands < 1 || numBands - numTrackedBands < 6)
        numTrackedBands = numBands;

    bandBin.assign ((size_t)numBands, 0);
    bandFraction.assign ((size_t)numBands, 0.0f);
    for (int b = 0; b < numBands; ++b)
    {
        const double p = (double)bandFrequency[(size_t)b] * fftSize / rate;
        // The cap leaves room for the upper neighbour at bin + 1. At 48000 Hz and a transform size
        // of 4096, 1000 Hz lies at 85.33: bin 85, fraction 0.33.
        const int bin = std::min (numBins - 2, (int)std::floor (p));
        bandBin[(size_t)b] = bin;
        bandFraction[(size_t)b] = (float)(p - bin);
    }
}

void SpectralEngine::computeBandRotation (float frequencySmoothing)
{
    const auto n = (size_t)numTrackedBands;
    rotationCos.assign (n, 1.0f);
    rotationSin.assign (n, 0.0f);
    bandMix.assign (n, 0.0f);
    bandKeep.assign (n, 1.0f);
    bandDecay.assign (n, 0.0f);
    const double binSpacing = (double)sampleRate / (double)frameLength;
    for (size_t b = 0; b < n; ++b)
    {
        // The phase a component at the band frequency gains in one hop: 100 Hz at 400 frames per
        // second makes a quarter turn, giving cosine 0 and sine 1.
        const double rotation = 2.0 * std::numbers::pi * bandFrequency[b] / (double)frameRate;
        rotationCos[b] = (float)std::cos (rotation);
        rotationSin[b] = (float)std::sin (rotation);
        // Bands as wide as the bin spacing get mix 1 and keep 0, so their track follows the
        // observation without memory; a band a quarter as wide keeps 0.75 of its past at each hop.
        bandMix[b] = (float)(bandWidth[b] / binSpacing);
        bandKeep[b] = 1.0f - bandMix[b];
        // More smoothing brings the decay closer to 1, so the frequency estimate averages over
        // more frames; wide bands forget faster. The floor of 0.001 prevents a division by zero.
        bandDecay[b] = (float)std::exp ((double)bandWidth[b] * (-4.0 * std::numbers::pi) *
                                        ((double)bandDensity / std::max ((double)frequencySmoothing, 0.001)) /
                                        (double)frameRate);
    }
}

void SpectralEngine::designEmphasis (float gainDb)
{
    const double w = 2.0 * std::numbers::pi * std::clamp (1200.0 / (double)sampleRate, 1e-6, 0.4999);
    const double t = std::tan (w / 4.0) * (std::cos (w) + 1.0) / std::sin (w);
    const double d = 0.5 / t - 0.5 * t;
    const auto shelf = [&] (double g)
    {
        // A high shelf: gain 1 at DC and a squared, which is g in dB, at half the sample rate.
        // Shelving by -g swaps a for 1 / a and yields the reciprocal response, so post undoes pre;
        // 0 dB makes both filters flat.
        const double a = std::pow (10.0, g / 40.0);
        const double q = 2.0 * std::sqrt (a) * std::sin (w) * d;
        const double c = std::cos (w);
        const double n = 1.0 / ((a + 1.0) - (a - 1.0) * c + q);
        std::array<double, 5> k{a * ((a + 1.0) + (a - 1.0) * c + q) * n,
                                -2.0 * a * ((a - 1.0) + (a + 1.0) * c) * n,
                                a * ((a + 1.0) + (a - 1.0) * c - q) * n,
                                2.0 * ((a - 1.0) - (a + 1.0) * c) * n, ((a + 1.0) - (a - 1.0) * c - q) * n};
        return k;
    };
    const auto inverseMagnitude = [&] (const std::array<double, 5>& k, std::vector<float>& table)
    {
        for (int i = 0; i < numBins; ++i)
        {
            const double theta = -2.0 * std::numbers::pi * i / (double)fftSize;
            const std::complex<double> z1 = std::polar (1.0, theta), z2 = std::polar (1.0, 2.0 * theta);
            const auto h = (k[0] + k[1] * z1 + k[2] * z2) / (1.0 + k[3] * z1 + k[4] * z2);
            // The tables undo the shelves in the spectrum, so that the tracking and the client see
            // the input's own balance of low and high. Where a shelf has a gain of 2, its table
            // holds 0.5.
            table[(size_t)i] = (float)(1.0 / std::max (1e-12, std::abs (h)));
        }
    };
    const auto pre = shelf (gainDb), post = shelf (-gainDb);
    inverseMagnitude (pre, preCompensation);
    inverseMagnitude (post, postCompensation);

    const auto make = [] (const std::array<double, 5>& k, double scale)
    {
        Emphasis e;
        // The scale goes into the feed-forward terms alone; in the feedback terms it would change
        // the filter's response. The two scales, 1 / frameLength and frameLength, cancel across
        // the whole path.
        e.b0 = (float)(k[0] * scale);
        e.b1 = (float)(k[1] * scale);
        e.b2 = (float)(k[2] * scale);
        e.a1 = (float)k[3];
        e.a2 = (float)k[4];
        return e;
    };
    preEmphasis.assign ((size_t)numChannels, make (pre, 1.0 / frameLength));
    deEmphasis.assign ((size_t)numChannels, make (post, (double)frameLength));
}

// Leaves silentCount and idle alone, because process calls this on waking and sets them itself;
// resetToIdle sets them for a full stop.
void SpectralEngine::reset() noexcept
{
    if (numBands == 0)
        return;
    for (auto* v : {&inputRing, &outputRing, &normalisationRing, &spectrumRe, &spectrumIm, &paddedRe,
                    &paddedIm, &outputRe, &outputIm, &bandRe, &bandIm, &trackRe, &trackIm, &trackPower,
                    &predictedRe, &predictedIm, &crossIm, &powerSum})
        zero (*v);
    for (int c = 0; c < numChannels; ++c)
        std::copy (bandFrequency.begin(), bandFrequency.end(),
                   bandFrequencyEstimate.begin() + (std::ptrdiff_t)c * numBands);
    for (auto* filters : {&preEmphasis, &deEmphasis})
        for (auto& e : *filters)
            e.x1 = e.x2 = e.y1 = e.y2 = 0.0f;
    writePosition = readPosition = hopPosition = 0;

    accumulateNormalisation();
    // Sums the frame weights as if frames had come at a steady hop, and the advance at the end
    // then consumes one hop, so the ring holds the tail a previous frame would leave. The tiny
    // offset keeps the divisions in process finite.
    for (int i = frameLength - hop - 1; i >= 0; --i)
        normalisationRing[(size_t)i] += normalisationRing[(size_t)(i + hop)];
    for (auto& v : normalisationRing)
        v += 1e-30f;
    advanceOutput (hop);
}

void SpectralEngine::resetToIdle() noexcept
{
    reset();
    silentCount = 0;
    idle = true;
}

float SpectralEngine::bandPosition (float frequency) const noexcept
{
    // The negated comparison also sends NaN to position 0.
    if (numBands == 0 || !(frequency > bandFrequency[0]))
        return 0.0f;
    const auto it = std::upper_bound (bandFrequency.begin(), bandFrequency.end(), frequency);
    if (it == bandFrequency.end())
        return (float)(numBands - 1);
    // j is at least 1, since the frequency lies above band 0. A frequency halfway between bands 3
    // and 4 gives 3.5.
    const auto j = (size_t)(it - bandFrequency.begin());
    return (float)(j - 1) + (frequency - bandFrequency[j - 1]) / (bandFrequency[j] - bandFrequency[j - 1]);
}

int SpectralEngine::bandIndex (float frequency) const noexcept
{
    return std::clamp ((int)bandPosition (frequency), 0, std::max (0, numBands - 1));
}

void SpectralEngine::spreadComponent (int channel, float re, float im, float frequency) noexcept
{
    const float pos = (float)fftSize * frequency / sampleRate;
    if (!(pos >= 0.0f && pos < (float)(numBins - 1)))
        return;
    const int i = (int)pos;
    const float fr = pos - (float)i;
    float* outRe = outputReOf (channel);
    float* outIm = outputImOf (channel);
    outRe[i + 5] += re - re * fr;
    outRe[i + 6] += re * fr;
    outIm[i + 5] += im - im * fr;
    outIm[i + 6] += im * fr;
}

template <std::size_t N>
void SpectralEngine::spreadBandValues (float* const (&out)[N], const float* const (&values)[N],
                                       const float* frequencies) noexcept
{
    // As spreadComponent for each band, the positions first in one loop that runs in vectors.
    float* position = spreadPosition.data();
    const float size = (float)fftSize, rate = sampleRate;
    for (int b = 0; b < numBands; ++b)
        position[b] = size * frequencies[b] / rate;
    BinSpreader<N> spreader (out);
    const float top = (float)(numBins - 1);
    for (int b = 0; b < numBands; ++b)
    {
        const float pos = position[b];
        if (!(pos >= 0.0f && pos < top))
            continue;
        const int i = (int)pos;
        float v[N];
        for (std::size_t k = 0; k < N; ++k)
            v[k] = values[k][b];
        spreader.add (i + 5, pos - (float)i, v);
    }
}

void SpectralEngine::spreadBands (int channel, const float* re, const float* im,
                                  const float* frequencies) noexcept
{
    float* const out[2] = {outputReOf (channel), outputImOf (channel)};
    const float* const values[2] = {re, im};
    spreadBandValues (out, values, frequencies);
}

void SpectralEngine::spreadBandsToBoth (const float* re0, const float* im0, const float* re1,
                                        const float* im1, const float* frequencies) noexcept
{
    // As spreadBands for channels 0 and 1, which share the positions.
    float* const out[4] = {outputReOf (0), outputImOf (0), outputReOf (1), outputImOf (1)};
    const float* const values[4] = {re0, im0, re1, im1};
    spreadBandValues (out, values, frequencies);
}

void SpectralEngine::process (const float* const* inputs, float* const* outputs, int numSamples,
                              Client& client) noexcept
{
    if (numBands == 0)
    {
        for (int c = 0; c < numChannels; ++c)
            if (inputs[c] != outputs[c])
                std::copy (inputs[c], inputs[c] + numSamples, outputs[c]);
        return;
    }

    int u = 0;
    while (u < numSamples)
    {
        if (idle)
        {
            // The channels are scanned for the first loud sample before the output is filled, so
            // input and output may share a buffer.
            int k = u;
            for (; k < numSamples; ++k)
            {
                bool loud = false;
                for (int c = 0; c < numChannels && !loud; ++c)
                    loud = std::abs (inputs[c][k]) > silence;
                if (loud)
                    break;
            }
            for (int c = 0; c < numChannels; ++c)
                std::fill (outputs[c] + u, outputs[c] + k, 0.0f);
            silentCount += k - u;
            if (k == numSamples)
                return;
            // Waking clears what the last sound left behind, and the first loud sample starts a
            // new hop at position 0.
            reset();
            idle = false;
            silentCount = 0;
            u = k;
        }

        // A run stops at the hop boundary, so that a frame is computed after exactly one hop of
        // new input, however the caller cuts its blocks.
        const int n = std::min (hop - hopPosition, numSamples - u);
        for (int i = 0; i < n; ++i)
        {
            bool loud = false;
            for (int c = 0; c < numChannels && !loud; ++c)
                loud = std::abs (inputs[c][u + i]) > silence;
            silentCount = loud ? 0 : silentCount + 1;
        }
        // The filters run on local copies, two channels side by side when there are two, so that
        // their recursions overlap instead of waiting on memory.
        const int w0 = writePosition, r0 = readPosition;
        if (numChannels == 2)
        {
            Emphasis f0 = preEmphasis[0], f1 = preEmphasis[1];
            float* ring0 = inputRing.data();
            float* ring1 = ring0 + frameLength;
            const float* in0 = inputs[0] + u;
            const float* in1 = inputs[1] + u;
            int w = w0;
            // The whole run of input enters the rings before the first output is written below, so
            // a channel may be processed in place.
            for (int i = 0; i < n; ++i)
            {
                ring0[w] = f0.run (in0[i]);
                ring1[w] = f1.run (in1[i]);
                if (++w == frameLength)
                    w = 0;
            }
            preEmphasis[0] = f0;
            preEmphasis[1] = f1;
            writePosition = w;

            Emphasis g0 = deEmphasis[0], g1 = deEmphasis[1];
            const float* out0 = outputRing.data();
            const float* out1 = out0 + frameLength;
            const float* norm = normalisationRing.data();
            float* o0 = outputs[0] + u;
            float* o1 = outputs[1] + u;
            int r = r0;
            for (int i = 0; i < n; ++i)
            {
                o0[i] = g0.run (out0[r] / norm[r]);
                o1[i] = g1.run (out1[r] / norm[r]);
                if (++r == frameLength)
                    r = 0;
            }
            deEmphasis[0] = g0;
            deEmphasis[1] = g1;
        }
        else
        {
            int w = w0;
            for (int c = 0; c < numChannels; ++c)
            {
                float* ring = inputRing.data() + (size_t)c * (size_t)frameLength;
                Emphasis filter = preEmphasis[(size_t)c];
                w = w0;
                for (int i = 0; i < n; ++i)
                {
                    ring[w] = filter.run (inputs[c][u + i]);
                    if (++w == frameLength)
                        w = 0;
                }
                preEmphasis[(size_t)c] = filter;
            }
            writePosition = w;

            for (int c = 0; c < numChannels; ++c)
            {
                const float* ring = outputRing.data() + (size_t)c * (size_t)frameLength;
                Emphasis filter = deEmphasis[(size_t)c];
                int r = r0;
                for (int i = 0; i < n; ++i)
                {
                    outputs[c][u + i] = filter.run (ring[r] / normalisationRing[(size_t)r]);
                    if (++r == frameLength)
                        r = 0;
                }
                deEmphasis[(size_t)c] = filter;
            }
        }
        hopPosition += n;
        advanceOutput (n);

        u += n;
        if (hopPosition == hop)
        {
            runFrame (client);
            hopPosition = 0;
            // Idling needs a full frame of silent input, decayed band values and a client that
            // does not object; if it does, the silence count starts again and the question comes
            // up after another frame length of silence.
            if (silentCount >= frameLength)
            {
                bool quiet = true;
                for (int c = 0; c < numChannels && quiet; ++c)
                {
                    const float* re = bandReOf (c);
                    const float* im = bandImOf (c);
                    for (int b = 0; b < numTrackedBands && quiet; ++b)
                        quiet = std::abs (re[b]) <= silence && std::abs (im[b]) <= silence;
                }
                if (quiet)
                {
                    if (client.keepAwake (*this))
                        silentCount = 0;
                    else
                        idle = true;
                }
            }
        }
    }
}

void SpectralEngine::advanceOutput (int count) noexcept
{
    int r = readPosition;
    for (int i = 0; i < count; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
            outputRing[(size_t)c * (size_t)frameLength + (size_t)r] = 0.0f;
        // Not 0, as process divides by this entry.
        normalisationRing[(size_t)r] = 1e-30f;
        if (++r == frameLength)
            r = 0;
    }
    readPosition = r;
}

void SpectralEngine::accumulateNormalisation() noexcept
{
    // Indices wrap by one subtraction: 2 hop never exceeds the ring.
    int r = readPosition;
    for (int i = 0; i < 2 * hop; ++i)
    {
        // The weight the coming frame gives its samples: the analysis window around the centre,
        // the transform's gain and the synthesis window. It covers the same ring positions as
        // synthesiseChannel, so readPosition must not move between the two.
        normalisationRing[(size_t)r] +=
            analysisWindow[(size_t)(latencySamples - 2 * hop + i)] * fftGain * synthesisWindow[(size_t)i];
        if (++r == frameLength)
            r = 0;
    }
}

void SpectralEngine::fillMirrors (float* re, float* im) const noexcept
{
    const int half = fftSize / 2;
    // A real signal's spectrum has bin -k as the conjugate of bin k, and likewise around fftSize /
    // 2; the extra bins give the kernel neighbours at both ends.
    for (int k = 1; k <= 5; ++k)
    {
        re[5 - k] = re[5 + k];
        im[5 - k] = -im[5 + k];
    }
    for (int k = 1; k <= 6; ++k)
    {
        re[half + k + 5] = re[half - k + 5];
        im[half + k + 5] = -im[half - k + 5];
    }
}

void SpectralEngine::foldAndConvolve (float* in, float* out, bool imaginary) noexcept
{
    const int half = fftSize / 2;
    float* x = in + 5; // x[j] is bin j
    float* y = out + 5;
    if (!imaginary)
    {
        // What landed in a mirror bin belongs to its partner as well, so the two are combined:
        // real parts are even, imaginary parts odd about both ends. This rewrites in, so the
        // caller cannot count on its old contents afterwards.
        for (int k = 1; k <= 5; ++k)
            x[k] = x[-k] = x[k] + x[-k];
        for (int k = 1; k <= 6; ++k)
            x[half - k] = x[half + k] = x[half - k] + x[half + k];
    }
    else
    {
        for (int k = 1; k <= 5; ++k)
        {
            const float v = x[k] - x[-k];
            x[k] = v;
            x[-k] = -v;
        }
        for (int k = 1; k <= 6; ++k)
        {
            const float v = x[half - k] - x[half + k];
            x[half - k] = v;
            x[half + k] = -v;
        }
        x[0] = 0.0f;
        x[half] = 0.0f;
    }
    switch (kernelHalfWidth)
    {
    case 2:
        convolveBins<2> (x, y, kernel.data(), half + 1);
        break;
    case 3:
        convolveBins<3> (x, y, kernel.data(), half + 1);
        break;
    case 4:
        convolveBins<4> (x, y, kernel.data(), half + 1);
        break;
    default:
        convolveBins<5> (x, y, kernel.data(), half + 1);
        break;
    }
    const float s = imaginary ? -1.0f : 1.0f;
    for (int k = 1; k <= 5; ++k)
        y[-k] = s * y[k];
    for (int k = 1; k <= 6; ++k)
        y[half + k] = s * y[half - k];
}

void SpectralEngine::analyseChannel (int channel) noexcept
{
    zero (timeBuffer);
    const float* ring = inputRing.data() + (size_t)channel * (size_t)frameLength;
    // The next slot to be written holds the oldest sample of the ring, which is where the frame
    // begins.
    int r = writePosition;
    // The frame's centre lands on sample 0; the transform holds at least the whole frame.
    int t = fftSize - centre();
    for (int i = 0; i < frameLength; ++i)
    {
        timeBuffer[(size_t)t] = ring[r] * analysisWindow[(size_t)i];
        if (++r == frameLength)
            r = 0;
        if (++t == fftSize)
            t = 0;
    }
    fft.forward (timeBuffer.data(), packedSpectrum.data());
    float* re = spectrumRe.data() + (size_t)channel * (size_t)numBins;
    float* im = spectrumIm.data() + (size_t)channel * (size_t)numBins;
    // Packed bin 0 carries DC and the top bin, both real; they are parted here and joined again in
    // synthesiseChannel.
    re[0] = packedSpectrum[0].real();
    im[0] = 0.0f;
    for (int j = 1; j < numBins - 1; ++j)
    {
        re[j] = packedSpectrum[(size_t)j].real();
        im[j] = packedSpectrum[(size_t)j].imag();
    }
    re[numBins - 1] = packedSpectrum[0].imag();
    im[numBins - 1] = 0.0f;
}

void SpectralEngine::synthesiseChannel (int channel) noexcept
{
    const float* re = spectrumRe.data() + (size_t)channel * (size_t)numBins;
    const float* im = spectrumIm.data() + (size_t)channel * (size_t)numBins;
    packedSpectrum[0] = {re[0], re[numBins - 1]};
    for (int j = 1; j < numBins - 1; ++j)
        packedSpectrum[(size_t)j] = {re[j], im[j]};
    fft.inverse (packedSpectrum.data(), timeBuffer.data());
    float* ring = outputRing.data() + (size_t)channel * (size_t)frameLength;
    // Takes the 2 hop samples around the frame's centre, which lies at sample 0, hence the start
    // hop samples before the end of the buffer.
    int r = readPosition, t = fftSize - hop;
    for (int j = 0; j < 2 * hop; ++j)
    {
        ring[r] += timeBuffer[(size_t)t] * synthesisWindow[(size_t)j];
        if (++r == frameLength)
            r = 0;
        if (++t == fftSize)
            t = 0;
    }
}

namespace
{
// Per-channel arrays hold channels one after another, stride values each.
bool secondMatchesFirst (const std::vector<float>& v, int stride) noexcept
{
    // Compares bit patterns: equal bits mean equal results, while 0.0 and -0.0 count as different
    // and merely cost the shortcut.
    return std::memcmp (v.data(), v.data() + stride, sizeof (float) * (size_t)stride) == 0;
}

void copyFirstToSecond (std::vector<float>& v, int stride) noexcept
{
    std::copy (v.begin(), v.begin() + stride, v.begin() + stride);
}
} // namespace

bool SpectralEngine::secondAnalysisMatchesFirst() const noexcept
{
    // State that a channel's analysis carries over from earlier frames has to be part of this
    // comparison; if some were left out, the second channel could be overwritten with results that
    // are not its own.
    if (numChannels != 2 || !secondMatchesFirst (inputRing, frameLength))
        return false;
    for (const auto* v : {&trackRe, &trackIm, &trackPower, &predictedRe, &predictedIm, &crossIm, &powerSum})
        if (!secondMatchesFirst (*v, numTrackedBands))
            return false;
    for (const auto* v : {&bandRe, &bandIm, &bandFrequencyEstimate})
        if (!secondMatchesFirst (*v, numBands))
            return false;
    return true;
}

void SpectralEngine::runFrame (Client& client) noexcept
{
    // A second channel whose input and state are exactly the first's (a mono source on both)
    // would compute exactly the same: it takes the first's results instead.
    const bool sameAnalysis = secondAnalysisMatchesFirst();
    // The comparison above has to precede the analysis, which overwrites the state it looks at.
    const int analysed = sameAnalysis ? 1 : numChannels;
    for (int c = 0; c < analysed; ++c)
        analyseChannel (c);
    for (int c = 0; c < analysed; ++c)
    {
        const float* re = spectrumRe.data() + (size_t)c * (size_t)numBins;
        const float* im = spectrumIm.data() + (size_t)c * (size_t)numBins;
        float* pr = paddedRe.data() + (size_t)c * (size_t)paddedBins;
        float* pi = paddedIm.data() + (size_t)c * (size_t)paddedBins;
        for (int j = 0; j < numBins; ++j)
        {
            pr[j + 5] = re[j] * preCompensation[(size_t)j];
            pi[j + 5] = im[j] * preCompensation[(size_t)j];
        }
        fillMirrors (pr, pi);
    }
    for (int c = 0; c < analysed; ++c)
        trackBands (c);
    if (sameAnalysis)
    {
        for (auto* v : {&spectrumRe, &spectrumIm})
            copyFirstToSecond (*v, numBins);
        for (auto* v : {&paddedRe, &paddedIm})
            copyFirstToSecond (*v, paddedBins);
        // The tracking state is copied too; without it the second channel would fall a frame
        // behind and the two would no longer match.
        for (auto* v : {&trackRe, &trackIm, &trackPower, &predictedRe, &predictedIm, &crossIm, &powerSum})
            copyFirstToSecond (*v, numTrackedBands);
        for (auto* v : {&bandRe, &bandIm, &bandFrequencyEstimate})
            copyFirstToSecond (*v, numBands);
    }

    // The spreading methods add into the output, so it starts from zero.
    zero (outputRe);
    zero (outputIm);
    client.processFrame (*this);

    accumulateNormalisation();
    // The same for the synthesis, when the client wrote the same spectrum into both.
    const bool sameSynthesis = numChannels == 2 && secondMatchesFirst (outputRe, paddedBins) &&
                               secondMatchesFirst (outputIm, paddedBins) &&
                               secondMatchesFirst (outputRing, frameLength);
    const int synthesised = sameSynthesis ? 1 : numChannels;
    for (int c = 0; c < synthesised; ++c)
    {
        // Convolving with the window's kernel has the effect of multiplying by the analysis window
        // in time, which is why the normalisation contains both windows.
        foldAndConvolve (outputReOf (c), scratchRe.data(), false);
        foldAndConvolve (outputImOf (c), scratchIm.data(), true);
        float* re = spectrumRe.data() + (size_t)c * (size_t)numBins;
        float* im = spectrumIm.data() + (size_t)c * (size_t)numBins;
        for (int j = 0; j < numBins; ++j)
        {
            re[j] = scratchRe[(size_t)j + 5] * postCompensation[(size_t)j];
            im[j] = scratchIm[(size_t)j + 5] * postCompensation[(size_t)j];
        }
        synthesiseChannel (c);
    }
    if (sameSynthesis)
    {
        for (auto* v : {&spectrumRe, &spectrumIm})
            copyFirstToSecond (*v, numBins);
        copyFirstToSecond (outputRing, frameLength);
    }
}

void SpectralEngine::spreadTracked (float* x, const float* values) const noexcept
{
    float* const one[1] = {x};
    BinSpreader<1> spreader (one);
    for (int b = 0; b < numTrackedBands; ++b)
        spreader.add (bandBin[(size_t)b] + 5, bandFraction[(size_t)b], {values[b]});
}

void SpectralEngine::gatherBands (const float* x, const float* y, float* outX, float* outY, int from,
                                  int to) const noexcept
{
    int b = from;
#if defined(__SSE2__)
    // Four bands at a time: each band's two neighbouring bins come in one load, and the same
    // arithmetic as valueAtBand runs on the four.
    const int* bins = bandBin.data();
    const float* fractions = bandFraction.data();
    const auto interpolate = [] (const float* v, int i0, int i1, int i2, int i3, __m128 f)
    {
        const __m128 p01 =
            _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (v + i0)),
                          reinterpret_cast<const __m64*> (v + i1));
        const __m128 p23 =
            _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (v + i2)),
                          reinterpret_cast<const __m64*> (v + i3));
        const __m128 here = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 next = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (3, 1, 3, 1));
        return _mm_add_ps (here, _mm_mul_ps (_mm_sub_ps (next, here), f));
    };
    for (; b + 4 <= to; b += 4)
    {
        const int i0 = bins[b] + 5, i1 = bins[b + 1] + 5, i2 = bins[b + 2] + 5, i3 = bins[b + 3] + 5;
        const __m128 f = _mm_loadu_ps (fractions + b);
        _mm_storeu_ps (outX + b, interpolate (x, i0, i1, i2, i3, f));
        if (y != nullptr)
            _mm_storeu_ps (outY + b, interpolate (y, i0, i1, i2, i3, f));
    }
#endif
    for (; b < to; ++b)
    {
        outX[b] = valueAtBand (x, b);
        if (y != nullptr)
            outY[b] = valueAtBand (y, b);
    }
}

void SpectralEngine::trackBands (int channel) noexcept
{
    const int n = numTrackedBands, bands = numBands;
    const float* pr = paddedRe.data() + (size_t)channel * (size_t)paddedBins;
    const float* pi = paddedIm.data() + (size_t)channel * (size_t)paddedBins;
    float* bRe = bandReOf (channel);
    float* bIm = bandImOf (channel);
    const auto off = (size_t)channel * (size_t)n;
    float* tRe = trackRe.data() + off;
    float* tIm = trackIm.data() + off;
    float* tPow = trackPower.data() + off;
    float* pRe = predictedRe.data() + off;
    float* pIm = predictedIm.data() + off;
    float* cross = crossIm.data() + off;
    float* pSum = powerSum.data() + off;
    float* estimate = bandFrequencyEstimate.data() + (size_t)channel * (size_t)bands;

    // The innovation arrays are free until further down: they hold the observed bands meanwhile.
    gatherBands (pr, pi, innovationRe.data(), innovationIm.data(), 0, n);
    advanceTracks (n, innovationRe.data(), innovationIm.data(), rotationCos.data(), rotationSin.data(),
                   bandMix.data(), bandKeep.data(), tRe, tIm, bRe, bIm, pRe, pIm, tPow);
    gatherBands (pr, pi, bRe, bIm, n, bands);

    zero (scratchRe);
    zero (scratchIm);
    {
        float* const scratch[2] = {scratchRe.data(), scratchIm.data()};
        BinSpreader<2> spreader (scratch);
        // Spreads the damped predictions and the untracked values and smooths them with the
        // window's kernel; subtracted from the observed spectrum, this leaves what the prediction
        // missed.
        for (int b = 0; b < bands; ++b)
            spreader.add (bandBin[(size_t)b] + 5, bandFraction[(size_t)b], {bRe[b], bIm[b]});
    }
    foldAndConvolve (scratchRe.data(), residualRe.data(), false);
    foldAndConvolve (scratchIm.data(), residualIm.data(), true);
    for (int k = 0; k < paddedBins; ++k)
    {
        residualRe[(size_t)k] = pr[k] - residualRe[(size_t)k];
        residualIm[(size_t)k] = pi[k] - residualIm[(size_t)k];
    }

    gatherBands (residualRe.data(), residualIm.data(), innovationRe.data(), innovationIm.data(), 0, n);

    zero (scratchRe);
    // startGains compares a track's power with the power of the tracks together, as seen through
    // the kernel at its band, so bands whose neighbours claim the same bins get smaller gains.
    spreadTracked (scratchRe.data(), tPow);
    foldAndConvolve (scratchRe.data(), denominator.data(), false);
    float* gatheredA = gatheredBandsA.data();
    float* gatheredB = gatheredBandsB.data();
    gatherBands (denominator.data(), nullptr, gatheredA, nullptr, 0, n);
    startGains (n, gatheredA, tPow, gainRe.data(), gainIm.data());

    // The track powers stay as they are for the rest of the frame, and so do the bins the
    // residual is divided by.
    std::fill (denominator.begin(), denominator.end(), 1e-30f);
    // The smoothed powers have been gathered by now, so the buffer is free to become the divisor;
    // its floor keeps bins without a track from dividing by zero.
    spreadTracked (denominator.data(), tPow);

    float energy = iterations > 0 ? residualEnergy (true) : 0.0f;
    float step = 1.0f;
    for (int pass = 0; pass < iterations; ++pass)
    {
        // After the last pass only the energy is compared: the divided residual goes unread.
        const bool another = pass + 1 < iterations;
        // Trial gains stay in use only if they lower the residual energy, so the old ones are
        // saved first.
        std::copy (gainRe.begin(), gainRe.end(), gainReBackup.begin());
        std::copy (gainIm.begin(), gainIm.end(), gainImBackup.begin());
        gatherBands (convolutionRe(), convolutionIm(), gatheredA, gatheredB, 0, n);
        refineGains (n, step, gatheredA, gatheredB, innovationRe.data(), innovationIm.data(), tPow,
                     gainRe.data(), gainIm.data());
        float energy2 = residualEnergy (another);
        // Also true when the new energy is NaN, so such a trial is rejected like one that does not
        // help.
        if (!(energy2 < energy))
        {
            std::copy (gainReBackup.begin(), gainReBackup.end(), gainRe.begin());
            std::copy (gainImBackup.begin(), gainImBackup.end(), gainIm.begin());
            step *= 0.5f;
            // The convolution arrays still hold the rejected trial and are recomputed from the
            // restored gains when another pass will read them.
            if (another)
                energy2 = residualEnergy (true);
        }
        else
        {
            // The step halves on failure and grows by half on success: 1 falls to 0.5 and comes
            // back by way of 0.75 to 1.
            step = std::min (1.0f, step * 1.5f);
        }
        energy = energy2;
    }

    correctTracks (n, frameRate / 6.2831855f, innovationRe.data(), innovationIm.data(), gainRe.data(),
                   gainIm.data(), bandDecay.data(), bandFrequency.data(), pRe, pIm, bRe, bIm, cross, pSum,
                   estimate);
    // Band 0 lies at 0 Hz, where a real signal has no imaginary part.
    if (bands > 0)
        bIm[0] = 0.0f;
}

// Applies the current gains to the innovations, smooths the result with the kernel and leaves the
// residual minus that in the convolution arrays, returning its energy. trackBands must have filled
// the residual, innovations and gains before, and the denominator if the result is to be divided.
float SpectralEngine::residualEnergy (bool divided) noexcept
{
    const int n = numTrackedBands;
    zero (scratchRe);
    zero (scratchIm);
    {
        float* const scratch[2] = {scratchRe.data(), scratchIm.data()};
        BinSpreader<2> spreader (scratch);
        for (int b = 0; b < n; ++b)
        {
            const float inRe = innovationRe[(size_t)b], inIm = innovationIm[(size_t)b];
            const float gRe = gainRe[(size_t)b], gIm = gainIm[(size_t)b];
            spreader.add (bandBin[(size_t)b] + 5, bandFraction[(size_t)b],
                          {inRe * gRe - inIm * gIm, inRe * gIm + inIm * gRe});
        }
    }
    foldAndConvolve (scratchRe.data(), convolutionRe(), false);
    foldAndConvolve (scratchIm.data(), convolutionIm(), true);
    float* cRe = convolutionRe();
    float* cIm = convolutionIm();
    for (int k = 0; k < paddedBins; ++k)
    {
        cRe[k] = residualRe[(size_t)k] - cRe[k];
        cIm[k] = residualIm[(size_t)k] - cIm[k];
    }
    // Summed in eight running parts, so that the additions do not wait on each other.
    float parts[8] = {};
    // Index 5 is bin 0: the mirrored bins are left out, as they would count the same energy twice.
    int bin = 5;
    for (; bin + 8 <= numBins + 5; bin += 8)
        for (int j = 0; j < 8; ++j)
            parts[j] += cRe[bin + j] * cRe[bin + j] + cIm[bin + j] * cIm[bin + j];
    for (; bin < numBins + 5; ++bin)
        parts[0] += cRe[bin] * cRe[bin] + cIm[bin] * cIm[bin];
    const float energy =
        ((parts[0] + parts[4]) + (parts[1] + parts[5])) + ((parts[2] + parts[6]) + (parts[3] + parts[7]));

    if (divided)
        for (int k = 0; k < paddedBins; ++k)
        {
            cRe[k] /= denominator[(size_t)k];
            cIm[k] /= denominator[(size_t)k];
        }
    return energy;
}
} // namespace qs::dsp::spectral
