/*
 * Fills the processor facts from JUCE's system statistics, trimming blanks around the model.
 */
#include "platform/CpuFacts.h"

#if defined(_WIN32)

#include <juce_core/juce_core.h>

namespace qs::platform
{
CpuFacts readCpuFacts()
{
    return {juce::SystemStats::getCpuModel().trim().toStdString(), juce::SystemStats::getNumCpus()};
}
} // namespace qs::platform
#endif
