/*
 * Shows live stereo audio in two halves and draws it on a thread of its own. pushSamples writes
 * into a ring buffer, the render thread analyses it and draws the shapes into a back image, and
 * paint shows the front image on the message thread and adds the texts. Settings, palette and
 * layout cross between the threads under stateLock, finished frames under frameLock. A change
 * raises frameRequests and wakes the thread; framesCompleted records which request the last
 * finished pass has served.
 */
#include "gui/visualiser/VisualizerComponent.h"

#include "BinaryData.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
namespace
{
constexpr int modeIdOffset = 1; // combo-box item ids are the mode index + 1
} // namespace

VisualizerComponent::VisualizerComponent() : VisualizerComponent (qs::SettingsManager::getInstance()) {}

VisualizerComponent::VisualizerComponent (qs::SettingsManager& settingsStore) : store (settingsStore)
{
    for (int h = 0; h < 2; ++h)
    {
        auto& box = modeBoxes[h];
        for (int m = 0; m < numVisualizerModes; ++m)
            box.addItem (visualizerModeName (m), m + modeIdOffset);
        box.setTooltip (h == 0 ? "Left half's display" : "Right half's display");
        box.onChange = [this, h]
        {
            // An id of 0 means that nothing is selected, and it would turn into mode -1.
            if (const int id = modeBoxes[h].getSelectedId(); id > 0)
                setMode (h, id - modeIdOffset);
        };
        addAndMakeVisible (box);
    }
    for (int length : VisualizerSettings::bufferLengths)
        bufferBox.addItem (juce::String (length) + " smp", length);
    for (int length : VisualizerSettings::fftLengths)
        fftBox.addItem ("FFT " + juce::String (length), length);
    bufferBox.setTooltip ("Samples shown by the waveform, goniometer, correlation and loudness views");
    fftBox.setTooltip ("Transform length of the spectrum, spectrogram, mid/side and polar views");
    bufferBox.onChange = [this] { setBufferLength (bufferBox.getSelectedId()); };
    fftBox.onChange = [this] { setFftLength (fftBox.getSelectedId()); };
    addAndMakeVisible (bufferBox);
    addAndMakeVisible (fftBox);

    syncButton.setClickingTogglesState (true);
    syncButton.setTooltip ("Start the waveform at a rising zero crossing");
    // The button has already toggled when onClick runs, so its state is the new value.
    syncButton.onClick = [this] { setWaveformSync (syncButton.getToggleState()); };
    pauseButton.setClickingTogglesState (true);
    pauseButton.setTooltip ("Hold the picture");
    pauseButton.onClick = [this] { setPaused (pauseButton.getToggleState()); };
    linkButton.setSvg (juce::String::fromUTF8 (BinaryData::LinkIcon_svg, BinaryData::LinkIcon_svgSize));
    linkButton.setClickingTogglesState (true);
    linkButton.setTooltip ("Join both halves into one view of the left half's display");
    linkButton.onClick = [this] { setLinked (linkButton.getToggleState()); };
    maximiseButton.setSvg (
        juce::String::fromUTF8 (BinaryData::MaximiseIcon_svg, BinaryData::MaximiseIcon_svgSize));
    maximiseButton.setClickingTogglesState (true);
    maximiseButton.rotateWhenOn = true;
    maximiseButton.setTooltip ("Enlarge or restore the visualiser");
    maximiseButton.onClick = [this]
    {
        if (onMaximise)
            onMaximise();
    };
    for (juce::Component* c : {(juce::Component*)&syncButton, (juce::Component*)&pauseButton,
                               (juce::Component*)&linkButton, (juce::Component*)&maximiseButton})
        addAndMakeVisible (c);

    {
        // With nothing stored, the default settings stay in place.
        const juce::String stored = store.getVisualizerView();
        if (stored.isNotEmpty())
            settings = VisualizerSettings::fromText (stored);
    }
    showSettings (settings);
    // The view may change under the visualiser (a host state read); follow it on the message thread.
    store.visualizerViewListeners.add (
        this,
        [safe = juce::Component::SafePointer<VisualizerComponent> (this)] (juce::String text)
        {
            const auto apply = [safe, text]
            {
                if (safe != nullptr)
                    safe->applyStoredView (text);
            };
            // A change from another thread is posted to the message thread. The component may be
            // gone by the time it runs, which the safe pointer detects.
            if (juce::MessageManager::existsAndIsCurrentThread())
                apply();
            else
                juce::MessageManager::callAsync (apply);
        });
    lookAndFeelChanged();
    // The thread starts last because it reads the settings, palette and layout that the steps
    // above have set up.
    renderThread.startThread();
}

