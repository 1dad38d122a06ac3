/*
 * Computes a range's skew from the value wanted at its middle position.
 */
#include "parameters/RangeSkew.h"

#include <cmath>

namespace qs::core
{
float skewForCentre (float start, float end, float centre)
{
    // JUCE maps a value to the position x^skew, where x is its share of the way from start to end.
    // Setting that to 0.5 gives skew = log 0.5 / log x; for 20, 1000 and 150, x is 0.133 and the
    // skew about 0.343. The centre must lie strictly between the ends, since x = 0 or x = 1 gives
    // no usable skew.
    return (float)(std::log (0.5) / std::log (((double)centre - start) / ((double)end - start)));
}
} // namespace qs::core
