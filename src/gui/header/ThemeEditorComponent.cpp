/*
 * Edits the process-wide theme through rows of colours, sliders and buttons. The theme holds the
 * real state and the widgets mirror it: a command that alters the theme writes to
 * Theme::current(), calls refreshRows() to refill the widgets and then themeChanged() to update
 * the rule report and tell the rest of the program. A row or slider edited by the user skips the
 * refill, as it already shows its value. File commands also remember the folder they used.
 */
#include "gui/header/ThemeEditorComponent.h"

#include "core/SafeFileWriter.h"
#include "gui/foundation/ConfirmReplaceFiles.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
namespace
{
juce::Colour labelColour (qsCustomLookAndFeel* laf)
{
    return laf != nullptr ? laf->textColour : juce::Colour (0xFFBBBBBB);
}
} // namespace

// The names follow the numbering of the role colours, which the contrast rules use too; a number
// out of range gives an empty string.
const char* ThemeEditorComponent::roleName (int role)
{
    static const char* names[Theme::numColourRoles] = {"Background",
                                                       "Fill (accent)",
                                                       "Track",
                                                       "Randomizable",
                                                       "Text",
                                                       "Outline",
                                                       "Group title bar",
                                                       "Group title text",
                                                       "Group background",
                                                       "Button text",
                                                       "Graph line",
                                                       "Modulation",
                                                       "Parameter art",
                                                       "Graph grid",
                                                       "Visualizer left",
                                                       "Visualizer right",
                                                       "Tab background"};
    return juce::isPositiveAndBelow (role, Theme::numColourRoles) ? names[role] : "";
}

// The starting limits repeat the defaults of ContrastSettings as plain numbers, so the two are to
// be changed together.
ThemeEditorComponent::ThemeEditorComponent (qsCustomLookAndFeel* l, std::function<void()> changed)
    : minDeltaERow ("Min delta E", 45.0f, 0.0f, 100.0f, labelColour (l), 0.01),
      minContrastRow ("Min contrast", 1.6f, 1.0f, 5.0f, labelColour (l), 0.01),
      cornerRadiusRow ("Corner Radius", Theme::current().cornerRadius, 0.0f, 9.0f, labelColour (l), 1.0),
      laf (l), onThemeChanged (std::move (changed))
{
    const auto colours = Theme::current().getRoleColours();
    for (int role = 0; role < Theme::numColourRoles; ++role)
    {
        auto row = std::make_unique<ColourRow> (roleName (role), colours[(size_t)role], laf);
        row->onColourChanged = [this, role] (juce::Colour c)
        {
            // Read anew at each edit, because setRoleColours() takes the whole palette and a copy
            // kept from construction would undo the changes made to other roles since.
            auto current = Theme::current().getRoleColours();
            current[(size_t)role] = c;
            Theme::current().setRoleColours (current);
            themeChanged();
        };
        row->onFix = [this, role] { fixContrast (role, false); };
        addAndMakeVisible (*row);
        // Rows are added in role order, so a row's index is its role number; locks(),
        // refreshRows() and randomise() count on that.
        rows.push_back (std::move (row));
    }
    addAndMakeVisible (minDeltaERow);
    addAndMakeVisible (minContrastRow);

    cornerRadiusRow.onValueChanged = [this] (float radius)
    {
        Theme::current().cornerRadius = juce::jlimit (0.0f, 9.0f, radius);
        themeChanged();
    };
    addAndMakeVisible (cornerRadiusRow);
    const juce::String nestingTip =
        "How nested corners relate: a control, its randomize mark and the panel round them";
    cornerNestingLabel.setText ("Corner Nesting", juce::dontSendNotification);
    cornerNestingLabel.setJustificationType (juce::Justification::centredLeft);
    cornerNestingLabel.setColour (juce::Label::textColourId, labelColour (laf));
    cornerNestingLabel.setTooltip (nestingTip);
    // Ids start at 1 because a combo box uses 0 for no selection, so an id is the nesting value
    // plus 1: nesting 2, "grow outward", has id 3.
    cornerNestingBox.addItemList (
        {"one radius", "mark parallel", "grow outward", "shrink inward", "mark is reference"}, 1);
    // A value outside 0 to 4 has no item, so the nearest one is shown; the theme keeps its own
    // number.
    cornerNestingBox.setSelectedId (juce::jlimit (0, 4, Theme::current().cornerNesting) + 1,
                                    juce::dontSendNotification);
    cornerNestingBox.setTooltip (nestingTip);
    cornerNestingBox.onChange = [this]
    {
        const int id = cornerNestingBox.getSelectedId();
        if (id < 1)
            return;
        Theme::current().cornerNesting = id - 1;
        themeChanged();
    };
    addAndMakeVisible (cornerNestingLabel);
    addAndMakeVisible (cornerNestingBox);

    // -1 stands for all roles whose rows are marked randomizable.
    fixButton.onClick = [this] { fixContrast (-1, false); };
    randomButton.onClick = [this] { randomise(); };
    resetButton.onClick = [this] { resetTheme(); };
    storeButton.onClick = [this] { store(); };
    loadButton.onClick = [this] { chooseThemeToLoad(); };
    saveButton.onClick = [this] { chooseThemeToSave(); };
    previousButton.onClick = [this] { stepTheme (-1); };
    nextButton.onClick = [this] { stepTheme (1); };
    for (auto* c : std::initializer_list<juce::Component*>{
             &fixButton, &randomButton, &resetButton, &storeButton, &loadButton, &saveButton, &previousButton,
             &nextButton, &rulesToggle, &rulesLabel})
        addAndMakeVisible (*c);
    rulesLabel.setColour (juce::Label::textColourId, labelColour (laf));
    rulesLabel.setJustificationType (juce::Justification::centredLeft);
    // Set directly, since themeChanged() would tell the listeners of a change although nothing has
    // been edited.
    rulesLabel.setText (contrastReport (findContrastViolations (colours, contrastSettings (false))),
                        juce::dontSendNotification);
}

