/*
 * Holds the colours and drawing options of the interface and moves them between memory, JSON text
 * and theme files. A new Theme starts from resetToDefaults, and reading JSON lays the keys it
 * finds over the present values, so most absent keys leave what was there. Loading, stepping
 * through a folder and the built-in theme all pass through parseJson, while current reads the
 * settings file by itself. Most changes are silent: among the functions here,
 * applyBuiltInUnlessUserTheme alone calls notifyListeners.
 */
#include "gui/foundation/Theme.h"

#include "core/BoundedRead.h"
#include "core/SafeFileWriter.h"
#include "core/SettingsFolders.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
namespace
{
// clang-format off
const char* const builtInText =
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

using ColourMember = juce::Colour Theme::*;

// Role order: the index the contrast rules use.
constexpr std::array<ColourMember, Theme::numColourRoles> roleMembers{
    &Theme::backgroundColour,     &Theme::fillColour,
    &Theme::trackColour,          &Theme::randomizableColour,
    &Theme::textColour,           &Theme::outlineColour,
    &Theme::groupTitleBarColour,  &Theme::groupTitleBarTextColour,
    &Theme::groupBkgColour,       &Theme::buttonTextColour,
    &Theme::graphLineColour,      &Theme::modulationColour,
    &Theme::parameterArtColour,   &Theme::graphGridColour,
    &Theme::visualizerLeftColour, &Theme::visualizerRightColour,
    &Theme::tabBackgroundColour};

// Separates an absent key from one with an empty value, and gives false for a var that is no
// object.
bool hasKey (const juce::var& object, const char* key)
{
    auto* dynamic = object.getDynamicObject();
    return dynamic != nullptr && dynamic->hasProperty (key);
}

// Colours and two image paths: far beyond any theme the editor writes.
constexpr juce::int64 largestThemeFile = 1024 * 1024;

// Shared by current, which reads it, saveAsDefault, which writes it, and
// applyBuiltInUnlessUserTheme, which checks that it exists.
juce::File themeFileInSettings()
{
    return qs::getSettingsFolder().getChildFile ("theme.thm");
}
} // namespace

Theme::Theme()
{
    resetToDefaults();
}

// Created on first use and never deleted, so it stays valid for code that runs during shutdown. A
// missing or unreadable settings file leaves the defaults in place. currentThemeFile is not set
// here, so the first stepThemeFile starts from the last used folder.
Theme& Theme::current()
{
    static Theme* const theme = []
    {
        auto* created = new Theme();
        const auto file = themeFileInSettings();
        if (file.existsAsFile())
        {
            juce::var parsed;
            if (qs::core::readJsonFile (file, largestThemeFile, parsed).wasOk() &&
                parsed.getDynamicObject() != nullptr)
            {
                created->readColours (parsed);
                created->readImageKeys (parsed, false);
            }
        }
        return created;
    }();
    return *theme;
}

const char* Theme::builtInThemeText()
{
    return builtInText;
}

// Restores the values but neither forgets currentThemeFile nor notifies anyone.
void Theme::resetToDefaults()
{
    // In the order of roleMembers; a new role needs an entry at the same position in both tables.
    const juce::uint32 defaults[numColourRoles] = {0xFF444444, 0xFFE76942, 0xFF222222, 0xFF007DC0, 0xFFBBBBBB,
                                                   0xFF111111, 0xFF555555, 0xFF111111, 0xFF444444, 0xFFBBBBBB,
                                                   0xFF007DC0, 0xFF00BFAF, 0xFF111111, 0xFFBBBBBB, 0xFF007DC0,
                                                   0xFFE76942, 0xFF333333};
    for (int role = 0; role < numColourRoles; ++role)
        this->*roleMembers[(size_t)role] = juce::Colour (defaults[role]);
    disabledOverlayAlpha = 0.7f;
    disabledOverlayDither = true;
    graphGridAlpha = 0.1f;
    visualizerOutline = false;
    cornerRadius = 0.0f;
    cornerNesting = 0;
    backgroundImagePath = {};
    backgroundImageOpacity = 1.0f;
    tabBackgroundImagePath = {};
    tabBackgroundImageOpacity = 1.0f;
}

