/*
 * Oversamples interleaved frames by two per stage, with half-band filters built from two all-pass
 * branches and run on two four-float vectors per frame. prepare designs the filters and allocates;
 * then processUp fills the stage buffers, the owner works on the returned frames in place, and
 * processDown reads them back from the last stage to the first. Filter states carry over from
 * block to block until reset. Blocks must not exceed the prepared size, because the processing
 * calls do not check it.
 */
#include "dsp/dynamics_eq/BandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace qs::dsp
{
namespace
{
using Vec = float __attribute__ ((vector_size (16)));
using Mask = int __attribute__ ((vector_size (16)));

inline Vec load (const float* p) noexcept
{
    // Copying through memcpy asks no 16-byte alignment of the pointer.
    Vec v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

inline void store (float* p, Vec v) noexcept
{
    __builtin_memcpy (p, &v, sizeof (v));
}

// One cascade of first-order all-passes on two vectors, its states in `state` (lanes per step).
inline void cascade (const float* coefficients, int from, int to, float* state, Vec& a, Vec& b) noexcept
{
    for (int n = from; n < to; ++n)
    {
        // Adding a scalar to a zero vector spreads the coefficient over the four lanes.
        const Vec alpha = Vec{} + coefficients[n];
        float* s = state + n * BandOversampler::lanes;
        // One state per lane is enough for a first-order all-pass: the output is alpha x input +
        // state, and the new state is input - alpha x output.
        const Vec outA = alpha * a + load (s);
        const Vec outB = alpha * b + load (s + 4);
        store (s, a - alpha * outA);
        store (s + 4, b - alpha * outB);
        a = outA;
        b = outB;
    }
}

// As the framework's filters do after each block.
void snapToZero (std::vector<float>& state) noexcept
{
    for (auto& v : state)
        juce::dsp::util::snapToZero (v);
}
} // namespace

void BandOversampler::prepare (int numStages, int maximumBlockSize)
{
    numStages = std::clamp (numStages, 0, maxStages);
    stages.assign ((size_t)numStages, {});
    using Design = juce::dsp::FilterDesign<float>;
    const auto fill = [] (Path& path, Design::IIRPolyphaseAllpassStructure structure)
    {
        path.coefficients.clear();
        for (int i = 0; i < structure.directPath.size(); ++i)
            path.coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
        // Starts at 1 because the first entry of the delayed path is a plain one-sample delay, not
        // an all-pass. The processing makes that delay itself: by output position on the way up
        // and by stage.delay on the way down.
        for (int i = 1; i < structure.delayedPath.size(); ++i)
            path.coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);
        const int count = (int)path.coefficients.size();
        // Both branches share one array, direct coefficients first. The direct branch has the
        // extra one when the count is odd: 5 coefficients split into 3 and 2.
        path.direct = count - count / 2;
        path.state.assign ((size_t)count * lanes, 0.0f);
    };
    size_t frames = (size_t)std::max (1, maximumBlockSize);
    for (int n = 0; n < numStages; ++n)
    {
        // The framework's parameters for stage n at its highest quality.
        const float widthUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const float widthDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        auto& stage = stages[(size_t)n];
        fill (stage.up,
              Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (widthUp, -90.0f + 10.0f * (float)n));
        fill (stage.down,
              Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (widthDown, -75.0f + 10.0f * (float)n));
        // Each stage's buffer holds its doubled output: a maximum of 512 samples gives 1024 frames
        // for stage 0 and 2048 for stage 1.
        frames *= 2;
        stage.buffer.assign (frames * lanes, 0.0f);
    }
    latency = 0.0f;
    if (numStages > 0)
    {
        // Built just to be asked for its latency; no audio runs through it.
        const juce::dsp::Oversampling<float> reference (
            1, (size_t)numStages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
        latency = reference.getLatencyInSamples();
    }
    reset();
}

void BandOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        std::fill (stage.up.state.begin(), stage.up.state.end(), 0.0f);
        std::fill (stage.down.state.begin(), stage.down.state.end(), 0.0f);
        stage.delay.fill (0.0f);
    }
}

float* BandOversampler::processUp (const float* frames, int numSamples) noexcept
{
    const float* in = frames;
    int count = numSamples;
    for (auto& stage : stages)
    {
        auto& path = stage.up;
        const int total = (int)path.coefficients.size();
        float* out = stage.buffer.data();
        for (int i = 0; i < count; ++i)
        {
            const Vec a = load (in + i * lanes), b = load (in + i * lanes + 4);
            Vec directA = a, directB = b;
            cascade (path.coefficients.data(), 0, path.direct, path.state.data(), directA, directB);
            Vec delayedA = a, delayedB = b;
            cascade (path.coefficients.data(), path.direct, total, path.state.data(), delayedA, delayedB);
            float* o = out + 2 * i * lanes;
            store (o, directA);
            store (o + 4, directB);
            // One input frame becomes two, the direct branch at 2i and the delayed branch at 2i +
            // 1. Interleaving them takes the place of inserting zeros and summing the branches at
            // the higher rate.
            store (o + lanes, delayedA);
            store (o + lanes + 4, delayedB);
        }
        // Clears tiny leftovers so that a decaying tail does not keep the states at denormal
        // values, which are slow to compute with.
        snapToZero (path.state);
        in = out;
        count *= 2;
    }
    // The last stage's buffer, where processDown expects the processed frames. With no stages this
    // is the caller's own input, so in-place work then changes that directly, and processDown has
    // nothing to do.
    return const_cast<float*> (in);
}

void BandOversampler::processDown (float* frames, int numSamples) noexcept
{
    const Vec half = Vec{} + 0.5f;
    for (int n = (int)stages.size() - 1; n >= 0; --n)
    {
        auto& stage = stages[(size_t)n];
        auto& path = stage.down;
        const int total = (int)path.coefficients.size();
        const float* in = stage.buffer.data();
        // Each stage writes over the buffer the stage below filled on the way up, and stage 0
        // writes to the caller's frames.
        float* out = n > 0 ? stages[(size_t)n - 1].buffer.data() : frames;
        // Output frames of this stage: with 64 samples and two stages, stage 1 turns 256 frames
        // into 128 and stage 0 turns those into 64.
        const int count = numSamples << n;
        Vec delayA = load (stage.delay.data()), delayB = load (stage.delay.data() + 4);
        for (int i = 0; i < count; ++i)
        {
            const float* f = in + 2 * i * lanes;
            Vec directA = load (f), directB = load (f + 4);
            cascade (path.coefficients.data(), 0, path.direct, path.state.data(), directA, directB);
            Vec delayedA = load (f + lanes), delayedB = load (f + lanes + 4);
            cascade (path.coefficients.data(), path.direct, total, path.state.data(), delayedA, delayedB);
            // The direct branch of this pair is averaged with the delayed branch of the previous
            // pair. The last delayed frame is stored after the loop, so the first output of the
            // next block continues from it.
            store (out + i * lanes, (delayA + directA) * half);
            store (out + i * lanes + 4, (delayB + directB) * half);
            delayA = delayedA;
            delayB = delayedB;
        }
        store (stage.delay.data(), delayA);
        store (stage.delay.data() + 4, delayB);
        snapToZero (path.state);
    }
}
} // namespace qs::dsp
