#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qs::gui
{
// A file a step passed over and why, in the system's words; no reason: passed over without a word
// (a preset of another kind).
struct SkippedFile
{
    juce::File file;
    juce::String reason;
};

// Steps from files[current] (current -1: none) by delta (-1 previous, +1 next) through the files,
// wrapping, and offers each in turn to load until it takes one; a file it refuses gets the reason
// load gives. Every file is offered at most once, so a list whose files all fail ends; the current
// one comes last, and not at all when offerCurrentAgain is false and there are others (its sound
// may have been edited since). From no current file, previous starts at the last file and next at
// the first. Returns the index of the file taken, or -1; skipped (when given) receives the files
// refused on the way, in order.
int stepToLoadableFile (const juce::Array<juce::File>& files, int current, int delta,
                        const std::function<bool (const juce::File&, juce::String& reason)>& load,
                        juce::Array<SkippedFile>* skipped = nullptr, bool offerCurrentAgain = true);

// What the user is told of the files a step passed over with a reason, the first few named with
// theirs: "Could not load b.x (it is empty); skipped it.", or when none was taken "No preset in
// <folder> could be loaded: ...". Empty when no file has a reason.
juce::String describeSkippedFiles (const juce::Array<SkippedFile>& skipped, bool noneLoaded,
                                   const juce::File& folder);
} // namespace qs::gui
