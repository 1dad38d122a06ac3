#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// Input and output gain, balance, mix, right-channel inversion and delay, tuner and noise learning.
void addGlobalParameters (ParameterList& list);
} // namespace qs::core
