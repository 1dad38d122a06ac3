/*
 * Holds the panel scheme's meter level conversion and group key choice as stateless functions.
 */
#include "gui/panels/framework/PanelSchemeRules.h"

#include <cmath>

namespace qs::gui::scheme
{
float meterLevelDb (float peak, bool effectOn) noexcept
{
    if (!effectOn)
        return -60.0f;
    // The negated test also catches NaN, which fails every comparison.
    if (!(peak > 0.0f))
        return -100.0f;
    return juce::jmax (-100.0f, 20.0f * std::log10 (peak));
}

juce::String groupKey (const juce::String& prefix, const juce::String& defaultId)
{
    return prefix.isNotEmpty() ? prefix : defaultId;
}

} // namespace qs::gui::scheme
