#pragma once

#include "gui/art/FlowSettingsPanel.h"
#include "gui/art/ParameterArtComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qs::core
{
class SampleHistory;
}

namespace qs::gui
{
// The art page as the editor hosts it: a wheel over it goes to the page viewport first (which
// scrolls a page taller than itself), then to an interactive art mode, then to the parent.
class PageScrollingArt : public ParameterArtComponent
{
public:
    using ParameterArtComponent::ParameterArtComponent;

    // True when it used the event.
    std::function<bool (const juce::MouseEvent&, const juce::MouseWheelDetails&)> wheelForwarder;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
};

// The processor's scope ring as the art page's audio source. The ring starts out full of silence,
// so it counts as full from the start.
class SampleHistoryArtSource : public ArtAudioSource
{
public:
    explicit SampleHistoryArtSource (const qs::core::SampleHistory& ringToRead) : ring (ringToRead) {}
    std::int64_t getRecordedCount() const noexcept override { return historyLength; }
    void copyLatest (float* left, float* right, int n) const noexcept override;

private:
    const qs::core::SampleHistory& ring;
};

// A panel's rectangle shrunk to lie inside its rounded outline of radius r.
juce::Rectangle<int> insideRoundedOutline (juce::Rectangle<int> r, float radius);

// What of the art page's area the holes leave free, as rectangles (empty ones left out).
juce::Array<juce::Rectangle<int>> freeAreasOf (juce::Rectangle<int> area,
                                               const juce::Array<juce::Rectangle<int>>& holes);

// The "Flow Settings" window: the art page's settings panel, with a close button only. It closes
// with the editor whose art page it edits.
class FlowSettingsWindow : public juce::DocumentWindow
{
public:
    FlowSettingsWindow (ParameterArtComponent& art, juce::LookAndFeel& windowLookAndFeel,
                        juce::Colour background, std::function<void()> onChange);
    ~FlowSettingsWindow() override;

    void rebuildPanel();
    FlowSettingsPanel* getPanel() const noexcept { return panel; }
    void closeButtonPressed() override;

private:
    ParameterArtComponent& artPage;
    std::function<void()> changed;
    FlowSettingsPanel* panel = nullptr;
};
} // namespace qs::gui
