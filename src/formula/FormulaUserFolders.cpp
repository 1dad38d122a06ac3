// The formula library's entry points that work below the user's own maker data folder.
#include "formula/FormulaLibrary.h"
#include "formula/ReadyMadeFormulas.h"
#include "state/SettingsFolders.h"

#include <atomic>

namespace qs::dsp::mathformula
{
namespace
{
std::atomic<bool> readyMadeFormulasInstalled { false };
}

juce::File getFormulaRootFolder() { return getFormulaRootFolder (qs::getMakerDataFolder()); }
juce::File getFormulaFolderPath (FormulaKind kind) { return getFormulaFolderPath (kind, qs::getMakerDataFolder()); }
juce::File getLegacyFormulaFolder (FormulaKind kind) { return getLegacyFormulaFolder (kind, qs::getMakerDataFolder()); }

juce::String resolveFormulaFile (const juce::String& storedPath)
{
    return resolveFormulaFile (storedPath, qs::getMakerDataFolder());
}

void installReadyMadeFormulas() { installReadyMadeFormulas (qs::getMakerDataFolder()); }

void ensureReadyMadeFormulasInstalled()
{
    // Only the first caller installs; a caller that comes while it runs goes on without waiting.
    if (! readyMadeFormulasInstalled.exchange (true))
        installReadyMadeFormulas();
}

juce::File getFormulaFolder (FormulaKind kind)
{
    ensureReadyMadeFormulasInstalled();
    const auto folder = getFormulaFolderPath (kind);
    folder.createDirectory();
    return folder;
}
} // namespace qs::dsp::mathformula
