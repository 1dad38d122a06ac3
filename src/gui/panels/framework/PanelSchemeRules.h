#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class qsCustomLookAndFeel;

namespace qs::gui::scheme
{
// A design length at the look and feel's UI scale, truncated to a whole pixel on its own.
int px (float units, float scale) noexcept;
// The UI scale of a look and feel (1 without one).
float scaleOf (const qsCustomLookAndFeel* lookAndFeel) noexcept;

// The parts every metered effect panel places the same way, for a panel of the given size.
struct FrameLayout
{
    juce::Rectangle<int> frame, enableSwitch, inputMeter, outputMeter;
    juce::Point<int> stripOrigin;
    // Where the panel's own controls start: x after the input meter, y of the first row.
    int controlsX = 0, controlsY = 0;
};
FrameLayout frameLayout (const qsCustomLookAndFeel* lookAndFeel, int width, int height);

// What a level meter shows for a block peak (linear): -60 dB while the effect is off, else
// 20 log10 of the peak floored at -100 dB (a peak of 0 or less, or not a number, is -100 dB).
float meterLevelDb (float peak, bool effectOn) noexcept;

// The panel's own randomisation key: the prefix, or the default id while the prefix is empty.
juce::String groupKey (const juce::String& prefix, const juce::String& defaultId);
// {"global", key} and the page group when set: the groups of every control but the enable switch.
juce::StringArray mainGroups (const juce::String& key, const juce::String& pageGroup);
// {"global"} and the page group: the panel's own strip never switches its effect on or off.
juce::StringArray enableSwitchGroups (const juce::String& pageGroup);

// Beats per minute that a tempo-synced control converts note values with while no effect is bound
// or the host reports no tempo.
constexpr double fallbackTempo = 120.0;
template <typename Effect> double tempoOf (const Effect* effect)
{
    const double bpm = effect != nullptr ? effect->getTempo() : 0.0;
    return bpm > 0.0 ? bpm : fallbackTempo;
}
} // namespace qs::gui::scheme
