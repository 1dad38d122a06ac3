/*
 * Registers one set of detection settings with identifiers that take no prefix, so a layout can
 * hold it just once. Keys, scales and ranges come from the scale tables, which ties the choice
 * indices to the order kept there.
 */
#include "parameters/PitchDetectionParameters.h"

#include "dsp/voice/ScaleTables.h"
#include "parameters/ParameterFactory.h"

namespace qs::core
{
void addPitchDetectionParameters (ParameterList& list)
{
    // Serves as the choices for the key and as the note names below, so it needs at least twelve
    // entries.
    const auto keys = qs::dsp::getKeyChoices();

    appendChoice (list, "pitchRange", "Pitch Detection Range", qs::dsp::getDetectionRangeChoices(), 0);
    appendChoice (list, "pitchDetector", "Pitch Detection Detector", {"YIN", "MPM"}, 0);
    appendChoice (list, "pitchKey", "Pitch Detection Key", keys, 0);
    appendChoice (list, "pitchScale", "Pitch Detection Scale", qs::dsp::getScaleNames(), 0);

    // One three-way choice per semitone of the octave, starting at index 0, "Scale".
    for (int n = 0; n < 12; ++n)
        appendChoice (list, "pitch" + qs::dsp::getScaleNoteParameterName (n),
                      "Pitch Detection Note " + keys[n], {"Scale", "On", "Off"}, 0);
}
} // namespace qs::core
