/*
 * Appends the output limiter's parameters; unlike the other effect switches set directly here, its
 * switch starts on.
 */
#include "parameters/LimiterParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addLimiterParameters (ParameterList& list)
{
    appendFloat (list, "limiterInput", "Limiter Input", makeRange (-24.0f, 12.0f), 0.0f, decibelAttributes());
    appendFloat (list, "limiterThreshold", "Limiter Threshold", makeRange (-60.0f, 0.0f), -1.0f,
                 decibelAttributes());
    // The retired parameters keep their identifiers and places in the list, so the ones after them
    // do not move. withAutomatable returns changed attributes and leaves the millisecond text as
    // it was.
    appendFloat (list, "limiterAttack", "Limiter Attack (retired)", makeRange (0.1f, 10.0f), 0.5f,
                 millisecondAttributes().withAutomatable (false));
    appendFloat (list, "limiterRelease", "Limiter Release", makeRange (10.0f, 1000.0f), 100.0f,
                 millisecondAttributes());
    appendFloat (list, "limiterMakeup", "Limiter Makeup (retired)", makeRange (-12.0f, 12.0f), 0.0f,
                 twoDecimalAttributes().withAutomatable (false));
    appendBool (list, "limiterEnabled", "Limiter Enabled", true);
}
} // namespace qs::core
