/*
 * Registers one parametric EQ: a band count, 32 blocks of five band parameters, then three overall
 * settings, 164 parameters in total. The blocks exist whatever the band count is set to, because a
 * layout is fixed once the processor has it. The prefix heads each identifier and, in capitals,
 * each display name.
 */
#include "parameters/ParametricEqParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addParametricEqParameters (ParameterList& list, const juce::String& prefix)
{
    const auto head = prefix.toUpperCase();

    appendInt (list, prefix + "NumBands", head + " Num Bands", 0, 32, 0);

    const juce::StringArray types{"Off",    "HP",    "HP 6dB", "Low Shelf",  "BP",     "AP",
                                  "AP 6dB", "Notch", "Peak",   "High Shelf", "LP 6dB", "LP"};
    // The bound equals the upper limit of NumBands, so each selectable count has its parameters;
    // the two must change together.
    for (int n = 0; n < 32; ++n)
    {
        // Bands count from 0 and the number ends the identifier: with the prefix peq1 the first
        // type is peq1Type0, shown as "PEQ1 Band 0 Type", and the last is peq1Type31.
        const juce::String band (n);
        const auto name = head + " Band " + band + " ";
        // Index 8 is Peak, so the default depends on the order of the types list.
        appendChoice (list, prefix + "Type" + band, name + "Type", types, 8);
        // The skew of 0.3 gives low frequencies more travel: the middle position lies near 2 kHz,
        // not 10 kHz.
        appendFloat (list, prefix + "Freq" + band, name + "Freq", makeRange (20.0f, 20000.0f, 1.0f, 0.3f),
                     1000.0f, labelledFrequencyAttributes());
        // A multiplier of the global gain, shown as the band editor shows it.
        appendFloat (list, prefix + "Gain" + band, name + "Gain", makeRange (-1.0f, 1.0f), 0.0f,
                     twoDecimalAttributes());
        appendFloat (list, prefix + "Q" + band, name + "Q", makeRange (0.1f, 1.0f, 0.01f), 0.5f,
                     twoDecimalAttributes());
        appendBool (list, prefix + "Active" + band, name + "Active", true);
    }

    appendFloat (list, prefix + "Output", head + " Output", makeRange (-24.0f, 24.0f), 0.0f,
                 decibelAttributes());
    // The skew of 0.5 puts the middle position near 4.6 instead of 9.
    appendFloat (list, prefix + "GlobalQ", head + " Global Q", makeRange (0.1f, 18.0f, 0.01f, 0.5f), 1.0f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "GlobalGain", head + " Global Gain", makeRange (0.0f, 48.0f, 0.1f), 24.0f,
                 decibelAttributes());
}
} // namespace qs::core
