/*
 * Appends the impulse-response loader's three parameters to the list.
 */
#include "parameters/IrLoaderParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addIrLoaderParameters (ParameterList& list)
{
    appendBool (list, "irEnabled", "IR Enabled", false);
    appendFloat (list, "irMix", "IR Mix", makeRange (0.0f, 1.0f, 0.01f), 1.0f, twoDecimalAttributes());
    // The output starts at +12 dB, about four times the amplitude, not at unity.
    appendFloat (list, "irOutputGain", "IR Output", makeRange (-24.0f, 24.0f, 0.1f), 12.0f,
                 decibelAttributes());
}
} // namespace qs::core
