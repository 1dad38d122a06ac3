/*
 * Supplies the art page's helpers: wheel forwarding, sample access, rectangle geometry for the
 * space left between controls, and a settings window that owns its panel and deletes itself when
 * closed.
 */
#include "gui/editor/EditorArtPage.h"

#include "core/WindowCentring.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "processor/SampleHistory.h"

#include <cmath>

namespace qs::gui
{
// The forwarder gets the wheel first; the art handles it when there is none or it returns false.
void PageScrollingArt::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheelForwarder && wheelForwarder (e, wheel))
        return;
    ParameterArtComponent::mouseWheelMove (e, wheel);
}

void SampleHistoryArtSource::copyLatest (float* left, float* right, int n) const noexcept
{
    ring.copyLatest (left, right, juce::jmin (n, historyLength));
}

juce::Rectangle<int> insideRoundedOutline (juce::Rectangle<int> r, float radius)
{
    if (!(radius > 0.0f))
        return r;
    // A corner arc comes within radius * (1 - 1/sqrt 2) of both sides at its 45 degree point, so
    // this inset clears it with a pixel to spare. Radius 10 gives 3 + 1 = 4.
    const auto k = (int)std::ceil (radius * 0.29289323f) + 1;
    return {r.getX() + k, r.getY() + k, juce::jmax (0, r.getWidth() - 2 * k),
            juce::jmax (0, r.getHeight() - 2 * k)};
}

juce::Array<juce::Rectangle<int>> freeAreasOf (juce::Rectangle<int> area,
                                               const juce::Array<juce::Rectangle<int>>& holes)
{
    juce::RectangleList<int> free (area);
    for (const auto& hole : holes)
        free.subtract (hole);
    // Merges neighbouring pieces left by the subtractions, so the list holds fewer, larger areas.
    free.consolidate();
    juce::Array<juce::Rectangle<int>> list;
    for (const auto& r : free)
        if (!r.isEmpty())
            list.add (r);
    return list;
}

FlowSettingsWindow::FlowSettingsWindow (ParameterArtComponent& art, juce::LookAndFeel& windowLookAndFeel,
                                        juce::Colour background, std::function<void()> onChange)
    : juce::DocumentWindow ("Flow Settings", background, juce::DocumentWindow::closeButton, true),
      artPage (art), changed (std::move (onChange))
{
    // Must come before rebuildPanel, which reads the scale from it.
    setLookAndFeel (&windowLookAndFeel);
    rebuildPanel();
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    qs::core::centreOnMainDisplay (*this, getWidth(), getHeight());
}

FlowSettingsWindow::~FlowSettingsWindow()
{
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void FlowSettingsWindow::rebuildPanel()
{
    auto* next =
        new FlowSettingsPanel (artPage.getSettings(), artPage.getFinishSettings(), artPage.getModes());
    next->onChange = [this]
    {
        if (changed)
            changed();
    };
    // The panel scrolls its own rows; the window shows a column of them at most 700 high.
    auto* laf = dynamic_cast<qsCustomLookAndFeel*> (&getLookAndFeel());
    const float scale = laf != nullptr ? juce::jmax (0.5f, laf->uiScale) : 1.0f;
    next->setSize (juce::roundToInt (360 * scale), juce::roundToInt (700 * scale));
    panel = next;
    // The window deletes its previous content and resizes to fit the new panel, which therefore
    // needs its size first.
    setContentOwned (next, true);
}

void FlowSettingsWindow::closeButtonPressed()
{
    setVisible (false);
    // Deletion waits until the button's own callback has returned; the safe pointer yields null if
    // the window is gone by then.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (this)]
                                     { delete safe.getComponent(); });
}
} // namespace qs::gui
