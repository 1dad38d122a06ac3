#include "gui/art/ParameterArtComponent.h"

#include "gui/art/ArtModulationWatch.h"

#include "gui/foundation/Theme.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace qs::gui
{
class ParameterArtComponent::Worker : public juce::Thread
{
public:
    explicit Worker (ParameterArtComponent& ownerPage) : juce::Thread ("Art worker"), owner (ownerPage) {}
    void run() override { owner.renderWorkerLoop (*this); }

private:
    ParameterArtComponent& owner;
};

ParameterArtComponent::ParameterArtComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : ParameterArtComponent (lookAndFeelToUse, {})
{
}

ParameterArtComponent::ParameterArtComponent (qsCustomLookAndFeel* lookAndFeelToUse, ArtModeSet modeSet)
    : laf (lookAndFeelToUse)
{
    noise.reset();
    modes = modeSet.empty() ? createArtModes() : std::move (modeSet);
    setInterceptsMouseClicks (true, false);
    setOpaque (false);
    worker = std::make_unique<Worker> (*this);
    worker->startThread();
    startDivided (1);
}

ParameterArtComponent::~ParameterArtComponent()
{
    stopTimer();
    stopWorker();
    cancelPendingUpdate();
}

void ParameterArtComponent::stopWorker()
{
    if (worker == nullptr)
        return;
    worker->signalThreadShouldExit();
    wake.signal();
    worker->stopThread (2000);
    worker.reset();
}

void ParameterArtComponent::setProcessor (juce::AudioProcessor* processor)
{
    parameters.clear();
    processorAttached = processor != nullptr;
    if (processor != nullptr)
        for (auto* p : processor->getParameters())
            if (dynamic_cast<juce::RangedAudioParameter*> (p) != nullptr)
                parameters.add (p);
    parameterValues.assign ((size_t)parameters.size(), 0.0f);
}

juce::StringArray ParameterArtComponent::getWatchedParameterIds() const
{
    juce::StringArray ids;
    for (auto* p : parameters)
        ids.add (static_cast<juce::RangedAudioParameter*> (p)->getParameterID());
    return ids;
}

void ParameterArtComponent::setModulationWatch (std::unique_ptr<ModulationWatch> watch)
{
    modulationWatch = std::move (watch);
}

void ParameterArtComponent::setLevel (float newLevel)
{
    level = std::isfinite (newLevel) ? juce::jlimit (0.0f, 1.0f, newLevel) : 0.0f;
    analyser.setFallbackLevel (level);
}

void ParameterArtComponent::setSampleRate (double rate)
{
    analyser.setSampleRate (rate);
}
void ParameterArtComponent::setAudioSource (const ArtAudioSource* source)
{
    analyser.setSource (source);
}
void ParameterArtComponent::setSnapshotSource (std::function<int()> currentSlot)
{
    snapshotSlot = std::move (currentSlot);
}
void ParameterArtComponent::setFreeRectangles (const juce::Array<juce::Rectangle<int>>& rectangles)
{
    freeRectangles.clear();
    coverageKnown = true;
    for (const auto& r : rectangles)
        if (!r.isEmpty())
            freeRectangles.add (r);
}
void ParameterArtComponent::setMargins (juce::BorderSize<int> newMargins)
{
    margins = newMargins;
}

ArtMode& ParameterArtComponent::getActiveMode()
{
    return *modes[(size_t)juce::jlimit (0, (int)modes.size() - 1, settings.mode)];
}

juce::Rectangle<float> ParameterArtComponent::getPageBounds() const
{
    auto area = getLocalBounds().toFloat();
    if (margins.has_value())
        return margins->subtractedFrom (getLocalBounds()).toFloat();
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    area.removeFromLeft (10.0f * s + 2.0f);
    area.removeFromRight (10.0f * s + 2.0f);
    area.removeFromTop (2.0f);
    area.removeFromBottom (5.0f * s + 2.0f);
    return area.getWidth() > 0 && area.getHeight() > 0 ? area : juce::Rectangle<float>();
}

void ParameterArtComponent::requestRender()
{
    frameRequested = true;
    wake.signal();
}

void ParameterArtComponent::settingsChanged()
{
    requestRender();
    repaint();
}

void ParameterArtComponent::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double tickInterval = lastTickMs > 0.0 ? (now - lastTickMs) / 1000.0 : 0.05;
    lastTickMs = now;

    for (int i = 0; i < parameters.size(); ++i)
        parameterValues[(size_t)i] = parameters[i]->getValue();
    if (modulationWatch != nullptr)
        modulationWatch->addOffsets (parameterValues);

    // The clock writes into a local record; the lock only covers the copy.
    ArtFrameInput next;
    {
        const juce::SpinLock::ScopedLockType lock (inputLock);
        next = input;
    }
    const auto bounds = getPageBounds();
    next.x = bounds.getX();
    next.y = bounds.getY();
    next.width = bounds.getWidth();
    next.height = bounds.getHeight();
    clock.tick (next, tickInterval, parameterValues, settings);

    next.snapshotMarkers.clear();
    if (snapshotSlot && processorAttached && getActiveMode().wantsSnapshotMarkers())
    {
        ArtSnapshotMarker marker;
        marker.text =
            juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 5, snapshotSlot())));
        marker.x = next.targetX;
        marker.y = next.targetY;
        std::copy (std::begin (next.rawSignature), std::end (next.rawSignature), marker.signature);
        marker.active = true;
        next.snapshotMarkers.push_back (marker);
    }
    next.level = level;
    const auto& theme = Theme::current();
    next.artColour = theme.parameterArtColour.getARGB();
    next.backgroundColour = theme.backgroundColour.getARGB();
    next.uiScale = laf != nullptr ? laf->uiScale : 1.0f;
    next.textHeight = 13.0f * next.uiScale;
    next.renderScale = lastPaintScale;
    next.finish = finishSettings;
    next.freeRectangles = freeRectangles;
    next.coverageKnown = coverageKnown;
    next.pivots = pivots;
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto local = getLocalPoint (nullptr, mouse.getScreenPosition());
    next.pointerX = local.x;
    next.pointerY = local.y;
    next.pointerKnown = true;
    next.controlHeld = false;
    if (mouse.isDragging())
        if (auto* slider = dynamic_cast<juce::Slider*> (mouse.getComponentUnderMouse()))
            if (slider->isShowing() && slider->getTopLevelComponent() == getTopLevelComponent())
            {
                const auto centre = getLocalPoint (slider, slider->getLocalBounds().getCentre().toFloat());
                next.heldX = centre.x;
                next.heldY = centre.y;
                next.controlHeld = true;
            }
    {
        const juce::SpinLock::ScopedLockType lock (inputLock);
        input = std::move (next);
    }
    if (isShowing() && animating)
    {
        requestRender();
        repaint();
    }
}

