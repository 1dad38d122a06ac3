#pragma once

#include <juce_core/juce_core.h>

namespace qs
{
// The maker folder: the roaming application-data folder plus "quelbrin sposkel" (not created).
juce::File getMakerDataFolder();

// The settings folder (maker folder plus "tormivex2"), created when missing, after the one-time
// move of files from the older layout.
juce::File getSettingsFolder();

// Moves "tormivex2_settings.json", "tormivex2.thm", "tormivex2_midi_learn.xml" and
// "tormivex2_crashlog.txt" from the maker folder into the settings folder, unless already there.
void migrateOldSettingsFolder (const juce::File& roamingFolder);

// The framework's special location of that kind; the roaming application-data folder comes from
// the platform layer.
juce::File getSpecialLocation (juce::File::SpecialLocationType kind);

// Where file dialogs start by default: the user's Documents folder, or the home folder when there
// is none (a dialog takes a missing folder for a file name).
juce::File getDialogStartFolder();
} // namespace qs
