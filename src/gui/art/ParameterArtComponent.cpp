#include "gui/art/ParameterArtComponent.h"

#include "gui/art/ArtModulationWatch.h"
#include "gui/art/ArtRepaintArea.h"
#include "gui/art/PictureDifference.h"

#include "gui/foundation/OpenArea.h"
#include "gui/foundation/Theme.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/WindowGraphics.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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
    frameAttachment = juce::VBlankAttachment (this, [this] { onVBlank(); });
    worker = std::make_unique<Worker> (*this);
    worker->startThread();
    // The clock cannot see the component through the private base.
    restWith (*this);
    startDivided (1);
}

ParameterArtComponent::~ParameterArtComponent()
{
    stopTimer();
    frameAttachment = juce::VBlankAttachment();
    stopWorker();
    cancelPendingUpdate();
}

void ParameterArtComponent::stopWorker()
{
    if (worker == nullptr)
        return;
    worker->signalThreadShouldExit();
    wake.signal();
    pictureLeftWindow.signal();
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
    floatReadings.assign ((size_t)parameters.size(), {});
    for (int i = 0; i < parameters.size(); ++i)
        floatReadings[(size_t)i].parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[i]);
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

const ArtMode& ParameterArtComponent::getActiveMode() const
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
    // What is covered now: a change of the editor's pages is seen here, before the next tick.
    if (juce::MessageManager::existsAndIsCurrentThread())
        takeCoveredArea (false);
    wakeWorker();
}

void ParameterArtComponent::wakeWorker()
{
    frameRequested = true;
    wake.signal();
}

bool ParameterArtComponent::takeCoveredArea (bool tick)
{
    auto area = coveredArea ? coveredArea() : juce::RectangleList<int>();
    if (!sameRectangles (area, coveredSeen))
    {
        coveredSeen.swapWith (area);
        coveredStillTicks = 0;
    }
    else if (tick && coveredStillTicks < kCoveredAreaStillTicks)
        ++coveredStillTicks;
    // The framework repaints what panels leave at once, from the front picture: while they
    // move, the worker hides nothing, so that the picture holds the art wherever they go.
    // The canvas's area is written only here, on the message thread: it is compared unlocked.
    const bool held = coveredStillTicks >= kCoveredAreaStillTicks;
    if (held ? sameRectangles (coveredSeen, canvas.covered) : canvas.covered.isEmpty())
        return false;
    juce::RectangleList<int> handed;
    if (held)
        handed = coveredSeen;
    const juce::SpinLock::ScopedLockType lock (inputLock);
    canvas.covered.swapWith (handed);
    return true;
}

void ParameterArtComponent::settingsChanged()
{
    requestRender();
    repaint();
}

void ParameterArtComponent::timerCallback()
{
    takeWindowAnswers();
    // A page in a hidden window asks for nothing; the first tick it shows builds the input again.
    if (getPeer() != nullptr && qs::core::isHiddenFromView (*this))
        return;
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double tickInterval = lastTickMs > 0.0 ? (now - lastTickMs) / 1000.0 : 0.05;
    lastTickMs = now;

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto& reading = floatReadings[(size_t)i];
        if (reading.parameter == nullptr)
            parameterValues[(size_t)i] = parameters[i]->getValue();
        else
        {
            if (const float plain = reading.parameter->get(); !(plain == reading.plain))
            {
                reading.plain = plain;
                reading.normalised = parameters[i]->getValue();
            }
            parameterValues[(size_t)i] = reading.normalised;
        }
    }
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
    next.pointerKnown = getActiveMode().followsPointer();
    if (next.pointerKnown)
    {
        const auto local = getLocalPoint (nullptr, pointer.get());
        next.pointerX = local.x;
        next.pointerY = local.y;
    }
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
    const bool shown = qs::core::isShownOnScreen (*this);
    if (!backgroundValid)
        refreshBackgroundPicture (lastPaintScale);
    {
        const juce::SpinLock::ScopedLockType lock (inputLock);
        input = std::move (next);
        canvas.width = getWidth();
        canvas.height = getHeight();
        canvas.pixelScale = lastPaintScale;
        canvas.background = backgroundPainter ? backgroundPicture : juce::Image();
        canvas.windowFormat = windowFormat;
        canvas.font = laf != nullptr ? laf->getScaledFont() : juce::Font (13.0f);
    }
    // The finished frame repaints the page; the tick itself draws nothing new. A change of the
    // area the worker hides asks for a frame at once: tiles uncovered are drawn by it.
    if (takeCoveredArea (true) || (shown && animating))
        wakeWorker();
}