VisualizerComponent::~VisualizerComponent()
{
    // The order matters: no stored view can arrive once the listener is gone, and the thread must
    // have stopped before the pending update is cancelled, as a frame finishing later would
    // trigger a new one.
    store.visualizerViewListeners.remove (this);
    renderThread.stopThread (stopTimeoutMs);
    cancelPendingUpdate();
}

void VisualizerComponent::pushSamples (const float* left, const float* right, int count) noexcept
{
    pushSamples (left, right, count, count);
}

void VisualizerComponent::pushSamples (const float* left, const float* right, int count, int fresh) noexcept
{
    if (left == nullptr || right == nullptr || count < 1)
        return;
    // Only the last fresh samples of the block are new to the ring. With count 1024 and fresh 256,
    // writing starts at sample 768; fresh is cut to the block and to maxSamples.
    const int n = juce::jlimit (0, juce::jmin (count, VisualizerSettings::maxSamples), fresh);
    ring.write (left + (count - n), right + (count - n), n);
    // The render thread sleeps while nothing comes; the first samples after that wake it.
    if (n > 0 && renderThreadAsleep.exchange (false))
        renderThread.notify();
}

VisualizerSettings VisualizerComponent::getSettings() const
{
    const juce::ScopedLock sl (stateLock);
    return settings;
}

// Applies an edit to a copy of the settings under the lock and compares the result, so an edit
// without effect neither saves nor redraws. The controls and the store are updated after the lock
// is released, so the render thread does not wait for them.
void VisualizerComponent::changeSettings (const std::function<void (VisualizerSettings&)>& change)
{
    VisualizerSettings next;
    {
        const juce::ScopedLock sl (stateLock);
        next = settings;
        change (next);
        if (next == settings)
            return;
        settings = next;
    }
    showSettings (next);
    store.setVisualizerView (next.toText());
    requestFrame();
}

// Takes over a view that came from the store. It does not write back, unlike changeSettings, and
// it stops at equal settings, so a saved change that is reported back goes no further.
void VisualizerComponent::applyStoredView (const juce::String& text)
{
    const auto next = VisualizerSettings::fromText (text);
    {
        const juce::ScopedLock sl (stateLock);
        if (next == settings)
            return;
        settings = next;
    }
    showSettings (next);
    requestFrame();
}

void VisualizerComponent::setMode (int half, int mode)
{
    if (!juce::isPositiveAndBelow (mode, numVisualizerModes))
        return;
    changeSettings (
        [half, mode] (VisualizerSettings& s)
        {
            s.modes[(size_t)juce::jlimit (0, 1, half)] = (VisualizerMode)mode;
            // While the halves are linked the left mode wins, so a mode set for the right half is
            // overwritten here.
            if (s.linked)
                s.modes[1] = s.modes[0];
        });
}

void VisualizerComponent::setLinked (bool on)
{
    changeSettings (
        [on] (VisualizerSettings& s)
        {
            s.linked = on;
            // The right half's own mode is lost here; after unlinking, both halves start with the
            // left display.
            if (on)
                s.modes[1] = s.modes[0];
        });
}

void VisualizerComponent::setBufferLength (int length)
{
    changeSettings ([length] (VisualizerSettings& s)
                    { s.bufferLength = VisualizerSettings::nearestBufferLength (length); });
}

void VisualizerComponent::setFftLength (int length)
{
    changeSettings ([length] (VisualizerSettings& s)
                    { s.fftLength = VisualizerSettings::nearestFftLength (length); });
}

void VisualizerComponent::setWaveformSync (bool on)
{
    changeSettings ([on] (VisualizerSettings& s) { s.waveformSync = on; });
}

void VisualizerComponent::setPaused (bool on)
{
    // Pausing is kept apart from the settings, so it is not saved with the view. The frame request
    // also wakes a render thread that went to sleep during the pause.
    paused.store (on);
    pauseButton.setToggleState (on, juce::dontSendNotification);
    requestFrame();
}

void VisualizerComponent::showSettings (const VisualizerSettings& s)
{
    // The controls are set without notification; otherwise their handlers would call the setters
    // again.
    for (int h = 0; h < 2; ++h)
        modeBoxes[h].setSelectedId ((int)s.shownMode (h) + modeIdOffset, juce::dontSendNotification);
    modeBoxes[1].setEnabled (!s.linked);
    bufferBox.setSelectedId (s.bufferLength, juce::dontSendNotification);
    fftBox.setSelectedId (s.fftLength, juce::dontSendNotification);
    syncButton.setToggleState (s.waveformSync, juce::dontSendNotification);
    linkButton.setToggleState (s.linked, juce::dontSendNotification);
}

