// The per-block bin processing of the stretch engine: from one analysed stereo spectrum, predict
// the spectra of the active transposed outputs.
#include "dsp/pitch/StretchEngine.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp::pitchshift
{
namespace
{
using Complex = StretchEngine::Complex;

constexpr double twoPi = 6.283185307179586;

Complex twist (Complex a, Complex b) noexcept
{
    return a * std::conj (b);
}

// A fractional bin split into the bin below it and the fraction above that.
struct BinPosition
{
    long index;
    float fraction;
};

inline BinPosition positionOf (float bin) noexcept
{
    const float floorBin = std::floor (bin);
    return {(long)floorBin, bin - floorBin};
}

// Linear interpolation at a fractional bin; bins outside 0..count-1 read as zero.
template <typename Read> inline auto interpolateAt (Read read, size_t count, BinPosition position) noexcept
{
    const long i = position.index;
    if (i >= 0 && i + 1 < (long)count)
    {
        const auto lower = read ((size_t)i);
        return lower + (read ((size_t)i + 1) - lower) * position.fraction;
    }
    auto at = [&] (long index)
    { return index >= 0 && index < (long)count ? read ((size_t)index) : decltype (read (0)){}; };
    const auto lower = at (position.index);
    return lower + (at (position.index + 1) - lower) * position.fraction;
}

template <typename Read> inline auto interpolate (Read read, size_t count, float bin) noexcept
{
    return interpolateAt (read, count, positionOf (bin));
}

Complex prepareOutput (const StretchEngine::BinPrediction& prediction, Complex phase) noexcept
{
    float n = std::norm (phase);
    if (n <= 1e-15f)
    {
        phase = prediction.input;
        n = std::norm (prediction.input) + 1e-15f;
    }
    return phase * std::sqrt (prediction.energy / n);
}

// The lead channel's output from its phase, and every other channel's turned by its own input.
void storeBinOutputs (StretchEngine::BinState* states, const StretchEngine::BinPrediction* prediction,
                      size_t bins, size_t b, size_t lead, Complex phase) noexcept
{
    const auto& P = prediction[lead * bins + b];
    const Complex leadOutput = prepareOutput (P, phase);
    states[lead * bins + b].output = leadOutput;
    for (size_t c = 0; c < (size_t)StretchEngine::numChannels; ++c)
        if (c != lead)
        {
            const auto& own = prediction[c * bins + b];
            states[c * bins + b].output = prepareOutput (own, leadOutput * twist (own.input, P.input));
        }
}
} // namespace

StretchEngine::Complex StretchEngine::interpolateInput (size_t channel, float bin) const noexcept
{
    const BinState* states = analysisBins.data() + channel * bins;
    return interpolate ([states] (size_t b) { return states[b].input; }, bins, bin);
}

void StretchEngine::processSpectrumStep (unsigned step) noexcept
{
    const auto& s = schedule;
    const auto E = (unsigned)s.activeCount;
    const auto outputAt = [&s] (unsigned index) { return s.activeList[index]; };

    if (s.newAnalysis)
    {
        if (step < 2)
            return rotatePhases (step);
        step -= 2;
    }
    if (s.frequenciesMapped)
    {
        if (step < 3)
            return smoothSpectrumEnergy (step);
        step -= 3;
    }
    if (step < E)
    {
        const int k = outputAt (step);
        if (s.frequenciesMapped)
        {
            findSpectralPeaks (k);
            buildBinMap (k);
        }
        else
        {
            // No frequency moves: an identity map with the analysis energies.
            for (size_t b = 0; b < bins; ++b)
                maps[(size_t)k][b] = {(float)b, 1.0f};
            for (auto& state : analysisBins)
                state.inputEnergy = std::norm (state.input);
        }
        return;
    }
    step -= E;
    if (s.processFormants)
    {
        if (step < 3 * E)
            return formantStep (outputAt (step / 3), step % 3);
        step -= 3 * E;
    }
    if (step < 2 * E)
        return firstPrediction (outputAt (step / 2), step % 2);
    step -= 2 * E;
    if (step < 8 * E)
        return mainPrediction (outputAt (step / 8), step % 8);
    step -= 8 * E;
    if (s.newAnalysis && step == 0)
        for (auto& state : analysisBins)
            state.previousInput = state.input;
}

void StretchEngine::rotatePhases (size_t channel) noexcept
{
    // The previous input is rotated later, at the fractional bin each output reads it from (see
    // firstPrediction).
    for (int a = 0; a < schedule.activeCount; ++a)
    {
        BinState* states = outputBins[(size_t)schedule.activeList[(size_t)a]].data() + channel * bins;
        for (size_t b = 0; b < bins; ++b)
            states[b].output *= binRotations[b];
    }
}

void StretchEngine::smoothSpectrumEnergy (unsigned step) noexcept
{
    if (step == 0)
    {
        std::fill (energy.begin(), energy.end(), 0.0f);
        for (size_t c = 0; c < (size_t)numChannels; ++c)
            for (size_t b = 0; b < bins; ++b)
            {
                auto& state = analysisBins[c * bins + b];
                state.inputEnergy = std::norm (state.input);
                energy[b] += state.inputEnergy;
            }
        smoothedEnergy = energy;
        smoothingState = 0.0f;
        return;
    }
    const float slew = 1.0f / (0.5f * ((float)fftSamples / (float)intervalSamples) + 1.0f);
    // A local state: the stores into the spectrum would otherwise reload the member every bin.
    float state = smoothingState;
    float* smoothed = smoothedEnergy.data();
    for (size_t b = bins; b-- > 0;)
    {
        state += (smoothed[b] - state) * slew;
        smoothed[b] = state;
    }
    for (size_t b = 0; b < bins; ++b)
    {
        state += (smoothed[b] - state) * slew;
        smoothed[b] = state;
    }
    smoothingState = state;
}

void StretchEngine::findSpectralPeaks (int output) noexcept
{
    peaks.clear();
    size_t b = 0;
    while (b < bins)
    {
        if (energy[b] <= smoothedEnergy[b])
        {
            ++b;
            continue;
        }
        float weightedSum = 0.0f, sum = 0.0f;
        while (b < bins && energy[b] > smoothedEnergy[b])
        {
            weightedSum += (float)b * energy[b];
            sum += energy[b];
            ++b;
        }
        const float inputBin = weightedSum / sum;
        peaks.push_back ({inputBin, frequencyToBin (mapFrequency (output, binFrequency (inputBin)))});
        // the bin that ended the region is not tested again
        ++b;
    }
}

void StretchEngine::buildBinMap (int output) noexcept
{
    auto& map = maps[(size_t)output];
    const auto count = (long)bins;
    if (peaks.empty())
    {
        for (size_t b = 0; b < bins; ++b)
            map[b] = {(float)b, 1.0f};
        return;
    }
    auto offsetOf = [] (const SpectralPeak& p) { return p.inputBin - p.outputBin; };

    const auto& first = peaks.front();
    for (long b = 0; b < std::min ((long)std::ceil (first.outputBin), count); ++b)
        map[(size_t)b] = {(float)b + offsetOf (first), 1.0f};

    for (size_t n = 0; n + 1 < peaks.size(); ++n)
    {
        const auto& p = peaks[n];
        const auto& q = peaks[n + 1];
        const float width = q.outputBin - p.outputBin;
        const float d = offsetOf (q) - offsetOf (p);
        for (long b = std::max (0L, (long)std::ceil (p.outputBin));
             b < std::min (count, (long)std::ceil (q.outputBin)); ++b)
        {
            const float r = ((float)b - p.outputBin) / width;
            map[(size_t)b] = {(float)b + offsetOf (p) + d * r * r * (3.0f - 2.0f * r),
                              1.0f + 6.0f * r * (1.0f - r) * d / width};
        }
    }

    const auto& last = peaks.back();
    for (long b = std::max (0L, (long)last.outputBin); b < count; ++b)
        map[(size_t)b] = {(float)b + offsetOf (last), 1.0f};
}

void StretchEngine::formantStep (int output, unsigned subStep) noexcept
{
    if (subStep == 0)
    {
        // A fixed base gives every output of a block the same envelope: it is smoothed once.
        const float fixedBaseBin = (float)fftSamples * formantBase - 0.5f;
        envelopeReused = formantBase > 0.0f && envelopeSmoothed && fixedBaseBin == smoothedEnvelopeBaseBin;
        if (envelopeReused)
        {
            formantBaseBin = fixedBaseBin;
            return;
        }
        std::fill (envelope.begin(), envelope.end(), 0.0f);
        for (size_t c = 0; c < (size_t)numChannels; ++c)
            for (size_t b = 0; b < bins; ++b)
                envelope[b] += analysisBins[c * bins + b].inputEnergy;
        formantBaseBin = formantBase > 0.0f ? fixedBaseBin : estimateFundamentalBin();
        return;
    }
    if (subStep == 1)
    {
        if (envelopeReused)
            return;
        envelopeSmoothed = true;
        smoothedEnvelopeBaseBin = formantBaseBin;
        // A decay at or below 0 (a base bin at or under 0, as estimated after silence) leaves the
        // envelope unsmoothed: the rising minimum would divide by it, and 0 / 0 turns every output
        // sample into NaN.
        const float decay = 1.0f - 1.0f / (0.5f * formantBaseBin + 1.0f);
        float v = 0.0f;
        auto sweep = [this, &v] (bool down, auto step)
        {
            if (down)
                for (size_t b = bins; b-- > 0;)
                    envelope[b] = v = step (v, envelope[b]);
            else
                for (size_t b = 0; b < bins; ++b)
                    envelope[b] = v = step (v, envelope[b]);
        };
        auto decayingMaximum = [decay] (float value, float e) { return std::max (value * decay, e); };
        auto risingMinimum = [decay] (float value, float e)
        { return decay > 0.0f ? std::min (value / decay, e) : e; };
        for (int pass = 0; pass < 4; ++pass)
            sweep (pass % 2 == 0, decayingMaximum);
        for (int pass = 0; pass < 4; ++pass)
            sweep (pass % 2 == 0, risingMinimum);
        return;
    }

    const float limit = tonalityLimit[(size_t)output];
    auto& states = outputBins[(size_t)output];
    for (size_t b = 0; b < bins; ++b)
    {
        float f = binFrequency ((float)b);
        if (formantCompensate)
            f = mapFrequency (output, f);
        float g = f * inverseFormantFactor;
        if (limit < g)
            g = f + (1.0f - formantFactor) * limit;
        const float h = frequencyToBin (g);
        const float m = h < 0.0f ? 0.0f
                                 : interpolate ([this] (size_t i) { return envelope[i]; }, envelope.size(),
                                                std::min (h, (float)bins));
        const float gain = m / (envelope[b] + 1e-30f);
        for (size_t c = 0; c < (size_t)numChannels; ++c)
            states[c * bins + b].inputEnergy = gain * analysisBins[c * bins + b].inputEnergy;
    }
}

float StretchEngine::estimateFundamentalBin() noexcept
{
    size_t first = 0, second = 0, third = 0;
    for (size_t b = 1; b + 1 < bins; ++b)
    {
        const float v = envelope[b];
        if (!(v >= envelope[b - 1] && v > envelope[b + 1]) || !(v > envelope[third]))
            continue;
        if (v > envelope[first])
        {
            third = second;
            second = first;
            first = b;
        }
        else if (v > envelope[second])
        {
            third = second;
            second = b;
        }
        else
        {
            third = b;
        }
    }
    long estimate = (long)first;
    const float top = envelope[first];
    auto refine = [&estimate] (size_t other)
    {
        const long diff = std::labs ((long)other - estimate);
        if (estimate / 8 < diff && diff < (estimate * 7) / 8)
            estimate %= diff;
    };
    if (envelope[second] > 0.1f * top)
    {
        refine (second);
        if (envelope[third] > 0.01f * top)
            refine (third);
    }
    fundamentalSum += ((float)estimate * top - fundamentalSum) * 0.25f;
    fundamentalWeight += (top - fundamentalWeight) * 0.25f;
    return fundamentalSum / (fundamentalWeight + 1e-30f);
}

void StretchEngine::firstPrediction (int output, size_t channel) noexcept
{
    const auto& map = maps[(size_t)output];
    auto* outputStates = outputBins[(size_t)output].data() + channel * bins;
    auto* prediction = predictions[(size_t)output].data() + channel * bins;
    const BinState* source = schedule.processFormants ? outputStates : analysisBins.data() + channel * bins;
    const BinState* analysed = analysisBins.data() + channel * bins;
    const double intervalPhase = twoPi * (double)intervalSamples / (double)fftSamples;
    // Both channels read their previous input at the same bins: one set of rotations serves both.
    if (channel == 0 || mapRotationsOutput != output)
    {
        for (size_t b = 0; b < bins; ++b)
            mapRotations[b] = std::polar (1.0f, (float)(intervalPhase * ((double)map[b].inputBin + 0.5)));
        mapRotationsOutput = output;
    }
    for (size_t b = 0; b < bins; ++b)
    {
        const auto [x, gradient] = map[b];
        const BinPosition at = positionOf (x);
        auto& pred = prediction[b];
        const float previousEnergy = pred.energy;
        pred.energy = std::max (gradient, 0.0f) *
                      interpolateAt ([source] (size_t i) { return source[i].inputEnergy; }, bins, at);
        pred.input = interpolateAt ([analysed] (size_t i) { return analysed[i].input; }, bins, at);
        // Rotated by one interval at the frequency of x itself: rotating every bin before the
        // interpolation would bend the phase between two bins and move the output's pitch by
        // several cents.
        const Complex previous =
            interpolateAt ([analysed] (size_t i) { return analysed[i].previousInput; }, bins, at) *
            mapRotations[b];
        auto& out = outputStates[b].output;
        out = out * twist (pred.input, previous) / (std::max (pred.energy, previousEnergy) + 1e-15f);
    }
}

float StretchEngine::nextTimeStep() noexcept
{
    const float factor = std::max (0.5f, schedule.timeFactor);
    if (factor <= 2.0f)
        return factor;
    const float u = (float)(random() >> 8) * (1.0f / 16777216.0f);
    const float low = 4.0f - factor;
    return low + u * (factor - low);
}

void StretchEngine::mainPrediction (int output, unsigned range) noexcept
{
    const float step = std::max (0.5f, schedule.timeFactor);
    if (step > 2.0f)
        return mainPredictionWithDrawnSteps (output, range);

    const auto& map = maps[(size_t)output];
    auto& states = outputBins[(size_t)output];
    auto& prediction = predictions[(size_t)output];
    const auto longStep = (size_t)std::round ((double)fftSamples / (double)intervalSamples);
    const size_t begin = bins * range / 8, end = bins * (range + 1) / 8;

    // With one time step for every bin, a neighbour's term depends on the analysis alone: the
    // lead channel's terms are computed ahead, as far as this range's farthest neighbour. A
    // neighbour led by the other channel has its term computed where it is read.
    if (range == 0)
        neighbourTermsEnd = 0;
    const size_t termsEnd = std::min (bins, end + std::max<size_t> (longStep, 1));
    auto nearTermOf = [&] (size_t c, size_t b)
    { return twist (prediction[c * bins + b].input, interpolateInput (c, map[b].inputBin - step)); };
    auto farTermOf = [&] (size_t c, size_t b)
    {
        return twist (prediction[c * bins + b].input,
                      interpolateInput (c, map[b].inputBin - (float)longStep * step));
    };
    for (size_t b = neighbourTermsEnd; b < termsEnd; ++b)
    {
        size_t lead = 0;
        for (size_t c = 1; c < (size_t)numChannels; ++c)
            if (prediction[c * bins + b].energy > prediction[lead * bins + b].energy)
                lead = c;
        leadChannels[b] = (unsigned char)lead;
        nearTerms[b] = nearTermOf (lead, b);
        farTerms[b] = farTermOf (lead, b);
    }
    neighbourTermsEnd = termsEnd;

    for (size_t b = begin; b < end; ++b)
    {
        const size_t lead = leadChannels[b];
        const BinState* out = states.data() + lead * bins;
        Complex phase{};
        if (b > 0)
        {
            phase += out[b - 1].output * nearTerms[b];
            if (b >= longStep)
                phase += out[b - longStep].output * farTerms[b];
        }
        if (b + 1 < bins)
        {
            const Complex nearTerm =
                leadChannels[b + 1] == lead ? nearTerms[b + 1] : nearTermOf (lead, b + 1);
            phase += out[b + 1].output * std::conj (nearTerm);
            if (b + longStep < bins)
            {
                const Complex farTerm = leadChannels[b + longStep] == lead ? farTerms[b + longStep]
                                                                           : farTermOf (lead, b + longStep);
                phase += out[b + longStep].output * std::conj (farTerm);
            }
        }
        storeBinOutputs (states.data(), prediction.data(), bins, b, lead, phase);
    }
}

void StretchEngine::mainPredictionWithDrawnSteps (int output, unsigned range) noexcept
{
    const auto& map = maps[(size_t)output];
    auto& states = outputBins[(size_t)output];
    auto& prediction = predictions[(size_t)output];
    const auto longStep = (size_t)std::round ((double)fftSamples / (double)intervalSamples);
    const size_t begin = bins * range / 8, end = bins * (range + 1) / 8;

    for (size_t b = begin; b < end; ++b)
    {
        size_t lead = 0;
        for (size_t c = 1; c < (size_t)numChannels; ++c)
            if (prediction[c * bins + b].energy > prediction[lead * bins + b].energy)
                lead = c;
        const auto& P = prediction[lead * bins + b];
        const BinState* out = states.data() + lead * bins;
        const BinPrediction* pred = prediction.data() + lead * bins;
        Complex phase{};
        if (b > 0)
        {
            const float t = nextTimeStep();
            phase += out[b - 1].output * twist (P.input, interpolateInput (lead, map[b].inputBin - t));
            if (b >= longStep)
                phase += out[b - longStep].output *
                         twist (P.input, interpolateInput (lead, map[b].inputBin - (float)longStep * t));
        }
        if (b + 1 < bins)
        {
            const float t = nextTimeStep();
            phase += out[b + 1].output *
                     std::conj (twist (pred[b + 1].input, interpolateInput (lead, map[b + 1].inputBin - t)));
            if (b + longStep < bins)
                phase += out[b + longStep].output *
                         std::conj (twist (
                             pred[b + longStep].input,
                             interpolateInput (lead, map[b + longStep].inputBin - (float)longStep * t)));
        }
        storeBinOutputs (states.data(), prediction.data(), bins, b, lead, phase);
    }
}
} // namespace qs::dsp::pitchshift
