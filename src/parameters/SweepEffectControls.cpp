/*
 * Appends nine controls to an effect's parameters. The caller passes the prefix for identifiers,
 * the head for display names and the limits of the free rate, so effects can differ in rate range
 * while suffixes and order stay the same. The caller's own suffixes must not repeat one of these.
 */
#include "parameters/SweepEffectControls.h"

#include "parameters/NoteValues.h"
#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void appendSweepControls (ParameterList& list, const juce::String& prefix, const juce::String& head,
                          float rateStart, float rateEnd)
{
    appendChoice (list, prefix + "Waveform", head + " Waveform",
                  {"Sine", "Triangle", "Square", "Saw", "Ramp"}, 0);
    appendChoice (list, prefix + "Mode", head + " Mode", {"Normal", "Barberpole Up", "Barberpole Down"}, 0);
    appendBool (list, prefix + "Enabled", head + " Enabled", false);
    // The default of 1 Hz is fixed, so the caller's limits must enclose it, as the phaser's 0.01
    // to 66 do.
    appendFloat (list, prefix + "LeftRate", head + " L Rate", makeRange (rateStart, rateEnd), 1.0f,
                 hertzAttributes());
    appendFloat (list, prefix + "RightRate", head + " R Rate", makeRange (rateStart, rateEnd), 1.0f,
                 hertzAttributes());
    appendBool (list, prefix + "TempoSync", head + " Tempo Sync", false);

    const auto noteValues = getNoteValueNames();
    // Index 6 must exist in the note list, and a name inserted before it would change the default.
    // Left and right use the same list, so equal indices mean equal notes.
    appendChoice (list, prefix + "LeftNoteValue", head + " L Note", noteValues, 6);
    appendChoice (list, prefix + "RightNoteValue", head + " R Note", noteValues, 6);
    // Linked by default, which agrees with both sides starting at the same rate and note.
    appendBool (list, prefix + "RateLinked", head + " Rate Linked", true);
}
} // namespace qs::core
