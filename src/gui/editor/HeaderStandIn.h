#pragma once

#include "gui/foundation/qsRandomizationControlStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

class qsCustomLookAndFeel;

namespace qs::gui
{
// The header bar's place in the editor until the header lands: the product name, the current
// preset's name and the header's randomisation strip for the global group, which the editor and
// the command line press.
class HeaderStandIn : public juce::Component
{
public:
    explicit HeaderStandIn (qsCustomLookAndFeel& editorLookAndFeel);
    ~HeaderStandIn() override;

    // "load" when empty, as the header's load button will read.
    void setPresetName (const juce::String& name);
    const juce::String& getPresetText() const noexcept { return presetText; }

    void paint (juce::Graphics&) override;
    void resized() override;

    qs::qsRandomizationControlStrip randomizationStrip;

private:
    qsCustomLookAndFeel& laf;
    juce::String presetText{"load"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderStandIn)
};
} // namespace qs::gui
