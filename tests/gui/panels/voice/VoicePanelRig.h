#pragma once

// A panel of the panel table over the rig's processor, with its effect, driven as a user drives it.
#include "gui/panels/PanelCheckRig.h"
#include "processor/EffectContextFromProcessor.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qs::test
{
struct ScopedSignalLevels
{
    explicit ScopedSignalLevels (bool on) { qs::SettingsManager::getInstance().setDisplaySignalLevels (on); }
    ~ScopedSignalLevels() { qs::SettingsManager::getInstance().setDisplaySignalLevels (before); }
    const bool before = qs::SettingsManager::getInstance().getDisplaySignalLevels();
};

// One panel of the panel table over the rig's processor, with its effect.
template <typename Panel, typename Effect> struct Bound
{
    Bound (PanelCheckRig& r, const char* row) : rig (r)
    {
        built = rig.build (*qs::gui::findPanelRow (row));
        panel = dynamic_cast<Panel*> (built.get());
        effect = dynamic_cast<Effect*> (qs::core::makeEffectContext (rig.processor()).effectAt (row));
    }
    ~Bound()
    {
        PanelCheckRig::destroy (built);
        rig.resetParameters();
    }

    void set (const juce::String& id, float value) { rig.set (id, value); }

    // Renders the mono signal through the processor in blocks of 480, ticking the panel after each.
    template <typename AfterTick> void render (const std::vector<float>& signal, AfterTick afterTick)
    {
        rig.render (signal,
                    [&]
                    {
                        panel->timerCallback();
                        afterTick();
                    });
    }

    PanelCheckRig& rig;
    std::unique_ptr<qs::gui::RandomizableEffectComponent> built;
    Panel* panel = nullptr;
    Effect* effect = nullptr;
};

inline bool isDimmed (const qs::gui::RandomizableEffectComponent& panel, const juce::Component& control)
{
    const auto& dimmed = panel.getDimmedControls();
    return std::find (dimmed.begin(), dimmed.end(), &control) != dimmed.end();
}
} // namespace qs::test
