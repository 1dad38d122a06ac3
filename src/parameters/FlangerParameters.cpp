/*
 * Appends one flanger's delays, feedback and mix, then lets appendSweepControls add the controls
 * it shares with other sweep effects under the same prefix and head.
 */
#include "parameters/FlangerParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/SweepEffectControls.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addFlangerParameters (ParameterList& list, const juce::String& prefix)
{
    const auto head = capitaliseFirst (prefix);

    // The delays keep the framework's own text: two decimals from their 0.01 interval.
    appendFloat (list, prefix + "MinDelay", head + " Min Delay", makeRange (0.0f, 66.0f, 0.01f), 1.0f);
    appendFloat (list, prefix + "MaxDelay", head + " Max Delay", makeRange (0.0f, 66.0f, 0.01f), 5.0f);
    // The limits stay short of 1 in either direction, because a feedback loop with a gain of 1 no
    // longer decays.
    appendFloat (list, prefix + "Feedback", head + " Feedback", makeRange (-0.95f, 0.95f), 0.0f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "Mix", head + " Mix", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    appendSweepControls (list, prefix, head, 0.1f, 10.0f);
}
} // namespace qs::core
