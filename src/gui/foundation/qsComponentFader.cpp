/*
 * Runs timed alpha fades over groups of components, and uses one to show and dismiss a modal veil
 * with content at its centre. The fader holds one fade at a time: start records the targets, the
 * timer calls stepAt, and finish settles the final alphas and then runs a fade-out's callback. The
 * overlay passes its own close as that callback, so it leaves its parent only once it has faded.
 * Durations and easing mode are static and shared by all faders.
 */
#include "gui/foundation/qsComponentFader.h"

namespace qs
{
float qsComponentFader::ease (float p, int mode)
{
    p = juce::jlimit (0.0f, 1.0f, p);
    switch (mode)
    {
    case 0:
        return p;
    case 2:
        return p * p;
    case 3:
        // Two parabolas that meet at 0.5: progress 0.25 gives 0.125 and 0.75 gives 0.875.
        return p < 0.5f ? 2.0f * p * p : 1.0f - (2.0f - 2.0f * p) * (2.0f - 2.0f * p) / 2.0f;
    default:
        return 1.0f - (1.0f - p) * (1.0f - p);
    }
}

void qsComponentFader::apply (Record& record, float value)
{
    auto* component = record.component.getComponent();
    if (component == nullptr)
        return;
    if (record.setAlpha)
        record.setAlpha (value);
    else
        component->setAlpha (value);
}

// Replaces the records and the callback without settling a fade that is still running, so callers
// finish or stop that one first.
void qsComponentFader::start (const std::vector<Target>& targets, int newDirection, int durationMs,
                              std::function<void()> callback)
{
    records.clear();
    for (const auto& target : targets)
    {
        if (target.component == nullptr)
            continue;
        Record record{target.component, target.setAlpha, target.getAlpha, 0.0f};
        // A fade-out begins at the alpha the component has now, so one that was only half faded in
        // doesn't jump to full first.
        if (newDirection == fadingOut)
            record.startAlpha =
                target.getAlpha ? target.getAlpha (*target.component) : target.component->getAlpha();
        records.push_back (std::move (record));
    }
    direction = newDirection;
    onComplete = std::move (callback);
    duration = durationMs;
    startTime = juce::Time::getMillisecondCounterHiRes();
    // Ends at once, with a fade-out's callback run before start returns. This also keeps a zero
    // duration out of the division in stepAt.
    if (records.empty() || duration < 1)
    {
        finish();
        return;
    }
    if (direction == fadingIn)
        for (auto& record : records)
            apply (record, 0.0f);
    startTimer (frameIntervalMs);
}

void qsComponentFader::fadeIn (const std::vector<Target>& targets)
{
    finish();
    start (targets, fadingIn, fadeInDurationMs, nullptr);
}

void qsComponentFader::fadeOut (const std::vector<Target>& targets, std::function<void()> callback)
{
    // A running fade-out is completed and its callback called. A running fade-in is dropped where
    // it stands, since finish would first push its alphas up to 1.
    if (direction == fadingOut)
        finish();
    else
    {
        stopTimer();
        direction = idle;
    }
    start (targets, fadingOut, fadeOutDurationMs, std::move (callback));
}

void qsComponentFader::finish()
{
    // Callback, direction and records are taken out of the object before any setter or callback
    // runs, so the callback can start another fade here without this call wiping it.
    auto callback = std::move (onComplete);
    onComplete = nullptr;
    stopTimer();
    const int finished = direction;
    direction = idle;
    const float end = finished == fadingOut ? 0.0f : 1.0f;
    auto done = std::move (records);
    records.clear();
    for (auto& record : done)
        apply (record, end);
    if (finished == fadingOut && callback)
        callback();
}

void qsComponentFader::cancel()
{
    onComplete = nullptr;
    stopTimer();
    // An interrupted fade-in is settled at full alpha so nothing stays half visible. An
    // interrupted fade-out keeps its current alpha, and its callback is never called.
    const int cancelled = direction;
    direction = idle;
    if (cancelled == fadingIn)
        for (auto& record : records)
            apply (record, 1.0f);
    records.clear();
}

void qsComponentFader::stepAt (double nowMs)
{
    if (direction == idle)
        return;
    // Progress follows the clock, not the number of steps, so a late timer skips ahead. With the
    // 99 ms duration and mode 3, 49.5 ms gives 0.5, and a fade-out from alpha 0.8 stands at 0.4.
    const double t = (nowMs - startTime) / (double)duration;
    if (t >= 1.0)
    {
        finish();
        return;
    }
    const float p = ease ((float)t, easingMode);
    for (auto& record : records)
        apply (record, direction == fadingIn ? p : (1.0f - p) * record.startAlpha);
}
} // namespace qs

