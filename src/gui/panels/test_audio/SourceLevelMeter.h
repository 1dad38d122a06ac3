#pragma once

#include "gui/foundation/LevelMeter.h"
#include "gui/panels/framework/PanelLayout.h"

#include <atomic>

namespace qs::gui
{
// The level meter of a test source's panel. On each tick the setting "display signal levels"
// decides: on, the source measures and the meter shows its level; off, the source stops
// measuring and the meter hides.
class SourceLevelMeter : public qs::qsLevelMeter
{
public:
    template <typename Source> void tick (Source& source)
    {
        const bool shown = levelsShown();
        source.measuring.store (shown, std::memory_order_relaxed);
        setVisible (shown);
        if (shown)
            setLevelDb (source.getLevelDb());
    }

    // One knob high and 3 wide, 5 in from the right and 10 up from the bottom of the panel.
    static juce::Rectangle<int> boundsIn (Scaled s, juce::Rectangle<int> panel);

private:
    static bool levelsShown();
};
} // namespace qs::gui
