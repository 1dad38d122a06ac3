#pragma once

namespace qs::core
{
// The skew factor that puts the normalised position 0.5 on the centre value.
float skewForCentre (float start, float end, float centre);
} // namespace qs::core