void ParameterArtComponent::setBackgroundPainter (std::function<void (juce::Graphics&)> painter)
{
    backgroundPainter = std::move (painter);
    setOpaque (backgroundPainter != nullptr);
    backgroundChanged();
}

void ParameterArtComponent::backgroundChanged()
{
    backgroundValid = false;
    backgroundPicture = {};
    requestRender();
    repaint();
}

void ParameterArtComponent::refreshBackgroundPicture (float pixelScale)
{
    backgroundValid = true;
    const int w = juce::roundToInt ((float)getWidth() * pixelScale);
    const int h = juce::roundToInt ((float)getHeight() * pixelScale);
    if (!backgroundPainter || w <= 0 || h <= 0)
    {
        backgroundPicture = {};
        return;
    }
    // A new image each time: the worker may still be drawing over the previous one. In the
    // window's format, so that the worker starts each picture with a copy of its rows.
    const auto format = windowFormat == juce::Image::RGB ? juce::Image::RGB : juce::Image::ARGB;
    juce::Image picture (format, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        if (format == juce::Image::ARGB)
            g.fillAll (juce::Colours::black); // as opaque as the RGB picture's clear
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        backgroundPainter (g);
    }
    backgroundPicture = picture;
}

void ParameterArtComponent::setCoveredAreaProvider (std::function<juce::RectangleList<int>()> provider)
{
    coveredArea = std::move (provider);
}

juce::RectangleList<int> ParameterArtComponent::getCoveredArea() const
{
    const juce::SpinLock::ScopedLockType lock (inputLock);
    return canvas.covered;
}

juce::RectangleList<int> ParameterArtComponent::getFrameRepaintArea() const
{
    juce::RectangleList<int> area (getLocalBounds());
    if (coveredArea)
        area.subtract (coveredArea());
    // As few rectangles as cover it: each is a copy to the display and an event back.
    area.consolidate();
    return area;
}

void ParameterArtComponent::repaintFrameArea()
{
    // Room for the most the worker keeps, so that its additions under the lock never allocate.
    auto& changed = changesToRepaint;
    changed.clear();
    changed.ensureStorageAllocated (mostKeptRectangles);
    bool everything = false;
    {
        const juce::SpinLock::ScopedLockType lock (swapLock);
        changed.swapWith (changedSinceRepaint);
        everything = std::exchange (allChangedSinceRepaint, false);
    }
    const auto area = getFrameRepaintArea();
    const auto parts =
        everything ? area : fitRepaintArea (changed, area, mostRepaintedRectangles, joinedFreely);
    if (parts.isEmpty() || showInWindow (parts))
        return;
    for (const auto& r : parts)
        repaint (r);
}

