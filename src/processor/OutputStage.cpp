/*
 * Finishes a processed block: high-pass, gain and pan, the chain's own output stage, the blend
 * with the dry signal, then the ceiling and the level meter. bind fetches the parameters and
 * prepare sizes the buffers before any audio. For each block storeDry has to run before process,
 * because mixWithDry takes the unprocessed signal from dryBuffer and delays it by the latency to
 * line it up with the wet one. delayDrySignal keeps a separate line for bypass, and
 * applyRightChannel works on its own ring.
 */
#include "processor/OutputStage.h"

#include "core/LevelConversions.h"
#include "processor/DSPChain.h"

#include <cmath>

namespace qs::core
{
namespace
{
constexpr float outputCeiling = 1.9952623f; // +6 dBFS
// Allows right-channel delays of 0 to 999 samples; the sample just written takes the remaining
// place.
constexpr int rightRingLength = 1000;
// The delay lines are fed in pieces of at most this many samples.
constexpr int delayPiece = 1024;

} // namespace

void OutputStage::bind (juce::AudioProcessorValueTreeState& tree)
{
    // A parameter the tree does not know gives a null pointer, which is why each use below checks
    // for null and falls back to a neutral value.
    outputGain = tree.getRawParameterValue ("outputGain");
    outputPan = tree.getRawParameterValue ("outputPan");
    outputHP = tree.getRawParameterValue ("outputHP");
    mix = tree.getRawParameterValue ("mix");
    invertRight = tree.getRawParameterValue ("invertRight");
    delayRightSamples = tree.getRawParameterValue ("delayRightSamples");
    outputGainReader.attach (&tree, "outputGain");
    outputPanReader.attach (&tree, "outputPan");
}

void OutputStage::prepare (double sampleRate, int maximumBlockSize)
{
    // Half a second, 24000 samples at 48 kHz, is the longest latency the dry and bypass lines are
    // asked to hold.
    dryDelayCap = std::max (1, (int)(sampleRate * 0.5));
    // Sized for at least 1024 samples, so that a host sending longer blocks than announced cannot
    // overflow it.
    dryBuffer.setSize (2, std::max (1024, maximumBlockSize), false, false, true);
    delayedDry.setSize (2, delayPiece, false, false, true);
    dryDelay.prepare (2, dryDelayCap, delayPiece);
    bypassDelay.prepare (2, dryDelayCap, delayPiece);

    mixReader.rangeMin = 0.0f;
    mixReader.rangeMax = 1.0f;
    mixReader.target = mix != nullptr ? mix->load() : 1.0f;
    mixReader.prepare (sampleRate);
    if (outputGain != nullptr)
        outputGainReader.target = outputGain->load();
    if (outputPan != nullptr)
        outputPanReader.target = outputPan->load();
    outputGainReader.prepare (sampleRate);
    outputPanReader.prepare (sampleRate);

    outputHighPassOn = outputHP != nullptr && outputHP->load() > 0.5f;
    outputHighPass.prepare (sampleRate, outputHighPassOn);

    // The ring has a fixed length whatever the sample rate, so it is allocated and cleared once
    // and keeps its history over later calls.
    if (rightDelayRing.getNumSamples() != rightRingLength)
    {
        rightDelayRing.setSize (1, rightRingLength);
        rightDelayRing.clear();
        rightDelayWriteIndex = 0;
    }
    rightDelayCurrent = delayRightSamples != nullptr
                            ? juce::jlimit (0, rightRingLength - 1, (int)delayRightSamples->load())
                            : 0;
    rightDelayFade = 0;
}

void OutputStage::storeDry (const juce::AudioBuffer<float>& buffer, int c, int n)
{
    // Channels past the second are not stored, and mixWithDry leaves them fully wet.
    const auto dryChannels = std::min (c, 2);
    for (int ch = 0; ch < dryChannels; ++ch)
    {
        if (buffer.hasBeenCleared())
            dryBuffer.clear (ch, 0, n);
        else
            dryBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
    }
}

void OutputStage::delayDrySignal (juce::AudioBuffer<float>& buffer, int k, int latency, bool write)
{
    if (k <= 0 || dryDelayCap <= 0)
        return;

    const auto delay = juce::jlimit (0, bypassDelay.getMaximumDelay(), latency);
    const auto n = buffer.getNumSamples();
    for (int start = 0; start < n; start += delayPiece)
    {
        const auto m = std::min (delayPiece, n - start);
        for (int ch = 0; ch < k; ++ch)
        {
            auto* data = buffer.getWritePointer (ch) + start;
            bypassDelay.write (ch, data, m);
            // Without write the buffer stays untouched but the line still fills, so its history is
            // current when the delayed signal is wanted. k may be at most 2, the channels the line
            // was prepared for.
            if (write)
                bypassDelay.read (ch, data, m, delay);
        }
        // Moves on once per piece, after the channels have used the same position. 2500 samples go
        // through as 1024, 1024 and 452.
        bypassDelay.advance (m);
    }
}

void OutputStage::applyRightChannel (juce::AudioBuffer<float>& buffer, int c, int n)
{
    if (c < 2)
        return;
    auto* right = buffer.getWritePointer (1);
    applyRightChannelDelay (right, n);
    if (invertRight != nullptr && invertRight->load() > 0.5f)
        juce::FloatVectorOperations::negate (right, right, n);
}

void OutputStage::applyRightChannelDelay (float* right, int n)
{
    constexpr int fadeLength = 64;
    const auto e =
        delayRightSamples != nullptr
            ? juce::jlimit (0, rightRingLength - 1, (int)std::nearbyint (delayRightSamples->load()))
            : 0;
    // rightDelayCurrent keeps the old delay until the fade has run out, so that both taps can be
    // read meanwhile.
    if (e != rightDelayCurrent && rightDelayFade == 0)
        rightDelayFade = fadeLength;

    auto* ring = rightDelayRing.getWritePointer (0);
    auto w = rightDelayWriteIndex;
    if (e == 0 && rightDelayCurrent == 0 && rightDelayFade == 0)
    {
        // Undelayed: the channel stays as it is; the ring keeps its history for a later change.
        const auto first = std::min (n, rightRingLength - w);
        std::copy (right, right + first, ring + w);
        std::copy (right + first, right + n, ring);
        rightDelayWriteIndex = (w + n) % rightRingLength;
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        // Written before the taps are read, and also during a fade, so the history has no gaps.
        ring[w] = right[i];
        // Adding the ring length keeps the index from going negative: with w at 10 and a delay of
        // 30 it is 980.
        const auto fresh = e == 0 ? right[i] : ring[(w - e + rightRingLength) % rightRingLength];
        if (rightDelayFade > 0)
        {
            const auto old = rightDelayCurrent == 0
                                 ? right[i]
                                 : ring[(w - rightDelayCurrent + rightRingLength) % rightRingLength];
            // The angle goes from 0 towards a quarter turn, and the squares of sine and cosine add
            // up to 1. With 64 steps left the old tap has gain 1 and the new one 0; with 32 left
            // both have 0.707.
            const auto angle =
                (float)(fadeLength - rightDelayFade) / (float)fadeLength * juce::MathConstants<float>::halfPi;
            right[i] = std::sin (angle) * fresh + std::cos (angle) * old;
            if (--rightDelayFade == 0)
                rightDelayCurrent = e;
        }
        else
        {
            right[i] = fresh;
        }
        w = (w + 1) % rightRingLength;
    }
    rightDelayWriteIndex = w;
}

void OutputStage::applyGainAndPan (float* const* channels, int c, int n) noexcept
{
    if (outputGain != nullptr)
        outputGainReader.target = outputGain->load();
    if (outputPan != nullptr)
        outputPanReader.target = outputPan->load();

    if (outputGainReader.isSteady() && outputPanReader.isSteady())
    {
        // The same gains for the whole block; unity leaves the samples as they are.
        const auto a = qs::dsp::decibelsToGain (outputGainReader.getCurrentValue());
        const auto p = outputPanReader.getCurrentValue();
        // Pan only turns the opposite side down: at p = 0.5 and unity gain the left gets 0.5 and
        // the right stays at 1. A mono signal ignores pan.
        const auto left = c >= 2 ? (1.0f - std::max (p, 0.0f)) * a : a;
        const auto right = (1.0f + std::min (p, 0.0f)) * a;
        if (left != 1.0f && c >= 1)
            juce::FloatVectorOperations::multiply (channels[0], left, n);
        if (right != 1.0f && c >= 2)
            juce::FloatVectorOperations::multiply (channels[1], right, n);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        // The ramp runs in decibels and is converted for each sample, so equal steps change the
        // level by equal ratios.
        const auto a = qs::dsp::decibelsToGain (outputGainReader.getNextValue());
        if (c >= 2)
        {
            const auto p = outputPanReader.getNextValue();
            channels[0][i] *= (1.0f - std::max (p, 0.0f)) * a;
            channels[1][i] *= (1.0f + std::min (p, 0.0f)) * a;
        }
        else if (c == 1)
        {
            channels[0][i] *= a;
        }
    }
}

// Needs n of at most 1024, the length of delayedDry and the piece size the dry line was prepared
// for.
void OutputStage::mixWithDry (float* const* channels, int c, int n, int latency) noexcept
{
    mixReader.target = juce::jlimit (0.0f, 1.0f, mix != nullptr ? mix->load() : 1.0f);
    if (dryDelayCap <= 0)
        return;

    // The dry line runs whatever the mix, so that a mix change finds it current; it is only read
    // when some of it is heard.
    const bool steady = mixReader.isSteady();
    const bool allWet = steady && mixReader.getCurrentValue() == 1.0f;
    const auto mixChannels = std::min (c, 2);
    const auto delay = juce::jlimit (0, dryDelay.getMaximumDelay(), latency);
    for (int k = 0; k < mixChannels; ++k)
    {
        // Written before it is read, so that a latency of 0 can return the current block.
        dryDelay.write (k, dryBuffer.getReadPointer (k), n);
        if (!allWet)
            dryDelay.read (k, delayedDry.getWritePointer (k), n, delay);
    }
    dryDelay.advance (n);
    if (allWet)
        return;

    if (steady)
    {
        const auto m = mixReader.getCurrentValue();
        for (int k = 0; k < mixChannels; ++k)
        {
            const auto* d = delayedDry.getReadPointer (k);
            // A linear blend: a mix of 0.25 gives a quarter wet and three quarters dry.
            for (int i = 0; i < n; ++i)
                channels[k][i] = m * channels[k][i] + (1.0f - m) * d[i];
        }
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        // One step per sample for both channels; a step per channel would run the ramp twice as
        // fast in stereo and give the two sides different mixes.
        const auto m = mixReader.getNextValue();
        for (int k = 0; k < mixChannels; ++k)
            channels[k][i] = m * channels[k][i] + (1.0f - m) * delayedDry.getSample (k, i);
    }
}

void OutputStage::process (juce::AudioBuffer<float>& buffer, int c, int n, int latency, DSPChain& chain,
                           juce::AudioProcessorValueTreeState* tree)
{
    auto* const* channels = buffer.getArrayOfWritePointers();

    const auto highPassOn = outputHP != nullptr && outputHP->load() > 0.5f;
    outputHighPassOn = highPassOn;
    outputHighPass.setEnabled (highPassOn);
    // Runs even when switched off, as the filters need the signal to stay current.
    outputHighPass.process (channels, std::min (c, 2), n);

    applyGainAndPan (channels, c, n);
    chain.processOutputStage (buffer, tree, c, n);
    mixWithDry (channels, c, n, latency);

    // Comes after the blend, so that the dry part is covered too, and before the clip and the
    // meter, which expect finite samples.
    DSPChain::zeroNonFinite (buffer, c, n);
    for (int ch = 0; ch < c; ++ch)
        juce::FloatVectorOperations::clip (channels[ch], channels[ch], -outputCeiling, outputCeiling, n);

    const auto p = qs::dsp::peakOf (buffer, c, n);
    const float level = outputLevel;
    // Rises at once and falls by 5 % per 64 samples whatever the block size: from 0.8, a quiet
    // block of 128 samples leaves 0.8 x 0.9025 = 0.722. Capped at 1, although samples may reach
    // the higher ceiling.
    outputLevel = std::min (p > level ? p : level * std::pow (0.95f, (float)n / 64.0f), 1.0f);
}
} // namespace qs::core
