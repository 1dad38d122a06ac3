#include "dsp/pitch/StretchEngine.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp::pitchshift
{
StretchEngine::StretchEngine() : random (std::random_device{}()) {}

void StretchEngine::configure (int blockLength, int interval, bool split)
{
    splitComputation = split;
    blockSamples = (size_t)std::max (1, blockLength);
    intervalSamples = (size_t)std::max (1, interval);
    channels = numChannels;

    analysis.configure (numChannels, numChannels, blockSamples, intervalSamples + 1);
    analysis.setInterval (intervalSamples);
    analysis.reset (0.1f);
    savedInput = analysis.getInputState();
    for (int k = 0; k < numOutputs; ++k)
    {
        // The output transforms are set up alike: copying the analysis one's tables costs less
        // than computing them again.
        outputStfts[(size_t)k] = analysis;
        savedOutput[(size_t)k] = outputStfts[(size_t)k].getOutputState();
    }
    fftSamples = analysis.getFftSamples();
    bins = analysis.getBins();

    const size_t perChannel = (size_t)numChannels * bins;
    analysisBins.assign (perChannel, {});
    for (int k = 0; k < numOutputs; ++k)
    {
        outputBins[(size_t)k].assign (perChannel, {});
        predictions[(size_t)k].assign (perChannel, {});
        maps[(size_t)k].assign (bins, {});
    }
    // One interval's phase advance of each bin, accumulated bin by bin as the rotation was.
    binRotations.assign (bins, {});
    {
        const auto N = (double)fftSamples, I = (double)intervalSamples;
        constexpr double twoPi = 6.283185307179586;
        Complex rotation = std::polar (1.0f, (float)(twoPi * (0.5 / N) * I));
        const Complex advance = std::polar (1.0f, (float)(twoPi * I / N));
        for (auto& binRotation : binRotations)
        {
            binRotation = rotation;
            rotation *= advance;
        }
    }
    mapRotations.assign (bins, {});
    mapRotationsOutput = -1;
    leadChannels.assign (bins, 0);
    nearTerms.assign (bins, {});
    farTerms.assign (bins, {});
    neighbourTermsEnd = 0;
    peaks.clear();
    // Peak regions are at least two bins apart.
    peaks.reserve (bins / 2 + 1);
    energy.assign (bins, 0.0f);
    smoothedEnergy.assign (bins, 0.0f);
    envelope.assign (bins + 2, 0.0f);
    restartSchedule();
}

void StretchEngine::reset()
{
    analysis.reset (0.1f);
    analysis.copyInputTo (savedInput);
    for (int k = 0; k < numOutputs; ++k)
    {
        outputStfts[(size_t)k].reset (0.1f);
        outputStfts[(size_t)k].copyOutputTo (savedOutput[(size_t)k]);
    }
    clearBinStates();
    previousInputOffset = -1;
    silentSamples = 0;
    restartSchedule();
    fundamentalSum = 0.0f;
    fundamentalWeight = 0.0f;
}

int StretchEngine::getLatencySamples() const noexcept
{
    if (channels == 0)
        return 0;
    return (int)(analysis.getAnalysisLatency() + outputStfts[0].getSynthesisLatency() +
                 (splitComputation ? intervalSamples : 0));
}

void StretchEngine::restartSchedule() noexcept
{
    schedule = BlockSchedule{};
}

void StretchEngine::clearBinStates() noexcept
{
    std::fill (analysisBins.begin(), analysisBins.end(), BinState{});
    for (auto& states : outputBins)
        std::fill (states.begin(), states.end(), BinState{});
}

void StretchEngine::copyInputUpTo (const float* const* inputs, int endIndex) noexcept
{
    const int count = std::min (endIndex - copied, (int)(blockSamples + intervalSamples));
    if (count > 0)
    {
        const size_t length = analysis.getInputLength();
        const size_t start = analysis.getInputWritePosition();
        for (int c = 0; c < numChannels; ++c)
        {
            float* ring = analysis.inputChannel ((size_t)c);
            const float* source = inputs[c] + (endIndex - count);
            size_t index = start;
            for (int j = 0; j < count; ++j)
            {
                ring[index] = source[j];
                if (++index == length)
                    index = 0;
            }
        }
        analysis.advanceInputWritePosition ((size_t)count);
    }
    copied = endIndex;
}

void StretchEngine::process (const float* const* inputs, int inputSamples, const OutputBuffers& outputs,
                             int outputSamples) noexcept
{
    if (channels == 0)
        return;
    copied = 0;

    double inputEnergy = 0.0;
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < inputSamples; ++i)
            inputEnergy += (double)inputs[c][i] * inputs[c][i];

    if (inputEnergy >= 1e-15)
    {
        soundSeen = true;
        silentSamples = 0;
    }
    else if (silentSamples < 2 * blockSamples)
    {
        silentSamples += (std::uint64_t)std::max (0, inputSamples);
    }
    else
    {
        // Silent for two blocks: pass the input through and start afresh with the next sound.
        if (soundSeen)
        {
            soundSeen = false;
            restartSchedule();
            clearBinStates();
        }
        for (int k = 0; k < numOutputs; ++k)
            for (int c = 0; c < numChannels; ++c)
            {
                float* out = outputs[(size_t)k][(size_t)c];
                for (int i = 0; i < outputSamples; ++i)
                    out[i] = outputActive[(size_t)k] && inputSamples > 0 ? inputs[c][i % inputSamples] : 0.0f;
            }
        copyInputUpTo (inputs, inputSamples);
        return;
    }

    for (int i = 0; i < outputSamples; ++i)
    {
        if (schedule.samplesSinceBlock >= intervalSamples)
            startBlock (i, inputs, inputSamples, outputSamples);

        unsigned target = 0;
        if (splitComputation)
        {
            const float progress = (float)(schedule.samplesSinceBlock + 1) / (float)intervalSamples;
            target =
                std::min (schedule.totalSteps, (unsigned)(progress * ((float)schedule.totalSteps + 0.999f)));
        }
        else if (schedule.samplesSinceBlock == 0)
        {
            target = schedule.totalSteps;
        }
        while (schedule.nextStep < target)
            runStep (schedule.nextStep++);

        ++schedule.samplesSinceBlock;

        for (size_t k = 0; k < (size_t)numOutputs; ++k)
        {
            auto& stft = outputStfts[k];
            if (!outputActive[k])
            {
                outputs[k][0][i] = 0.0f;
                outputs[k][1][i] = 0.0f;
                continue;
            }
            if (splitComputation)
                stft.swapOutput (savedOutput[k]);
            outputs[k][0][i] = stft.readOutputSample (0);
            outputs[k][1][i] = stft.readOutputSample (1);
            stft.advanceOutput (1);
            if (splitComputation)
                stft.swapOutput (savedOutput[k]);
        }
    }
    copyInputUpTo (inputs, inputSamples);
    previousInputOffset -= inputSamples;
}