ThemeEditorComponent::~ThemeEditorComponent() = default;

ContrastSettings ThemeEditorComponent::contrastSettings (bool quantise) const
{
    return {minDeltaERow.value, minContrastRow.value, quantise};
}

// A general fix may touch just the roles whose row is marked randomizable. A role without a row
// counts as locked, which also keeps the index within rows.
RoleLocks ThemeEditorComponent::locks() const
{
    RoleLocks locked{};
    for (size_t i = 0; i < locked.size(); ++i)
        locked[i] = i >= rows.size() || !rows[i]->randomizable;
    return locked;
}

// Expects the theme to hold the new values already. It does not refill the rows, so callers that
// change colours behind them run refreshRows() first.
void ThemeEditorComponent::themeChanged()
{
    // The report follows every change of the palette, whatever made it.
    rulesLabel.setText (
        contrastReport (findContrastViolations (Theme::current().getRoleColours(), contrastSettings (false))),
        juce::dontSendNotification);
    if (onThemeChanged)
        onThemeChanged();
    Theme::current().notifyListeners();
    repaint();
}

void ThemeEditorComponent::refreshRows()
{
    const auto colours = Theme::current().getRoleColours();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Kept aside while the row is filled; otherwise setColour() could pass for a user's edit,
        // write the theme and run themeChanged() for each row.
        const auto saved = std::move (rows[i]->onColourChanged);
        rows[i]->setColour (colours[i]);
        rows[i]->onColourChanged = saved;
    }
    cornerRadiusRow.setValue (Theme::current().cornerRadius);
    cornerNestingBox.setSelectedId (juce::jlimit (0, 4, Theme::current().cornerNesting) + 1,
                                    juce::dontSendNotification);
}

// Repairs a copy of the palette and writes it back in one go. With quantise set, replacement
// colours are rounded to coarse steps. The rules that stay broken are not handled here;
// themeChanged() lists them in the label.
void ThemeEditorComponent::fixContrast (int onlyRole, bool quantise)
{
    auto colours = Theme::current().getRoleColours();
    auto locked = locks();
    // A single role replaces the locks entirely, so it can be changed even if its row is not
    // marked: for role 3, locked[3] is false and the other entries are true.
    if (onlyRole >= 0)
        for (size_t i = 0; i < locked.size(); ++i)
            locked[i] = (int)i != onlyRole;
    fixContrastViolations (colours, locked, contrastSettings (quantise));
    Theme::current().setRoleColours (colours);
    refreshRows();
    themeChanged();
}

