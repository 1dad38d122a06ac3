/*
 * Turns the play head's report into a transport for the block and extrapolates it to sample
 * offsets inside that block. beginBlock refreshes the transport first, because the tempo lock then
 * tests its prediction against that report, and positionAt reads the results of both. The
 * processed sample count is the shared clock; run advances it, so beginBlock has to come before
 * run.
 */
#include "processor/BlockDriver.h"

#include <cmath>

namespace qs::core
{
void BlockDriver::prepare()
{
    subBlockLength = juce::jlimit (1, 1024, subBlockSamples);
    restart();
}

void BlockDriver::restart() noexcept
{
    processedSamples = 0;
    tempoLockActive = false;
}

void BlockDriver::beginBlock (juce::AudioPlayHead* head, double sampleRate)
{
    refreshTransport (head, sampleRate);
    updateTempoLock();
}

void BlockDriver::refreshTransport (juce::AudioPlayHead* head, double sampleRate)
{
    // Starting from defaults keeps nothing of the previous block: without a play head or a
    // position, isPlaying stays false and the tempo lock is dropped.
    transport = HostTransport{};
    transport.sampleRate = sampleRate;
    transport.blockStartSample = processedSamples;

    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (!position.hasValue())
        return;

    transport.hasPosition = true;
    if (const auto bpm = position->getBpm())
        transport.bpm = *bpm;
    const auto ppq = position->getPpqPosition();
    if (ppq)
        transport.ppqPosition = *ppq;
    // Without a quarter-note position the transport counts as stopped, since ppqPosition would
    // still be 0 and the lock would anchor there.
    transport.isPlaying = position->getIsPlaying() && ppq.hasValue();
    if (const auto signature = position->getTimeSignature())
    {
        transport.hasTimeSignature = true;
        if (signature->numerator > 0 && signature->denominator > 0)
        {
            transport.timeSigNumerator = signature->numerator;
            transport.timeSigDenominator = signature->denominator;
        }
    }
    const auto barStart = position->getPpqPositionOfLastBarStart();
    transport.ppqPositionOfLastBarStart = barStart ? *barStart : 0.0;
    const auto bars = position->getBarCount();
    transport.barCount = bars && barStart ? *bars : -1;
}

void BlockDriver::updateTempoLock() noexcept
{
    if (!(transport.isPlaying && transport.bpm && *transport.bpm > 0.0 && transport.sampleRate > 0.0))
    {
        tempoLockActive = false;
        return;
    }

    const auto bpm = *transport.bpm;
    const auto beatsPerSample = bpm / 60.0 / transport.sampleRate;
    const auto predicted =
        (double)(transport.blockStartSample - tempoLockSample) * beatsPerSample + tempoLockPpq;
    // The tolerance is 0.02 of a sample; at 120 bpm and 48000 Hz one sample is 1/24000 of a beat.
    // A jump beyond it, or any change of bpm, moves the anchor to this block's report.
    const auto holds = tempoLockActive && bpm == tempoLockBpm &&
                       std::abs (predicted - transport.ppqPosition) <= 0.02 * beatsPerSample;
    if (!holds)
    {
        tempoLockActive = true;
        tempoLockPpq = transport.ppqPosition;
        tempoLockSample = transport.blockStartSample;
        tempoLockBpm = bpm;
    }
}

BlockDriver::Position BlockDriver::positionAt (int offset) const noexcept
{
    const auto beatsPerBar = transport.timeSigNumerator * 4.0 / transport.timeSigDenominator;
    Position p{transport.ppqPosition, transport.ppqPositionOfLastBarStart, transport.barCount};
    if (tempoLockActive)
    {
        p.ppq = (double)(transport.blockStartSample + offset - tempoLockSample) *
                    (tempoLockBpm / 60.0 / transport.sampleRate) +
                tempoLockPpq;
        // In 4/4, with a bar start of 8 and a ppq of 16.5, two whole bars have passed: bars grows
        // by 2 and barStart becomes 16. An unknown bar count (-1) leaves both as they are.
        if (p.bars >= 0 && beatsPerBar > 0.0 && p.ppq >= p.barStart + beatsPerBar)
        {
            // Whole bars passed since the host's bar start, counted at once; the loops only mend
            // the rounding of the division.
            auto passed = (juce::int64)std::floor ((p.ppq - p.barStart) / beatsPerBar);
            while (passed > 0 && p.ppq < p.barStart + (double)passed * beatsPerBar)
                --passed;
            while (p.ppq >= p.barStart + (double)(passed + 1) * beatsPerBar)
                ++passed;
            p.bars += passed;
            p.barStart += (double)passed * beatsPerBar;
        }
    }
    return p;
}
} // namespace qs::core
