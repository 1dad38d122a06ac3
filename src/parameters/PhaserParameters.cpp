#include "parameters/PhaserParameters.h"

#include "parameters/NoteValues.h"
#include "parameters/ParameterFactory.h"
#include "parameters/SweepEffectChoices.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addPhaserParameters (ParameterList& list, const juce::String& prefix)
{
    const auto head = capitaliseFirst (prefix);
    const auto sweepRange = makeRange (20.0f, 22000.0f, 1.0f, 0.3f);

    appendFloat (list, prefix + "MinFrequency", head + " Min Freq", sweepRange, 195.0f);
    appendFloat (list, prefix + "MaxFrequency", head + " Max Freq", sweepRange, 2000.0f);
    appendFloat (list, prefix + "Feedback", head + " Feedback", makeRange (-0.95f, 0.95f), 0.0f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "Mix", head + " Mix", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    appendInt (list, prefix + "Stages", head + " Stages", 2, 12, 6);
    appendChoice (list, prefix + "Waveform", head + " Waveform", getSweepWaveformNames(), 0);
    appendChoice (list, prefix + "Mode", head + " Mode", getSweepModeNames(), 0);
    appendBool (list, prefix + "Enabled", head + " Enabled", false);
    appendFloat (list, prefix + "LeftRate", head + " L Rate", makeRange (0.01f, 66.0f), 1.0f,
                 hertzAttributes());
    appendFloat (list, prefix + "RightRate", head + " R Rate", makeRange (0.01f, 66.0f), 1.0f,
                 hertzAttributes());
    appendBool (list, prefix + "TempoSync", head + " Tempo Sync", false);

    const auto noteValues = getNoteValueNames();
    appendChoice (list, prefix + "LeftNoteValue", head + " L Note", noteValues, 6);
    appendChoice (list, prefix + "RightNoteValue", head + " R Note", noteValues, 6);
    appendBool (list, prefix + "RateLinked", head + " Rate Linked", true);
}
} // namespace qs::core
