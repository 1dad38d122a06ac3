#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs::gui
{
// Presses a trigger parameter of the owner's tree: 1 now, so that its listeners act on the rising
// edge within this call, and back to 0 from the message loop. The reset looks the tree and the
// parameter up again, as the owner (and with it its tree pointer) may be gone or detached by then.
// Nothing without a tree or a parameter of that id.
void pulseTriggerParameter (juce::Component& owner, juce::AudioProcessorValueTreeState* const& ownersTree,
                            const juce::String& id);
} // namespace qs::gui