bool ParameterArtComponent::showInWindow (const juce::RectangleList<int>& parts)
{
    // Only an opaque page drawn pixel for pixel, with nothing of its own over the picture.
    auto* peer = getPeer();
    // (Whether the window is shown as the clock last learnt: the framework would ask the display.)
    if (peer == nullptr || !qs::core::isShownOnScreen (*this) || !backgroundPainter ||
        windowFormat != juce::Image::ARGB || lastPaintScale != 1.0f ||
        !qs::platform::WindowPicture::isAvailable())
        return false;
    auto& top = peer->getComponent();
    if (peer->getPlatformScaleFactor() != 1.0 || top.getDesktopScaleFactor() != 1.0f)
        return false;
    const auto fits = [this] (int front)
    {
        const auto& picture = pictures[front];
        return opaquePictures[front] && picture.isValid() && picture.getFormat() == juce::Image::ARGB &&
               picture.getWidth() == getWidth() && picture.getHeight() == getHeight();
    };
    {
        const juce::SpinLock::ScopedLockType lock (swapLock);
        if (!fits (frontIndex.load()))
            return false;
    }
    auto open = findOpenArea (*this);
    // The pivots' marks are drawn over the picture by paint.
    open.subtract (getPivotMarkArea());
    open.clipTo (parts);
    if (open.isEmpty())
        return false;
    if (windowPicture == nullptr)
        windowPicture = std::make_unique<qs::platform::WindowPicture>();
    if (!windowPicture->prepare (peer->getNativeHandle()))
        return false;
    // What lies under other components the window paints, right after the display's copies.
    auto rest = parts;
    rest.subtract (open);
    for (const auto& r : rest)
        repaint (r);
    juce::Image shown;
    int front = 0;
    bool wasInWindow = false;
    {
        // The worker draws into this picture again only once the display has read it.
        const juce::SpinLock::ScopedLockType lock (swapLock);
        front = frontIndex.load();
        if (!fits (front))
            return false; // a new size came in the meantime
        wasInWindow = picturesInWindow[front].exchange (true);
        shown = pictures[front];
    }
    if (!windowPicture->show (shown, open, top.getLocalPoint (this, juce::Point<int>()),
                              [peer] { peer->performAnyPendingRepaintsNow(); }))
    {
        picturesInWindow[front] = wasInWindow;
        repaint (open.getBounds());
        return true;
    }
    sendWindowDrawingSoon();
    ++framesShownInWindow;
    return true;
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
        // Busy from before a request is taken until its frame is done (tests wait on it).
        struct Busy
        {
            std::atomic<bool>& flag;
            explicit Busy (std::atomic<bool>& f) : flag (f) { flag = true; }
            ~Busy() { flag = false; }
        } busy (drawing);
        if (!frameRequested.exchange (false))
        {
            drawing = false;
            // Until asked: every request and the close signal the event, which keeps a signal
            // that comes before the wait.
            wake.wait (-1);
            continue;
        }
        Canvas frameCanvas;
        {
            const juce::SpinLock::ScopedLockType lock (inputLock);
            frameInput = input;
            frameCanvas = canvas;
        }
        const float pixelScale = frameCanvas.pixelScale > 0.0f ? frameCanvas.pixelScale : 1.0f;
        framePainter.setCoveredArea (frameCanvas.covered, pixelScale);
        const int back = 1 - frontIndex.load();
        if (!renderer.renderFrame (frameInput, modes, noise, analyser, frames[back]))
            continue;
        lastRenderMs = frames[back].renderMs;
        waitUntilPictureLeftWindow (thread, back);
        if (thread.threadShouldExit())
            break;
        drawPicture (thread, frameInput, frameCanvas, frames[back], pictures[back], opaquePictures[back]);
        if (thread.threadShouldExit())
            break;
        // Only where the new picture differs from the shown one is repainted, once the picture is
        // large enough for its copy to outweigh the comparison. The shown picture is only read,
        // here and by paint, until the swap below.
        const auto& shownPicture = pictures[1 - back];
        // Where both were drawn over one background, only the tiles either inked can differ.
        const auto changed = pictures[back].getWidth() * pictures[back].getHeight() >= smallestComparedPicture
                                 ? framePainter.findChangedArea (shownPicture, pictures[back],
                                                                 mostComparedRectangles, possibleChanges)
                                 : juce::RectangleList<int> (pictures[back].getBounds());
        changedOnPage.clear();
        changedOnPage.ensureStorageAllocated (mostKeptRectangles);
        for (const auto& r : changed)
            changedOnPage.addWithoutMerging ((r.toFloat() / pixelScale).getSmallestIntegerContainer());
        const bool everything = opaquePictures[back] != opaquePictures[1 - back];
        {
            const juce::SpinLock::ScopedLockType lock (swapLock);
            frontIndex = back;
            if (std::exchange (shownWithoutPicture, false) || everything)
                allChangedSinceRepaint = true;
            else if (!allChangedSinceRepaint)
            {
                if (changedSinceRepaint.isEmpty())
                    changedSinceRepaint.swapWith (changedOnPage); // taken since: no merging under the lock
                else if (changedSinceRepaint.getNumRectangles() + changedOnPage.getNumRectangles() >
                         mostKeptRectangles)
                    allChangedSinceRepaint = true;
                else
                    for (const auto& r : changedOnPage)
                        changedSinceRepaint.addWithoutMerging (r); // the repaint joins what overlaps
            }
        }
        // Repainted on the message thread: at its next vertical blank while they come.
        const bool blanking = juce::Time::getMillisecondCounterHiRes() - lastVBlankMs.load() < 100.0;
        if (blanking)
            frameWaiting = true;
        else
            triggerAsyncUpdate();
        ++renderedFrames;
    }
}

