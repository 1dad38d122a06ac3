/*
 * Walks a list of files as a ring until a loader accepts one, collecting the refused files, and
 * turns such a collection into a message for the user.
 */
#include "gui/foundation/FileStepping.h"

namespace qs::gui
{
int stepToLoadableFile (const juce::Array<juce::File>& files, int current, int delta,
                        const std::function<bool (const juce::File&, juce::String& reason)>& load,
                        juce::Array<SkippedFile>* skipped, bool offerCurrentAgain)
{
    const int n = files.size();
    if (n == 0 || delta == 0)
        return -1;
    const bool fromCurrent = current >= 0 && current < n;
    int k = fromCurrent ? current : (delta < 0 ? n : -1);
    // Leaving out the current file costs one attempt: with 4 files, current 1 and delta 1, three
    // attempts try 2, 3 and 0. A lone current file is still offered.
    const int attempts = fromCurrent && n > 1 && !offerCurrentAgain ? n - 1 : n;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // Adding n before the second remainder keeps the index from going negative: from 0 with
        // delta -1 and n 4, -1 becomes 3.
        k = ((k + delta) % n + n) % n;
        juce::String reason;
        if (load (files.getReference (k), reason))
            return k;
        if (skipped != nullptr)
            skipped->add ({files.getReference (k), reason});
    }
    return -1;
}

juce::String describeSkippedFiles (const juce::Array<SkippedFile>& skipped, bool noneLoaded,
                                   const juce::File& folder)
{
    constexpr int namesShown = 3;
    juce::StringArray names;
    // Counts past the names shown, so five reasons give three names and "and 2 more".
    int told = 0;
    for (const auto& s : skipped)
        if (s.reason.isNotEmpty() && ++told <= namesShown)
            names.add (s.file.getFileName() + " (" + s.reason + ")");
    if (told == 0)
        return {};
    auto list = names.joinIntoString (", ");
    if (told > namesShown)
        list << " and " << (told - namesShown) << " more";
    if (noneLoaded)
        return "No preset in " + folder.getFullPathName() + " could be loaded: " + list + ".";
    return "Could not load " + list + (told == 1 ? "; skipped it." : "; skipped them.");
}
} // namespace qs::gui
