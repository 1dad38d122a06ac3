/*
 * Appends a switch, two choices and twelve float values for an exciter and a shelf. The caller's
 * prefix goes into the identifiers, while the shown names begin with a fixed word. Two local
 * helpers add a level that reads "off" and a range bent around a chosen centre.
 */
#include "parameters/AirParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/RangeSkew.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
namespace
{
// Both the low end of the harmonics range and the value for a typed "off", so the two stay equal.
// formatDecibelsOrOff is not given this constant, so check that function too when changing it.
constexpr float harmonicsOff = -60.0f;

// The level shows "off" at its low end; typing "off" goes back there.
juce::AudioParameterFloatAttributes harmonicsAttributes()
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction (formatDecibelsOrOff)
        .withValueFromStringFunction (
            [] (const juce::String& text)
            { return text.trim().equalsIgnoreCase ("off") ? harmonicsOff : text.getFloatValue(); });
}

// The zero step leaves values unsnapped. The centre must lie strictly between start and end, and
// it is not the default: Exciter Frequency centres on 3000 and starts at 3500.
juce::NormalisableRange<float> centredRange (float start, float end, float centre)
{
    return makeRange (start, end, 0.0f, skewForCentre (start, end, centre));
}
} // namespace

void addAirParameters (ParameterList& list, const juce::String& prefix)
{
    const juce::String head ("Air ");
    // With the prefix "air", the suffix "AirFreq" gives airAirFreq, the spelling the randomization
    // rules use.
    const GroupFloatAppender addFloat{list, prefix, head};

    appendBool (list, prefix + "Enabled", "Air Enabled", false);
    appendChoice (list, prefix + "Shape", "Air Shape", {"Tight", "Diffuse"}, 0);
    appendChoice (list, prefix + "Listen", "Air Listen", {"Off", "Added"}, 0);

    addFloat ("Frequency", "Exciter Frequency", centredRange (700.0f, 12000.0f, 3000.0f), 3500.0f,
              frequencyAttributes());
    addFloat ("Q", "Exciter Q", makeRange (0.5f, 2.5f, 0.01f), 0.9f, twoDecimalAttributes());
    addFloat ("Drive", "Exciter Drive", makeRange (0.0f, 24.0f, 0.1f), 6.0f, decibelAttributes());
    addFloat ("EvenOdd", "Even/Odd Harmonics", makeRange (-1.0f, 1.0f, 0.01f), -0.3f, twoDecimalAttributes());
    addFloat ("Density", "Exciter Density", makeRange (0.0f, 1.0f), 0.6f, twoDecimalAttributes());
    addFloat ("HighCut", "Exciter High Cut", centredRange (8000.0f, 20000.0f, 13000.0f), 16000.0f,
              frequencyAttributes());
    addFloat ("Harmonics", "Harmonics Level", makeRange (harmonicsOff, 0.0f, 0.1f), -18.0f,
              harmonicsAttributes());
    addFloat ("AirFreq", "Shelf Frequency", centredRange (2000.0f, 40000.0f, 10000.0f), 10000.0f,
              frequencyAttributes());
    addFloat ("AirGain", "Shelf Gain", makeRange (0.0f, 15.0f, 0.1f), 3.0f, decibelAttributes());
    addFloat ("Dynamics", "Dynamic Air", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    addFloat ("DynThreshold", "Dynamic Threshold", makeRange (-30.0f, 0.0f, 0.1f), -12.0f,
              decibelAttributes());
    addFloat ("DeEss", "De-ess", makeRange (0.0f, 1.0f), 0.7f, twoDecimalAttributes());
}
} // namespace qs::core
