/*
 * Turns a stereo stream into a level, a voicing decision and a pitch. process filters and
 * decimates the input into the ring and reports a finished hop; analyse then copies the newest
 * frame out of the ring, measures it and runs the selected detector on it. A frame that is too
 * short, too quiet, out of range or unclear ends in notAccepted. prepare has to run first, since
 * it sets filters and detectors to the rate.
 */
#include "dsp/voice/VoiceAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
// No frame may exceed ringSize. YIN examines lags up to half a frame, which bounds the lowest
// pitch: at 12 kHz, 512 samples reach lag 256, about 47 Hz, just under the 50 Hz limit.
constexpr VoiceAnalyzer::Range ranges[VoiceAnalyzer::numRanges] = {
    {512, 50.0f, 1000.0f, 50.0f}, {640, 40.0f, 500.0f, 40.0f}, {256, 100.0f, 1200.0f, 100.0f}};
constexpr float silenceDb = -120.0f;
} // namespace

const VoiceAnalyzer::Range& VoiceAnalyzer::rangeFor (int index) noexcept
{
    return ranges[index >= 0 && index < numRanges ? index : 0];
}

void VoiceAnalyzer::prepare (double newSampleRate)
{
    sampleRate = std::max (newSampleRate, 8000.0);
    // 44.1 kHz gives 3.675, rounded to 4, for an analysis rate of 11025 Hz.
    decimation = std::max (1, (int)std::nearbyint (sampleRate / 12000.0));
    const double analysisRate = sampleRate / decimation;
    const double cutoff = std::clamp (0.4 * analysisRate, 10.0, 0.49 * sampleRate);
    lowPass[0].setLowPass (cutoff, 0.54, sampleRate);
    lowPass[1].setLowPass (cutoff, 1.31, sampleRate);
    ring.assign ((size_t)ringSize, 0.0f);
    frame.assign ((size_t)ringSize, 0.0f);
    for (int i = 0; i < numRanges; ++i)
    {
        yinDetectors[(size_t)i].prepare (analysisRate, ranges[i].frame);
        yinDetectors[(size_t)i].threshold = 0.15f;
    }
    mpmDetector.prepare (analysisRate);
    reset();
}

void VoiceAnalyzer::reset() noexcept
{
    for (auto& filter : lowPass)
        filter.reset();
    decimationPhase = hopCount = 0;
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = fillCount = 0;
    historyCount = 0;
    voiced = false;
    frequencyHz = 0.0f;
    unvoicedCount = 0;
    clarity = 0.0f;
    levelDb = silenceDb;
}

bool VoiceAnalyzer::process (const float* left, const float* right, int numSamples) noexcept
{
    bool hopCompleted = false;
    for (int i = 0; i < numSamples; ++i)
    {
        // Both sections run at the full rate, ahead of the decimation, because content above half
        // the analysis rate would otherwise fold down into the pitch range.
        const float filtered = lowPass[1].process (lowPass[0].process ((left[i] + right[i]) * 0.5f));
        if (++decimationPhase < decimation)
            continue;
        decimationPhase = 0;
        ring[(size_t)writeIndex] = filtered;
        writeIndex = (writeIndex + 1) % ringSize;
        fillCount = std::min (fillCount + 1, ringSize);
        if (++hopCount == hopSize)
        {
            hopCount = 0;
            hopCompleted = true;
        }
    }
    return hopCompleted;
}

int VoiceAnalyzer::getWindowSamples (int forRange) const noexcept
{
    const double f = forRange == 1 ? 40.0 : forRange >= 2 ? 100.0 : 50.0;
    return (int)std::ceil (sampleRate / f);
}

void VoiceAnalyzer::notAccepted() noexcept
{
    voiced = false;
    // Up to four rejected hops in a row keep the note history for the median; the fifth drops it.
    if (++unvoicedCount > 4)
        historyCount = 0;
}

void VoiceAnalyzer::analyse() noexcept
{
    const int rangeIndex = range >= 0 && range < numRanges ? range : 0;
    const auto& settings = ranges[rangeIndex];
    const int F = settings.frame;
    clarity = 0.0f;
    if (fillCount < F)
    {
        levelDb = silenceDb;
        return notAccepted();
    }

    double sum = 0.0;
    for (int j = 0; j < F; ++j)
    {
        // The frame ends just before writeIndex, the next slot to write. Adding ringSize keeps the
        // dividend from going negative: writeIndex 0 with F = 512 starts at 128.
        const float sample = ring[(size_t)((writeIndex + j - F + ringSize) % ringSize)];
        frame[(size_t)j] = sample;
        sum += (double)sample * sample;
    }
    const double rms = std::sqrt (sum / F);
    levelDb = rms > 0.0 ? std::max (silenceDb, (float)(20.0 * std::log10 (rms))) : silenceDb;
    if (levelDb <= -50.0f)
        return notAccepted();

    float f = 0.0f;
    if (std::clamp (detector, 0, 1) == 1)
    {
        f = mpmDetector.detect (frame.data(), F);
        clarity = mpmDetector.clarity;
    }
    else
    {
        auto& yin = yinDetectors[(size_t)rangeIndex];
        f = detectPitchYin (yin, frame.data(), F);
        clarity = yin.confidence;
    }
    // Negated so that a NaN is rejected too, like YIN's 0 for no pitch.
    if (!(f >= settings.lowHz && f <= settings.highHz && clarity >= 0.7f))
        return notAccepted();

    const float note = 12.0f * std::log2 (f / 440.0f);
    if (historyCount < 3)
    {
        noteHistory[(size_t)historyCount++] = note;
    }
    else
    {
        noteHistory[0] = noteHistory[1];
        noteHistory[1] = noteHistory[2];
        noteHistory[2] = note;
    }
    float chosen = noteHistory[(size_t)historyCount - 1];
    // With three notes held, the median drops a single outlier: 0, 12, 0 gives 0.
    if (historyCount == 3)
    {
        auto sorted = noteHistory;
        std::sort (sorted.begin(), sorted.end());
        chosen = sorted[1];
    }
    frequencyHz = 440.0f * std::exp2 (chosen / 12.0f);
    voiced = true;
    unvoicedCount = 0;
}
} // namespace qs::dsp
