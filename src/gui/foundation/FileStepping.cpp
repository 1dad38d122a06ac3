#include "gui/foundation/FileStepping.h"

namespace qs::gui
{
int stepToLoadableFile (const juce::Array<juce::File>& files, int current, int delta,
                        const std::function<bool (const juce::File&)>& load, juce::Array<juce::File>* skipped,
                        bool offerCurrentAgain)
{
    const int n = files.size();
    if (n == 0 || delta == 0)
        return -1;
    const bool fromCurrent = current >= 0 && current < n;
    int k = fromCurrent ? current : (delta < 0 ? n : -1);
    const int attempts = fromCurrent && n > 1 && !offerCurrentAgain ? n - 1 : n;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        k = ((k + delta) % n + n) % n;
        if (load (files.getReference (k)))
            return k;
        if (skipped != nullptr)
            skipped->add (files.getReference (k));
    }
    return -1;
}
} // namespace qs::gui
