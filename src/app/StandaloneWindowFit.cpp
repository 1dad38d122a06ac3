/*
 * Chooses a scale and a position at which the editor and the frame around it lie within the
 * display's work area, and holds the window to that as it is resized. The StandaloneWindowFit
 * functions are plain arithmetic on rectangles, while StandaloneWindow measures the real frame,
 * asks workArea for the limits and applies the results. Both fitToDisplay and childBoundsChanged
 * settle the size first and the position after it, since placeOn works from the window's current
 * bounds. Without a work area nothing is fitted.
 */
#include "app/StandaloneWindowFit.h"

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/foundation/PerformanceMonitor.h"
#include "gui/foundation/Theme.h"

#include <cmath>

namespace qs::cli
{
namespace
{
using Editor = QsEffectAudioProcessorEditor;

bool fitsAt (juce::Rectangle<int> area, juce::BorderSize<int> frame, juce::Point<int> editorSize)
{
    return editorSize.x + frame.getLeftAndRight() <= area.getWidth() &&
           editorSize.y + frame.getTopAndBottom() <= area.getHeight();
}

// The editor's size at a scale, truncated as the editor truncates it.
juce::Point<int> editorSizeAt (juce::Point<int> design, float scale)
{
    return {(int)((float)design.x * scale), (int)((float)design.y * scale)};
}

// Tries whole percentages downwards in steps of 5, so highestPercent has to be a multiple of 5 for
// the results to be round steps. Multiplying before dividing by 100 keeps the integer sizes from
// collapsing to zero.
float largestStepWithin (juce::Rectangle<int> area, juce::BorderSize<int> frame, juce::Point<int> design,
                         int highestPercent)
{
    for (int n = highestPercent; n > 50; n -= 5)
        if (fitsAt (area, frame, {design.x * n / 100, design.y * n / 100}))
            return (float)n / 100.0f;
    // Half size is the floor and is returned untested: on a very small area the result may still
    // not fit, and callers have to cope with that.
    return 0.5f;
}
} // namespace

float StandaloneWindowFit::scaleFor (juce::Rectangle<int> area, juce::BorderSize<int> frame,
                                     juce::Point<int> design)
{
    return largestStepWithin (area, frame, design, 100);
}

float StandaloneWindowFit::scaleWithin (juce::Rectangle<int> area, juce::BorderSize<int> frame,
                                        juce::Point<int> design, float wanted)
{
    // Zero, a negative number or NaN fails the comparison and counts as 1.
    wanted = juce::jlimit (0.5f, 2.0f, wanted > 0.0f ? wanted : 1.0f);
    if (fitsAt (area, frame, editorSizeAt (design, wanted)))
        return wanted;
    // The steps below the wanted scale: 1.25 tries 1.2 first.
    const auto below = (int)std::ceil (wanted * 100.0f - 0.01f) - 1;
    // Subtracting 0.01 absorbs float error, so that a wanted 1.1 held as slightly more than 110
    // percent is not tried again. For 1.25: ceil (124.99) - 1 is 124, less 124 % 5 gives 120. For
    // 0.5 the start is 45, the loop never runs and the floor comes back.
    return largestStepWithin (area, frame, design, below - below % 5);
}

juce::Rectangle<int> StandaloneWindowFit::placeWindow (juce::Rectangle<int> area, juce::Point<int> size,
                                                       std::optional<juce::Point<int>> remembered)
{
    auto topLeft = remembered.value_or (
        juce::Point<int> (area.getCentreX() - size.x / 2, area.getCentreY() - size.y / 2));
    // The inner jmax keeps the upper limit from dropping below the lower one when the window is
    // larger than the area; the left and top edges then stay visible. In an area from 0 to 1000, a
    // window 400 wide remembered at 900 moves to 600, and one 1200 wide goes to 0.
    topLeft.x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - size.x), topLeft.x);
    topLeft.y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - size.y), topLeft.y);
    return {topLeft.x, topLeft.y, size.x, size.y};
}

StandaloneWindowFit::Fit StandaloneWindowFit::fit (juce::Rectangle<int> area, juce::BorderSize<int> frame,
                                                   juce::Point<int> design, float wanted,
                                                   std::optional<juce::Point<int>> topLeft)
{
    const auto scale = scaleWithin (area, frame, design, wanted);
    const auto editor = editorSizeAt (design, scale);
    return {scale,
            placeWindow (area, {editor.x + frame.getLeftAndRight(), editor.y + frame.getTopAndBottom()},
                         topLeft)};
}

// Replaceable, and may be empty: the callers treat an empty function like a missing display and
// skip the fitting.
std::function<std::optional<juce::Rectangle<int>> (juce::Rectangle<int>)> StandaloneWindow::workArea =
    [] (juce::Rectangle<int> window) -> std::optional<juce::Rectangle<int>>
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window))
        return display->userArea;
    return std::nullopt;
};

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::Colour background,
                                    juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title, background, settings, false, juce::String(), nullptr,
                                    juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false)
{
    // The editor brings its own look at its own scale; what is left is the window's frame. Its
    // look offers no switches of its own in the performance monitor: the editor's do the drawing.
    qs::perf::PerformanceMonitor::instance().removeTweaks (&frameLook);
    setLookAndFeel (&frameLook);
    // The callback captures this, so the destructor has to remove it before the window goes.
    qs::gui::Theme::current().setListener (this,
                                           [this]
                                           {
                                               frameLook.applyTheme();
                                               repaint();
                                           });
}

