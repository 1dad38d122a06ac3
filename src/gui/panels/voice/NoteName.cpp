#include "gui/panels/voice/NoteName.h"

#include "dsp/voice/ScaleTables.h"

namespace qs::gui
{
juce::String noteName (int midiNote)
{
    if (midiNote < 0)
        return {};
    static const juce::StringArray names = qs::dsp::getKeyChoices();
    return names[midiNote % 12] + juce::String (midiNote / 12 - 1);
}
} // namespace qs::gui
