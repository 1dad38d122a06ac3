#include "gui/header/Theme.h"

namespace qs::gui
{
Theme& Theme::current()
{
    static Theme theme;
    return theme;
}

bool Theme::parseJson (const juce::String& text)
{
    juce::var parsed;
    if (juce::JSON::parse (text, parsed).failed() || parsed.getDynamicObject() == nullptr)
        return false;
    values = parsed;
    return true;
}

void Theme::notifyListeners()
{
    const auto copy = listeners;
    for (const auto& listener : copy)
        if (listener)
            listener();
}
} // namespace qs::gui
