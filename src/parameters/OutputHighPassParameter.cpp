/*
 * Appends the single switch for the output high-pass, off by default.
 */
#include "parameters/OutputHighPassParameter.h"

#include "parameters/ParameterFactory.h"

namespace qs::core
{
void addOutputHighPassParameter (ParameterList& list)
{
    appendBool (list, "outputHP", "Output HP Filter", false);
}
} // namespace qs::core