void VisualizerComponent::lookAndFeelChanged()
{
    // The palette is built outside the lock and copied in as a whole, so a frame never mixes old
    // and new colours. Under another kind of look and feel the defaults and a scale of 1 apply.
    VisualizerPalette next;
    float scale = 1.0f;
    if (auto* laf = dynamic_cast<qsCustomLookAndFeel*> (&getLookAndFeel()))
    {
        next.background = laf->trackColour;
        next.grid = laf->graphGridColour;
        next.gridAlpha = laf->graphGridAlpha;
        next.text = laf->textColour;
        next.outline = laf->outlineColour;
        next.left = laf->visualizerLeftColour;
        next.right = laf->visualizerRightColour;
        next.outlineTraces = laf->visualizerOutline;
        next.typeface = laf->getEmbeddedTypeface();
        scale = laf->uiScale;
        for (auto* button : {&linkButton, &maximiseButton})
        {
            button->normalColour = laf->textColour;
            button->highlightColour = laf->randomizableColour;
            button->onColour = laf->fillColour;
        }
    }
    {
        const juce::ScopedLock sl (stateLock);
        palette = next;
        uiScale = scale;
    }
    // The layout depends on uiScale, so the bounds are computed again even though the component's
    // size is the same.
    resized();
    requestFrame();
}

void VisualizerComponent::resized()
{
    const auto l = VisualizerLayout::compute (getWidth(), getHeight(), uiScale);
    modeBoxes[0].setBounds (l.leftMode);
    modeBoxes[1].setBounds (l.rightMode);
    bufferBox.setBounds (l.bufferLength);
    fftBox.setBounds (l.fftLength);
    syncButton.setBounds (l.sync);
    linkButton.setBounds (l.link);
    pauseButton.setBounds (l.pause);
    maximiseButton.setBounds (l.maximise);
    {
        const juce::ScopedLock sl (stateLock);
        displayArea = l.display;
    }
    requestFrame();
}

void VisualizerComponent::paint (juce::Graphics& g)
{
    juce::Rectangle<int> area;
    juce::Colour background;
    {
        // The pixel scale comes from the graphics context, so paint passes it on for the render
        // thread to size its frames by. Values below 1 count as 1.
        const float physical = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const juce::ScopedLock sl (stateLock);
        area = displayArea;
        background = palette.background;
        if (physical != pixelScale)
        {
            pixelScale = physical;
            renderThread.notify();
        }
    }
    // Holding frameLock while drawing keeps the render thread from swapping the images midway.
    // stateLock has been released by now, so the two locks are never nested here.
    const juce::ScopedLock sl (frameLock);
    if (front.isValid())
    {
        g.drawImage (front, area.toFloat());
        // The text is laid out in the frame's pixels; the typefaces are the message thread's.
        const juce::Graphics::ScopedSaveState saved (g);
        // Maps frame pixels to the display area: a frame 800 wide in an area 400 wide is scaled by
        // 0.5 and then moved to the area's corner.
        g.addTransform (juce::AffineTransform::scale ((float)area.getWidth() / (float)front.getWidth(),
                                                      (float)area.getHeight() / (float)front.getHeight())
                            .translated ((float)area.getX(), (float)area.getY()));
        VisualizerRenderer::drawTexts (g, frontTexts);
    }
    else
    {
        g.setColour (background);
        g.fillRect (area);
    }
}

void VisualizerComponent::requestFrame()
{
    // The count rises before the wake-up, so the woken thread finds the request.
    ++frameRequests;
    renderThread.notify();
}

bool VisualizerComponent::waitForFrame (int timeoutMs, const std::function<void()>& whileWaiting)
{
    const int wanted = ++frameRequests;
    renderThread.notify();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax (0, timeoutMs);
    // A pass completes the request number it read at its start, so a frame begun before this call
    // does not end the wait. The result is false on a timeout or when the thread is not running.
    while (framesCompleted.load() < wanted)
    {
        if (!renderThread.isThreadRunning() || juce::Time::getMillisecondCounter() > end)
            return false;
        if (whileWaiting)
            whileWaiting();
        else
            juce::Thread::sleep (1);
    }
    return true;
}

VisualizerComponent::FrameTimes VisualizerComponent::getLastFrameTimes() const
{
    const auto ms = [] (juce::int64 ticks)
    { return juce::Time::highResolutionTicksToSeconds (ticks) * 1000.0; };
    return {ms (lastDrawTicks.load()), lastTexts.load()};
}

void VisualizerComponent::setShapesDrawnHook (std::function<void()> hook)
{
    // The hook is copied under the lock and called on the render thread, so whatever it touches
    // must allow that.
    const juce::ScopedLock sl (stateLock);
    shapesDrawnHook = std::move (hook);
}

