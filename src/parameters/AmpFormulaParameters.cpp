/*
 * Appends one amount that starts at 0 and four knobs that start halfway at 0.5, with identifiers
 * running from ampFormulaA to ampFormulaD.
 */
#include "parameters/AmpFormulaParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addAmpFormulaParameters (ParameterList& list)
{
    appendFloat (list, "ampFormula", "Amp Formula", makeRange (0.0f, 1.0f), 0.0f, twoDecimalAttributes());
    for (const juce::String knob : {"A", "B", "C", "D"})
        appendFloat (list, "ampFormula" + knob, "Amp Formula " + knob, makeRange (0.0f, 1.0f), 0.5f,
                     twoDecimalAttributes());
}
} // namespace qs::core