void ParameterArtComponent::drawPicture (juce::Thread& thread, const ArtFrameInput& frameInput,
                                         const Canvas& target, const ArtFrame& frame, juce::Image& picture,
                                         bool& opaquePicture)
{
    const float scale = target.pixelScale > 0.0f ? target.pixelScale : 1.0f;
    const int w = juce::roundToInt ((float)target.width * scale);
    const int h = juce::roundToInt ((float)target.height * scale);
    opaquePicture = false;
    if (w <= 0 || h <= 0)
    {
        picture = {};
        return;
    }
    const auto& background = target.background;
    const bool opaque = background.isValid() && background.getWidth() == w && background.getHeight() == h;
    // An opaque picture in the window's own format is shown by copying its rows.
    const auto format =
        opaque && target.windowFormat == juce::Image::RGB ? juce::Image::RGB : juce::Image::ARGB;
    if (picture.isNull() || picture.getWidth() != w || picture.getHeight() != h ||
        picture.getFormat() != format)
        picture = juce::Image (format, w, h, true, qs::platform::SharedImageType());

    // Text layers become outlines first.
    std::vector<juce::Path> textOutlines;
    if (std::any_of (frame.layers.begin(), frame.layers.end(), [] (const ArtLayer& l) { return l.isText(); }))
        if (!textShapes.outline (frame, target.font, thread, textOutlines))
            return; // asked to stop

    opaquePicture = opaque;
    if (opaque)
        framePainter.startPicture (background, picture);
    else
        picture.clear (picture.getBounds());
    juce::Graphics g (picture);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (frameInput.settings.noiseVisualization != 0)
    {
        framePainter.completeStart (picture);
        paintNoiseOverlay (g, frameInput, noise);
        framePainter.drawnElsewhere (picture);
    }
    framePainter.paint (g, picture, juce::AffineTransform::scale (scale), frame,
                        juce::Colour (frameInput.artColour), &textOutlines);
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
    const float pixelScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    if (pixelScale != lastPaintScale)
    {
        lastPaintScale = pixelScale;
        backgroundValid = false;
    }
    auto* window = dynamic_cast<qs::gui::WindowGraphicsContext*> (&g.getInternalContext());
    if (window != nullptr && window->getTargetFormat() != windowFormat)
    {
        windowFormat = window->getTargetFormat(); // the next frames are drawn in it
        backgroundValid = false;
        wakeWorker();
    }
    bool drawn = false;
    {
        // The worker writes only the back frame and picture, so reading the front ones under this
        // lock is safe.
        const juce::SpinLock::ScopedLockType lock (swapLock);
        const auto& picture = pictures[frontIndex.load()];
        const int w = juce::roundToInt ((float)getWidth() * lastPaintScale);
        const int h = juce::roundToInt ((float)getHeight() * lastPaintScale);
        // An opaque page shows only a picture drawn over its background.
        const bool fits = picture.isValid() && picture.getWidth() == w && picture.getHeight() == h &&
                          (!backgroundPainter || opaquePictures[frontIndex.load()]);
        if (fits)
        {
            const auto toPage = juce::AffineTransform::scale (1.0f / lastPaintScale);
            if (!(backgroundPainter && window != nullptr && window->copyOpaquePicture (picture, toPage)))
                g.drawImageTransformed (picture, toPage);
            drawn = true;
        }
        else
            shownWithoutPicture = true; // the next frame repaints the whole page
    }
    if (!drawn)
    {
        // No picture of this size yet (the page was just resized): the frame as it is.
        if (backgroundPainter)
        {
            const juce::Graphics::ScopedSaveState state (g);
            backgroundPainter (g);
        }
        if (settings.noiseVisualization != 0)
            paintNoiseOverlay (g, getFrameInput(), noise);
        const auto colour = Theme::current().parameterArtColour;
        const juce::Font font = laf != nullptr ? laf->getScaledFont() : juce::Font (13.0f);
        const juce::SpinLock::ScopedLockType lock (swapLock);
        paintArtFrame (g, frames[frontIndex.load()], colour, font);
    }
    paintPivotMarks (g);
}