void VisualizerComponent::RenderThread::run()
{
    bool asleep = false;
    while (!threadShouldExit())
    {
        // A frame every frameIntervalMs while there is something new to draw; with nothing new
        // (hidden, paused, no samples) it sleeps until samples or a request come.
        wait (asleep ? -1 : frameIntervalMs);
        if (threadShouldExit())
            break;
        // False means that nothing was drawn, and the next wait then has no time limit.
        asleep = !owner.renderFrame();
        if (asleep)
        {
            owner.renderThreadAsleep.store (true);
            // Samples written since the pass looked would otherwise wait for the next push; the
            // fence keeps the store above from passing the count's read.
            std::atomic_thread_fence (std::memory_order_seq_cst);
            // If the exchange returns true, this thread has taken back its own flag and goes on
            // without the long sleep. If it returns false, a push has already cleared the flag and
            // its notify ends the next wait.
            if (owner.hasUndrawnSamples())
                asleep = !owner.renderThreadAsleep.exchange (false);
        }
    }
}

bool VisualizerComponent::hasUndrawnSamples() const
{
    // Samples that arrive during a pause do not count, so the thread can stay asleep.
    return ring.getWrittenCount() != samplesAtLastFrame && !paused.load();
}

bool VisualizerComponent::renderFrame()
{
    // The request number is read before the state is copied. Setters change the state first and
    // raise the number afterwards, so a change that misses this copy leaves a higher number and
    // causes another pass.
    const int request = frameRequests.load();
    // Nothing new to show (no samples since the last frame, or paused) and no change asked for.
    const auto written = ring.getWrittenCount();
    if ((written == samplesAtLastFrame || paused.load()) && request == framesCompleted.load())
        return false;
    samplesAtLastFrame = written;
    VisualizerSettings s;
    VisualizerPalette p;
    juce::Rectangle<int> area;
    float scale = 1.0f, physical = 1.0f;
    std::function<void()> hook;
    {
        // Copying everything here keeps the lock short; the drawing below works on the copies and
        // does not block the message thread.
        const juce::ScopedLock sl (stateLock);
        hook = shapesDrawnHook;
        s = settings;
        p = palette;
        area = displayArea;
        scale = uiScale;
        physical = pixelScale;
    }
    renderer.setSampleRate (sampleRate.load (std::memory_order_relaxed));
    // A paused view still redraws on request, for a new size or palette, but from the analysis it
    // already holds.
    if (!paused.load())
        renderer.update (s, ring);
    // The frame is sized in physical pixels: an area 400 wide at a scale of 1.5 gives 600.
    const int w = juce::roundToInt ((float)area.getWidth() * physical);
    const int h = juce::roundToInt ((float)area.getHeight() * physical);
    if (w > 0 && h > 0)
    {
        // After a swap, back is the former front image and may still have an older size, so both
        // images adapt one after the other.
        if (back.getWidth() != w || back.getHeight() != h)
            back = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        // The image holds an earlier frame, which would show through without clearing.
        back.clear (back.getBounds());
        const auto started = juce::Time::getHighResolutionTicks();
        {
            // The inner block ends the graphics context before the image is handed over.
            juce::Graphics g (back);
            renderer.drawShapes (g, back.getBounds().toFloat(), s, p, scale * physical);
        }
        // The hook runs inside the timed span, so its duration counts towards the draw time.
        if (hook)
            hook();
        lastDrawTicks.store (juce::Time::getHighResolutionTicks() - started);
        lastTexts.store ((int)renderer.getTexts().size());
        // The typefaces load glyph outlines into lists of their own that the message thread's
        // drawing uses: the text goes over with the frame and is drawn when the frame is painted.
        backTexts = renderer.getTexts();
        {
            // Only the swap needs the lock, so paint waits for an exchange and not for the
            // drawing.
            const juce::ScopedLock sl (frameLock);
            std::swap (front, back);
            std::swap (frontTexts, backTexts);
        }
        // Repainting belongs to the message thread; several triggers before it gets there merge
        // into one update.
        triggerAsyncUpdate();
    }
    // This is stored even when the area is empty and nothing was drawn; otherwise waitForFrame
    // would run into its timeout.
    framesCompleted.store (request);
    return true;
}

void VisualizerComponent::handleAsyncUpdate()
{
    juce::Rectangle<int> area;
    {
        const juce::ScopedLock sl (stateLock);
        area = displayArea;
    }
    // Only the display area is repainted, as a new frame leaves the controls around it unchanged.
    repaint (area);
}
} // namespace qs::gui
