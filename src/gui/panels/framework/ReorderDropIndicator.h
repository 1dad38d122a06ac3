#pragma once

#include "gui/panels/framework/ReorderGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

class qsCustomLookAndFeel;

namespace qs::gui
{
// The outline that marks where a dragged panel would land. Never takes mouse clicks.
class ReorderDropIndicator : public juce::Component
{
public:
    ReorderDropIndicator();
    ~ReorderDropIndicator() override;

    void paint (juce::Graphics&) override;

    DropIndicatorMetrics metrics() const { return {thickness, inset, minimumLength, defaultLength}; }

    juce::Colour colour{0xFFFFA500};
    int thickness = 3;
    float cornerRadius = 0.0f;
    int inset = 4;
    int minimumLength = 6;
    int defaultLength = 20;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReorderDropIndicator)
};

// Scales the marker's sizes and takes the look and feel's corner radius; called from the owner's
// resized.
void applySectionMetrics (ReorderDropIndicator& indicator, const qsCustomLookAndFeel& lookAndFeel);
} // namespace qs::gui
