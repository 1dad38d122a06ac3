#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace qs::dsp
{
// Which MIDI keys are held, for the pitch correction's MIDI modes: the set of held pitch classes
// and the held note pressed last. Audio thread only; never reset except by controllers 120/123.
struct MidiHeldNoteTracker
{
    std::array<std::uint8_t, 128> heldNoteCounts{};
    std::array<std::uint32_t, 128> noteStamps{};
    std::uint32_t stampCounter = 0;
    std::uint32_t heldPitchClassMask = 0; // bit 0 = C
    int latestHeldNote = -1;

    // Every event in order, whatever its position and channel.
    void processMidi (const juce::MidiBuffer& midi) noexcept { processEvents (midi); }
    template <typename Events> void processEvents (const Events& events) noexcept
    {
        bool changed = false;
        for (const auto metadata : events)
            changed = processEvent (metadata.data, metadata.numBytes) || changed;
        if (changed)
            updateHeldNotes();
    }

private:
    bool processEvent (const juce::uint8* data, int numBytes) noexcept;
    void updateHeldNotes() noexcept;
};
} // namespace qs::dsp
