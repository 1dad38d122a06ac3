#include "gui/panels/framework/PanelSchemeRules.h"

#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace qs::gui::scheme
{
int px (float units, float scale) noexcept
{
    return (int)(units * scale);
}

float scaleOf (const qsCustomLookAndFeel* lookAndFeel) noexcept
{
    return lookAndFeel != nullptr ? lookAndFeel->uiScale : 1.0f;
}

FrameLayout frameLayout (const qsCustomLookAndFeel* lookAndFeel, int width, int height)
{
    const float s = scaleOf (lookAndFeel);
    const float toggle = lookAndFeel != nullptr ? lookAndFeel->rowHeight : 22.0f;
    const float knob = lookAndFeel != nullptr ? lookAndFeel->knobSize : 60.0f;
    const int gap = px (4.0f, s), edge = px (5.0f, s), meterWidth = px (3.0f, s), row = px (40.0f, s);
    const int k = px (toggle, s);

    FrameLayout l;
    l.frame = {0, 0, width, height};
    l.enableSwitch = {gap, gap, k, k};
    l.stripOrigin = {k + 2 * gap, gap};
    l.inputMeter = {edge, row, meterWidth, px (knob, s)};
    l.outputMeter = {width - edge - meterWidth, row, meterWidth, px (knob, s)};
    l.controlsX = 2 * edge;
    l.controlsY = row;
    return l;
}

float meterLevelDb (float peak, bool effectOn) noexcept
{
    if (!effectOn)
        return -60.0f;
    if (!(peak > 0.0f))
        return -100.0f;
    return juce::jmax (-100.0f, 20.0f * std::log10 (peak));
}

juce::String groupKey (const juce::String& prefix, const juce::String& defaultId)
{
    return prefix.isNotEmpty() ? prefix : defaultId;
}

juce::StringArray mainGroups (const juce::String& key, const juce::String& pageGroup)
{
    juce::StringArray groups{"global", key};
    if (pageGroup.isNotEmpty())
        groups.addIfNotAlreadyThere (pageGroup);
    return groups;
}

juce::StringArray enableSwitchGroups (const juce::String& pageGroup)
{
    juce::StringArray groups{"global"};
    if (pageGroup.isNotEmpty())
        groups.addIfNotAlreadyThere (pageGroup);
    return groups;
}
} // namespace qs::gui::scheme
