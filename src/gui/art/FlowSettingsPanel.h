#pragma once

#include "gui/art/FlowSettingsFile.h"
#include "gui/foundation/ControlListViewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace qs::gui
{
// The panel's own rows (the flow-line, isoline and noise-field groups and the audio switch), the
// rows of one mode, and the rows shown for every mode (the finish).
enum class FlowRowGroup
{
    always,
    lines,
    isolines,
    field,
    mode
};

// The group of an entry of the panel's own list.
FlowRowGroup flowPanelGroupOf (const juce::String& id);

// What a chosen mode shows: the panel's groups it uses and the ids it describes.
struct FlowModeView
{
    int mode = 0;
    bool lines = false, isolines = false, field = false;
    std::set<juce::String> ids;
};

FlowModeView flowModeViewOf (const ArtSettings& settings, ArtModeSet& modes);

// Whether a row of that group, made for mode rowMode (-1 for none) with that id, shows while the
// view's mode is chosen. A mode row shared with an earlier mode (same id) shows for both.
bool flowRowShown (FlowRowGroup group, int rowMode, const juce::String& id, const FlowModeView& view);

struct FlowRowShape
{
    bool shown = false, heading = false, label = false;
};

struct FlowRowBounds
{
    juce::Rectangle<int> heading, label, control;
};

// Stacks the shown rows from the top of a list of that width at that UI scale; hidden rows take no
// room. Returns the height of the list.
int layoutFlowRows (const std::vector<FlowRowShape>& rows, int width, float scale,
                    std::vector<FlowRowBounds>& bounds);

// The art page's settings: the mode list, one control per entry of every mode (shown while that
// mode is chosen), the panel's own groups, the finish entries, and loading and saving flow files.
class FlowSettingsPanel : public juce::Component
{
public:
    FlowSettingsPanel (ArtSettings& settings, FinishSettings& finish, ArtModeSet& modes);
    ~FlowSettingsPanel() override;

    // Called after every change a control or a loaded file made.
    std::function<void()> onChange;

    // Reloads every control from the settings (after a file or a mouse operation changed them).
    void refreshFromSettings();
    void loadFlowFile();
    void saveFlowFile();

    juce::ComboBox& getModeList() noexcept { return modeList; }
    // The control of an entry, or null.
    juce::Component* findControl (const juce::String& id);
    int getContentHeight() const noexcept { return contentHeight; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    // The rows follow the UI scale of the look and feel the panel is shown with.
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

private:
    struct Row;
    void buildRows();
    void updateVisibility();
    void layoutRows();

    ArtSettings& settings;
    FinishSettings& finish;
    ArtModeSet& modes;
    std::vector<ArtParameterList> lists;
    ArtParameterList finishList{"finish"};
    std::vector<std::unique_ptr<Row>> rows;
    juce::ComboBox modeList;
    juce::TextButton loadButton{"Load..."}, saveButton{"Save..."};
    ControlListViewport viewport;
    juce::Component content;
    int contentHeight = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace qs::gui
