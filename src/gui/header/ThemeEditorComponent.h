#pragma once

#include "gui/foundation/Theme.h"
#include "gui/header/ColourRow.h"
#include "gui/header/ColourSelectorPanel.h"
#include "gui/header/ContrastRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class qsCustomLookAndFeel;

namespace qs::gui
{
// Edits the process-wide theme: one row per colour role, the contrast settings, the corner radius
// and nesting, the commands
// "Fix", "Rnd" (with an optional repair by the "rules" switch), "Reset" and "Store", and the theme
// files: "Load", "Save", and "<" / ">" through the folder of the current theme file.
class ThemeEditorComponent : public juce::Component
{
public:
    ThemeEditorComponent (qsCustomLookAndFeel* lookAndFeel, std::function<void()> onThemeChanged);
    ~ThemeEditorComponent() override;

    static const char* roleName (int role);

    // Applies the theme to the program and tells every listener.
    void themeChanged();
    // Repairs the unlocked colours (or just one role when role >= 0) and shows the report.
    void fixContrast (int onlyRole, bool quantise);
    void randomise();
    void resetTheme();
    // Writes "theme.thm"; says "Save Failed" when it cannot.
    bool store();
    // Theme files: a chosen "*.thm" file is loaded or written ("Load Failed" / "Save Failed" when it
    // cannot be), and its folder is reported; stepping loads the previous or next file of the folder.
    void chooseThemeToLoad();
    void chooseThemeToSave();
    bool loadThemeFile (const juce::File& file);
    bool saveThemeFile (const juce::File& file);
    bool stepTheme (int direction);
    // The folder of the theme file last loaded or saved.
    std::function<void (const juce::File&)> onFolderChanged;
    // The colour rows and the corner controls from the theme.
    void refreshRows();

    juce::Point<int> getPreferredSize() const;
    void paint (juce::Graphics&) override;
    void resized() override;

    std::vector<std::unique_ptr<ColourRow>> rows;
    SliderRow minDeltaERow, minContrastRow, cornerRadiusRow;
    juce::Label cornerNestingLabel;
    juce::ComboBox cornerNestingBox;
    juce::TextButton fixButton{"Fix"}, randomButton{"Rnd"}, resetButton{"Reset"}, storeButton{"Store"};
    juce::TextButton loadButton{"Load"}, saveButton{"Save"}, previousButton{"<"}, nextButton{">"};
    juce::ToggleButton rulesToggle{"rules"};
    juce::Label rulesLabel;

private:
    ContrastSettings contrastSettings (bool quantise) const;
    juce::File themeFolder() const;
    void themeFileTaken (const juce::File& file);
    RoleLocks locks() const;

    qsCustomLookAndFeel* laf;
    std::function<void()> onThemeChanged;
};
} // namespace qs::gui
