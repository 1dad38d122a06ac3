#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qs::gui
{
// Steps from files[current] (current -1: none) by delta (-1 previous, +1 next) through the files,
// wrapping, and offers each in turn to load until it takes one. Every file is offered at most once,
// so a list whose files all fail ends; the current one comes last, and not at all when
// offerCurrentAgain is false and there are others (its sound may have been edited since). From no
// current file, previous starts at the last file and next at the first. Returns the index of the
// file taken, or -1; skipped (when given) receives the files refused on the way, in order.
int stepToLoadableFile (const juce::Array<juce::File>& files, int current, int delta,
                        const std::function<bool (const juce::File&)>& load,
                        juce::Array<juce::File>* skipped = nullptr, bool offerCurrentAgain = true);
} // namespace qs::gui
