#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace qs::core
{
// The MIDI events of one sub-block: a range of the host's buffer, read in place, with positions
// counted from the sub-block's start. Nothing is copied, so a sub-block with any number of events
// allocates nothing.
class MidiSpan
{
public:
    class Iterator
    {
    public:
        Iterator (juce::MidiBufferIterator position, int startOffset) : it (position), offset (startOffset) {}

        juce::MidiMessageMetadata operator*() const noexcept
        {
            const auto m = *it;
            return {m.data, m.numBytes, m.samplePosition - offset};
        }
        Iterator& operator++() noexcept
        {
            ++it;
            return *this;
        }
        bool operator!= (const Iterator& other) const noexcept { return it != other.it; }
        bool operator== (const Iterator& other) const noexcept { return it == other.it; }

    private:
        juce::MidiBufferIterator it;
        int offset;
    };

    MidiSpan() : MidiSpan (empty(), 0, 0) {}
    // The events of midi at positions start to start + length - 1.
    MidiSpan (const juce::MidiBuffer& midi, int start, int length)
        : first (midi.findNextSamplePosition (start)), last (midi.findNextSamplePosition (start + length)),
          offset (start)
    {
    }

    Iterator begin() const noexcept { return {first, offset}; }
    Iterator end() const noexcept { return {last, offset}; }
    bool isEmpty() const noexcept { return first == last; }

private:
    static const juce::MidiBuffer& empty()
    {
        static const juce::MidiBuffer none;
        return none;
    }

    juce::MidiBufferIterator first, last;
    int offset;
};
} // namespace qs::core
