#pragma once

#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include <functional>
#include <optional>

namespace qs::test
{
// While it lives, the editor sizes itself for a 3840 x 2160 display, so that it opens at scale 1
// whatever display the tests run on.
struct LargeDisplay
{
    LargeDisplay() : previous (QsEffectAudioProcessorEditor::mainDisplayArea)
    {
        QsEffectAudioProcessorEditor::mainDisplayArea = [] {
            return std::optional<juce::Rectangle<int>> ({0, 0, 3840, 2160});
        };
    }
    ~LargeDisplay() { QsEffectAudioProcessorEditor::mainDisplayArea = previous; }
    std::function<std::optional<juce::Rectangle<int>>()> previous;
};
} // namespace qs::test
