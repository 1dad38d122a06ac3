/*
 * Appends the looper's parameters under fixed identifiers, buttons first, then gain and settings.
 */
#include "parameters/LooperParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addLooperParameters (ParameterList& list)
{
    // The buttons are floats made by appendCommand, not bools, so code that selects float
    // parameters by type picks them up too.
    appendCommand (list, "looperRecord", "Looper Record");
    appendCommand (list, "looperPlay", "Looper Play");
    appendCommand (list, "looperReverse", "Looper Reverse");
    appendCommand (list, "looperHalfSpeed", "Looper Half Speed");
    appendCommand (list, "looperDoubleSpeed", "Looper Double Speed");
    appendFloat (list, "looperGain", "Looper Gain", makeRange (-48.0f, 12.0f, 0.1f), 0.0f,
                 decibelAttributes());
    appendBool (list, "looperDisplayLargeIcons", "Looper Display Large Icons", false);
    appendBool (list, "looperLimiterSwapped", "Looper Limiter Swapped", false);
    // Index 0, the default, is the plain looper.
    appendChoice (list, "looperMode", "Looper Mode", {"looper", "advanced looper"}, 0);
}
} // namespace qs::core
