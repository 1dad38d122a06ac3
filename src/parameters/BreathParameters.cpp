/*
 * Appends a switch, three choices and nine float values for breath control. The prefix reaches the
 * identifiers but not the shown names, so a second set under another prefix would carry the same
 * names. Each choice starts at its first entry.
 */
#include "parameters/BreathParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addBreathParameters (ParameterList& list, const juce::String& prefix)
{
    const juce::String head ("Breath ");
    const GroupFloatAppender addFloat{list, prefix, head};

    appendBool (list, prefix + "Enabled", "Breath Enabled", false);
    appendChoice (list, prefix + "Mode", "Breath Mode", {"Target", "Gain"}, 0);
    appendChoice (list, prefix + "Tone", "Breath Tone", {"Full", "HF"}, 0);
    appendChoice (list, prefix + "Listen", "Breath Listen", {"Off", "Breaths", "Delta"}, 0);

    // This value and Target are both added whatever the mode, so changing the mode leaves the set
    // of parameters as it is.
    addFloat ("Reduction", "Reduction", makeRange (-40.0f, 0.0f), -12.0f, decibelAttributes());
    addFloat ("Target", "Target", makeRange (-50.0f, -10.0f), -30.0f, decibelAttributes());
    addFloat ("Sensitivity", "Sensitivity", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    // A skew of 0.5 squares the travel, so halfway gives 2000 + 6000 * 0.25 = 3500 Hz.
    addFloat ("Boundary", "Boundary", makeRange (2000.0f, 8000.0f, 1.0f, 0.5f), 4500.0f,
              frequencyAttributes());
    addFloat ("MinLength", "Min Length", makeRange (20.0f, 200.0f), 60.0f, millisecondAttributes());
    addFloat ("Hold", "Hold", makeRange (0.0f, 100.0f), 30.0f, millisecondAttributes());
    addFloat ("FadeIn", "Fade In", makeRange (5.0f, 100.0f), 25.0f, millisecondAttributes());
    addFloat ("FadeOut", "Fade Out", makeRange (2.0f, 50.0f), 10.0f, millisecondAttributes());
    addFloat ("Adapt", "Adapt", makeRange (0.0f, 1.0f), 0.3f, twoDecimalAttributes());
}
} // namespace qs::core
