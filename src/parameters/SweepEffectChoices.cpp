/*
 * Supplies the waveform and mode names in index order.
 */
#include "parameters/SweepEffectChoices.h"

namespace qs::core
{
juce::StringArray getSweepWaveformNames()
{
    // appendSweepControls spells out the same names in the same order, so the two places must
    // change together.
    return {"Sine", "Triangle", "Square", "Saw", "Ramp"};
}

juce::StringArray getSweepModeNames()
{
    return {"Normal", "Barberpole Up", "Barberpole Down"};
}
} // namespace qs::core
