#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace qs::gui
{
// The process-wide colour theme.
class Theme
{
public:
    static Theme& current();

    // Takes a theme given as one JSON object; false when the text is no JSON object.
    bool parseJson (const juce::String& text);

    using Listener = std::function<void()>;
    void addListener (Listener listener) { listeners.push_back (std::move (listener)); }
    void notifyListeners();

    // Once per process: takes the built-in theme when the user has no theme file yet.
    void applyBuiltInUnlessUserTheme();

    juce::String defaultText;
    bool initialised = false;
    juce::var values;

private:
    Theme();

    std::vector<Listener> listeners;
};
} // namespace qs::gui
