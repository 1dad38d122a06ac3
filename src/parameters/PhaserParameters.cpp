/*
 * Registers one phaser: its sweep limits, feedback, mix and stage count first, then the block
 * shared with the flangers. Both identifiers and display names derive from the prefix, so the same
 * builder serves phaser and phaser2.
 */
#include "parameters/PhaserParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/SweepEffectControls.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addPhaserParameters (ParameterList& list, const juce::String& prefix)
{
    const auto head = capitaliseFirst (prefix);
    // Used for both sweep limits; the skew of 0.3 puts the middle position near 2.2 kHz.
    const auto sweepRange = makeRange (20.0f, 22000.0f, 1.0f, 0.3f);

    appendFloat (list, prefix + "MinFrequency", head + " Min Freq", sweepRange, 195.0f);
    appendFloat (list, prefix + "MaxFrequency", head + " Max Freq", sweepRange, 2000.0f);
    appendFloat (list, prefix + "Feedback", head + " Feedback", makeRange (-0.95f, 0.95f), 0.0f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "Mix", head + " Mix", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    appendInt (list, prefix + "Stages", head + " Stages", 2, 12, 6);
    // Appended last, with rates from 0.01 to 66 Hz. These suffixes must not repeat one used above.
    appendSweepControls (list, prefix, head, 0.01f, 66.0f);
}
} // namespace qs::core