void ThemeEditorComponent::randomise()
{
    thread_local juce::Random random;
    auto colours = Theme::current().getRoleColours();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->randomizable)
            colours[i] = ColourRow::randomOpaque (random);
    // Stored before the fix, because fixContrast() starts from the theme's palette.
    Theme::current().setRoleColours (colours);
    if (rulesToggle.getToggleState())
    {
        // fixContrast() refreshes and notifies itself, so returning here avoids a second round.
        fixContrast (-1, true);
        return;
    }
    refreshRows();
    themeChanged();
}

void ThemeEditorComponent::resetTheme()
{
    auto& theme = Theme::current();
    theme.resetToDefaults();
    // Comes after the reset, which would otherwise overwrite the built-in values.
    if (theme.builtInThemeJson.isNotEmpty())
        theme.parseJson (theme.builtInThemeJson);
    // Forgets the file, so themeFolder() falls back on the stored folder.
    theme.currentThemeFile = juce::File();
    refreshRows();
    themeChanged();
}

bool ThemeEditorComponent::store()
{
    const auto saved = Theme::current().saveAsDefault();
    if (saved.wasOk())
        return true;
    showWarningAlert ("Save Failed",
                      "The theme could not be written to \"theme.thm\": " + saved.getErrorMessage() + ".",
                      this);
    return false;
}

// The sum must match the strips cut in resized(): margins of 10, 24 for each role, four rows of
// 26, a gap of 8, two button rows of 30 and 24 for the report. With 17 roles at scale 1 that makes
// 624.
juce::Point<int> ThemeEditorComponent::getPreferredSize() const
{
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    return {(int)(480 * s), (int)((10 + Theme::numColourRoles * 24 + 4 * 26 + 8 + 2 * 30 + 24 + 10) * s)};
}

void ThemeEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (laf != nullptr ? laf->backgroundColour : juce::Colour (0xFF444444));
}

void ThemeEditorComponent::resized()
{
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    // Each length is cut to whole pixels by itself: at scale 1.25 a row and its gap take 27 + 2 =
    // 29, not 30. The strips can therefore end a little above the bottom margin.
    const auto len = [s] (int units) { return (int)(units * s); };
    auto area = getLocalBounds().reduced (len (10));
    for (auto& row : rows)
    {
        row->setBounds (area.removeFromTop (len (22)));
        area.removeFromTop (len (2));
    }
    for (auto* row : {&minDeltaERow, &minContrastRow, &cornerRadiusRow})
    {
        // Set before the bounds below, since SliderRow::resized() reads scale when it lays out the
        // label.
        row->scale = s;
        row->slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, len (50), len (20));
        if (laf != nullptr)
            row->label.setFont (laf->getScaledFont());
    }
    if (laf != nullptr)
    {
        rulesLabel.setFont (laf->getScaledFont());
        cornerNestingLabel.setFont (laf->getScaledFont());
    }
    minDeltaERow.setBounds (area.removeFromTop (len (26)));
    minContrastRow.setBounds (area.removeFromTop (len (26)));
    cornerRadiusRow.setBounds (area.removeFromTop (len (26)));
    auto nesting = area.removeFromTop (len (26));
    cornerNestingLabel.setBounds (nesting.removeFromLeft (juce::jmin (nesting.getWidth(), len (140))));
    cornerNestingBox.setBounds (nesting.withTrimmedLeft (len (2)).reduced (0, len (2)));
    area.removeFromTop (len (8));
    auto buttons = area.removeFromTop (len (30));
    for (auto* b : std::initializer_list<juce::Component*>{&fixButton, &randomButton, &rulesToggle,
                                                           &resetButton, &storeButton})
    {
        // Each button takes a step of 80 units, 72 and a gap of 8; five fill 400 of the 460 units
        // between the margins at the preferred width.
        b->setBounds (buttons.removeFromLeft (len (72)).reduced (len (2)));
        buttons.removeFromLeft (len (8));
    }
    auto files = area.removeFromTop (len (30));
    for (auto* b : {&loadButton, &saveButton})
    {
        b->setBounds (files.removeFromLeft (len (72)).reduced (len (2)));
        files.removeFromLeft (len (8));
    }
    for (auto* b : {&previousButton, &nextButton})
        b->setBounds (files.removeFromLeft (len (30)).reduced (len (2)));
    rulesLabel.setBounds (area.removeFromTop (len (24)));
}
//==============================================================================
juce::File ThemeEditorComponent::themeFolder() const
{
    // The folder of the current theme file comes first while that file exists, then the remembered
    // one; an empty File means neither is known.
    const auto& current = Theme::current().currentThemeFile;
    if (current.existsAsFile())
        return current.getParentDirectory();
    const auto stored = qs::SettingsManager::getInstance().getLastThemeDirectory();
    // A relative path is turned down first, as juce::File expects an absolute one.
    return stored.isNotEmpty() && juce::File::isAbsolutePath (stored) ? juce::File (stored) : juce::File();
}

