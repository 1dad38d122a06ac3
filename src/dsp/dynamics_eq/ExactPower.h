#pragma once

namespace qs::dsp
{
// out[i] = std::pow (base[i], exponent) for n values, bit for bit. With vectorised set, four at a
// time in the C library's own arithmetic; lanes it would treat specially go through std::pow.
void exactPowerOfEach (const float* base, float exponent, float* out, int n, bool vectorised) noexcept;

// Whether the vector form is available and gives std::pow's results on this machine. The first
// call runs a check; call it while not processing.
bool exactPowerIsVectorised() noexcept;
} // namespace qs::dsp