StandaloneWindow::~StandaloneWindow()
{
    qs::gui::Theme::current().removeListener (this);
    // frameLook is destroyed before the base window is, which must not be left pointing at it.
    setLookAndFeel (nullptr);
}

void StandaloneWindow::closeButtonPressed()
{
    pluginHolder->savePluginState();
    // As the framework's window stores them when it goes, so that the close writes the file once.
    if (auto* settings = pluginHolder->settings.get())
    {
        settings->setValue ("windowX", getX());
        settings->setValue ("windowY", getY());
    }
    // A closing callback replaces the quit, so it has to end the program itself if that is wanted.
    if (closing)
        closing();
    else
        juce::JUCEApplicationBase::quit();
}

juce::AudioProcessorEditor* StandaloneWindow::getEditor() const
{
    auto* processor = getAudioProcessor();
    return processor != nullptr ? processor->getActiveEditor() : nullptr;
}

juce::BorderSize<int> StandaloneWindow::nativeFrame() const
{
    if (auto* peer = getPeer())
        if (const auto native = peer->getFrameSizeIfPresent())
            return *native;
    return {};
}

// Adds up three layers: the native frame, the border around the content, and what the content
// keeps around the editor. An editor of 800 x 600 at (0, 30) in a content of 800 x 630 adds 30 at
// the top and nothing elsewhere.
juce::BorderSize<int> StandaloneWindow::measureFrame (const juce::Component& editor)
{
    auto frame = getContentComponentBorder();
    if (const auto* content = editor.getParentComponent())
    {
        const auto inside = editor.getBounds();
        frame = frame.addedTo (juce::BorderSize<int> (inside.getY(), inside.getX(),
                                                      content->getHeight() - inside.getBottom(),
                                                      content->getWidth() - inside.getRight()));
    }
    return nativeFrame().addedTo (frame);
}

// topLeft is a component position, which leaves out the native frame, so the frame is taken off
// before the clamping and put back after it. With a native title bar of 28 and an area starting at
// y 0, a window at y 20 has its outer top at -8; that is clamped to 0 and the window lands at y
// 28.
void StandaloneWindow::placeOn (juce::Rectangle<int> area, std::optional<juce::Point<int>> topLeft)
{
    const auto native = nativeFrame();
    const auto outer = native.addedTo (getBounds());
    const auto placed = StandaloneWindowFit::placeWindow (
        area, {outer.getWidth(), outer.getHeight()},
        topLeft.has_value() ? std::optional<juce::Point<int>> (
                                  *topLeft - juce::Point<int> (native.getLeft(), native.getTop()))
                            : std::nullopt);
    const auto position = placed.getPosition() + juce::Point<int> (native.getLeft(), native.getTop());
    if (position != getPosition())
        setTopLeftPosition (position);
}

void StandaloneWindow::fitToDisplay (bool scaleFromDisplay)
{
    auto* editor = dynamic_cast<Editor*> (getEditor());
    const auto area = workArea ? workArea (getBounds()) : std::nullopt;
    if (editor == nullptr || !area.has_value())
        return;
    const auto current = editor->getUiScale();
    const auto scale = StandaloneWindowFit::scaleWithin (*area, measureFrame (*editor),
                                                         {Editor::designWidth, Editor::designHeight},
                                                         scaleFromDisplay ? 1.0f : current);
    // The exact comparison works because scaleWithin hands back an in-range scale that fits
    // unchanged.
    if (scale != current)
        editor->setUiScale (scale);

    // Where the last run left the window, not where the framework put it at its unfitted size.
    std::optional<juce::Point<int>> remembered;
    if (auto* settings = pluginHolder != nullptr ? pluginHolder->settings.get() : nullptr)
        if (settings->containsKey ("windowX") && settings->containsKey ("windowY"))
            remembered =
                juce::Point<int> (settings->getIntValue ("windowX"), settings->getIntValue ("windowY"));
    placeOn (*area, remembered);
}

void StandaloneWindow::childBoundsChanged (juce::Component* child)
{
    auto* editor = getEditor();
    if (child == nullptr || child != getContentComponent() || editor == nullptr)
    {
        juce::StandaloneFilterWindow::childBoundsChanged (child);
        return;
    }
    const auto frame = measureFrame (*editor);
    const auto area = workArea ? workArea (getBounds()) : std::nullopt;
    if (area.has_value() && !fitsAt (*area, frame, {editor->getWidth(), editor->getHeight()}))
    {
        // Refused: the editor takes the largest scale that fits; its resize brings the content and
        // the window back here at a size that fits.
        const juce::Point<int> design (Editor::designWidth, Editor::designHeight);
        // The tighter side decides: a design of 1000 x 500 dragged to 1500 x 600 gives min (1.5,
        // 1.2) = 1.2.
        const auto wanted = juce::jmin ((float)editor->getWidth() / (float)design.x,
                                        (float)editor->getHeight() / (float)design.y);
        const auto size =
            editorSizeAt (design, StandaloneWindowFit::scaleWithin (*area, frame, design, wanted));
        // Only a size that shrinks a side is applied. At the half-size floor the result equals the
        // current size, so the code falls through instead of setting it over and over.
        if (size.x < editor->getWidth() || size.y < editor->getHeight())
        {
            editor->setSize (size.x, size.y);
            return;
        }
    }
    juce::StandaloneFilterWindow::childBoundsChanged (child);
    // Passing the current position leaves the window where it is unless it crosses an edge;
    // passing none would centre it on every resize.
    if (area.has_value())
        placeOn (*area, getPosition());
}
} // namespace qs::cli
