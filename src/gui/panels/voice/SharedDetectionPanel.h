#pragma once

#include "gui/panels/PanelTable.h"

namespace qs::gui
{
// A voice panel of the Input page, which leaves detection (and key and scale) to the pitch
// detection panel: Panel (look and feel), useSharedDetection, then the steps of makeEffectPanel.
template <typename Panel, typename Effect>
std::unique_ptr<RandomizableEffectComponent> makeSharedDetectionPanel (const PanelContext& context,
                                                                       const PanelRow& row)
{
    auto panel = std::make_unique<Panel> (context.lookAndFeel);
    panel->useSharedDetection();
    panel->setGroupName (row.group);
    auto* effect =
        context.services.effectAt ? dynamic_cast<Effect*> (context.services.effectAt (row.name)) : nullptr;
    if (context.services.parameters != nullptr)
        panel->attachToState (effect, context.services.parameters, juce::String (row.prefix));
    panel->applyTextBoxStyle();
    return panel;
}
} // namespace qs::gui
