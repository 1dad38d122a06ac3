/*
 * Fills a panel's place with a titled frame at the scaled design size.
 */
#include "gui/panels/framework/StandInPanel.h"

#include "gui/panels/framework/PanelLayout.h"

namespace qs::gui
{
StandInPanel::StandInPanel (qsCustomLookAndFeel* laf, const juce::String& title)
{
    frame.setText (title);
    frame.setTextLabelPosition (juce::Justification::centred);
    // Clicks pass through the frame to the panel itself.
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);
    const Scaled scaled (laf);
    // Comes last because the size change calls resized, which lays out the frame.
    setSize (scaled ((float)designWidth), scaled ((float)designHeight));
}

StandInPanel::~StandInPanel() = default;

void StandInPanel::resized()
{
    frame.setBounds (getLocalBounds());
}
} // namespace qs::gui
