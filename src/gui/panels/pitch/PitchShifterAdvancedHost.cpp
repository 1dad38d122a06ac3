/*
 * Opens, closes and replaces the advanced panel, building a new one from the current services and
 * algorithm at each opening and handing its ownership to the expandable host.
 */
#include "gui/panels/pitch/PitchShifterAdvancedHost.h"

#include "gui/panels/pitch/PitchShifterAdvancedPanel.h"

namespace qs::gui
{
PitchShifterAdvancedHost::PitchShifterAdvancedHost (juce::Component& ownerPanel,
                                                    qsCustomLookAndFeel* lookAndFeelToUse,
                                                    juce::ComboBox& algorithmBox, juce::Button& enableSwitch)
    : algorithm (algorithmBox), enable (enableSwitch), laf (lookAndFeelToUse),
      host (ownerPanel, lookAndFeelToUse, qs::qsExpandablePanelHost::beside)
{
}

PitchShifterAdvancedHost::~PitchShifterAdvancedHost()
{
    host.closeNow();
}

void PitchShifterAdvancedHost::toggleAdvancedPanel()
{
    if (services.effect == nullptr || services.tree == nullptr)
        return;
    // A host that is still closing counts as closed, so a click then opens a new panel.
    // algorithmChanged() relies on this.
    if (host.getContent() != nullptr && !host.isClosing())
    {
        host.collapse();
        return;
    }
    auto panel = std::make_unique<PitchShifterAdvancedPanel> (laf);
    // Box ids count from 1 and algorithm indices from 0, so id 2 becomes index 1, the smooth
    // engine. The tree has to be attached before attachRandomisation(), which registers nothing
    // without it.
    panel->attachToState (services.effect, services.tree, algorithm.getSelectedId() - 1);
    panel->xfade.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    panel->attachRandomisation (services.manager, services.controller, services.pageGroup);
    if (services.hostContextMenu)
        panel->setHostContextMenuCallback (services.hostContextMenu);
    host.toggle (std::move (panel));
    host.setConnectionHighlighted (!enable.getToggleState());
}

void PitchShifterAdvancedHost::algorithmChanged()
{
    if (host.getContent() == nullptr || host.isClosing())
        return;
    // The host is closing now, so the toggle replaces the old panel at once.
    host.collapse();
    toggleAdvancedPanel();
}

void PitchShifterAdvancedHost::enableSwitchClicked()
{
    // Highlighted is the reverse of the switch: true while the effect is off.
    host.setConnectionHighlighted (!enable.getToggleState());
}
} // namespace qs::gui
