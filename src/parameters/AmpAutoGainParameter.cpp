/*
 * Appends a single switch, off by default, under a fixed identifier.
 */
#include "parameters/AmpAutoGainParameter.h"

#include "parameters/ParameterFactory.h"

namespace qs::core
{
void addAmpAutoGainParameter (ParameterList& list)
{
    appendBool (list, "ampAutoGain", "Amp Auto Gain", false);
}
} // namespace qs::core
