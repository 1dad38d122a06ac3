#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// One switch per snapshot slot A to F ("selectSlotA" on) and the two step floats "snapshotSlotPrev" and
// "snapshotSlotNext". They are momentary and never part of a sound.
void addSnapshotParameters (ParameterList& list);
} // namespace qs::core
