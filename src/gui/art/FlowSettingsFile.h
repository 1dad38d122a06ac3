#pragma once

#include "gui/art/ArtMode.h"

namespace qs::gui
{
// The settings panel's own controls: the flow-line and isoline groups, the noise algorithm and
// overlay, the pivot mode and the audio-analysis switch.
void describePanelParameters (ArtSettings& settings, ArtParameterList& list);

// Every entry the panel shows, keyed as the flow files store them: the panel's own list first,
// then one list per mode in index order (ids shared with an earlier entry are left out).
std::vector<ArtParameterList> collectFlowSettingLists (ArtSettings& settings, ArtModeSet& modes);

// A flow file ("*.flow"): a JSON object holding every key, the mode's identifier ("modeName"), its
// number ("mode") and "flowVersion".
juce::String writeFlowSettings (const ArtSettings& settings, ArtModeSet& modes);
// Reads a flow file's text into the settings; on any fault the settings are left unchanged and
// the result says what is wrong.
juce::Result readFlowSettings (const juce::String& text, ArtSettings& settings, ArtModeSet& modes);
juce::Result readFlowSettingsFile (const juce::File& file, ArtSettings& settings, ArtModeSet& modes);
juce::Result writeFlowSettingsFile (const juce::File& file, const ArtSettings& settings, ArtModeSet& modes);
} // namespace qs::gui
