#include "platform/SpecialFolders.h"

namespace qs::platform
{
juce::File getRoamingAppDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace qs::platform
