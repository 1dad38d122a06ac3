/*
 * Works out where a source panel's level meter sits and asks the shared settings whether levels
 * are to be displayed at all.
 */
#include "gui/panels/test_audio/SourceLevelMeter.h"

#include "state/SettingsManager.h"

namespace qs::gui
{
juce::Rectangle<int> SourceLevelMeter::boundsIn (Scaled s, juce::Rectangle<int> panel)
{
    const int knob = s.knob();
    return {panel.getWidth() - s (5.0f) - s (3.0f), panel.getHeight() - s (10.0f) - knob, s (3.0f), knob};
}

bool SourceLevelMeter::levelsShown()
{
    return qs::SettingsManager::getInstance().getDisplaySignalLevels();
}
} // namespace qs::gui