// Reads ARGB hex digits and skips other characters. Each digit shifts the value by four bits, so
// the last eight count: in 0xFF0080FF the x is skipped and the leading 0 is shifted out. Six
// digits give alpha 0, and a text without digits gives transparent black.
juce::Colour Theme::colourFromText (const juce::String& text)
{
    juce::uint32 value = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (*p);
        if (digit >= 0)
            value = (value << 4) | (juce::uint32)digit;
    }
    return juce::Colour (value);
}

// Padding keeps the leading zeros that toHexString drops: 0x000080FF comes out as 80ff and becomes
// 000080FF.
juce::String Theme::colourToText (juce::Colour colour)
{
    return juce::String::toHexString ((int)colour.getARGB()).paddedLeft ('0', 8).toUpperCase();
}

// Leaves the colour untouched if the key is absent or its text is empty.
void Theme::readColour (const juce::var& object, const char* key, juce::Colour& colour)
{
    if (!hasKey (object, key))
        return;
    const auto text = object.getProperty (key, {}).toString();
    if (text.isNotEmpty())
        colour = colourFromText (text);
}

// Takes the first key that is present, in list order. If its text is empty the search still ends
// there, and the colour keeps its value.
void Theme::readFirstColour (const juce::var& object, std::initializer_list<const char*> keys,
                             juce::Colour& colour)
{
    for (const char* key : keys)
        if (hasKey (object, key))
        {
            readColour (object, key, colour);
            return;
        }
}

void Theme::readColours (const juce::var& object)
{
    readColour (object, "backgroundColour", backgroundColour);
    readColour (object, "fillColour", fillColour);
    // One track colour stands for several keys. The name that toJsonString writes comes first, so
    // it wins over the others when a file holds more than one.
    readFirstColour (object,
                     {"trackColour", "sliderTrackColour", "buttonTrackColour", "meterBkgColour",
                      "graphBackgroundColour", "visualizerBackgroundColour"},
                     trackColour);
    readColour (object, "randomizableColour", randomizableColour);
    readColour (object, "textColour", textColour);
    readColour (object, "outlineColour", outlineColour);
    readColour (object, "groupTitleBarColour", groupTitleBarColour);
    readColour (object, "groupTitleBarTextColour", groupTitleBarTextColour);
    readFirstColour (object, {"groupBkgColour", "disabledOverlayColour"}, groupBkgColour);
    // groupFillColour counts only where the title bar has no key of its own; otherwise it would
    // overwrite the colour read above.
    if (!hasKey (object, "groupTitleBarColour"))
        readColour (object, "groupFillColour", groupTitleBarColour);
    readColour (object, "buttonTextColour", buttonTextColour);
    readColour (object, "graphLineColour", graphLineColour);
    readColour (object, "modulationColour", modulationColour);
    readColour (object, "parameterArtColour", parameterArtColour);
    readColour (object, "graphGridColour", graphGridColour);
    readColour (object, "visualizerLeftColour", visualizerLeftColour);
    readColour (object, "visualizerRightColour", visualizerRightColour);
    readColour (object, "tabBackgroundColour", tabBackgroundColour);

    if (hasKey (object, "disabledOverlayAlpha"))
        disabledOverlayAlpha = (float)(double)object["disabledOverlayAlpha"];
    if (hasKey (object, "disabledOverlayDither"))
        disabledOverlayDither = (bool)object["disabledOverlayDither"];
    if (hasKey (object, "graphGridAlpha"))
        graphGridAlpha = (float)(double)object["graphGridAlpha"];
    if (hasKey (object, "visualizerOutline"))
        visualizerOutline = (bool)object["visualizerOutline"];

    // Unlike the values above, the corner settings fall back to 0 when absent, so a theme without
    // them does not inherit the corners of the previous one. Values outside the range are limited:
    // a radius of 12 becomes 9, a nesting of 7 becomes 4.
    cornerRadius = hasKey (object, "cornerRadius")
                       ? juce::jlimit (0.0f, 9.0f, (float)(double)object["cornerRadius"])
                       : 0.0f;
    cornerNesting =
        hasKey (object, "cornerNesting") ? juce::jlimit (0, 4, (int)(double)object["cornerNesting"]) : 0;
}

