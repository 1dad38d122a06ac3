#pragma once

namespace qs::core
{
// A fresh random seed in 0..999999 for a new instance.
int makeRandomSeed();
} // namespace qs::core
