/*
 * Takes the user's configuration folder from JUCE's special locations.
 */
#include "platform/SpecialFolders.h"

#if !defined(_WIN32)

namespace qs::platform
{
juce::File getRoamingAppDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace qs::platform
#endif
