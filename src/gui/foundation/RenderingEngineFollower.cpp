#include "gui/foundation/RenderingEngineFollower.h"

#include "state/SettingsManager.h"

namespace qs::gui
{
RenderingEngineFollower::RenderingEngineFollower (juce::Component& watched)
    : juce::ComponentMovementWatcher (&watched), component (watched)
{
    qs::SettingsManager::getInstance().addRenderingEngineListener (this, [this] (auto) { apply(); });
    apply();
}

RenderingEngineFollower::~RenderingEngineFollower()
{
    qs::SettingsManager::getInstance().renderingEngineListeners.remove (this);
}

int RenderingEngineFollower::chooseRenderer (const juce::StringArray& renderers, bool software)
{
    const int softwareIndex = renderers.indexOf (softwareRendererName);
    int other = -1;
    for (int i = 0; i < renderers.size(); ++i)
        if (i != softwareIndex)
        {
            other = i;
            break;
        }
    if (softwareIndex < 0 || other < 0)
        return -1;
    return software ? softwareIndex : other;
}

void RenderingEngineFollower::apply()
{
    auto* peer = component.isOnDesktop() ? component.getPeer() : component.getTopLevelComponent()->getPeer();
    if (peer == nullptr)
        return;
    const bool software =
        qs::SettingsManager::getInstance().getRenderingEngine() == qs::SettingsManager::renderingSoftware;
    const int chosen = chooseRenderer (peer->getAvailableRenderingEngines(), software);
    if (chosen >= 0 && chosen != peer->getCurrentRenderingEngine())
        peer->setCurrentRenderingEngine (chosen);
}
} // namespace qs::gui
