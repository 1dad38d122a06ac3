#pragma once

#include "gui/art/FlowSettingsFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qs::gui
{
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
    juce::Viewport viewport;
    juce::Component content;
    int contentHeight = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace qs::gui
