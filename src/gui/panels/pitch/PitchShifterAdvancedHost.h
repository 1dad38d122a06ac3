#pragma once

#include "gui/panels/framework/HostContextMenuHost.h"

#include "gui/panels/framework/qsExpandablePanelHost.h"
#include <juce_audio_processors/juce_audio_processors.h>

class qsCustomLookAndFeel;
class qsRandomizationController;
class qsRandomizationManager;

namespace qs::dsp
{
class PitchShifter;
}

namespace qs::gui
{
// What the pitch shifter's panel does with its advanced panel: the "Advanced settings" click
// opens or closes it, a change of algorithm while it is open replaces it by one for the new
// algorithm, and the enable switch veils it while the effect is off. Owned by that panel.
class PitchShifterAdvancedHost
{
public:
    PitchShifterAdvancedHost (juce::Component& ownerPanel, qsCustomLookAndFeel* lookAndFeelToUse,
                              juce::ComboBox& algorithmBox, juce::Button& enableSwitch);
    ~PitchShifterAdvancedHost();

    struct Services
    {
        qs::dsp::PitchShifter* effect = nullptr;
        juce::AudioProcessorValueTreeState* tree = nullptr;
        qsRandomizationManager* manager = nullptr;
        qsRandomizationController* controller = nullptr;
        juce::String pageGroup;
        HostContextMenuCallback hostContextMenu;
    };
    void setServices (Services newServices) { services = std::move (newServices); }

    // The "Advanced settings" click; nothing without an effect and a tree.
    void toggleAdvancedPanel();
    // The algorithm box's change: an open panel is replaced at once.
    void algorithmChanged();
    // The enable switch's click: an open panel shows the disabled veil while the effect is off.
    void enableSwitchClicked();

    qs::qsExpandablePanelHost& getHost() noexcept { return host; }

private:
    juce::ComboBox& algorithm;
    juce::Button& enable;
    qsCustomLookAndFeel* laf;
    Services services;
    qs::qsExpandablePanelHost host;
};
} // namespace qs::gui
