/*
 * Builds the saturator's parameters in three steps: two split frequencies, four values for each of
 * three bands, then the mixes and the switch. The band words are joined into identifiers that the
 * randomization rules build again, so a rename has to reach both places. By default each band is
 * fully wet, with no dry part and zero saturation.
 */
#include "parameters/AmpParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addAmpParameters (ParameterList& list)
{
    // The 0.3 skew favours low frequencies: half of the travel reaches about 2200 Hz, from 20 +
    // 21980 * 0.5^(1/0.3).
    const auto splitRange = makeRange (20.0f, 22000.0f, 1.0f, 0.3f);
    // Whole numbers, with the unit beside them as a host or the command line shows it.
    const auto splitAttributes = juce::AudioParameterFloatAttributes().withLabel ("Hz");
    appendFloat (list, "ampLowMidSplit", "Amp Low-Mid Split", splitRange, 333.0f, splitAttributes);
    appendFloat (list, "ampMidHighSplit", "Amp Mid-High Split", splitRange, 4000.0f, splitAttributes);

    for (const juce::String band : {"Low", "Mid", "High"})
    {
        const auto id = "amp" + band;
        const auto name = "Amp " + band + " ";
        appendFloat (list, id + "PreAsymmetry", name + "Pre Asymmetry", makeRange (-1.0f, 1.0f), 0.0f,
                     twoDecimalAttributes());
        appendFloat (list, id + "Saturation", name + "Saturation", makeRange (0.0f, 99.0f, 0.1f, 0.4f), 0.0f,
                     twoDecimalAttributes());
        appendFloat (list, id + "Wet", name + "Wet", makeRange (0.0f, 1.0f), 1.0f, twoDecimalAttributes());
        appendFloat (list, id + "Dry", name + "Dry", makeRange (0.0f, 1.0f), 0.0f, twoDecimalAttributes());
    }

    appendFloat (list, "ampSatMix", "Amp Sat Mix", makeRange (0.0f, 1.0f), 1.0f, twoDecimalAttributes());
    appendFloat (list, "ampWsMix", "Amp WS Mix", makeRange (0.0f, 1.0f), 0.0f, twoDecimalAttributes());
    // The range starts at 0.01, so zero cannot be chosen.
    appendFloat (list, "ampB", "Amp B", makeRange (0.01f, 99.0f), 1.0f, twoDecimalAttributes());
    appendBool (list, "ampEnabled", "Amp Enabled", false);
}
} // namespace qs::core
