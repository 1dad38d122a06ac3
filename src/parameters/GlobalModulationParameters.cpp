/*
 * Appends the three global modulation settings to the list.
 */
#include "parameters/GlobalModulationParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addGlobalModulationParameters (ParameterList& list)
{
    // Skew 0.4 favours slow rates: the default lies at (7.83 / 99)^0.4, about 0.36 of the travel.
    appendFloat (list, "globalModRate", "Global Mod Rate", makeRange (0.0f, 99.0f, 0.01f, 0.4f), 7.83f,
                 hertzAttributes());
    appendFloat (list, "globalModSmoothing", "Global Mod Smoothing", makeRange (0.0f, 9.0f, 0.01f, 0.5f),
                 1.0f, suffixAttributes ("x"));
    // Index 4 is "x1"; index 0 is "Off".
    appendChoice (list, "globalModRatio", "Global Mod Ratio",
                  {"Off", "x1/8", "x1/4", "x1/2", "x1", "x2", "x4", "x8"}, 4);
}
} // namespace qs::core
