#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <map>

namespace qs::gui
{
// The process-wide colour theme: seventeen colour roles, the overlay and grid settings, the
// corner settings and two optional background images. Stored as one JSON line in "theme.thm".
class Theme
{
public:
    static constexpr int numColourRoles = 17;
    using RoleColours = std::array<juce::Colour, numColourRoles>;

    // The process-wide theme: the defaults, then "theme.thm" of the settings folder when it holds
    // a JSON object.
    static Theme& current();

    // A record with the built-in defaults (tests and editors work on their own copies).
    Theme();

    void resetToDefaults();
    // Reads the colour keys (older keys included), both alphas, both switches and the corner
    // settings; an absent key leaves its member unchanged, except the corner settings (0).
    void readColours (const juce::var& object);
    static void readColour (const juce::var& object, const char* key, juce::Colour& colour);
    static void readFirstColour (const juce::var& object, std::initializer_list<const char*> keys,
                                 juce::Colour& colour);

    // False, changing nothing, when the text is no JSON object.
    bool parseJson (const juce::String& text);
    // Fails with the reason alone when the path is empty, names no file (a folder, a device, a
    // pipe) or a larger one than a theme, or no JSON object; remembers the file on success.
    juce::Result loadFromFile (const juce::File& file);
    juce::String toJsonString() const;

    // Writes toJsonString() to "theme.thm" in the settings folder through a hidden temporary file.
    // False when it could not be written; the old file is then left as it was.
    // Fail with the reason alone.
    juce::Result saveAsDefault() const;
    juce::Result saveTo (const juce::File& target) const;

    // Loads the previous (-1) or next (+1) "*.thm" file of the current file's folder (else of the
    // last theme folder), wrapping around.
    bool stepThemeFile (int direction);

    // Once per process: takes the built-in theme when the user has no theme file yet.
    void applyBuiltInUnlessUserTheme();

    // One callback per key, called in ascending key order on a copy of the map.
    void setListener (const void* key, std::function<void()> callback)
    {
        listeners[key] = std::move (callback);
    }
    void removeListener (const void* key) { listeners.erase (key); }
    void notifyListeners();

    // Colours by role number (0 background ... 16 tab background), as the contrast rules use them.
    RoleColours getRoleColours() const;
    void setRoleColours (const RoleColours& colours);

    // Colour text: eight upper-case hexadecimal digits AARRGGBB.
    static juce::String colourToText (juce::Colour colour);
    // Every hexadecimal digit shifts in from the right, other characters are skipped; the last
    // eight digits count.
    static juce::Colour colourFromText (const juce::String& text);

    std::map<const void*, std::function<void()>> listeners;
    bool builtInThemeApplied = false;
    juce::String builtInThemeJson;
    juce::File currentThemeFile;

    juce::Colour backgroundColour, fillColour, trackColour, randomizableColour, textColour, outlineColour,
        groupTitleBarColour, groupTitleBarTextColour, groupBkgColour, buttonTextColour, graphLineColour,
        modulationColour;
    float disabledOverlayAlpha = 0.7f;
    bool disabledOverlayDither = true;
    juce::Colour parameterArtColour, graphGridColour;
    float graphGridAlpha = 0.1f;
    juce::Colour visualizerLeftColour, visualizerRightColour;
    bool visualizerOutline = false;
    juce::Colour tabBackgroundColour;
    float cornerRadius = 0.0f;
    int cornerNesting = 0;
    juce::String backgroundImagePath;
    float backgroundImageOpacity = 1.0f;
    juce::String tabBackgroundImagePath;
    float tabBackgroundImageOpacity = 1.0f;

    // The built-in theme text the processor hands over.
    static const char* builtInThemeText();

private:
    void readImageKeys (const juce::var& object, bool absentMeansNone);
};
} // namespace qs::gui
