/*
 * Appends the looper's controls to the caller's list in a set order: seven commands, the main
 * gain, six slot gains and one switch. The main and slot gains start at 0 dB. Identifiers are
 * fixed strings with no prefix, so a second call on the same list would repeat them.
 */
#include "parameters/AdvancedLooperParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addAdvancedLooperParameters (ParameterList& list)
{
    // One range serves the main gain and the slots, which keeps their limits and 0.1 steps alike.
    const auto gainRange = makeRange (-48.0f, 12.0f, 0.1f);

    appendCommand (list, "advLoopRecord", "Adv Looper Record");
    appendCommand (list, "advLoopPlay", "Adv Looper Play");
    appendCommand (list, "advLoopReverse", "Adv Looper Reverse");
    appendCommand (list, "advLoopHalfSpeed", "Adv Looper Half Speed");
    appendCommand (list, "advLoopDoubleSpeed", "Adv Looper Double Speed");
    appendCommand (list, "advLoopSlotNext", "Adv Looper Slot Next");
    appendCommand (list, "advLoopSlotPrev", "Adv Looper Slot Prev");
    appendFloat (list, "advLoopMainGain", "Adv Looper Main Gain", gainRange, 0.0f, decibelAttributes());

    // The looper reads the slot from the identifier's last digit, counted from 0; the name counts from 1.
    for (int slot = 0; slot < 6; ++slot)
        appendFloat (list, "advLoopGain" + juce::String (slot),
                     "Adv Looper Slot " + juce::String (slot + 1) + " Gain", gainRange, 0.0f,
                     decibelAttributes());

    appendBool (list, "advLoopTiedBuffers", "Adv Looper Tied Buffers", false);
}
} // namespace qs::core
