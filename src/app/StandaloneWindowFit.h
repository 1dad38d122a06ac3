#pragma once

#include "gui/foundation/qsCustomLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <functional>
#include <optional>

namespace qs::cli
{
// How large the standalone window's editor is drawn and where the window goes, so that the whole
// window, its own frame (title bar, notice bar, border) included, lies on the display it opens on.
// Needs no display: the caller measures the display and the frame.
struct StandaloneWindowFit
{
    // The largest of the scales 1, 0.95, 0.9, ... 0.55 at which the editor of that design size
    // with the frame around it fits the usable area; 0.5 when none does.
    static float scaleFor (juce::Rectangle<int> usableArea, juce::BorderSize<int> frame,
                           juce::Point<int> designSize);

    // The wanted scale (0.5 to 2) when the editor at it with the frame around it fits the usable
    // area; otherwise the largest of the scales 2, 1.95, ... 0.55 below it that fits; 0.5 when none does.
    static float scaleWithin (juce::Rectangle<int> usableArea, juce::BorderSize<int> frame,
                              juce::Point<int> designSize, float wanted);

    // The window's bounds: centred in the usable area, or at the remembered top-left when there is
    // one; moved inside the area as far as its size allows, its top-left corner always inside.
    static juce::Rectangle<int> placeWindow (juce::Rectangle<int> usableArea, juce::Point<int> windowSize,
                                             std::optional<juce::Point<int>> rememberedTopLeft);

    // The scale the editor takes (scaleWithin) and the window's bounds with the frame (placeWindow).
    struct Fit
    {
        float scale;
        juce::Rectangle<int> bounds;
    };
    static Fit fit (juce::Rectangle<int> usableArea, juce::BorderSize<int> frame, juce::Point<int> designSize,
                    float wanted, std::optional<juce::Point<int>> topLeft);
};

// The framework's standalone window, kept with its frame on the work area of its display: an
// editor that grows past it (a larger scale chosen, the notice bar shown) is refused that size and
// given the largest scale that fits, as a host that refuses a size would, and the window moves back
// onto the area. Its own title and notice bars keep their size and draw at scale 1 whatever the
// editor's scale, in the theme's colours.
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    StandaloneWindow (const juce::String& title, juce::Colour background, juce::PropertySet* settings);
    ~StandaloneWindow() override;

    // Runs once, before the window shows: takes the scale that fits, the display's when
    // scaleFromDisplay (none stored or chosen) and otherwise at most the editor's, and places the
    // window at its remembered position or centred.
    void fitToDisplay (bool scaleFromDisplay);

    void childBoundsChanged (juce::Component* child) override;
    // The close button stores the processor's state and the window's position, then runs this
    // instead of quitting at once (empty: quits).
    std::function<void()> closing;
    void closeButtonPressed() override;

    // The work area for a window at these bounds; tests give a stand-in for the display's.
    static std::function<std::optional<juce::Rectangle<int>> (juce::Rectangle<int>)> workArea;

private:
    juce::AudioProcessorEditor* getEditor() const;
    // What the window adds around the editor: border, title bar, notice bar and the system's frame.
    juce::BorderSize<int> measureFrame (const juce::Component& editor);
    juce::BorderSize<int> nativeFrame() const;
    void placeOn (juce::Rectangle<int> area, std::optional<juce::Point<int>> topLeft);

    qsCustomLookAndFeel frameLook;

    JUCE_DECLARE_NON_COPYABLE (StandaloneWindow)
};
} // namespace qs::cli
