/*
 * Appends the preset and history triggers, which start false.
 */
#include "parameters/HostTriggerParameters.h"

#include "parameters/ParameterFactory.h"

namespace qs::core
{
void addHostTriggerParameters (ParameterList& list)
{
    appendBool (list, "presetPrev", "Preset Previous", false);
    appendBool (list, "presetNext", "Preset Next", false);
    // The limits are inclusive, so a host can address 512 presets, counted from 0.
    appendInt (list, "presetSelect", "Preset Select", 0, 511, 0);
    appendBool (list, "init", "Init", false);
    appendBool (list, "undo", "Undo", false);
    appendBool (list, "redo", "Redo", false);
}
} // namespace qs::core
