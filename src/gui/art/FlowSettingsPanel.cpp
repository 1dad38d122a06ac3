/*
 * Shows the art settings as a scrolling column of controls, one row for each parameter, under a
 * mode list and the load and save buttons. buildRows makes the rows once from the parameter lists,
 * and each control writes its entry and then calls onChange. A change of mode, or settings loaded
 * from a file, goes through updateVisibility, which picks the rows to show and then has layoutRows
 * place them. The grouping, visibility and layout rules are free functions that need no panel.
 */
#include "gui/art/FlowSettingsPanel.h"

#include "gui/art/FinishEffect.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs::gui
{
namespace
{
// In unscaled units; layoutFlowRows multiplies them by the interface scale.
constexpr int rowHeight = 24, headingHeight = 22;

// Gives 1 under any other look and feel, and at least 0.5 otherwise: a uiScale of 0.2 counts as
// 0.5, so rows cannot shrink to nothing.
float uiScaleOf (juce::Component& component)
{
    auto* laf = dynamic_cast<qsCustomLookAndFeel*> (&component.getLookAndFeel());
    return laf != nullptr ? juce::jmax (0.5f, laf->uiScale) : 1.0f;
}
} // namespace

// Sorts the panel's own entries by id: "isolineCount" goes to isolines, "pivotX" to field, and
// "lineCount", which matches no test, falls through to lines. A new id that matches nothing is
// therefore shown with the flow lines.
FlowRowGroup flowPanelGroupOf (const juce::String& id)
{
    if (id.startsWith ("isoline"))
        return FlowRowGroup::isolines;
    if (id == "noiseType" || id == "noiseVisualization" || id.startsWith ("pivot"))
        return FlowRowGroup::field;
    if (id == "audioAnalysis")
        return FlowRowGroup::always;
    return FlowRowGroup::lines;
}

FlowModeView flowModeViewOf (const ArtSettings& settings, ArtModeSet& modes)
{
    FlowModeView view;
    view.mode = juce::jlimit (0, ArtMode::kNumModes - 1, settings.mode);
    // The clamped index is safe to use only while the set holds a mode for each index below
    // kNumModes.
    auto& active = *modes[(size_t)view.mode];
    view.lines = active.usesLineSettings();
    view.isolines = active.usesIsolineSettings();
    view.field = active.usesFieldSettings();
    // Describing needs settings it can bind to, but only the ids are kept, so a local copy will
    // do. The list gets the same prefix as in collectFlowSettingLists, which makes the ids
    // comparable with those of the rows.
    auto copy = settings;
    ArtParameterList list (active.getParameterPrefix());
    active.describeParameters (copy, list);
    for (const auto& entry : list.entries())
        view.ids.insert (entry.id);
    return view;
}

bool flowRowShown (FlowRowGroup group, int rowMode, const juce::String& id, const FlowModeView& view)
{
    switch (group)
    {
    case FlowRowGroup::lines:
        return view.lines;
    case FlowRowGroup::isolines:
        return view.isolines;
    case FlowRowGroup::field:
        return view.field;
    case FlowRowGroup::mode:
        // An id shared by several modes has one row, owned by the first. If modes 2 and 5 share an
        // id, the row has rowMode 2; in mode 5 the first test fails and the id set still shows it.
        return rowMode == view.mode || view.ids.count (id) > 0;
    case FlowRowGroup::always:
        break;
    }
    return true;
}

// Stacks the shown rows from the top and returns the total height. At scale 1 and width 380, a
// single row with heading and label has its heading at y 8, 18 high, its label at x 4, y 26, 148
// wide, and its control at x 152, y 27, 222 wide; the result is 54.
int layoutFlowRows (const std::vector<FlowRowShape>& rows, int width, float scale,
                    std::vector<FlowRowBounds>& bounds)
{
    const auto len = [scale] (int units) { return juce::roundToInt ((float)units * scale); };
    const int row = len (rowHeight), heading = len (headingHeight), pad = len (4), gap = len (1);
    // Hidden rows keep empty bounds and take no height, so bounds[i] still belongs to rows[i].
    bounds.assign (rows.size(), {});
    int y = pad;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (!rows[i].shown)
            continue;
        auto& b = bounds[i];
        if (rows[i].heading)
        {
            // The padding above the heading is taken out of its height, so it ends exactly where
            // the row begins.
            b.heading = {pad, y + pad, width - 2 * pad, heading - pad};
            y += heading;
        }
        if (rows[i].label)
        {
            b.label = {pad, y, width * 2 / 5 - pad, row};
            // Labelled and unlabelled controls end at the same right edge, 6 units from the side:
            // at width 380, 152 + 222 and 4 + 370 both give 374.
            b.control = {width * 2 / 5, y + gap, width * 3 / 5 - len (6), row - 2 * gap};
        }
        else
            b.control = {pad, y + gap, width - len (10), row - 2 * gap};
        y += row;
    }
    return y + pad;
}

