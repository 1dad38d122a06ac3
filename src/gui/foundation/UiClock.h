#pragma once

#include "gui/foundation/UiClockRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qs::core
{
class UiClock;

// A periodic job of the UI clock, used in place of juce::Timer. A divided job runs on every
// divisor-th tick, a wall-clock job every so many milliseconds. Callbacks run on the message thread.
// A job rests (is not called) while nothing of it can be seen: a job that is a component, or
// names one, while that component's parent is hidden or its window is not on the screen, or, kept
// off any window, while the editor that keeps it aside cannot be seen (a window of its own never
// rests); any other job while its rest condition says so. While every job rests the clock only looks, every
// restProbeMs, for one that has work again; a job started meanwhile waits for that look.
class ClockedTimer
{
public:
    // Jobs run on the process-wide clock unless given another (tests).
    ClockedTimer() = default;
    explicit ClockedTimer (UiClock& clockToUse) : clock (&clockToUse) {}
    virtual ~ClockedTimer();

    virtual void timerCallback() = 0;

    // An interval of 0 or less stops the job; starting a running job re-arms it.
    void start (int intervalMs, bool wallClock);
    void startTimer (int intervalMs) { start (intervalMs, false); }
    void startTimerHz (int hz);
    void startWallClockTimer (int intervalMs) { start (intervalMs, true); }
    void startDivided (int divisor);
    void setDivisor (int n);
    // Returns the old interval. Off the message thread it waits for a running callback of this job.
    int stopTimer();

    bool isTimerRunning() const noexcept { return interval.load() > 0; }
    int getTimerInterval() const noexcept { return interval.load(); }
    int getDivisor() const noexcept { return divisor; }
    bool isWallClock() const noexcept { return wallClock; }
    juce::String getDescription() const;
    UiClock& getClock();

    // Message thread; asked on every tick. Replaces the rule for components.
    void restWhile (std::function<bool()> condition) { restCondition = std::move (condition); }
    // The component whose sight the job follows, for a job that is not one itself or inherits it
    // privately (where the clock cannot see it). The component outlives the job's running.
    void restWith (juce::Component& component) { restComponent = &component; }

private:
    friend class UiClock;

    UiClock* clock = nullptr;
    std::function<bool()> restCondition;
    juce::Component* restComponent = nullptr;
    std::atomic<int> interval{0};
    int divisor = 1;
    bool registered = false;
    bool wallClock = false;
    double due = 0.0;
    juce::String description;

    JUCE_DECLARE_NON_COPYABLE (ClockedTimer)
};

// Whether nothing of the component can be seen: it or a parent is not visible, or its window is
// minimised or not on the screen (a host hid it). A component on no window is not hidden: it draws
// only when asked to, into an image. The window's state is read at most every 100 ms per window,
// so every job can ask on every tick. Message thread.
bool isHiddenFromView (const juce::Component& component);
// Whether the component is on a window and not hidden: what juce::Component::isShowing tells, with
// the window's state read at most every 100 ms (isShowing asks the window system on every call).
bool isShownOnScreen (const juce::Component& component);

// The one clock of the user interface: ticks on the message thread at the global rate, from the
// vertical blank of the editor opened last when that is on, else from a framework timer that also
// stays as a watchdog (looking every vblankWatchMs while the vertical blank ticks). Any number of editors may
// be open at once (one per plug-in instance).
class UiClock
{
public:
    // Created on first use and never destroyed.
    static UiClock& instance();

    // A clock of its own (tests); it registers and removes its tweaks like the process clock.
    UiClock();
    ~UiClock();

    // One tick; message thread only.
    void tick();
    void tickAt (double nowMs);

    void setGlobalRate (int hz);
    int getGlobalRate() const;
    void setTickOnVBlank (bool on);
    bool getTickOnVBlank() const noexcept { return tickOnVBlank; }
    // An editor, whose sight decides for the components it keeps off any window: those whose
    // top-level component it is, or for which keepsAside (given the top-level component) holds.
    // Message thread; the editor removes itself before it goes.
    using KeepsAside = std::function<bool (const juce::Component& topLevel)>;
    void addEditor (juce::Component& editor, KeepsAside keepsAside = {});
    void removeEditor (juce::Component& editor);
    int editorCount() const noexcept { return (int)editors.size(); }

    int framesPerTick() const;
    int jobCount() const;
    // Slots of the job list, null ones included (none outside a dispatch).
    int slotCount() const;

    // Job-list operations used by ClockedTimer; each takes the lock.
    void addJob (ClockedTimer& job, bool wallClock);
    void removeJob (ClockedTimer& job);
    void refreshDescription (ClockedTimer& job);

    // The attachment's callback, with the stamp in seconds.
    void onVBlank (double stampSeconds);
    // The driver's callback.
    void watchdogAt (double nowMs);

    double getMeasuredTicksPerSecond() const noexcept { return measuredTicksPerSecond; }
    std::uint64_t getTickCount() const noexcept { return tickCount; }
    const clockRules::VBlankCounter& getVBlankCounter() const noexcept { return vblank; }
    bool isAttachedToDisplay() const noexcept { return attachedToDisplay; }
    bool isTickPending() const noexcept { return tickPending; }
    // The driver's state, for tests: none, or its interval and whether it runs.
    bool hasDriver() const;
    int getDriverInterval() const;

    // Whether the last tick found every job resting: the driver then ticks every restProbeMs, and
    // the vertical blank posts no ticks.
    static constexpr int restProbeMs = 250;
    // While the vertical blank ticks, how often the driver looks whether it still does. A window
    // change of the editor the clock follows (its peer going or another taking its place) stops
    // the blank's ticks at once; the look is for what no such change tells.
    static constexpr int vblankWatchMs = 1000;
    bool isResting() const noexcept { return resting; }
    // Whether the job would rest now (see ClockedTimer). Message thread.
    static bool jobRests (ClockedTimer& job);
    // The rule for a component job (see ClockedTimer): whether nothing of it can be seen. A
    // component on no window that no editor keeps aside rests while there are editors on windows
    // and none of them can be seen. Message thread.
    bool componentRests (const juce::Component& component);

    // The viewable state of a native window as read in the last windowStateLifeMs
    // (isHiddenFromView).
    static constexpr double windowStateLifeMs = 250.0;
    bool isWindowViewableRecently (juce::ComponentPeer& peer);
    bool isWindowViewableRecently (juce::ComponentPeer& peer, double nowMs);

    // Linux: the framework runs every window's vertical-blank timer at its display's rate whether
    // the window can be seen or not. While none of the program's windows can be seen (each tick
    // looks), the displays are given restingWindowRate and the windows take it; once one can be
    // seen again (shown, mapped, or found so by a tick) they take their rates back.
    static constexpr double restingWindowRate = 1.0;
    bool areWindowsResting() const noexcept { return windowsResting; }

private:
    class Driver;
    friend class ClockedTimer;

    void updateDriver();
    void describeJob (ClockedTimer& job);
    void attachToDisplay();
    void postTick();
    void waitForCallbackOf (const ClockedTimer& job);
    void rateDisplaysWithoutOne();
    void followWindowSight (double nowMs);
    void restWindows();
    void wakeWindows();
    void rereadWindowRates();

    std::unique_ptr<Driver> driver;
    bool driverDeletionPending = false;
    juce::CriticalSection lock;
    std::vector<ClockedTimer*> jobs;
    bool compactionNeeded = false;
    bool dispatching = false;
    ClockedTimer* dispatchedJob = nullptr;
    juce::WaitableEvent callbackReturned;
    std::atomic<int> stoppersWaiting{0};
    int globalRate = 30;
    std::uint64_t tickCount = 0;
    double lastTickTime = 0.0;
    int ticksInWindow = 0;
    double windowStart = 0.0;
    double measuredTicksPerSecond = 0.0;
    bool tickOnVBlank = true;
    struct Editor
    {
        juce::Component::SafePointer<juce::Component> component;
        KeepsAside keepsAside;
    };
    std::vector<Editor> editors; // in the order opened
    juce::VBlankAttachment attachment;
    bool attachedToDisplay = false;
    clockRules::VBlankCounter vblank;
    bool tickPending = false;
    bool vblankTicking = false;                      // ticks come from the vertical blank now
    std::vector<juce::Rectangle<int>> ratedDisplays; // displays given the clock's rate
    bool resting = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    struct WindowState
    {
        const juce::ComponentPeer* peer = nullptr;
        const void* handle = nullptr;
        double readAt = 0.0;
        bool viewable = true;
    };
    std::vector<WindowState> windowStates;
    bool windowsResting = false;
    // The displays' rates before the windows rested, by display area.
    std::vector<std::pair<juce::Rectangle<int>, std::optional<double>>> ratesBeforeRest;
    // Hears a resting window shown or brought to the front (as a map does) to wake them at once.
    class WindowWatch;
    std::unique_ptr<WindowWatch> windowWatch;
    // Hears the followed editor change windows: its vertical blank then stops or moves.
    class PeerWatch;
    std::unique_ptr<PeerWatch> peerWatch;
    void vblankStopped();

    JUCE_DECLARE_NON_COPYABLE (UiClock)
};
} // namespace qs::core
