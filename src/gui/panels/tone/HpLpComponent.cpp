#include "gui/panels/tone/HpLpComponent.h"

#include "dsp/dynamics_eq/HpLpFilter.h"
#include "gui/panels/PanelTable.h"
#include "modulation/qsRandomizationController.h"

namespace qs::gui
{
HpLpComponent::HpLpComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "filter", "Enable/disable HP/LP filter", widthUnits),
      filterControl (lookAndFeelToUse, 1)
{
    // The mid band binds with the rest, so it is on before the table is read.
    filterControl.enableMidSection();
    finishConstruction();
}

HpLpComponent::~HpLpComponent()
{
    releaseBindings();
}

std::vector<ControlRow> HpLpComponent::getControlTable()
{
    auto section = ControlRow::filterSection (filterControl);
    section.name = "filter section";
    return {section};
}

juce::StringArray HpLpComponent::attachToState (qs::dsp::HpLpFilter* filterToShow,
                                                juce::AudioProcessorValueTreeState* state,
                                                const juce::String& idPrefix)
{
    filter = filterToShow;
    return bindEffect (filterToShow, state, idPrefix);
}

void HpLpComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (manager == nullptr || controller == nullptr)
        return;
    strip.setController (controller);
    // The filter's controls also answer the chain-wide "effects" key; the switch does not.
    if (tree != nullptr)
        binding.attachRandomisation (*manager, *controller,
                                     withOwnGroup ({"global", "effects", getGroupKey()}),
                                     withOwnGroup ({"global"}));
    strip.groupKeys = {getGroupKey()};
    strip.refreshScope();
}

void HpLpComponent::layoutControls (Scaled s)
{
    const auto section = qs::HpLpControl::layoutBounds (laf, filterControl.hasMidSection(), 1);
    // The input meter stands over the dial's empty left edge: the pages give the panel 163 units.
    filterControl.setBounds (s (5.0f), s (40.0f), section.getWidth(), section.getHeight());
}

std::unique_ptr<RandomizableEffectComponent> makeToneFilterPanel (const PanelContext& context,
                                                                  const PanelRow& row)
{
    auto panel = makeEffectPanel<HpLpComponent, qs::dsp::HpLpFilter> (context, row);
    panel->setSize (panel->getWidth(), Scaled (context.lookAndFeel) ((float)HpLpComponent::toneHeightUnits));
    return panel;
}
} // namespace qs::gui