struct FlowSettingsPanel::Row
{
    // Points into lists or finishList, which must not be rebuilt or resized while rows exist.
    ArtParameter* entry = nullptr;
    FlowRowGroup group = FlowRowGroup::always;
    // The mode whose list the entry came from, or -1 for the panel's own and the finish entries.
    int modeIndex = -1;
    std::unique_ptr<juce::Label> heading, label;
    bool audioHeading = false;
    std::unique_ptr<juce::Component> control;

    // Copies the entry's value into its control. No notification is sent, so loading does not
    // count as an edit and onChange stays silent.
    void load()
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (control.get()))
            slider->setValue (entry->getValue(), juce::dontSendNotification);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (control.get()))
            box->setSelectedId ((int)entry->getValue() + 1, juce::dontSendNotification);
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (control.get()))
            toggle->setToggleState (entry->getValue() >= 0.5, juce::dontSendNotification);
    }
};

FlowSettingsPanel::FlowSettingsPanel (ArtSettings& settingsToEdit, FinishSettings& finishToEdit,
                                      ArtModeSet& modeSet)
    : settings (settingsToEdit), finish (finishToEdit), modes (modeSet)
{
    // Item ids start at 1 because a ComboBox uses id 0 for "nothing selected".
    for (int i = 0; i < ArtMode::kNumModes; ++i)
        modeList.addItem (getArtModeDisplayName (i), i + 1);
    modeList.setTooltip ("What the art is made of");
    modeList.onChange = [this]
    {
        // With nothing selected this is -1 before the clamp, which makes it mode 0.
        settings.mode = juce::jlimit (0, ArtMode::kNumModes - 1, modeList.getSelectedId() - 1);
        updateVisibility();
        if (onChange)
            onChange();
    };
    loadButton.onClick = [this] { loadFlowFile(); };
    saveButton.onClick = [this] { saveFlowFile(); };
    addAndMakeVisible (modeList);
    addAndMakeVisible (loadButton);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (viewport);
    // false leaves ownership with the panel: content is a member, and the viewport must not delete
    // it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    // The rows must exist before their values are loaded and before setSize leads to a layout.
    buildRows();
    refreshFromSettings();
    setSize (380, 600);
}

FlowSettingsPanel::~FlowSettingsPanel()
{
    *alive = false;
}

