/*
 * Passes false to the shared check to leave the held samples unread, and puts the file's full path
 * into the message of a failure.
 */
#include "app/AudioInput.h"

namespace qs::cli
{
juce::Result openAudioInput (const juce::File& file, AudioInput& input)
{
    if (const auto opened = core::openCheckedAudioFile (file, input, false); opened.failed())
        return juce::Result::fail ("cannot read the audio file " + file.getFullPathName() + ": " +
                                   opened.getErrorMessage());
    return juce::Result::ok();
}
} // namespace qs::cli
