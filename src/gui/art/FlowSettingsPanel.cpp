#include "gui/art/FlowSettingsPanel.h"

#include "gui/art/FinishEffect.h"
#include "gui/foundation/DialogSeam.h"

namespace qs::gui
{
namespace
{
enum class Group
{
    always,
    lines,
    isolines,
    field,
    mode
};

Group panelGroupOf (const juce::String& id)
{
    if (id.startsWith ("isoline"))
        return Group::isolines;
    if (id == "noiseType" || id == "noiseVisualization" || id.startsWith ("pivot"))
        return Group::field;
    if (id == "audioAnalysis")
        return Group::always;
    return Group::lines;
}

constexpr int rowHeight = 24, headingHeight = 22;
} // namespace

struct FlowSettingsPanel::Row
{
    ArtParameter* entry = nullptr;
    Group group = Group::always;
    int modeIndex = -1;
    std::unique_ptr<juce::Label> heading, label;
    std::unique_ptr<juce::Component> control;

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
    for (int i = 0; i < ArtMode::kNumModes; ++i)
        modeList.addItem (getArtModeDisplayName (i), i + 1);
    modeList.setTooltip ("What the art is made of");
    modeList.onChange = [this]
    {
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
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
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
    lists = collectFlowSettingLists (settings, modes);
    describeFinishParameters (finish, finishList);
    const auto addList = [this] (ArtParameterList& list, int modeIndex, bool panelOwn)
    {
        for (auto& entry : list.entries())
        {
            auto row = std::make_unique<Row>();
            row->entry = &entry;
            row->modeIndex = modeIndex;
            row->group = panelOwn ? panelGroupOf (entry.id) : (modeIndex >= 0 ? Group::mode : Group::always);
            if (entry.section.isNotEmpty())
            {
                row->heading = std::make_unique<juce::Label> (juce::String(), entry.section);
                row->heading->setFont (juce::Font (14.0f, juce::Font::bold));
                if (entry.section.startsWith ("Audio"))
                    row->heading->setColour (juce::Label::textColourId, juce::Colour (0xFF7FC8FF));
                content.addChildComponent (*row->heading);
            }
            auto* e = &entry;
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
                slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 64, rowHeight - 4);
                slider->onValueChange = [this, e, s = slider.get()]
                {
                    e->setValue (s->getValue());
                    if (onChange)
                        onChange();
                };
                row->label = std::make_unique<juce::Label> (juce::String(), entry.name);
                row->control = std::move (slider);
            }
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
    for (size_t i = 1; i < lists.size(); ++i)
        addList (lists[i], (int)i - 1, false);
    addList (finishList, -1, false);
}

juce::Component* FlowSettingsPanel::findControl (const juce::String& id)
{
    for (auto& row : rows)
        if (row->entry->id == id)
            return row->control.get();
    return nullptr;
}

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
    // An entry shared with an earlier mode (same id) shows for every mode that describes it.
    const auto sharedWith = [this] (const juce::String& id, int mode)
    {
        auto copy = settings;
        ArtParameterList list (modes[(size_t)mode]->getParameterPrefix());
        modes[(size_t)mode]->describeParameters (copy, list);
        return list.find (id) != nullptr;
    };
    const int mode = juce::jlimit (0, ArtMode::kNumModes - 1, settings.mode);
    const auto& active = *modes[(size_t)mode];
    for (auto& row : rows)
    {
        bool visible = true, enabled = true;
        switch (row->group)
        {
        case Group::lines:
            enabled = active.usesLineSettings();
            break;
        case Group::isolines:
            enabled = active.usesIsolineSettings();
            break;
        case Group::field:
            enabled = active.usesFieldSettings();
            break;
        case Group::mode:
            visible = row->modeIndex == mode || sharedWith (row->entry->id, mode);
            break;
        case Group::always:
            break;
        }
        for (auto* c :
             {(juce::Component*)row->heading.get(), (juce::Component*)row->label.get(), row->control.get()})
            if (c != nullptr)
            {
                c->setVisible (visible);
                c->setEnabled (enabled);
            }
    }
    layoutRows();
}

void FlowSettingsPanel::layoutRows()
{
    const int width = juce::jmax (200, viewport.getMaximumVisibleWidth());
    int y = 4;
    for (auto& row : rows)
    {
        if (!row->control->isVisible())
            continue;
        if (row->heading != nullptr)
        {
            row->heading->setBounds (4, y + 4, width - 8, headingHeight - 4);
            y += headingHeight;
        }
        if (row->label != nullptr)
        {
            row->label->setBounds (4, y, width * 2 / 5 - 4, rowHeight);
            row->control->setBounds (width * 2 / 5, y + 1, width * 3 / 5 - 6, rowHeight - 2);
        }
        else
            row->control->setBounds (4, y + 1, width - 10, rowHeight - 2);
        y += rowHeight;
    }
    contentHeight = y + 4;
    content.setSize (width, contentHeight);
}

void FlowSettingsPanel::resized()
{
    auto area = getLocalBounds().reduced (4);
    auto top = area.removeFromTop (26);
    saveButton.setBounds (top.removeFromRight (70));
    top.removeFromRight (4);
    loadButton.setBounds (top.removeFromRight (70));
    top.removeFromRight (4);
    modeList.setBounds (top);
    area.removeFromTop (4);
    viewport.setBounds (area);
    layoutRows();
}

void FlowSettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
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
                                    if (!*alive || file == juce::File())
                                        return;
                                    const auto result = readFlowSettingsFile (file, settings, modes);
                                    if (result.failed())
                                    {
                                        showWarningAlert ("Load Flow Settings", result.getErrorMessage(),
                                                          this);
                                        return;
                                    }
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
                                    const auto file = chosen.withFileExtension ("flow");
                                    const auto result = writeFlowSettingsFile (file, settings, modes);
                                    if (result.failed())
                                        showWarningAlert ("Save Flow Settings", result.getErrorMessage(),
                                                          this);
                                });
}
} // namespace qs::gui
