#pragma once

#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/qsExpandablePanelHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class qsCustomLookAndFeel;
class qsRandomizationController;
class qsRandomizationManager;

namespace qs
{
// The base of most advanced panels: a titled rounded panel of parameter-bound knobs and switches that
// floats beside its effect panel (through the effect panel's qsExpandablePanelHost). Its rows bind
// through the panels' control binding; the attachments refer to the derived panel's controls, so a
// derived panel's destructor calls releaseBindings first.
class qsAdvancedPanel : public juce::Component, public qsExpandablePanelHost::ConnectionLineInterface
{
public:
    qsAdvancedPanel (qsCustomLookAndFeel* lookAndFeel, const juce::String& title);
    ~qsAdvancedPanel() override;

    // Each panel sets its own size for the UI scale and lays itself out.
    void updateSize() override = 0;

    // Adds the slider as a rotary knob bound later to prefix + suffix.
    void addSlider (qsRandomizableSlider& slider, const juce::String& suffix, const juce::String& name);
    void addButton (qsRandomizableButton& button, const juce::String& suffix);

    // Binds every row to prefix + suffix; returns the identifiers the tree lacks (those rows stay
    // unbound).
    juce::StringArray attachToState (juce::AudioProcessorValueTreeState& tree, const juce::String& prefix);
    void attachRandomisation (qsRandomizationManager* manager, qsRandomizationController* controller,
                              const juce::StringArray& groups);
    void applyTextBoxStyle();
    // Every row back to its parameter's default, with notification so that the parameters follow.
    void resetToDefaults();
    void setHostContextMenuCallback (std::function<void (juce::String, juce::Point<int>)> callback);
    const qs::gui::ControlBinding& getControlBinding() const noexcept { return binding; }

    // Stored and repainted; the dimmed flag shows the disabled veil.
    void setConnectionLineStart (int value) override;
    void setConnectionLineEnd (int value) override;
    void setConnectionHighlighted (bool shouldBeDimmed) override;

    int getConnectionLineStart() const noexcept { return lineStart; }
    int getConnectionLineEnd() const noexcept { return lineEnd; }
    bool isDimmed() const noexcept { return dimmed; }
    const juce::String& getTitle() const noexcept { return title; }
    // Repaints the title row.
    void setTitle (const juce::String& newTitle);
    // The outer corner radius for the theme's radius, nesting and the UI scale, limited by the size.
    float getOuterRadius() const;
    // Where the title is drawn.
    juce::Rectangle<int> getTitleArea() const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

protected:
    // Releases every attachment while the derived panel's controls still exist.
    void releaseBindings() { binding.release(); }

    qsCustomLookAndFeel* lookAndFeel;

private:
    juce::Path makeShape (float inset = 0.0f) const;

    juce::String title;
    int lineStart = 0;
    int lineEnd = 0;
    bool dimmed = false;
    qs::gui::ControlBinding binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsAdvancedPanel)
};
} // namespace qs
