#pragma once

#include "modulation/qsRandomizationManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class qsCustomLookAndFeel;

namespace qs
{
// A square that shows and cycles what Randomize and Initialize of a strip affect: blue for the
// parameter values, green for their modulation, both split along the diagonal.
class qsRandomizeScopeSelector : public juce::Component, public juce::SettableTooltipClient
{
public:
    qsRandomizeScopeSelector();
    ~qsRandomizeScopeSelector() override;

    // For the scope already shown only the tooltip is refreshed.
    void setScope (int newScope, bool notify);
    int getScope() const noexcept { return scope; }

    void setLabel (const juce::String& text);
    const juce::String& getLabel() const noexcept { return label; }
    void setCustomLookAndFeel (qsCustomLookAndFeel* newLookAndFeel);

    void updateTooltip();
    // "parameter values", "values + modulation", "modulation only"; empty outside 0..2.
    static juce::String scopeName (int scope);

    // Background square and inner swatch of a component of the given size, in its coordinates.
    struct Geometry
    {
        juce::Rectangle<float> background, inner;
    };
    static Geometry computeGeometry (float width, float height, const qsCustomLookAndFeel* lookAndFeel);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void (qs::RandomizeScope)> onChange;

private:
    int scope = 0;
    juce::String label{"Randomize and init affect"};
    qsCustomLookAndFeel* laf = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsRandomizeScopeSelector)
};
} // namespace qs
