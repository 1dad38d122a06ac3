#pragma once

#include "gui/panels/framework/HostContextMenuHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class qsCustomLookAndFeel;
class qsRandomizationController;
class qsRandomizationManager;

namespace qs::modulation
{
class qsModulationManager;
}

namespace qs::gui
{
class ControlBinding;

// The base of every effect panel: the page group, the randomisation and modulation services, the
// host context-menu callback and the controls shown as inactive.
//
// The pages drive every panel the same way: construct (look and feel), setGroupName, attachToState
// (effect, tree, prefix; each panel's own), applyTextBoxStyle; when all panels exist, attach
// (randomisation manager, controller); when the page is first shown, setModulationManager and the
// host context-menu callback through propagateHostContextMenu.
class RandomizableEffectComponent : public juce::Component, public HostContextMenuHost
{
public:
    RandomizableEffectComponent();
    ~RandomizableEffectComponent() override;

    // Randomises the panel's own key at amount 1; nothing without a controller.
    virtual void randomise() {}
    // Every control to its parameter's default, with notification, so that the parameters follow.
    virtual void refreshFromParameters() {}
    // The groups the panel's controls are registered under (usually {"global", key} through withOwnGroup).
    virtual juce::StringArray getRandomisationGroups() const { return {}; }
    // The enable switch's state; panels without one stay on.
    virtual bool isEffectEnabled() const { return true; }
    virtual void attach (qsRandomizationManager* manager, qsRandomizationController* controller);
    // The value boxes of the panel's knobs, set only where they differ.
    virtual void applyTextBoxStyle() {}
    virtual void setModulationManager (qs::modulation::qsModulationManager* manager);
    // The panel's control table as bound; null for a panel that keeps none.
    virtual const ControlBinding* getControlBinding() const { return nullptr; }
    // True for the framework's stand-in of a panel that is not built yet.
    virtual bool isStandIn() const { return false; }

    // The same as refreshFromParameters (the name the editor uses after an Initialize).
    void resetControlsToDefaults() { refreshFromParameters(); }

    void setHostContextMenuCallback (HostContextMenuCallback callback) override;
    const HostContextMenuCallback& getHostContextMenuCallback() const noexcept
    {
        return hostContextMenuCallback;
    }

    // The page group ("input", "pre", "tone", "post"); set before any other call.
    void setGroupName (const juce::String& name) { groupName = name; }
    const juce::String& getGroupName() const noexcept { return groupName; }

    // The list with the page group appended, unless the group is empty or already there.
    juce::StringArray withOwnGroup (juce::StringArray groups) const;

    // An inactive control joins the dimmed list once, an active one leaves it; the control's area
    // is repainted only when the list changed.
    void setControlActive (juce::Component& control, bool active);
    const std::vector<juce::Component*>& getDimmedControls() const noexcept { return dimmedControls; }
    // Veils every visible dimmed control; panels call it at the end of paintOverChildren while
    // their effect is on.
    void paintDimmedControls (juce::Graphics& g, const qsCustomLookAndFeel& laf) const;

    qsRandomizationManager* getRandomizationManager() const noexcept { return randomizationManager; }
    qsRandomizationController* getRandomizationController() const noexcept { return randomizationController; }
    qs::modulation::qsModulationManager* getModulationManager() const noexcept { return modulationManager; }

    // A second slot the editor fills on some panels (its call-out overlay); the base never calls it.
    std::function<void()> editorCallback;

protected:
    qsRandomizationManager* randomizationManager = nullptr;
    qsRandomizationController* randomizationController = nullptr;
    qs::modulation::qsModulationManager* modulationManager = nullptr;
    HostContextMenuCallback hostContextMenuCallback;
    juce::String groupName;
    std::vector<juce::Component*> dimmedControls;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomizableEffectComponent)
};
} // namespace qs::gui
