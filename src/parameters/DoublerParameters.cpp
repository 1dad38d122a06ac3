/*
 * Appends one doubler's parameters to the list. The prefix goes into the identifiers only, while
 * the displayed names start with a fixed "Doubler ".
 */
#include "parameters/DoublerParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addDoublerParameters (ParameterList& list, const juce::String& prefix)
{
    const juce::String head ("Doubler ");
    // The appender holds a reference to the list and copies of both strings. It handles floats
    // only, so the switches, the style and the voice count add the prefix themselves.
    const GroupFloatAppender addFloat{list, prefix, head};

    appendBool (list, prefix + "Enabled", "Doubler Enabled", false);
    appendChoice (list, prefix + "Style", "Doubler Style", {"Tight", "Loose", "Tape"}, 0);
    appendInt (list, prefix + "Voices", "Doubler Voices", 1, 4, 2);

    addFloat ("Delay", "Delay", makeRange (5.0f, 60.0f), 14.0f, millisecondAttributes());
    addFloat ("Spread", "Spread", makeRange (0.0f, 30.0f), 9.0f, millisecondAttributes());
    addFloat ("Drift", "Drift", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    addFloat ("Detune", "Detune", makeRange (0.0f, 25.0f), 7.0f, roundedSuffixAttributes (" c"));
    addFloat ("Wow", "Wow", makeRange (0.0f, 1.0f), 0.3f, twoDecimalAttributes());
    addFloat ("Flutter", "Flutter", makeRange (0.0f, 1.0f), 0.2f, twoDecimalAttributes());
    // Suffix and label differ where the name needs a space: the identifier ends in "LowCut", the
    // name reads "Doubler Low Cut". The two cuts cannot cross, as this one ends at 1000 and the
    // high cut begins at 2000.
    addFloat ("LowCut", "Low Cut", makeRange (20.0f, 1000.0f, 0.0f, 0.3f), 150.0f, frequencyAttributes());
    addFloat ("HighCut", "High Cut", makeRange (2000.0f, 20000.0f, 0.0f, 0.3f), 9000.0f,
              frequencyAttributes());
    addFloat ("Drive", "Drive", makeRange (0.0f, 1.0f), 0.0f, twoDecimalAttributes());
    addFloat ("Width", "Width", makeRange (0.0f, 1.5f), 1.0f, twoDecimalAttributes());
    appendBool (list, prefix + "MonoSafe", "Doubler Mono Safe", false);
    addFloat ("Mix", "Mix", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
}
} // namespace qs::core
