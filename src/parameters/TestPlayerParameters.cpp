/*
 * Adds the test player's controls to the caller's list in the order written here, passing each
 * one's id, display name and, for the switch and gain, its default.
 */
#include "parameters/TestPlayerParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addTestPlayerParameters (ParameterList& list)
{
    appendBool (list, "testPlayerEnabled", "Test Player Enabled", false);
    // Leaves 12 dB of boost above the 0 dB default and 48 dB of cut below it.
    appendFloat (list, "testPlayerGain", "Test Player Gain", makeRange (-48.0f, 12.0f, 0.1f), 0.0f,
                 decibelAttributes());
    appendCommand (list, "testPlayerPlay", "Test Player Play");
    appendCommand (list, "testPlayerReverse", "Test Player Reverse");
    appendCommand (list, "testPlayerRecord", "Test Player Record");
    appendCommand (list, "testPlayerHalfSpeed", "Test Player Half Speed");
    appendCommand (list, "testPlayerDoubleSpeed", "Test Player Double Speed");
    appendCommand (list, "testPlayerPrevFile", "Test Player Prev File");
    appendCommand (list, "testPlayerNextFile", "Test Player Next File");
}
} // namespace qs::core
