/*
 * Holds the process-wide theme values as parsed JSON and tells listeners when the built-in theme
 * has been taken. Parsing replaces the values as a whole but notifies nobody by itself; the caller
 * does that.
 */
#include "gui/header/Theme.h"

#include "core/SettingsFolders.h"

namespace qs::gui
{
namespace
{
// Built-in theme, applied once per process when the user has no theme file yet.
// clang-format off
const char* const builtInThemeText =
    "{\"backgroundColour\": \"FFBBBBBB\", "
    "\"fillColour\": \"FFFF6622\", "
    "\"trackColour\": \"FF424242\", "
    "\"randomizableColour\": \"FF0080FF\", "
    "\"textColour\": \"FF161616\", "
    "\"outlineColour\": \"FF161616\", "
    "\"groupTitleBarColour\": \"FFAAAAAA\", "
    "\"groupTitleBarTextColour\": \"FF161616\", "
    "\"groupBkgColour\": \"FFBBBBBB\", "
    "\"buttonTextColour\": \"FFFFFFFF\", "
    "\"graphLineColour\": \"FF0080FF\", "
    "\"modulationColour\": \"FFFFFFFF\", "
    "\"disabledOverlayAlpha\": 0.699999988079071, "
    "\"disabledOverlayDither\": true, "
    "\"parameterArtColour\": \"FF969696\", "
    "\"graphGridColour\": \"FF808080\", "
    "\"graphGridAlpha\": 0.300000011920929, "
    "\"visualizerLeftColour\": \"FF0080FF\", "
    "\"visualizerRightColour\": \"FFFF6622\", "
    "\"visualizerOutline\": true, "
    "\"tabBackgroundColour\": \"FFCCCCCC\", "
    "\"cornerRadius\": 0.0, "
    "\"cornerNesting\": 0, "
    "\"backgroundImagePath\": \"\", "
    "\"backgroundImageOpacity\": 1.0, "
    "\"tabBackgroundImagePath\": \"\", "
    "\"tabBackgroundImageOpacity\": 1.0}";
// clang-format on
} // namespace

Theme::Theme() : defaultText (builtInThemeText) {}

Theme& Theme::current()
{
    static Theme theme;
    return theme;
}

bool Theme::parseJson (const juce::String& text)
{
    juce::var parsed;
    // Valid JSON such as an array is refused as well, and the old values stay.
    if (juce::JSON::parse (text, parsed).failed() || parsed.getDynamicObject() == nullptr)
        return false;
    values = parsed;
    return true;
}

void Theme::notifyListeners()
{
    // A listener may add another while this runs, which could move the vector's storage; the copy
    // keeps the loop valid. One added now is first called next time.
    const auto copy = listeners;
    for (const auto& listener : copy)
        if (listener)
            listener();
}
} // namespace qs::gui

namespace qs::gui
{
void Theme::applyBuiltInUnlessUserTheme()
{
    // With a user file present the flag stays false, so a later call looks for the file again.
    if (initialised || qs::getSettingsFolder().getChildFile ("theme.thm").existsAsFile())
        return;
    // Set before the listeners run, so a nested call returns at once.
    initialised = true;
    if (parseJson (defaultText))
        notifyListeners();
}
} // namespace qs::gui
