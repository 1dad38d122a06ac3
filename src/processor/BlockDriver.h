#pragma once

#include "processor/MidiSpan.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <optional>

namespace qs::core
{
// Requested sub-block length; every host block is cut on multiples of it.
inline constexpr int subBlockSamples = 128;

// Cuts host blocks into sub-blocks on a fixed grid of processed samples, hands each its share of
// the block's MIDI, and keeps the host's transport with a tempo lock that extrapolates the
// position while the host's reports agree with it.
class BlockDriver
{
public:
    struct HostTransport
    {
        bool hasPosition = false;
        bool isPlaying = false;
        std::optional<double> bpm;
        double ppqPosition = 0.0;
        double ppqPositionOfLastBarStart = 0.0;
        juce::int64 barCount = -1;
        int timeSigNumerator = 4;
        int timeSigDenominator = 4;
        bool hasTimeSignature = false;
        double sampleRate = 44100.0;
        juce::int64 blockStartSample = 0;
    };

    // The transport at one sub-block: quarter-note position, bar start and bar count.
    struct Position
    {
        double ppq = 0.0;
        double barStart = 0.0;
        juce::int64 bars = -1;
    };

    void prepare();
    // Back to sample 0 without a tempo lock.
    void restart() noexcept;

    // Audio thread, at the start of a block: reads the play head and renews the tempo lock.
    void beginBlock (juce::AudioPlayHead* head, double sampleRate);
    void refreshTransport (juce::AudioPlayHead* head, double sampleRate);

    // Runs subBlock (buffer, midi, offset) for each sub-block of the block, in order.
    template <typename SubBlock>
    void run (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, SubBlock&& subBlock)
    {
        const auto n = buffer.getNumSamples();
        for (int offset = 0; offset < n;)
        {
            if (processedSamples % subBlockLength == 0)
                subBlockLength = juce::jlimit (1, 1024, subBlockSamples);
            const auto length =
                std::min (n - offset, subBlockLength - (int)(processedSamples % subBlockLength));

            juce::AudioBuffer<float> sub (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset,
                                          length);
            subBlockMidi = MidiSpan (midi, offset, length);

            subBlock (sub, subBlockMidi, offset);
            processedSamples += length;
            offset += length;
        }
    }

    // The transport position at a sub-block starting offset samples into the block.
    Position positionAt (int offset) const noexcept;

    const HostTransport& getTransport() const noexcept { return transport; }
    juce::int64 getProcessedSamples() const noexcept { return processedSamples; }
    const MidiSpan& getSubBlockMidi() const noexcept { return subBlockMidi; }
    bool isTempoLocked() const noexcept { return tempoLockActive; }
    juce::int64 getTempoLockSample() const noexcept { return tempoLockSample; }

private:
    void updateTempoLock() noexcept;

    int subBlockLength = subBlockSamples;
    HostTransport transport;
    bool tempoLockActive = false;
    double tempoLockPpq = 0.0;
    double tempoLockBpm = 0.0;
    juce::int64 tempoLockSample = 0;
    juce::int64 processedSamples = 0;
    MidiSpan subBlockMidi;
};
} // namespace qs::core