// Path and opacity are handled separately. With absentMeansNone set, a missing path clears the
// image and a missing opacity becomes 1, so a newly loaded theme does not keep the images of the
// one before. Without it, missing keys change nothing.
void Theme::readImageKeys (const juce::var& object, bool absentMeansNone)
{
    const auto readImage =
        [&] (const char* pathKey, const char* opacityKey, juce::String& path, float& opacity)
    {
        if (hasKey (object, pathKey))
            path = object[pathKey].toString();
        else if (absentMeansNone)
            path = {};
        if (hasKey (object, opacityKey))
            opacity = juce::jlimit (0.0f, 1.0f, (float)(double)object[opacityKey]);
        else if (absentMeansNone)
            opacity = 1.0f;
    };
    readImage ("backgroundImagePath", "backgroundImageOpacity", backgroundImagePath, backgroundImageOpacity);
    readImage ("tabBackgroundImagePath", "tabBackgroundImageOpacity", tabBackgroundImagePath,
               tabBackgroundImageOpacity);
}

// Text that does not parse to an object is refused before any member changes. Colours without a
// key stay as they were in the previous theme. Listeners are not told; that is left to the caller.
bool Theme::parseJson (const juce::String& text)
{
    juce::var parsed;
    if (qs::core::parseJsonText (text, parsed).failed() || parsed.getDynamicObject() == nullptr)
        return false;
    readColours (parsed);
    readImageKeys (parsed, true);
    return true;
}

juce::Result Theme::loadFromFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (const auto read = qs::core::readFileWithin (file, largestThemeFile, bytes); read.failed())
        return read;
    if (!parseJson (juce::String::createStringFromData (bytes.getData(), (int)bytes.getSize())))
        return juce::Result::fail ("it holds no theme");
    // Recorded after success alone, so a failed load leaves both the theme and the starting point
    // of stepThemeFile unchanged.
    currentThemeFile = file;
    return juce::Result::ok();
}

// Writes the names that readColours looks for first, so the text can be read back by parseJson.
juce::String Theme::toJsonString() const
{
    auto* object = new juce::DynamicObject();
    // The var owns the object by reference count, while the lambda uses the raw pointer; holder
    // must therefore live until the text is made.
    const juce::var holder (object);
    const auto colour = [object] (const char* key, juce::Colour c)
    { object->setProperty (key, colourToText (c)); };
    colour ("backgroundColour", backgroundColour);
    colour ("fillColour", fillColour);
    colour ("trackColour", trackColour);
    colour ("randomizableColour", randomizableColour);
    colour ("textColour", textColour);
    colour ("outlineColour", outlineColour);
    colour ("groupTitleBarColour", groupTitleBarColour);
    colour ("groupTitleBarTextColour", groupTitleBarTextColour);
    colour ("groupBkgColour", groupBkgColour);
    colour ("buttonTextColour", buttonTextColour);
    colour ("graphLineColour", graphLineColour);
    colour ("modulationColour", modulationColour);
    object->setProperty ("disabledOverlayAlpha", (double)disabledOverlayAlpha);
    object->setProperty ("disabledOverlayDither", disabledOverlayDither);
    colour ("parameterArtColour", parameterArtColour);
    colour ("graphGridColour", graphGridColour);
    object->setProperty ("graphGridAlpha", (double)graphGridAlpha);
    colour ("visualizerLeftColour", visualizerLeftColour);
    colour ("visualizerRightColour", visualizerRightColour);
    object->setProperty ("visualizerOutline", visualizerOutline);
    colour ("tabBackgroundColour", tabBackgroundColour);
    object->setProperty ("cornerRadius", (double)cornerRadius);
    object->setProperty ("cornerNesting", cornerNesting);
    object->setProperty ("backgroundImagePath", backgroundImagePath);
    object->setProperty ("backgroundImageOpacity", (double)backgroundImageOpacity);
    object->setProperty ("tabBackgroundImagePath", tabBackgroundImagePath);
    object->setProperty ("tabBackgroundImageOpacity", (double)tabBackgroundImageOpacity);
    // On a single line with up to 15 decimals. Floats are widened to double, so 0.7f appears as
    // 0.699999988079071 and reads back as the same float.
    return juce::JSON::toString (holder, true, 15);
}