ArtFrameInput ParameterArtComponent::getFrameInput() const
{
    const juce::SpinLock::ScopedLockType lock (inputLock);
    return input;
}

bool ParameterArtComponent::inputLockIsFree() const
{
    auto& lock = const_cast<juce::SpinLock&> (inputLock);
    if (!lock.tryEnter())
        return false;
    lock.exit();
    return true;
}

void ParameterArtComponent::renderWorkerLoop (juce::Thread& thread)
{
    ArtFrameRenderer renderer;
    ArtFrameInput frameInput;
    while (!thread.threadShouldExit())
    {
        if (!frameRequested.exchange (false))
        {
            // Until asked: every request and the close signal the event, which keeps a signal
            // that comes before the wait.
            wake.wait (-1);
            continue;
        }
        {
            const juce::SpinLock::ScopedLockType lock (inputLock);
            frameInput = input;
        }
        const int back = 1 - frontIndex.load();
        if (!renderer.renderFrame (frameInput, modes, noise, analyser, frames[back]))
            continue;
        lastRenderMs = frames[back].renderMs;
        {
            const juce::SpinLock::ScopedLockType lock (swapLock);
            frontIndex = back;
        }
        ++renderedFrames;
        triggerAsyncUpdate(); // repaint on the message thread
    }
}

