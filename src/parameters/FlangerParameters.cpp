#include "parameters/FlangerParameters.h"

#include "parameters/NoteValues.h"
#include "parameters/ParameterFactory.h"
#include "parameters/SweepEffectChoices.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addFlangerParameters (ParameterList& list, const juce::String& prefix)
{
    const auto head = capitaliseFirst (prefix);

    // The delays keep the framework's own text: two decimals from their 0.01 interval.
    appendFloat (list, prefix + "MinDelay", head + " Min Delay", makeRange (0.0f, 66.0f, 0.01f), 1.0f);
    appendFloat (list, prefix + "MaxDelay", head + " Max Delay", makeRange (0.0f, 66.0f, 0.01f), 5.0f);
    appendFloat (list, prefix + "Feedback", head + " Feedback", makeRange (-0.95f, 0.95f), 0.0f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "Mix", head + " Mix", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    appendChoice (list, prefix + "Waveform", head + " Waveform", getSweepWaveformNames(), 0);
    appendChoice (list, prefix + "Mode", head + " Mode", getSweepModeNames(), 0);
    appendBool (list, prefix + "Enabled", head + " Enabled", false);
    appendFloat (list, prefix + "LeftRate", head + " L Rate", makeRange (0.1f, 10.0f), 1.0f,
                 hertzAttributes());
    appendFloat (list, prefix + "RightRate", head + " R Rate", makeRange (0.1f, 10.0f), 1.0f,
                 hertzAttributes());
    appendBool (list, prefix + "TempoSync", head + " Tempo Sync", false);

    const auto noteValues = getNoteValueNames();
    appendChoice (list, prefix + "LeftNoteValue", head + " L Note", noteValues, 6);
    appendChoice (list, prefix + "RightNoteValue", head + " R Note", noteValues, 6);
    appendBool (list, prefix + "RateLinked", head + " Rate Linked", true);
}
} // namespace qs::core