void ParameterArtComponent::paintPivotMarks (juce::Graphics& g) const
{
    if (!getActiveMode().usesPivots())
        return;
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    const auto colour = Theme::current().parameterArtColour;
    g.setColour (colour.withAlpha (0.8f));
    for (const auto& p : pivots)
    {
        g.drawEllipse (p.x - 6.0f * s, p.y - 6.0f * s, 12.0f * s, 12.0f * s, 1.5f * s);
        g.drawLine (p.x - 9.0f * s, p.y, p.x + 9.0f * s, p.y, s);
        g.drawLine (p.x, p.y - 9.0f * s, p.x, p.y + 9.0f * s, s);
    }
}

juce::RectangleList<int> ParameterArtComponent::getPivotMarkArea() const
{
    juce::RectangleList<int> area;
    if (!getActiveMode().usesPivots())
        return area;
    // The lines' reach, half their width and a pixel of edge smoothing.
    const float reach = 9.5f * (laf != nullptr ? laf->uiScale : 1.0f) + 1.0f;
    for (const auto& p : pivots)
        area.add (
            juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (p).getSmallestIntegerContainer());
    return area;
}

void ParameterArtComponent::resized()
{
    backgroundValid = false;
    wakeWorker(); // the covered area is asked at the next tick, once the editor's layout is done
}

void ParameterArtComponent::handleAsyncUpdate()
{
    frameWaiting = false;
    repaintFrameArea();
}

void ParameterArtComponent::takeWindowAnswers()
{
    if (!picturesInWindow[0].load() && !picturesInWindow[1].load())
        return;
    auto* peer = getPeer();
    if (peer != nullptr && windowPicture != nullptr && windowPicture->showsIn (peer->getNativeHandle()) &&
        !qs::platform::WindowPicture::copiesDone (peer->getNativeHandle()))
        return;
    // Done, or the window is gone (and the display with its copies to it).
    picturesInWindow[0] = picturesInWindow[1] = false;
    pictureLeftWindow.signal();
}

void ParameterArtComponent::waitUntilPictureLeftWindow (juce::Thread& thread, int index)
{
    // The display reads a shown picture within a few milliseconds; should its answer not come,
    // the frame is drawn after a while anyway, at worst torn where the copy was still going.
    constexpr int stepMs = 5, mostMs = 100;
    for (int waited = 0; picturesInWindow[index].load() && !thread.threadShouldExit() && waited < mostMs;
         waited += stepMs)
        pictureLeftWindow.wait (stepMs);
}

void ParameterArtComponent::onVBlank()
{
    takeWindowAnswers();
    lastVBlankMs = juce::Time::getMillisecondCounterHiRes();
    if (frameWaiting.exchange (false))
        repaintFrameArea();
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