int ParameterArtComponent::getFrontLayerCount() const
{
    const juce::SpinLock::ScopedLockType lock (swapLock);
    return (int)frames[frontIndex.load()].layers.size();
}

juce::String ParameterArtComponent::getPerformanceReadout() const
{
    const auto& mode = *modes[(size_t)juce::jlimit (0, (int)modes.size() - 1, settings.mode)];
    return mode.getItemNounPlural() + ": " + juce::String (mode.getLastItemCount()) + " [BG " +
           juce::String (lastRenderMs.load(), 2) + " ms]";
}

void ParameterArtComponent::paint (juce::Graphics& g)
{
    lastPaintScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    ArtFrameInput overlayInput;
    if (settings.noiseVisualization != 0)
    {
        {
            const juce::SpinLock::ScopedLockType lock (inputLock);
            overlayInput = input;
        }
        paintNoiseOverlay (g, overlayInput, noise);
    }
    const auto colour = Theme::current().parameterArtColour;
    const juce::Font font = laf != nullptr ? laf->getScaledFont() : juce::Font (13.0f);
    {
        // The worker writes only the back list, so painting the front one under this lock is safe.
        const juce::SpinLock::ScopedLockType lock (swapLock);
        paintArtFrame (g, frames[frontIndex.load()], colour, font);
    }
    if (getActiveMode().usesPivots())
    {
        const float s = laf != nullptr ? laf->uiScale : 1.0f;
        g.setColour (colour.withAlpha (0.8f));
        for (const auto& p : pivots)
        {
            g.drawEllipse (p.x - 6.0f * s, p.y - 6.0f * s, 12.0f * s, 12.0f * s, 1.5f * s);
            g.drawLine (p.x - 9.0f * s, p.y, p.x + 9.0f * s, p.y, s);
            g.drawLine (p.x, p.y - 9.0f * s, p.x, p.y + 9.0f * s, s);
        }
    }
}

void ParameterArtComponent::resized()
{
    requestRender();
}

void ParameterArtComponent::handleAsyncUpdate()
{
    repaint();
}

void ParameterArtComponent::afterModeMouse()
{
    requestRender();
    repaint();
    if (onSettingsChangedByMouse)
        onSettingsChangedByMouse();
}

void ParameterArtComponent::mouseDown (const juce::MouseEvent& e)
{
    auto& mode = getActiveMode();
    lastMouse = e.position;
    if (mode.isInteractive())
    {
        if (e.getNumberOfClicks() >= 2)
            mode.resetView (settings);
        afterModeMouse();
        return;
    }
    const auto nearest = [this, &e] (float limit)
    {
        int best = -1;
        float bestDistance = limit;
        for (size_t i = 0; i < pivots.size(); ++i)
        {
            const float d = pivots[i].getDistanceFrom (e.position);
            if (d < bestDistance)
            {
                bestDistance = d;
                best = (int)i;
            }
        }
        return best;
    };
    draggedPivot = -1;
    if (e.mods.isRightButtonDown())
    {
        if (const int index = nearest (20.0f); index >= 0)
            pivots.erase (pivots.begin() + index);
    }
    else if (const int index = nearest (15.0f); index >= 0)
        draggedPivot = index;
    else
        pivots.push_back (e.position);
    requestRender();
    repaint();
}

void ParameterArtComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto& mode = getActiveMode();
    if (mode.isInteractive())
    {
        mode.mouseDragged (settings, e.position.x - lastMouse.x, e.position.y - lastMouse.y);
        lastMouse = e.position;
        afterModeMouse();
        return;
    }
    if (draggedPivot >= 0 && draggedPivot < (int)pivots.size())
    {
        pivots[(size_t)draggedPivot] = e.position;
        requestRender();
        repaint();
    }
}

void ParameterArtComponent::mouseUp (const juce::MouseEvent&)
{
    draggedPivot = -1;
}

void ParameterArtComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto& mode = getActiveMode();
    if (mode.isInteractive() && wheel.deltaY != 0.0f)
    {
        mode.mouseWheel (settings, wheel.deltaY);
        afterModeMouse();
        return;
    }
    juce::Component::mouseWheelMove (e, wheel);
}
} // namespace qs::gui
