/*
 * Adds the vocoder's controls to the caller's list. The prefix starts the ids, while the display
 * names are fixed, so a second group under another prefix would show the same names.
 */
#include "parameters/VocoderParameters.h"

#include "dsp/voice/ScaleTables.h"
#include "parameters/ParameterFactory.h"
#include "parameters/RangeSkew.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addVocoderParameters (ParameterList& list, const juce::String& prefix)
{
    const juce::String head ("Vocoder ");
    const GroupFloatAppender addFloat{list, prefix, head};

    appendBool (list, prefix + "Enabled", "Vocoder Enabled", false);
    // The choice defaults are positions in these lists, so putting an entry in front changes what
    // 0 selects.
    appendChoice (list, prefix + "Mode", "Vocoder Mode", {"Vocoder", "Talkbox", "Robot"}, 0);
    appendChoice (list, prefix + "Carrier", "Vocoder Carrier", {"Voice", "Note", "Chord", "Noise"}, 0);
    appendChoice (list, prefix + "Note", "Vocoder Note", qs::dsp::getNoteChoices(), 0);
    appendInt (list, prefix + "Octave", "Vocoder Octave", 1, 6, 3);
    appendChoice (list, prefix + "Chord", "Vocoder Chord", {"Major", "Minor", "Sus4", "7", "Maj7", "Min7"},
                  0);
    appendInt (list, prefix + "Bands", "Vocoder Bands", 8, 32, 16);

    // The limits 5 and 200 appear in both calls and must change together. The centre handed over,
    // 40, lies well below the arithmetic middle of 102.5.
    addFloat ("Release", "Release", makeRange (5.0f, 200.0f, 0.0f, skewForCentre (5.0f, 200.0f, 40.0f)),
              25.0f, millisecondAttributes());
    // The suffix follows the number directly, hence its leading blank: 0.5 reads "0.50 oct".
    addFloat ("Formant", "Formant", makeRange (-1.0f, 1.0f), 0.0f, suffixAttributes (" oct"));
    addFloat ("Unvoiced", "Unvoiced", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    addFloat ("Sibilance", "Sibilance", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    addFloat ("Detune", "Detune", makeRange (0.0f, 30.0f), 8.0f, roundedSuffixAttributes (" c"));
    addFloat ("Mix", "Mix", makeRange (0.0f, 1.0f), 1.0f, twoDecimalAttributes());
}
} // namespace qs::core
