/*
 * Adds the tremolo's controls to the caller's list: a rate and a note value for each side, and one
 * shared set of depth, waveform and switches.
 */
#include "parameters/TremoloParameters.h"

#include "parameters/NoteValues.h"
#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addTremoloParameters (ParameterList& list)
{
    appendFloat (list, "tremoloLeftRate", "Tremolo Left Rate", makeRange (0.1f, 20.0f), 5.0f,
                 twoDecimalAttributes());
    appendFloat (list, "tremoloRightRate", "Tremolo Right Rate", makeRange (0.1f, 20.0f), 5.0f,
                 twoDecimalAttributes());
    appendFloat (list, "tremoloDepth", "Tremolo Depth", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    appendInt (list, "tremoloWaveform", "Tremolo Waveform", 0, 4, 0);
    appendBool (list, "tremoloEnabled", "Tremolo Enabled", false);
    appendBool (list, "tremoloTempoSync", "Tremolo Tempo Sync", false);
    appendBool (list, "tremoloRateLinked", "Tremolo Rate Linked", true);

    const auto noteValues = getNoteValueNames();
    // Index 7 picks the eighth name, so the shared list must hold at least eight. Inserting or
    // reordering names ahead of it changes the default of both sides.
    appendChoice (list, "tremoloLeftNoteValue", "Tremolo Left Note Value", noteValues, 7);
    appendChoice (list, "tremoloRightNoteValue", "Tremolo Right Note Value", noteValues, 7);
}
} // namespace qs::core
