/*
 * Lays out a cabinet filter chain in order: high-pass, low shelf, nine peaks, high shelf, low-pass
 * and volume. The outer sections are written out one by one, while the peaks come from a loop over
 * five tables that hold their frequency limits and starting values. Identifiers are fixed, so one
 * list can hold the set once.
 */
#include "parameters/CabParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

#include <array>

namespace qs::core
{
namespace
{
// Index i across these five tables describes one peak. A default frequency must lie inside its own
// limits, as 220 does in 100 to 300. A table with too few entries would still compile, with zeros
// for the rest, and a Q of 0 is below the 0.3 limit. Neighbouring ranges overlap, so two peaks can
// meet or cross.
constexpr std::array<float, 9> peakRangeStart{100, 200, 400, 600, 1000, 1200, 1400, 2200, 3000};
constexpr std::array<float, 9> peakRangeEnd{300, 500, 1000, 1200, 2000, 2400, 2600, 3400, 4600};
constexpr std::array<float, 9> peakFrequency{220, 400, 500, 800, 1200, 1500, 1600, 2300, 3200};
constexpr std::array<float, 9> peakGain{-3.0f, -2.0f, -3.4f, -2.4f, -6.0f, -6.0f, -3.0f, 5.0f, 4.0f};
constexpr std::array<float, 9> peakQ{5.0f, 1.0f, 4.0f, 5.0f, 6.0f, 6.6f, 2.0f, 4.0f, 3.0f};

// Both cascades share this order, and their defaults are positions in it: 1 is 24dB for the
// high-pass, 2 is 48dB for the low-pass. Inserting an entry before them would shift both.
juce::StringArray slopeChoices()
{
    return {"12dB", "24dB", "48dB", "96dB"};
}
} // namespace

void addCabParameters (ParameterList& list)
{
    appendBool (list, "cabEnabled", "Cab Enabled", false);
    appendFloat (list, "cabHPFreq", "Cab HP Freq", makeRange (20.0f, 200.0f, 1.0f, 0.3f), 60.0f,
                 labelledFrequencyAttributes());
    appendFloat (list, "cabHPQ", "Cab HP Q", makeRange (0.4f, 2.0f, 0.01f), 0.8f, twoDecimalAttributes());
    appendChoice (list, "cabHPCascade", "Cab HP Cascade", slopeChoices(), 1);

    appendFloat (list, "cabLowShelfFreq", "Cab Low Shelf Freq", makeRange (40.0f, 200.0f, 1.0f, 0.3f), 120.0f,
                 labelledFrequencyAttributes());
    appendFloat (list, "cabLowShelfGain", "Cab Low Shelf Gain", makeRange (-6.0f, 6.0f, 0.1f), 3.0f,
                 decibelAttributes());
    appendFloat (list, "cabLowShelfQ", "Cab Low Shelf Q", makeRange (0.3f, 2.0f, 0.01f), 0.7f,
                 twoDecimalAttributes());

    for (size_t i = 0; i < 9; ++i)
    {
        // Tables count from 0 and identifiers from 1, so i = 0 gives cabPeak1Freq.
        const juce::String number ((int)i + 1);
        const auto id = "cabPeak" + number;
        const auto name = "Cab Peak " + number + " ";
        appendFloat (list, id + "Freq", name + "Freq",
                     makeRange (peakRangeStart[i], peakRangeEnd[i], 1.0f, 0.3f), peakFrequency[i],
                     frequencyAttributes());
        appendFloat (list, id + "Gain", name + "Gain", makeRange (-12.0f, 12.0f, 0.1f), peakGain[i],
                     decibelAttributes());
        appendFloat (list, id + "Q", name + "Q", makeRange (0.3f, 8.0f, 0.01f), peakQ[i],
                     twoDecimalAttributes());
    }

    appendFloat (list, "cabHighShelfFreq", "Cab High Shelf Freq", makeRange (2000.0f, 8000.0f, 1.0f, 0.3f),
                 3600.0f, labelledFrequencyAttributes());
    appendFloat (list, "cabHighShelfGain", "Cab High Shelf Gain", makeRange (-12.0f, 6.0f, 0.1f), 3.0f,
                 decibelAttributes());
    appendFloat (list, "cabHighShelfQ", "Cab High Shelf Q", makeRange (0.3f, 2.0f, 0.01f), 0.707f,
                 twoDecimalAttributes());
    appendFloat (list, "cabLPFreq", "Cab LP Freq", makeRange (3000.0f, 8000.0f, 1.0f, 0.3f), 5200.0f,
                 labelledFrequencyAttributes());
    appendFloat (list, "cabLPQ", "Cab LP Q", makeRange (0.4f, 2.0f, 0.01f), 0.8f, twoDecimalAttributes());
    appendChoice (list, "cabLPCascade", "Cab LP Cascade", slopeChoices(), 2);
    // getDefaultExcludedIds spells out this identifier, so rename both together.
    appendFloat (list, "cabVolume", "Cab Volume", makeRange (-24.0f, 24.0f, 0.1f), 0.0f, decibelAttributes());
}
} // namespace qs::core