void FlowSettingsPanel::buildRows()
{
    // The lists are complete before any row is made, because rows and control callbacks keep plain
    // pointers to the entries.
    lists = collectFlowSettingLists (settings, modes);
    describeFinishParameters (finish, finishList);
    const auto addList = [this] (ArtParameterList& list, int modeIndex, bool panelOwn)
    {
        for (auto& entry : list.entries())
        {
            auto row = std::make_unique<Row>();
            row->entry = &entry;
            row->modeIndex = modeIndex;
            // A mode's entry shows with its mode. Finish entries come with modeIndex -1 and are
            // always shown.
            row->group = panelOwn ? flowPanelGroupOf (entry.id)
                                  : (modeIndex >= 0 ? FlowRowGroup::mode : FlowRowGroup::always);
            if (entry.section.isNotEmpty())
            {
                row->heading = std::make_unique<juce::Label> (juce::String(), entry.section);
                row->audioHeading = entry.section.startsWith ("Audio");
                // Added hidden, like the label and control; updateVisibility decides later what
                // appears.
                content.addChildComponent (*row->heading);
            }
            auto* e = &entry;
            // The kind of target picks the control: a bool gets a toggle, an integer with named
            // choices a drop-down list, and everything else a slider.
            if (entry.boolTarget != nullptr)
            {
                auto toggle = std::make_unique<juce::ToggleButton> (entry.name + ":");
                toggle->onClick = [this, e, t = toggle.get()]
                {
                    e->setValue (t->getToggleState() ? 1.0 : 0.0);
                    if (onChange)
                        onChange();
                };
                row->control = std::move (toggle);
            }
            else if (entry.intTarget != nullptr && !entry.choices.isEmpty())
            {
                auto box = std::make_unique<juce::ComboBox>();
                box->addItemList (entry.choices, 1);
                box->onChange = [this, e, b = box.get()]
                {
                    // The ids were numbered from 1 and the values from 0, so the third choice, id
                    // 3, stores 2.
                    e->setValue (b->getSelectedId() - 1);
                    if (onChange)
                        onChange();
                };
                row->label = std::make_unique<juce::Label> (juce::String(), entry.name + ":");
                row->control = std::move (box);
            }
            else
            {
                auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal,
                                                              juce::Slider::TextBoxRight);
                slider->setRange (entry.min, entry.max, entry.step);
                slider->onValueChange = [this, e, s = slider.get()]
                {
                    e->setValue (s->getValue());
                    if (onChange)
                        onChange();
                };
                row->label = std::make_unique<juce::Label> (juce::String(), entry.name);
                row->control = std::move (slider);
            }
            // The control is held as a plain Component, so the cast is needed to reach its
            // tooltip.
            if (entry.description.isNotEmpty())
                if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (row->control.get()))
                    tip->setTooltip (entry.description);
            if (row->label != nullptr)
                content.addChildComponent (*row->label);
            content.addChildComponent (*row->control);
            rows.push_back (std::move (row));
        }
    };
    addList (lists[0], -1, true);
    // The panel's list comes first, so lists[3] belongs to mode 2.
    for (size_t i = 1; i < lists.size(); ++i)
        addList (lists[i], (int)i - 1, false);
    addList (finishList, -1, false);
}

// Finds hidden rows too, and gives null for an unknown id. The control stays owned by its row.
juce::Component* FlowSettingsPanel::findControl (const juce::String& id)
{
    for (auto& row : rows)
        if (row->entry->id == id)
            return row->control.get();
    return nullptr;
}

// To be called when the settings were changed other than through the controls. It does not call
// onChange; the caller does that if needed.
void FlowSettingsPanel::refreshFromSettings()
{
    modeList.setSelectedId (juce::jlimit (0, ArtMode::kNumModes - 1, settings.mode) + 1,
                            juce::dontSendNotification);
    for (auto& row : rows)
        row->load();
    updateVisibility();
}

void FlowSettingsPanel::updateVisibility()
{
    // Only the chosen mode's rows show, and of the panel's own groups only those the mode uses.
    const auto view = flowModeViewOf (settings, modes);
    for (auto& row : rows)
    {
        const bool shown = flowRowShown (row->group, row->modeIndex, row->entry->id, view);
        // Headings exist only on rows that open a section, and toggles carry their own text in
        // place of a label, so either pointer can be null.
        for (auto* c :
             {(juce::Component*)row->heading.get(), (juce::Component*)row->label.get(), row->control.get()})
            if (c != nullptr)
            {
                c->setVisible (shown);
                c->setEnabled (shown);
            }
    }
    // Has to come last, since layoutRows reads each control's visible flag.
    layoutRows();
}

void FlowSettingsPanel::layoutRows()
{
    const float scale = uiScaleOf (*this);
    // The column never gets narrower than 200 scaled units, even before the viewport has a size.
    const int width = juce::jmax (juce::roundToInt (200 * scale), viewport.getMaximumVisibleWidth());
    std::vector<FlowRowShape> shapes;
    shapes.reserve (rows.size());
    // isVisible() is the control's own flag, so this also works while the panel is not yet on
    // screen.
    for (auto& row : rows)
        shapes.push_back ({row->control->isVisible(), row->heading != nullptr, row->label != nullptr});
    std::vector<FlowRowBounds> bounds;
    contentHeight = layoutFlowRows (shapes, width, scale, bounds);
    const auto font = juce::Font (14.0f * scale, juce::Font::bold), labelFont = juce::Font (15.0f * scale);
    auto* laf = dynamic_cast<qsCustomLookAndFeel*> (&getLookAndFeel());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        if (!shapes[i].shown)
            continue;
        if (row.heading != nullptr)
        {
            // What the sound drives stands out in the theme's modulation colour, which its rules
            // keep readable on the background.
            if (row.audioHeading && laf != nullptr)
                row.heading->setColour (juce::Label::textColourId, laf->modulationColour);
            row.heading->setFont (font);
            row.heading->setBounds (bounds[i].heading);
        }
        if (row.label != nullptr)
        {
            row.label->setFont (labelFont);
            row.label->setBounds (bounds[i].label);
        }
        // The value box is sized by hand, so it has to follow the scale on each layout.
        if (auto* slider = dynamic_cast<juce::Slider*> (row.control.get()))
            slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, juce::roundToInt (64 * scale),
                                     bounds[i].control.getHeight() - juce::roundToInt (2 * scale));
        row.control->setBounds (bounds[i].control);
    }
    content.setSize (width, contentHeight);
}