void StretchEngine::startBlock (int sampleIndex, const float* const* inputs, int inputSamples,
                                int outputSamples) noexcept
{
    auto& s = schedule;
    s.samplesSinceBlock = 0;
    s.totalSteps = s.nextStep = 0;

    const int inputOffset = (int)std::round ((float)sampleIndex * (float)inputSamples / (float)outputSamples);
    const int inputInterval = inputOffset - previousInputOffset;
    previousInputOffset = inputOffset;
    copyInputUpTo (inputs, inputOffset);
    // Without split computation every step runs now, on the input as it stands.
    s.inputSaved = splitComputation;
    envelopeSmoothed = false;
    if (s.inputSaved)
        analysis.copyInputTo (savedInput);
    if (splitComputation)
        for (size_t k = 0; k < (size_t)numOutputs; ++k)
            if (outputActive[k])
            {
                outputStfts[k].copyOutputTo (savedOutput[k]);
                outputStfts[k].advanceOutput (intervalSamples);
            }

    s.newAnalysis = inputInterval >= 1;
    s.frequenciesMapped =
        std::any_of (transposeFactor.begin(), transposeFactor.end(), [] (float f) { return f != 1.0f; });
    s.analysePrevious = false;
    if (s.newAnalysis)
    {
        s.analysePrevious = std::abs (inputInterval - (int)intervalSamples) > 1;
        s.totalSteps += (s.analysePrevious ? 3u : 0u) + 3u;
    }
    s.processFormants = formantFactor != 1.0f || (formantCompensate && s.frequenciesMapped);
    s.timeFactor = (float)intervalSamples / (float)std::max (1, inputInterval);

    s.activeCount = 0;
    for (int k = 0; k < numOutputs; ++k)
        if (outputActive[(size_t)k])
            s.activeList[(size_t)s.activeCount++] = k;
    const auto E = (unsigned)s.activeCount;
    s.spectrumSteps = (s.newAnalysis ? 2u : 0u) + (s.frequenciesMapped ? 3u : 0u) + E +
                      (s.processFormants ? 3u * E : 0u) + 2u * E + 8u * E + (s.newAnalysis ? 1u : 0u);
    s.totalSteps += s.spectrumSteps + 1u + 2u;
}

void StretchEngine::analyseFromSavedInput (size_t channel, size_t samplesInPast) noexcept
{
    if (!schedule.inputSaved)
        return analysis.analyseChannel (channel, samplesInPast);
    analysis.swapInput (savedInput);
    analysis.analyseChannel (channel, samplesInPast);
    analysis.swapInput (savedInput);
}

void StretchEngine::runStep (unsigned step) noexcept
{
    const auto& s = schedule;
    auto storeSpectrum = [this] (bool previous)
    {
        for (size_t c = 0; c < (size_t)numChannels; ++c)
        {
            const Complex* spectrum = analysis.spectrum (c);
            BinState* states = analysisBins.data() + c * bins;
            for (size_t b = 0; b < bins; ++b)
                (previous ? states[b].previousInput : states[b].input) = spectrum[b];
        }
    };

    if (s.newAnalysis && s.analysePrevious)
    {
        if (step < 2)
            return analyseFromSavedInput (step, intervalSamples);
        if (step == 2)
            return storeSpectrum (true);
        step -= 3;
    }
    if (s.newAnalysis)
    {
        if (step < 2)
            return analyseFromSavedInput (step, 0);
        if (step == 2)
            return storeSpectrum (false);
        step -= 3;
    }
    if (step < s.spectrumSteps)
        return processSpectrumStep (step);

    if (step == s.spectrumSteps)
    {
        for (size_t k = 0; k < (size_t)numOutputs; ++k)
            if (outputActive[k])
                for (size_t c = 0; c < (size_t)numChannels; ++c)
                {
                    Complex* spectrum = outputStfts[k].spectrum (c);
                    const BinState* states = outputBins[k].data() + c * bins;
                    for (size_t b = 0; b < bins; ++b)
                        spectrum[b] = states[b].output;
                }
        return;
    }
    const size_t channel = step - s.spectrumSteps - 1;
    if (channel < (size_t)numChannels)
        for (size_t k = 0; k < (size_t)numOutputs; ++k)
            if (outputActive[k])
                outputStfts[k].synthesiseChannel (channel);
}
} // namespace qs::dsp::pitchshift
