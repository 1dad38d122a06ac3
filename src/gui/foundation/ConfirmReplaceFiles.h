#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qs::gui
{
// The existing files among the targets that need a question: not empty, absolute, an existing file
// (not a folder), not the file the save dialog already confirmed, each once. Paths are compared by
// the file system's own rule.
juce::Array<juce::File> findFilesToReplace (const juce::StringArray& files,
                                            const juce::String& confirmedFile);

// "<name> already exists..." for one file, "These files already exist:..." for several.
juce::String describeFilesToReplace (const juce::Array<juce::File>& files);

// Asks once, "Replace?" with "Replace" and "Cancel", before a save writes files the user did not
// confirm in the save dialog; runs then() at once when there is nothing to ask, later when the user
// answers "Replace", never on "Cancel". Message thread only.
void confirmReplaceFiles (const juce::StringArray& files, const juce::String& confirmedFile,
                          juce::Component* parent, std::function<void()> then);
} // namespace qs::gui