//==============================================================================
std::unique_ptr<qsModalOverlay> qsModalOverlay::create()
{
    return std::unique_ptr<qsModalOverlay> (new qsModalOverlay());
}

qsModalOverlay::qsModalOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    addAndMakeVisible (wrapper);
}

qsModalOverlay::~qsModalOverlay()
{
    // Drops the pending callback, which holds this object's pointer, before the overlay goes away.
    fader.cancel();
    watch (nullptr);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void qsModalOverlay::setContent (juce::Component* newContent, int width, int height)
{
    content = newContent;
    naturalWidth = width;
    naturalHeight = height;
    if (content != nullptr)
    {
        wrapper.addAndMakeVisible (*content);
        content->setBounds (0, 0, width, height);
    }
    layoutContent();
}

void qsModalOverlay::watch (juce::Component* parent)
{
    // At most one parent is listened to, so the old one is released before the new one is taken.
    if (watchedParent != nullptr)
        watchedParent->removeComponentListener (this);
    watchedParent = parent;
    if (watchedParent != nullptr)
        watchedParent->addComponentListener (this);
}

void qsModalOverlay::show (juce::Component* parent)
{
    if (parent == nullptr)
        return;
    // Showing again during a dismissal must drop that fade's callback, or close would hide the
    // overlay just shown.
    fader.cancel();
    dismissing = false;
    setInterceptsMouseClicks (true, true);
    watch (parent);
    setVisible (true);
    if (getParentComponent() != parent)
        parent->addChildComponent (this);
    setBounds (0, 0, parent->getWidth(), parent->getHeight());
    toFront (true);
    layoutContent();
    fader.finish();
    fader.start ({{this, {}, {}}}, qs::qsComponentFader::fadingIn, qs::qsComponentFader::fadeInDurationMs,
                 nullptr);
}

void qsModalOverlay::dismiss()
{
    if (dismissing)
        return;
    if (!isVisible())
    {
        close();
        return;
    }
    // Further calls are ignored until close resets this. Meanwhile clicks pass through the fading
    // veil to what lies beneath.
    dismissing = true;
    setInterceptsMouseClicks (false, false);
    fader.fadeOut ({{this, {}, {}}}, [this] { close(); });
}

void qsModalOverlay::close()
{
    // When close runs as the fade's callback, finish has already moved that function into a local,
    // so this cancel doesn't destroy it while it runs.
    fader.cancel();
    setInterceptsMouseClicks (true, true);
    dismissing = false;
    setVisible (false);
    watch (nullptr);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void qsModalOverlay::layoutContent()
{
    if (content == nullptr)
        return;
    // Content is resized, not transformed: 400 x 300 at scale 1.5 becomes 600 x 450, placed at
    // (200, 175) in a 1000 x 800 overlay.
    const int w = (int)((float)naturalWidth * scale), h = (int)((float)naturalHeight * scale);
    wrapper.setTransform ({});
    wrapper.setBounds ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
    content->setBounds (0, 0, w, h);
}

void qsModalOverlay::paint (juce::Graphics& g)
{
    g.fillAll (veilColour);
}

void qsModalOverlay::mouseDown (const juce::MouseEvent& e)
{
    // The wrapper takes no clicks itself, so one that falls between the content's controls can
    // arrive here and must not count as outside.
    if (wrapper.getBounds().contains (e.getPosition()) || !onOutsideClick)
        return;
    // Called from the message loop because the handler may delete the overlay, which must not
    // happen inside its own mouse event.
    juce::Component::SafePointer<qsModalOverlay> weak (this);
    juce::MessageManager::callAsync (
        [weak]
        {
            if (auto* overlay = weak.getComponent())
                if (overlay->onOutsideClick)
                    overlay->onOutsideClick();
        });
}

void qsModalOverlay::visibilityChanged()
{
    if (isVisible())
        layoutContent();
}

void qsModalOverlay::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Bounds are relative to the parent, so a mere move changes nothing. The scale is refreshed
    // before setBounds, whose resize lays out the content with it.
    if (!wasResized || &component != watchedParent || !isVisible())
        return;
    if (scaleProvider)
        scale = scaleProvider();
    setBounds (0, 0, component.getWidth(), component.getHeight());
    toFront (true);
}
