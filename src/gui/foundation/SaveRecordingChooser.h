#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qs::gui
{
// A recording's save: a save dialog for "*.wav" with the dialog's own overwrite warning. On a
// chosen file its folder is remembered, the name goes through the extension rule, a file the
// dialog did not confirm is asked about, and write gets the final file (it writes and reports).
// Nothing after the owner has gone.
struct RecordingSave
{
    juce::String title;
    juce::File startFolder;
    std::function<void (const juce::File& folder)> rememberFolder;
    std::function<juce::File (const juce::File& chosen)> extensionRule;
    std::function<void (const juce::File& file)> write;
};

void chooseRecordingFile (juce::Component& owner, RecordingSave save);

// The two extension rules: ".wav" exactly (so "take.WAV" becomes "take.wav"), and any case of
// "wav" (so "take.WAV" stays). Other names get ".wav" in place of their extension or added.
juce::File withExactWavExtension (const juce::File& chosen);
juce::File withWavExtensionAnyCase (const juce::File& chosen);
} // namespace qs::gui
