/*
 * Counts presses and releases per key and numbers each press, so that after a batch that changed
 * something one scan rebuilds the held pitch classes and the newest held note.
 */
#include "dsp/voice/MidiHeldNoteTracker.h"

namespace qs::dsp
{
bool MidiHeldNoteTracker::processEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 3)
        return false;
    const int status = data[0] & 0xF0;
    const int n = data[1];
    const int v = data[2];
    if (n > 127)
        return false;

    // A note-on with velocity 0 fails this test and is counted as a release below.
    if (status == 0x90 && v != 0)
    {
        if (heldNoteCounts[(size_t)n] < 255)
            ++heldNoteCounts[(size_t)n];
        noteStamps[(size_t)n] = ++stampCounter;
        return true;
    }
    if (status == 0x80 || status == 0x90)
    {
        if (heldNoteCounts[(size_t)n] > 0)
            --heldNoteCounts[(size_t)n];
        return true;
    }
    if (status == 0xB0 && (n == 120 || n == 123))
    {
        heldNoteCounts.fill (0);
        return true;
    }
    return false;
}

void MidiHeldNoteTracker::updateHeldNotes() noexcept
{
    heldPitchClassMask = 0;
    latestHeldNote = -1;
    std::uint32_t best = 0;
    for (int n = 0; n < 128; ++n)
    {
        if (heldNoteCounts[(size_t)n] == 0)
            continue;
        heldPitchClassMask |= 1u << (n % 12);
        // When the newest key is released, the most recent press among the keys still down takes
        // over.
        if (noteStamps[(size_t)n] >= best)
        {
            latestHeldNote = n;
            best = noteStamps[(size_t)n];
        }
    }
}
} // namespace qs::dsp