// Runs after a load, save or step has succeeded, so a failed one leaves the remembered folder
// alone.
void ThemeEditorComponent::themeFileTaken (const juce::File& file)
{
    qs::SettingsManager::getInstance().setLastThemeDirectory (file.getParentDirectory());
    if (onFolderChanged)
        onFolderChanged (file.getParentDirectory());
}

void ThemeEditorComponent::chooseThemeToLoad()
{
    juce::Component::SafePointer<ThemeEditorComponent> safe (this);
    getDialogSeam().chooseFile (
        {"Load Theme", themeFolder(), "*.thm",
         juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles},
        [safe] (const juce::File& file)
        {
            // Nothing is loaded when the editor has been closed meanwhile or no file was chosen.
            if (safe != nullptr && file != juce::File())
                safe->loadThemeFile (file);
        });
}

void ThemeEditorComponent::chooseThemeToSave()
{
    juce::Component::SafePointer<ThemeEditorComponent> safe (this);
    getDialogSeam().chooseFile (
        {"Save Theme", themeFolder(), "*.thm",
         juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
             juce::FileBrowserComponent::warnAboutOverwriting},
        [safe] (const juce::File& chosen)
        {
            if (safe == nullptr || chosen == juce::File())
                return;
            // The dialog asked about the chosen name only; a corrected name asks again.
            const auto target = chosen.withFileExtension ("thm");
            // For "Dark.txt" the target is "Dark.thm". The editor can also go away during this
            // second question, hence the second check of the pointer.
            confirmReplaceFiles ({target.getFullPathName()}, chosen.getFullPathName(), safe.getComponent(),
                                 [safe, target]
                                 {
                                     if (safe != nullptr)
                                         safe->saveThemeFile (target);
                                 });
        });
}

// Widgets, listeners and the remembered folder are brought up to date after a successful load; a
// failure shows an alert and returns false before that.
bool ThemeEditorComponent::loadThemeFile (const juce::File& file)
{
    if (const auto loaded = Theme::current().loadFromFile (file); loaded.failed())
    {
        showWarningAlert ("Load Failed",
                          "Could not read the theme file " + file.getFileName() + ": " +
                              loaded.getErrorMessage() + ".",
                          this);
        return false;
    }
    refreshRows();
    themeChanged();
    themeFileTaken (file);
    return true;
}

bool ThemeEditorComponent::saveThemeFile (const juce::File& file)
{
    if (const auto written = qs::core::writeTextFileSafely (file, Theme::current().toJsonString());
        written.failed())
    {
        showWarningAlert ("Save Failed",
                          "Could not write the theme file " + file.getFileName() + ": " +
                              written.getErrorMessage() + ".",
                          this);
        return false;
    }
    // Follows the write, so a failed save does not become the current file. The colours are
    // unchanged, so nothing is refreshed or notified.
    Theme::current().currentThemeFile = file;
    themeFileTaken (file);
    return true;
}

bool ThemeEditorComponent::stepTheme (int direction)
{
    if (!Theme::current().stepThemeFile (direction))
        return false;
    refreshRows();
    themeChanged();
    themeFileTaken (Theme::current().currentThemeFile);
    return true;
}
} // namespace qs::gui
