/*
 * Feeds MIDI buffers to the tracker and checks the held pitch classes, the latest held note and
 * the per-note press counts. The tracker keeps its state between processMidi calls, so some tests
 * spread a sequence over several blocks. No held note is reported as mask 0 and latest note -1.
 */
#include <gtest/gtest.h>

#include "dsp/voice/MidiHeldNoteTracker.h"

using qs::dsp::MidiHeldNoteTracker;

namespace
{
// A velocity of 0 makes this a release, as MIDI defines it.
juce::MidiMessage on (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity);
}
juce::MidiMessage off (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}

// Rising positions keep the events in the order given; each call is one block.
void feed (MidiHeldNoteTracker& t, std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    int position = 0;
    for (const auto& m : messages)
        buffer.addEvent (m, position++);
    t.processMidi (buffer);
}
} // namespace

TEST (MidiHeldNoteTracker, TracksHeldPitchClassesAndTheLatestHeldNote)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> events;
        std::uint32_t mask;
        int latest;
    };
    // The mask bit is the note modulo 12, so 67 sets bit 7, and 60 and 72 share bit 0. Latest
    // means pressed last, not highest. Presses are counted, so a note struck twice survives one
    // release. The "off" messages clear notes held on other channels too.
    const Case cases[] = {
        {"later key released", {on (60), on (64), off (64)}, 1u << 0, 60},
        {"pressed twice, released once", {on (60), on (60), off (60)}, 1u << 0, 60},
        {"octave released", {on (60), on (72), off (72)}, 1u << 0, 60},
        {"velocity 0 releases", {on (60), on (62), on (62, 0)}, 1u << 0, 60},
        {"latest of two held", {on (67), on (60)}, (1u << 0) | (1u << 7), 60},
        {"all notes off on channel 9",
         {on (60), on (64), juce::MidiMessage::allNotesOff (9), off (60)},
         0u,
         -1},
        {"all sound off", {on (61), juce::MidiMessage::allSoundOff (2)}, 0u, -1},
    };
    for (const auto& c : cases)
    {
        MidiHeldNoteTracker t;
        juce::MidiBuffer buffer;
        // Events at the same position stay in insertion order, so a press and its release may
        // share position 0.
        for (const auto& m : c.events)
            buffer.addEvent (m, 0);
        t.processMidi (buffer);
        EXPECT_EQ (t.heldPitchClassMask, c.mask) << c.what;
        EXPECT_EQ (t.latestHeldNote, c.latest) << c.what;
    }
}

TEST (MidiHeldNoteTracker, OtherEventsLeaveTheOutputsAndStateAcrossBlocks)
{
    MidiHeldNoteTracker t;
    feed (t, {on (62)});
    feed (t, {juce::MidiMessage::pitchWheel (1, 9000), juce::MidiMessage::aftertouchChange (1, 62, 40),
              juce::MidiMessage::controllerEvent (1, 7, 100)});
    EXPECT_EQ (t.latestHeldNote, 62);
    EXPECT_EQ (t.heldPitchClassMask, 1u << 2);

    feed (t, {juce::MidiMessage::allNotesOff (1)});
    // A release arriving after everything was cleared must leave the count at 0 and not wrap below
    // it.
    feed (t, {off (62)});
    EXPECT_EQ (t.heldNoteCounts[62], 0);
    EXPECT_EQ (t.latestHeldNote, -1);
}

TEST (MidiHeldNoteTracker, CountSaturatesAt255)
{
    MidiHeldNoteTracker t;
    juce::MidiBuffer buffer;
    for (int i = 0; i < 300; ++i)
        buffer.addEvent (on (40), i);
    t.processMidi (buffer);
    // The count stops at 255 instead of wrapping to 0, which would drop a held note, while the
    // stamp that orders presses goes on to 300.
    EXPECT_EQ (t.heldNoteCounts[40], 255);
    EXPECT_EQ (t.stampCounter, 300u);
}