juce::Result Theme::saveTo (const juce::File& target) const
{
    // The folder may not exist yet on a first save; createDirectory also succeeds if it is already
    // there.
    if (const auto folder = target.getParentDirectory().createDirectory(); folder.failed())
        return juce::Result::fail ("its folder cannot be made: " + folder.getErrorMessage());
    return qs::core::writeTextFileSafely (target, toJsonString());
}

juce::Result Theme::saveAsDefault() const
{
    return saveTo (themeFileInSettings());
}

// Loads the neighbouring theme in the folder of the current file or, if that file is gone or none
// was loaded, in the last used theme folder. Returns false if there is no folder, no theme file or
// the load fails.
bool Theme::stepThemeFile (int direction)
{
    juce::File folder;
    if (currentThemeFile.existsAsFile())
        folder = currentThemeFile.getParentDirectory();
    else
    {
        const auto lastFolder = qs::SettingsManager::getInstance().getLastThemeDirectory();
        // juce::File expects an absolute path, so a stored text that is not one is turned away
        // first.
        if (!juce::File::isAbsolutePath (lastFolder))
            return false;
        folder = juce::File (lastFolder);
    }
    if (!folder.isDirectory())
        return false;

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.thm");
    if (files.isEmpty())
        return false;
    // The search promises no order, so sorting by path without regard to case makes stepping
    // repeatable.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    const int n = files.size();
    int index = -1;
    for (int i = 0; i < n; ++i)
        if (files[i].getFullPathName().equalsIgnoreCase (currentThemeFile.getFullPathName()))
            index = i;
    // In C++ the remainder of a negative number is negative, hence the added n: with 5 files,
    // stepping back from 0 gives (-1 + 5) % 5 = 4, and stepping on from 4 gives 0. If the current
    // file is not in the list, going forward starts at the first file and going back at the last.
    const int next = index >= 0 ? ((index + direction) % n + n) % n : (direction < 1 ? n - 1 : 0);
    return loadFromFile (files[next]).wasOk();
}

void Theme::applyBuiltInUnlessUserTheme()
{
    // Stored on each call, even when the theme is not applied.
    builtInThemeJson = builtInText;
    if (builtInThemeApplied || themeFileInSettings().existsAsFile())
        return;
    // Set before parsing and notifying, so a listener that calls back into this function returns
    // at the check above.
    builtInThemeApplied = true;
    if (parseJson (builtInThemeJson))
        notifyListeners();
}

void Theme::notifyListeners()
{
    // Callbacks may add or remove listeners, which would invalidate a loop over the member itself.
    // An entry removed during the round is still called from the copy.
    const auto copy = listeners;
    for (const auto& entry : copy)
        if (entry.second)
            entry.second();
}

// Index i is the role at position i of roleMembers, the same order that setRoleColours expects.
Theme::RoleColours Theme::getRoleColours() const
{
    RoleColours colours;
    for (size_t role = 0; role < colours.size(); ++role)
        colours[role] = this->*roleMembers[role];
    return colours;
}

// Replaces all role colours but leaves opacities, corners and images alone, and does not notify.
void Theme::setRoleColours (const RoleColours& colours)
{
    for (size_t role = 0; role < colours.size(); ++role)
        this->*roleMembers[role] = colours[role];
}
} // namespace qs::gui
