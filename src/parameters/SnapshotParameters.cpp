/*
 * Registers six switches and then two step parameters, under fixed identifiers.
 */
#include "parameters/SnapshotParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addSnapshotParameters (ParameterList& list)
{
    // Relies on the letters A to F having consecutive character codes. The letter ends both the
    // identifier and the display name.
    for (char letter = 'A'; letter <= 'F'; ++letter)
    {
        const auto slot = juce::String::charToString (static_cast<juce::juce_wchar> (letter));
        // The comparison holds for the first slot alone, so exactly one switch is on by default.
        appendBool (list, "selectSlot" + slot, "Select Snapshot " + slot, slot == "A");
    }

    const auto stepAttributes =
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatTwoDecimals);
    appendFloat (list, "snapshotSlotPrev", "Snapshot Prev", makeRange (0.0f, 1.0f), 0.0f, stepAttributes);
    appendFloat (list, "snapshotSlotNext", "Snapshot Next", makeRange (0.0f, 1.0f), 0.0f, stepAttributes);
}
} // namespace qs::core
