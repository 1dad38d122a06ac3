/*
 * Appends the stereo delay's parameters to the caller's list in a fixed order, all under literal
 * identifiers, so one tree can hold this group once. Both sides share the list from
 * getNoteValueNames, and the tempo-synced times are kept beside the free times in milliseconds
 * rather than replacing them.
 */
#include "parameters/DelayParameters.h"

#include "parameters/NoteValues.h"
#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addDelayParameters (ParameterList& list)
{
    const auto unit = makeRange (0.0f, 1.0f);
    const auto noteValues = getNoteValueNames();

    // Left and right have equal ranges and defaults, which fits delayTimeLinked starting as true.
    appendFloat (list, "delayLeftTime", "Delay Left Time", makeRange (1.0f, 5000.0f), 500.0f,
                 twoDecimalAttributes());
    appendFloat (list, "delayRightTime", "Delay Right Time", makeRange (1.0f, 5000.0f), 500.0f,
                 twoDecimalAttributes());
    appendFloat (list, "delayFeedback", "Delay Feedback", unit, 0.5f, twoDecimalAttributes());
    // The tone filter shows its frequencies as plain whole numbers.
    appendFloat (list, "delayHPFFreq", "Delay HPF Freq", makeRange (20.0f, 20000.0f, 1.0f, 0.3f), 20.0f);
    // The defaults sit at the range ends, 20 and 20000, so the tone filter starts fully open.
    appendFloat (list, "delayLPFFreq", "Delay LPF Freq", makeRange (20.0f, 20000.0f, 1.0f, 0.3f), 20000.0f);
    appendFloat (list, "delayFilterQ", "Delay Filter Q", makeRange (0.5f, 10.0f), 0.707f,
                 twoDecimalAttributes());
    appendFloat (list, "delayMix", "Delay Mix", unit, 0.25f, twoDecimalAttributes());
    appendBool (list, "delayEnabled", "Delay Enabled", false);
    appendBool (list, "delaySpillover", "Delay Spillover", false);
    appendBool (list, "delayTempoSync", "Delay Tempo Sync", false);
    appendBool (list, "delayTimeLinked", "Delay Time Linked", true);
    // Index 7 counts from zero in the note value list and selects "1/4"; inserting a name before
    // it would change both defaults.
    appendChoice (list, "delayLeftNoteValue", "Delay Left Note Value", noteValues, 7);
    appendChoice (list, "delayRightNoteValue", "Delay Right Note Value", noteValues, 7);
}
} // namespace qs::core
