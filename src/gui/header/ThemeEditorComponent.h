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
// Edits the process-wide theme: one row per colour role, the contrast settings, and the commands
// "Fix", "Rnd" (with an optional repair by the "rules" switch), "Reset" and "Store".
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
    void refreshRows();

    juce::Point<int> getPreferredSize() const;
    void paint (juce::Graphics&) override;
    void resized() override;

    std::vector<std::unique_ptr<ColourRow>> rows;
    SliderRow minDeltaERow, minContrastRow;
    juce::TextButton fixButton{"Fix"}, randomButton{"Rnd"}, resetButton{"Reset"}, storeButton{"Store"};
    juce::ToggleButton rulesToggle{"rules"};
    juce::Label rulesLabel;

private:
    ContrastSettings contrastSettings (bool quantise) const;
    RoleLocks locks() const;

    qsCustomLookAndFeel* laf;
    std::function<void()> onThemeChanged;
};
} // namespace qs::gui
