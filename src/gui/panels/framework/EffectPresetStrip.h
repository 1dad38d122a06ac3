#pragma once

#include "gui/foundation/qsRandomizeScopeSelector.h"
#include "gui/foundation/qsTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class qsCustomLookAndFeel;

namespace qs::gui
{
// The small tool strip above an effect panel: save, previous, load, next, copy and paste buttons and
// the scope of paste, load and the arrows.
class EffectPresetStrip : public juce::Component
{
public:
    explicit EffectPresetStrip (qsCustomLookAndFeel* lf);
    ~EffectPresetStrip() override;

    // The six tooltips for an effect kind.
    void setEffectName (const juce::String& name);
    // The load tooltip ends in "  (now: <name>)"; an empty name removes that ending.
    void setCurrentPresetName (const juce::String& name);
    void setPasteEnabled (bool enabled);
    // Shows the scope without calling onScopeChanged.
    void setScope (int scope);
    int getScope() const noexcept { return scopeSelector.getScope(); }

    // Strip metrics at the look and feel's scale: the height of every child, a button's width and
    // the strip's own size.
    static int getChildHeight (qsCustomLookAndFeel* lf);
    static int getButtonWidth (qsCustomLookAndFeel* lf);
    static juce::Point<int> getStripSize (qsCustomLookAndFeel* lf);

    qsTextButton saveButton{"s"}, previousButton, loadButton{"l"}, nextButton, copyButton{"c"},
        pasteButton{"p"};
    qs::qsRandomizeScopeSelector scopeSelector;

    std::function<void()> onSave, onPrevious, onLoad, onNext, onCopy, onPaste;
    std::function<void (int)> onScopeChanged;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    qsCustomLookAndFeel* laf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectPresetStrip)
};
} // namespace qs::gui
