/*
 * Gives a gear button its icon, look and click handler in a single call, so that panels share one
 * appearance.
 */
#include "gui/panels/framework/AdvancedSettingsButton.h"

#include "BinaryData.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs::gui
{
void setUpAdvancedSettingsButton (SvgIconButton& button, const qsCustomLookAndFeel* lookAndFeel,
                                  std::function<void()> onClick)
{
    button.setSvg (juce::String::fromUTF8 (BinaryData::AdvancedSettingsIcon_svg,
                                           BinaryData::AdvancedSettingsIcon_svgSize));
    // Without a look-and-feel the button keeps the colours it has. They are read once, so a later
    // colour change needs another call.
    if (lookAndFeel != nullptr)
    {
        button.normalColour = lookAndFeel->textColour;
        button.highlightColour = lookAndFeel->randomizableColour;
        button.onColour = lookAndFeel->randomizableColour;
    }
    button.setTooltip ("Advanced settings");
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.onClick = std::move (onClick);
}
} // namespace qs::gui
