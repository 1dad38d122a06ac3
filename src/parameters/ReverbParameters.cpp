/*
 * Registers the reverb with fixed identifiers, so one layout can hold it once. The room settings
 * come first, then two switches, the tone filter and the mix; a parameter inserted in between
 * would move those behind it.
 */
#include "parameters/ReverbParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addReverbParameters (ParameterList& list)
{
    const auto unit = makeRange (0.0f, 1.0f);

    appendFloat (list, "reverbRoomSize", "Reverb Room Size", unit, 0.5f, twoDecimalAttributes());
    appendFloat (list, "reverbDamping", "Reverb Damping", unit, 1.0f, twoDecimalAttributes());
    appendFloat (list, "reverbWidth", "Reverb Width", unit, 1.0f, twoDecimalAttributes());
    appendBool (list, "reverbEnabled", "Reverb Enabled", false);
    appendBool (list, "reverbSpillover", "Reverb Spillover", false);
    // The tone filter shows its frequencies as plain whole numbers.
    appendFloat (list, "reverbHPFFreq", "Reverb HPF Freq", makeRange (20.0f, 20000.0f, 1.0f, 0.3f), 20.0f);
    // By default the high-pass sits at the lowest frequency and the low-pass at the highest, so
    // the band between them is the full 20 Hz to 20 kHz. Both ranges are the same, with the middle
    // position near 2 kHz.
    appendFloat (list, "reverbLPFFreq", "Reverb LPF Freq", makeRange (20.0f, 20000.0f, 1.0f, 0.3f), 20000.0f);
    appendFloat (list, "reverbFilterQ", "Reverb Filter Q", makeRange (0.5f, 10.0f), 0.707f,
                 twoDecimalAttributes());
    appendFloat (list, "reverbMix", "Reverb Mix", unit, 0.3f, twoDecimalAttributes());
}
} // namespace qs::core
