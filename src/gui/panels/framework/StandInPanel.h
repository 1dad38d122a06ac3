#pragma once

#include "gui/panels/framework/RandomizableEffectComponent.h"

class qsCustomLookAndFeel;

namespace qs::gui
{
// What the panel table shows for a panel that is not built yet: a titled frame that binds nothing.
class StandInPanel : public RandomizableEffectComponent
{
public:
    StandInPanel (qsCustomLookAndFeel* laf, const juce::String& title);
    ~StandInPanel() override;

    bool isStandIn() const override { return true; }
    void resized() override;

    // The size at a UI scale of 1.
    static constexpr int designWidth = 300, designHeight = 130;

private:
    juce::GroupComponent frame;
};
} // namespace qs::gui
