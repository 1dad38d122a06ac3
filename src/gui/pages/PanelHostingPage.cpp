/*
 * Carries the shared life cycle of the tab pages: attach reaches the processor through the
 * context's parameter tree, and createPanels fills in the managers before the derived page builds.
 * The flag panelsBuilt makes the build happen once and gates refresh. Calls that must reach the
 * hosted panels go through getAllPanels, so a derived page only has to list them.
 */
#include "gui/pages/PanelHostingPage.h"

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "processor/QsEffectAudioProcessor.h"

namespace qs::gui
{
QsEffectAudioProcessor* processorOf (const PanelContext& context)
{
    if (context.services.parameters == nullptr)
        return nullptr;
    // The tree's processor is cast down; another processor type gives null, and attach then leaves
    // the page unbuilt.
    return dynamic_cast<QsEffectAudioProcessor*> (&context.services.parameters->processor);
}

PanelHostingPage::PanelHostingPage (const PanelContext& contextToUse, const char* group)
    : context (contextToUse), laf (contextToUse.lookAndFeel)
{
    setGroupName (group);
    setLookAndFeel (laf);
    setOpaque (false);
    // The page's own surface lets clicks through, while its children still receive them.
    setInterceptsMouseClicks (false, true);
}

PanelHostingPage::~PanelHostingPage()
{
    setLookAndFeel (nullptr);
}

void PanelHostingPage::releasePanelLookAndFeels()
{
    for (auto* panel : getAllPanels())
        clearLookAndFeelRecursively (panel);
}

int PanelHostingPage::units (float designUnits) const
{
    // The cast truncates: 135 units at scale 1.5 give 202, not 202.5.
    return (int)(designUnits * (laf != nullptr ? laf->uiScale : 1.0f));
}

void PanelHostingPage::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (!panelsBuilt)
        if (auto* owner = processorOf (context))
            createPanels (*owner);
}

void PanelHostingPage::createPanels (QsEffectAudioProcessor& owner)
{
    if (panelsBuilt)
        return;
    // Managers handed over by attach are kept; only null ones come from the processor, before
    // buildPanels uses them.
    if (randomizationManager == nullptr)
        randomizationManager = &owner.randomizationManager;
    if (randomizationController == nullptr)
        randomizationController = &owner.randomizationController;
    processor = &owner;
    buildPanels (owner);
    // Must be set before resized, which lays nothing out in ReorderablePage while it is false.
    panelsBuilt = true;
    resized();
}

void PanelHostingPage::setModulationManager (qs::modulation::qsModulationManager* manager)
{
    RandomizableEffectComponent::setModulationManager (manager);
    for (auto* panel : getAllPanels())
        panel->setModulationManager (manager);
}

void PanelHostingPage::refreshFromParameters()
{
    if (!panelsBuilt)
        return;
    for (auto* panel : getAllPanels())
        panel->refreshFromParameters();
}

void PanelHostingPage::setHostContextMenuCallback (HostContextMenuCallback callback)
{
    RandomizableEffectComponent::setHostContextMenuCallback (callback);
    for (auto* panel : getAllPanels())
        panel->setHostContextMenuCallback (callback);
}
std::unique_ptr<RoutingOverlay>
PanelHostingPage::makeRoutingOverlay (const QsEffectAudioProcessor& owner, RoutingOverlaySettings& routing,
                                      std::function<std::vector<juce::Rectangle<int>>()> nodes,
                                      std::function<std::vector<float>()> levels)
{
    const auto& style = owner.routingOverlayStyle;
    routing.enabled = style.shown;
    routing.iconSize = style.size;
    routing.minimumOpacity = style.minimum;
    routing.maximumOpacity = style.maximum;
    auto overlay = std::make_unique<RoutingOverlay> (*laf);
    // The overlay keeps this address, so the caller's settings must outlive it.
    overlay->settings = &routing;
    overlay->setName ("routing");
    overlay->setNodeProvider (std::move (nodes));
    overlay->setLevelProvider (std::move (levels));
    addAndMakeVisible (*overlay);
    return overlay;
}
} // namespace qs::gui
