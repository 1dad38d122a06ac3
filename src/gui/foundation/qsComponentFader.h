#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qs
{
// Fades components in or out by their alpha (or a setter of their own) and reports the end of a
// fade-out. Deleted components are skipped.
class qsComponentFader : private juce::Timer
{
public:
    struct Target
    {
        juce::Component* component = nullptr;
        std::function<void (float)> setAlpha;
        std::function<float (juce::Component&)> getAlpha;
    };

    enum Direction
    {
        idle = 0,
        fadingIn = 1,
        fadingOut = 2
    };

    // Process-wide settings.
    static inline int fadeInDurationMs = 99;
    static inline int fadeOutDurationMs = 99;
    static inline int easingMode = 3;
    static constexpr int frameIntervalMs = 16;

    // Shapes a 0..1 progress: 0 linear, 2 ease-in, 3 ease-in-out, any other ease-out.
    static float ease (float progress, int mode);

    qsComponentFader() = default;
    ~qsComponentFader() override { cancel(); }

    void start (const std::vector<Target>& targets, int direction, int durationMs,
                std::function<void()> onComplete);
    void fadeIn (const std::vector<Target>& targets);
    void fadeOut (const std::vector<Target>& targets, std::function<void()> onComplete);
    void finish();
    void cancel();

    int getDirection() const noexcept { return direction; }
    // One step of the running fade at the given time (the timer passes now).
    void stepAt (double nowMs);
    double getStartTime() const noexcept { return startTime; }

private:
    struct Record
    {
        juce::Component::SafePointer<juce::Component> component;
        std::function<void (float)> setAlpha;
        std::function<float (juce::Component&)> getAlpha;
        float startAlpha = 0.0f;
    };

    void timerCallback() override { stepAt (juce::Time::getMillisecondCounterHiRes()); }
    static void apply (Record& record, float value);

    std::vector<Record> records;
    int direction = idle;
    std::function<void()> onComplete;
    double startTime = 0.0;
    int duration = 0;
};
} // namespace qs

// A translucent veil over a parent with one content component centred on it, faded in on show and
// out on dismiss; a click on the veil outside the content asks the owner to close it.
class qsModalOverlay : public juce::Component, private juce::ComponentListener
{
public:
    class ScaleWrapper : public juce::Component
    {
    public:
        ScaleWrapper() { setInterceptsMouseClicks (false, true); }
    };

    static std::unique_ptr<qsModalOverlay> create();
    ~qsModalOverlay() override;

    void setContent (juce::Component* newContent, int naturalWidth, int naturalHeight);
    void show (juce::Component* parent);
    void dismiss();
    void close();
    void layoutContent();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override { layoutContent(); }
    void visibilityChanged() override;

    bool isDismissing() const noexcept { return dismissing; }
    ScaleWrapper& getScaleWrapper() noexcept { return wrapper; }
    qs::qsComponentFader& getFader() noexcept { return fader; }

    std::function<void()> onOutsideClick;
    std::function<float()> scaleProvider;
    juce::Colour veilColour{0x80000000};
    int naturalWidth = 400, naturalHeight = 300;
    float scale = 1.0f;

private:
    qsModalOverlay();
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void watch (juce::Component* parent);

    ScaleWrapper wrapper;
    qs::qsComponentFader fader;
    bool dismissing = false;
    juce::Component* content = nullptr;
    juce::Component* watchedParent = nullptr;
};