void FlowSettingsPanel::resized()
{
    const float scale = uiScaleOf (*this);
    const auto len = [scale] (int units) { return juce::roundToInt ((float)units * scale); };
    auto area = getLocalBounds().reduced (len (4));
    auto top = area.removeFromTop (len (26));
    // Cut from the right, so the mode list gets what remains: at scale 1 and width 380, the 372
    // inside the margin less 148 for buttons and gaps leaves 224.
    saveButton.setBounds (top.removeFromRight (len (70)));
    top.removeFromRight (len (4));
    loadButton.setBounds (top.removeFromRight (len (70)));
    top.removeFromRight (len (4));
    modeList.setBounds (top);
    area.removeFromTop (len (4));
    viewport.setBounds (area);
    layoutRows();
}

void FlowSettingsPanel::lookAndFeelChanged()
{
    // The scale comes from the look and feel, so everything is placed again even though the size
    // is the same.
    resized();
}

void FlowSettingsPanel::parentHierarchyChanged()
{
    // A component without a look and feel of its own takes its parent's, so the scale can change
    // when the panel is added to a window.
    resized();
}

void FlowSettingsPanel::paint (juce::Graphics& g)
{
    // The theme's background, as under every other window's text: the framework's window colour
    // is no theme colour and leaves the theme's text unreadable.
    auto* laf = dynamic_cast<qsCustomLookAndFeel*> (&getLookAndFeel());
    g.fillAll (laf != nullptr ? laf->backgroundColour
                              : getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void FlowSettingsPanel::loadFlowFile()
{
    FileChooserRequest request{"Load Flow Settings",
                               {},
                               "*.flow",
                               juce::FileBrowserComponent::openMode |
                                   juce::FileBrowserComponent::canSelectFiles};
    getDialogSeam().chooseFile (request,
                                [this, alive = alive] (const juce::File& file)
                                {
                                    // The flag is tested before any member is touched. An empty
                                    // File means that nothing was chosen.
                                    if (!*alive || file == juce::File())
                                        return;
                                    const auto result = readFlowSettingsFile (file, settings, modes);
                                    if (result.failed())
                                    {
                                        showWarningAlert ("Load Flow Settings", result.getErrorMessage(),
                                                          this);
                                        // A failed read leaves the settings alone, so the controls
                                        // still match them.
                                        return;
                                    }
                                    // The controls are updated before onChange, so a listener
                                    // finds the panel and the settings in agreement.
                                    refreshFromSettings();
                                    if (onChange)
                                        onChange();
                                });
}

void FlowSettingsPanel::saveFlowFile()
{
    FileChooserRequest request{"Save Flow Settings",
                               {},
                               "*.flow",
                               juce::FileBrowserComponent::saveMode |
                                   juce::FileBrowserComponent::canSelectFiles |
                                   juce::FileBrowserComponent::warnAboutOverwriting};
    getDialogSeam().chooseFile (request,
                                [this, alive = alive] (const juce::File& chosen)
                                {
                                    if (!*alive || chosen == juce::File())
                                        return;
                                    // Both "waves" and "waves.txt" become "waves.flow", which the
                                    // load dialog's filter will list.
                                    const auto file = chosen.withFileExtension ("flow");
                                    const auto result = writeFlowSettingsFile (file, settings, modes);
                                    if (result.failed())
                                        showWarningAlert ("Save Flow Settings", result.getErrorMessage(),
                                                          this);
                                });
}
} // namespace qs::gui
