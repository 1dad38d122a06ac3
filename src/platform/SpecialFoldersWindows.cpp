/*
 * Asks the Windows shell for the roaming folder and copies its path into a juce::File, which stays
 * empty on failure.
 */
#include "platform/SpecialFolders.h"

#if defined(_WIN32)

#include <windows.h>

#include <shlobj.h>

namespace qs::platform
{
juce::File getRoamingAppDataFolder()
{
    PWSTR path = nullptr;
    juce::File folder;
    if (SUCCEEDED (::SHGetKnownFolderPath (FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = juce::File (juce::String (path));
    ::CoTaskMemFree (path);
    return folder;
}
} // namespace qs::platform
#endif
