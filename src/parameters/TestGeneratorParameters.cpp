/*
 * Registers the test generator under fixed identifiers that carry no prefix. The type list comes
 * from its own function, while the sweep directions are local to the builder. Settings for
 * particular types, such as sweep time and vinyl wear, are registered whatever type is chosen,
 * since the layout cannot change later.
 */
#include "parameters/TestGeneratorParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
juce::StringArray testGeneratorTypeChoices()
{
    // The position is the stored value: Off is 0, White 1, Sine 12 and Step 19. New types belong
    // at the end, so existing indices keep their meaning.
    return {"Off",   "White",  "Pink",      "Blue",      "Brown",   "Violet", "Grey",
            "Green", "Orange", "Black",     "Velvet",    "Vinyl",   "Sine",   "Triangle",
            "Saw",   "Square", "Sweep Lin", "Sweep Log", "Impulse", "Step"};
}

void addTestGeneratorParameters (ParameterList& list)
{
    const auto types = testGeneratorTypeChoices();
    const juce::StringArray directions{"Up", "Down", "Ping-Pong"};

    // This switch and the type are separate parameters, and both start at off.
    appendBool (list, "testGenEnabled", "Test Gen Enabled", false);
    appendChoice (list, "testGenType", "Test Gen Type", types, 0);
    appendFloat (list, "testGenFrequency", "Test Gen Frequency", makeRange (20.0f, 20000.0f, 1.0f, 0.3f),
                 440.0f, labelledFrequencyAttributes());
    appendFloat (list, "testGenGain", "Test Gen Gain", makeRange (-48.0f, 12.0f, 0.1f), 0.0f,
                 decibelAttributes());
    // The skew of 0.5 favours short times: the middle position is near 7.6 s. The suffix goes into
    // the value text, while the label is the unit a host can query separately.
    appendFloat (list, "testGenSweepTime", "Test Gen Sweep Time", makeRange (0.1f, 30.0f, 0.1f, 0.5f), 1.0f,
                 suffixAttributes (" s").withLabel ("s"));
    appendChoice (list, "testGenSweepDir", "Test Gen Sweep Dir", directions, 0);
    appendFloat (list, "testGenVinylWear", "Test Gen Vinyl Wear", makeRange (0.0f, 100.0f, 1.0f), 50.0f,
                 suffixAttributes (" %").withLabel ("%"));
}
} // namespace qs::core
