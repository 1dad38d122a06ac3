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

    void set (const juce::String& id, float value)
    {
        auto* p = rig.parameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        qs::test::pumpMessagesFor (5);
    }

    // Renders the mono signal through the processor in blocks of 480, ticking the panel after each.
    template <typename AfterTick> void render (const std::vector<float>& signal, AfterTick afterTick)
    {
        juce::AudioBuffer<float> block (2, 480);
        juce::MidiBuffer midi;
        for (size_t start = 0; start + 480 <= signal.size(); start += 480)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, signal.data() + start, 480);
            rig.processor().processBlock (block, midi);
            panel->timerCallback();
            afterTick();
        }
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
