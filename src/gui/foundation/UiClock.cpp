/*
 * Runs periodic jobs from one shared tick instead of a timer apiece. A ClockedTimer registers
 * through addJob; tickAt then walks the list, skips jobs that rest or are not due, and calls
 * timerCallback on the others. Ticks come from the newest editor's vertical blank, through
 * onVBlank and postTick, or from the Driver timer, which otherwise watches for blanks that stop.
 * The lock guards the job list and is released while a job's own code runs. On Linux and BSD,
 * restWindows slows the displays when no window can be seen, and wakeWindows restores them.
 */
#include "gui/foundation/UiClock.h"

#include "gui/foundation/DesktopMousePoll.h"
#include "gui/foundation/PerformanceMonitor.h"
#include "platform/WindowVisibility.h"

#include <algorithm>

namespace qs::core
{
namespace
{
// The framework's displays, whose refresh rates the clock sets (it hands them out as const only).
juce::Displays& writableDisplays()
{
    return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
}

bool onMessageThread()
{
    // Asks for an existing manager rather than creating one, so a call before start-up or after
    // shutdown simply answers false.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}
} // namespace

// Visibility flags are checked up the parent chain first, because they cost nothing, and the
// window system is asked last. The loop leaves top at the outermost ancestor, which is the one
// that holds the window.
bool isHiddenFromView (const juce::Component& component)
{
    const juce::Component* top = &component;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (!c->isVisible())
            return true;
        top = c;
    }
    auto* peer = top->getPeer();
    // Having no window does not count as hidden. Callers that need a real window use
    // isShownOnScreen, which tests for the peer as well.
    if (peer == nullptr)
        return false;
    return !UiClock::instance().isWindowViewableRecently (*peer);
}

bool isShownOnScreen (const juce::Component& component)
{
    return component.getPeer() != nullptr && !isHiddenFromView (component);
}

// Three sources are tried in order: the job's own condition, the component it names, then the job
// itself if it is a component. A job with none of these never rests, which is how work not tied to
// a component goes on while the editor is hidden.
bool UiClock::jobRests (ClockedTimer& job)
{
    if (job.restCondition)
        return job.restCondition();
    auto* component =
        job.restComponent != nullptr ? job.restComponent : dynamic_cast<juce::Component*> (&job);
    return component != nullptr && job.getClock().componentRests (*component);
}

bool UiClock::componentRests (const juce::Component& component)
{
    if (component.getPeer() != nullptr)
    {
        // A window of its own shows and hides itself.
        auto* parent = component.getParentComponent();
        // The parent chain alone is asked, so a component that is itself invisible inside a
        // visible parent keeps its job running and can show itself again from it.
        return parent != nullptr && isHiddenFromView (*parent);
    }
    // A component on no window (a page an editor keeps aside) draws when asked to, into an image:
    // it rests only while the editor it belongs to cannot be seen.
    const auto seen = [] (const juce::Component& editor)
    { return editor.getPeer() == nullptr || !isHiddenFromView (editor); };
    const auto* top = component.getTopLevelComponent();
    bool anyOnWindow = false, anySeen = false;
    for (const auto& entry : editors)
    {
        const auto* editor = entry.component.getComponent();
        // The editor was deleted without removeEditor; its entry stays, empty, until the next
        // removal sweeps it out.
        if (editor == nullptr)
            continue;
        // The first editor that claims the component decides alone, whatever the other editors do.
        if (editor == top || (entry.keepsAside && entry.keepsAside (*top)))
            return !seen (*editor);
        if (editor->getPeer() != nullptr)
        {
            anyOnWindow = true;
            anySeen = anySeen || seen (*editor);
        }
    }
    // For a component no editor claims: with one editor hidden and another seen it keeps running,
    // and with no editor on a window it runs too. It rests when there are editors on windows and
    // none can be seen.
    return anyOnWindow && !anySeen;
}

class UiClock::Driver : public juce::Timer
{
public:
    explicit Driver (UiClock& owner) : clock (owner) {}
    // Stopped while the object is still whole, so no callback can arrive during its destruction.
    ~Driver() override { stopTimer(); }
    void timerCallback() override { clock.watchdogAt (juce::Time::getMillisecondCounterHiRes()); }

private:
    UiClock& clock;
};

// Wakes the clock as soon as a resting window is shown or raised, ahead of the next slow probe. It
// listens to the windows open at its creation; one opened later is noticed by followWindowSight on
// a following tick.
class UiClock::WindowWatch : private juce::ComponentListener
{
public:
    explicit WindowWatch (UiClock& owner) : clock (owner)
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            auto& window = juce::ComponentPeer::getPeer (i)->getComponent();
            window.addComponentListener (this);
            windows.emplace_back (&window);
        }
    }
    ~WindowWatch() override
    {
        // A window may have been deleted while it was watched; its safe pointer is then null and
        // there is nothing to detach from.
        for (auto& window : windows)
            if (auto* c = window.getComponent())
                c->removeComponentListener (this);
    }

private:
    void componentVisibilityChanged (juce::Component& c) override
    {
        if (c.isVisible())
            wake();
    }
    void componentBroughtToFront (juce::Component&) override { wake(); }
    void wake()
    {
        // Not from inside this listener's own call: the clock deletes the watch as it wakes.
        juce::MessageManager::callAsync (
            [weak = std::weak_ptr<bool> (clock.alive), &c = clock]
            {
                // The clock may be gone when this message runs. Several queued wakes do no harm,
                // since wakeWindows returns at once when nothing rests.
                if (!weak.expired())
                    c.wakeWindows();
            });
    }

    UiClock& clock;
    std::vector<juce::Component::SafePointer<juce::Component>> windows;
};

class UiClock::PeerWatch : private juce::ComponentListener
{
public:
    PeerWatch (UiClock& owner, juce::Component& editorToWatch)
        : clock (owner), editor (&editorToWatch), peer (editorToWatch.getPeer())
    {
        editorToWatch.addComponentListener (this);
    }
    ~PeerWatch() override
    {
        if (auto* c = editor.getComponent())
            c->removeComponentListener (this);
    }

private:
    void componentParentHierarchyChanged (juce::Component& c) override
    {
        // A change of parents inside the same window also lands here, and it leaves the vertical
        // blank as it was. On a real change of window the driver takes over until blanks arrive
        // from the new one.
        if (c.getPeer() == peer)
            return;
        peer = c.getPeer();
        clock.vblankStopped();
    }

    UiClock& clock;
    juce::Component::SafePointer<juce::Component> editor;
    const juce::ComponentPeer* peer;
};

//==============================================================================
ClockedTimer::~ClockedTimer()
{
    // The derived part of the object is already gone here, so a subclass whose callback can run on
    // another thread must call stopTimer in its own destructor.
    stopTimer();
}

UiClock& ClockedTimer::getClock()
{
    return clock != nullptr ? *clock : UiClock::instance();
}

void ClockedTimer::start (int intervalMs, bool isWallClock)
{
    if (intervalMs <= 0)
    {
        stopTimer();
        return;
    }
    // Stored before addJob, which reads it for the first due time and the description. A value
    // above zero is also what tells stopTimer that the job is running.
    interval.store (intervalMs);
    getClock().addJob (*this, isWallClock);
}

void ClockedTimer::startTimerHz (int hz)
{
    if (hz <= 0)
    {
        stopTimer();
        return;
    }
    // 50 Hz gives 1000 / 50 = 20 ms. The floor of 1 keeps a very high rate from becoming 0, which
    // start would take as a stop. With the wall clock flag false, tickAt goes by the divisor and
    // not by this interval.
    start (juce::jmax (1, clockRules::nearest (1000.0 / hz)), false);
}

void ClockedTimer::startDivided (int n)
{
    if (n <= 0)
    {
        stopTimer();
        return;
    }
    // Set before start, so that the description made in addJob already carries the new divisor.
    setDivisor (n);
    auto& c = getClock();
    start (juce::jmax (1, clockRules::nearest (n * 1000.0 / c.getGlobalRate())), false);
}

void ClockedTimer::setDivisor (int n)
{
    auto& c = getClock();
    const juce::ScopedLock sl (c.lock);
    // Kept within 1 to 6: 0 becomes 1 and 9 becomes 6. It must never be 0, because tickAt takes
    // the tick count modulo this number.
    divisor = n <= 0 ? 1 : juce::jmin (n, 6);
    if (isTimerRunning())
        c.refreshDescription (*this);
}

int ClockedTimer::stopTimer()
{
    // The atomic exchange lets one caller alone see the old interval and remove the job; a second
    // stop gets 0 and does not reach the clock.
    const int old = interval.exchange (0);
    if (old > 0)
        getClock().removeJob (*this);
    return old;
}

juce::String ClockedTimer::getDescription() const
{
    auto* c = clock != nullptr ? clock : &UiClock::instance();
    // The lock is held while the text is copied, as describeJob may replace it from another
    // thread.
    const juce::ScopedLock sl (c->lock);
    return description;
}

//==============================================================================
UiClock& UiClock::instance()
{
    // Held by pointer and never deleted, so a timer destroyed late in shutdown still finds a clock
    // to leave.
    static UiClock* const clock = new UiClock();
    return *clock;
}

UiClock::UiClock()
{
    // The entries are registered under this object's address because their lambdas capture it; the
    // destructor removes them by the same key.
    auto& monitor = qs::perf::PerformanceMonitor::instance();
    const juce::String section ("ui clock");
    monitor.addNumber (
        this, section, "global rate", [this] { return (double)getGlobalRate(); },
        [this] (double value) { setGlobalRate (clockRules::nearest (value)); }, 1.0, 120.0, 1.0, "Hz",
        "How often the clock ticks. Every refresh job runs on every Nth tick of it, N being the job's "
        "divisor "
        "(/1 to /6) set below.");
    monitor.addToggle (
        this, section, "tick on the display refresh (vblank)", [this] { return tickOnVBlank; },
        [this] (bool on) { setTickOnVBlank (on); },
        "Ticks come from the editor window's vertical blank: every Nth display frame, N being the refresh "
        "rate "
        "over the global rate, rounded. The timer keeps running as a watchdog, so processor-owned jobs still "
        "tick while the editor is hidden.");
    monitor.addReadout (this, section, "measured ticks / s",
                        [this] { return juce::String (measuredTicksPerSecond, 1); });
    monitor.addReadout (this, section, "display refresh (measured)",
                        [this]
                        {
                            // The period is zero until frames have been measured, and dividing by
                            // it would give no rate to show.
                            if (vblank.displayPeriod <= 0.0)
                                return juce::String ("-");
                            return juce::String (1.0 / vblank.displayPeriod, 1) + " Hz, tick every " +
                                   juce::String (framesPerTick()) + " frames";
                        });
    monitor.addReadout (this, section, "jobs", [this] { return juce::String (jobCount()); });
}

UiClock::~UiClock()
{
    // The slowed rates sit in the framework's displays, not in the clock, so they would outlast it
    // if they were not given back here.
    if (windowsResting && onMessageThread())
        wakeWindows();
    *alive = false;
    qs::perf::PerformanceMonitor::instance().removeTweaks (this);
    peerWatch.reset();
    attachment = juce::VBlankAttachment();
    const juce::ScopedLock sl (lock);
    for (auto* job : jobs)
        if (job != nullptr)
        {
            // Jobs can outlive their clock. With the interval at 0 their later stopTimer finds
            // nothing to stop and does not call into a deleted clock.
            job->registered = false;
            job->interval.store (0);
        }
    jobs.clear();
    driver.reset();
}

void UiClock::tick()
{
    tickAt (juce::Time::getMillisecondCounterHiRes());
}

void UiClock::tickAt (double now)
{
    lastTickTime = now;
    ++ticksInWindow;
    if (windowStart <= 0.0)
        windowStart = now;
    // The rate is averaged over at least a second: 60 ticks in 1005 ms give 60 x 1000 / 1005 =
    // 59.7.
    if (now - windowStart >= 1000.0)
    {
        measuredTicksPerSecond = ticksInWindow * 1000.0 / (now - windowStart);
        ticksInWindow = 0;
        windowStart = now;
    }

    auto& monitor = qs::perf::PerformanceMonitor::instance();
    // Started again by every mouse event, and stopped here before it asks (it waits 100 ms).
    if (onMessageThread())
        qs::gui::stopDesktopMousePollAtRest();

    const juce::ScopedLock sl (lock);
    // A callback may run a message loop that ticks again. The inner pass must leave the clean-up
    // below to the outer one, which still walks the list by index.
    const bool nested = dispatching;
    dispatching = true;
    ++tickCount;

    // Fixed before the loop: jobs added during the pass are appended behind this count and wait
    // for a later pass.
    const size_t n = jobs.size();
    bool anyAwake = false;
    for (size_t i = 0; i < n && i < jobs.size(); ++i)
    {
        auto* job = jobs[i];
        if (job == nullptr)
            continue;
        // Asked without the lock: a rest condition may take locks of its own.
        bool rests = false;
        {
            // Marked as dispatched for the rest question too, so that waitForCallbackOf does not
            // let a job be destroyed while it is being asked. The previous value is put back for
            // the sake of nested passes.
            auto* const previous = dispatchedJob;
            dispatchedJob = job;
            {
                const juce::ScopedUnlock unlocked (lock);
                rests = jobRests (*job);
            }
            dispatchedJob = previous;
            if (stoppersWaiting.load() > 0)
                callbackReturned.signal();
        }
        // The job may have been stopped or deleted while the lock was open, so its address is
        // compared with the slot before anything in it is read.
        if (rests || i >= jobs.size() || jobs[i] != job)
            continue;
        // Counted before the due check: a slow job that skips this tick still keeps the clock
        // awake.
        anyAwake = true;
        // Wall clock jobs go by time, the others by tick count: a divisor of 3 runs at counts 3, 6
        // and 9, which at 60 ticks a second is 20 times a second.
        if (job->wallClock)
        {
            if (!clockRules::wallClockJobIsDue (now, job->due, globalRate))
                continue;
            // Moved on before the callback, so that a job which restarts itself there keeps the
            // due time addJob gives it.
            job->due = clockRules::nextWallClockDue (now, job->due, job->interval.load());
        }
        else if (tickCount % (std::uint64_t)job->divisor != 0)
            continue;

        const bool timed = monitor.isEnabled();
        juce::String description;
        juce::int64 startTicks = 0;
        if (timed)
        {
            // Copied now because the callback may delete its own job, and the record below is
            // written afterwards.
            description = job->description;
            startTicks = juce::Time::getHighResolutionTicks();
        }

        auto* const previous = dispatchedJob;
        dispatchedJob = job;
        {
            // Other threads can add and remove jobs while the callback runs, and the callback may
            // take locks of its own without the two orders blocking each other.
            const juce::ScopedUnlock unlocked (lock);
            job->timerCallback();
        }
        dispatchedJob = previous;
        if (stoppersWaiting.load() > 0)
            callbackReturned.signal();

        if (timed)
            monitor.recordTimerCallback (description, juce::Time::highResolutionTicksToSeconds (
                                                          juce::Time::getHighResolutionTicks() - startTicks) *
                                                          1000.0);
    }

    if (!nested)
    {
        dispatching = false;
        // The driver is touched only when the clock as a whole falls asleep or wakes, not on every
        // tick.
        if (resting != !anyAwake)
        {
            resting = !anyAwake;
            updateDriver();
        }
        if (compactionNeeded)
        {
            jobs.erase (std::remove (jobs.begin(), jobs.end(), nullptr), jobs.end());
            compactionNeeded = false;
        }
        // A driver that lost its last job during the pass is dropped here. Had a job been added
        // since, updateDriver would have cleared the flag.
        if (driverDeletionPending && jobs.empty())
        {
            driverDeletionPending = false;
            driver.reset();
        }
    }
    if (!nested && onMessageThread())
    {
        // The lock is opened because this asks the window system, and other threads should not
        // wait for that.
        const juce::ScopedUnlock unlocked (lock);
        followWindowSight (now);
    }
}

void UiClock::setGlobalRate (int hz)
{
    {
        const juce::ScopedLock sl (lock);
        globalRate = juce::jlimit (1, 120, hz);
        // The text of a divided job is made from the global rate, so a new rate needs new
        // descriptions.
        for (auto* job : jobs)
            if (job != nullptr)
                describeJob (*job);
        updateDriver();
    }
    if (onMessageThread() && !editors.empty())
        rateDisplaysWithoutOne();
}

void UiClock::rateDisplaysWithoutOne()
{
#if JUCE_LINUX || JUCE_BSD
    // The framework's windows here take their vertical blank from a timer of their own at their
    // display's rate, 100 Hz where the display reports none (a virtual or remote display). Such a
    // display is given the clock's rate instead: nothing drawn changes faster.
    if (windowsResting)
        return; // waking gives the rates back, then rates these again
    auto& displays = writableDisplays();
    const double rate = (double)getGlobalRate();
    for (auto& display : displays.displays)
    {
        // A display the clock rated earlier now reports a rate, so it is recognised by its area.
        // Given 60 before, it follows a new global rate of 30, while a display with its own 144 Hz
        // is left alone.
        const bool rated = std::any_of (ratedDisplays.begin(), ratedDisplays.end(),
                                        [&] (const auto& area) { return area == display.totalArea; });
        if (!rated && display.verticalFrequencyHz.value_or (0.0) > 0.0)
            continue;
        display.verticalFrequencyHz = rate;
        if (!rated)
            ratedDisplays.push_back (display.totalArea);
    }
#endif
}

int UiClock::getGlobalRate() const
{
    const juce::ScopedLock sl (lock);
    return globalRate;
}

void UiClock::setTickOnVBlank (bool on)
{
    tickOnVBlank = on;
    attachToDisplay();
}

void UiClock::addEditor (juce::Component& editor, KeepsAside keepsAside)
{
    // Adding an editor again moves it to the back of the list, and the back is the one
    // attachToDisplay takes its vertical blank from.
    removeEditor (editor);
    editors.push_back ({&editor, std::move (keepsAside)});
    attachToDisplay();
}

void UiClock::removeEditor (juce::Component& editor)
{
    const auto gone = std::remove_if (
        editors.begin(), editors.end(),
        [&] (const Editor& e) { return e.component == nullptr || e.component.getComponent() == &editor; });
    // Leaving here keeps the running attachment and its measured frame period, which
    // attachToDisplay would throw away.
    if (gone == editors.end())
        return;
    editors.erase (gone, editors.end());
    attachToDisplay();
}

int UiClock::framesPerTick() const
{
    return clockRules::framesPerTick (vblank.displayPeriod, getGlobalRate());
}

int UiClock::jobCount() const
{
    const juce::ScopedLock sl (lock);
    return (int)std::count_if (jobs.begin(), jobs.end(), [] (auto* job) { return job != nullptr; });
}

// Counts emptied slots as well, so during a pass it can exceed jobCount until the list is
// compacted.
int UiClock::slotCount() const
{
    const juce::ScopedLock sl (lock);
    return (int)jobs.size();
}

void UiClock::addJob (ClockedTimer& job, bool isWallClock)
{
    const juce::ScopedLock sl (lock);
    // A job started again keeps its single slot; its kind, due time and description are renewed
    // below.
    if (!job.registered)
    {
        jobs.push_back (&job);
        job.registered = true;
    }
    job.wallClock = isWallClock;
    // The first run comes a full interval after the start: started at 1000 ms with an interval of
    // 250, it is due at 1250.
    job.due = juce::Time::getMillisecondCounterHiRes() + job.interval.load();
    describeJob (job);
    updateDriver();
}

void UiClock::removeJob (ClockedTimer& job)
{
    {
        const juce::ScopedLock sl (lock);
        if (job.registered)
        {
            job.registered = false;
            const auto slot = std::find (jobs.begin(), jobs.end(), &job);
            if (slot != jobs.end())
            {
                // Erasing would shift the next job into the index the pass is on, and that job
                // would be skipped. The slot is emptied instead and removed after the pass.
                if (dispatching)
                {
                    *slot = nullptr;
                    compactionNeeded = true;
                }
                else
                    jobs.erase (slot);
            }
        }
        updateDriver();
    }
    // Done after the lock is released, because the pass needs it to finish. The message thread
    // does not wait: it may be inside this very callback, which would then never return.
    if (!onMessageThread())
        waitForCallbackOf (job);
}

void UiClock::waitForCallbackOf (const ClockedTimer& job)
{
    // Raised before the first check, so that a pass ending from now on knows to signal.
    ++stoppersWaiting;
    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);
            if (dispatchedJob != &job)
                break;
        }
        // The wait ends after a millisecond even without a signal and the loop looks again, so a
        // missed signal costs a short delay and no hang.
        callbackReturned.wait (1);
    }
    --stoppersWaiting;
}

void UiClock::refreshDescription (ClockedTimer& job)
{
    const juce::ScopedLock sl (lock);
    if (job.registered)
        describeJob (job);
}

void UiClock::describeJob (ClockedTimer& job)
{
    // Through the reference, typeid yields the job's actual class. During a constructor that is
    // the class being constructed, so a job started there is named after it.
    const auto name = clockRules::jobClassName (clockRules::qualifiedClassName (typeid (job)));
    job.description = job.wallClock ? clockRules::describeWallClockJob (name, job.interval.load())
                                    : clockRules::describeDividedJob (name, job.divisor, globalRate);
}

// Brings the driver in line with the current state, creating, retiming or stopping it as needed.
// The callers hold the lock.
void UiClock::updateDriver()
{
    const bool anyJob = std::any_of (jobs.begin(), jobs.end(), [] (auto* job) { return job != nullptr; });
    if (anyJob)
    {
        driverDeletionPending = false;
        if (driver == nullptr)
            driver = std::make_unique<Driver> (*this);
        // While the vertical blank ticks, the driver only watches for it to stop.
        const int interval = resting         ? restProbeMs
                             : vblankTicking ? vblankWatchMs
                                             : clockRules::driverIntervalMs (globalRate);
        // Restarting a timer begins its countdown afresh, so doing it for every added job would
        // keep putting off the next tick.
        if (!(driver->isTimerRunning() && driver->getTimerInterval() == interval))
            driver->startTimer (interval);
        return;
    }
    if (driver == nullptr)
        return;
    driver->stopTimer();
    // During a pass deletion is left to the end of tickAt, and off the message thread the driver
    // is merely stopped.
    if (dispatching)
        driverDeletionPending = true;
    else if (onMessageThread())
        driver.reset();
}

bool UiClock::hasDriver() const
{
    const juce::ScopedLock sl (lock);
    return driver != nullptr;
}

int UiClock::getDriverInterval() const
{
    const juce::ScopedLock sl (lock);
    return driver != nullptr && driver->isTimerRunning() ? driver->getTimerInterval() : 0;
}

void UiClock::watchdogAt (double now)
{
    // At rest the driver's slow probe is itself the tick: it asks the jobs again, and one that no
    // longer rests brings the normal interval back.
    if (resting)
    {
        tickAt (now);
        return;
    }
    // Resting windows are excluded because onVBlank ignores their blanks, so waiting for those
    // would stall the jobs.
    const bool vblankDriving = tickOnVBlank && attachedToDisplay && !windowsResting;
    if (clockRules::watchdogShouldTick (vblankDriving, now, lastTickTime, vblank.tickIntervalMs,
                                        getGlobalRate()))
    {
        // The vertical blank stopped (a hidden window): the driver ticks at the rate again.
        vblankStopped();
        tickAt (now);
    }
}

void UiClock::onVBlank (double stampSeconds)
{
    // Resting windows blank once a second: the driver ticks instead.
    if (resting || windowsResting)
        return;
    // Answers true on the frames that should tick: a 120 Hz display with a global rate of 60 ticks
    // on every second frame.
    if (vblank.onVBlank (stampSeconds, getGlobalRate()))
        postTick();
}

void UiClock::postTick()
{
    // One tick at most is queued. Frames that arrive while the message thread is busy are dropped
    // instead of piling up behind it.
    if (tickPending)
        return;
    tickPending = true;
    std::weak_ptr<bool> weak = alive;
    const bool posted = juce::MessageManager::callAsync (
        [this, weak]
        {
            if (weak.expired())
                return;
            tickPending = false;
            // The first tick delivered shows that blanks do arrive, so the driver can slow down to
            // watching. A message posted before a detachment must not claim that, hence the second
            // test.
            if (!vblankTicking && attachedToDisplay)
            {
                const juce::ScopedLock sl (lock);
                vblankTicking = true;
                updateDriver();
            }
            tick();
        });
    // Without this a failed post would leave the flag set, and no later frame would tick.
    if (!posted)
        tickPending = false;
}

void UiClock::vblankStopped()
{
    if (!vblankTicking)
        return;
    const juce::ScopedLock sl (lock);
    vblankTicking = false;
    updateDriver();
}

void UiClock::attachToDisplay()
{
    // The old watch, attachment and frame measurement go first, since the next editor may be on
    // another display. The driver ticks until the new attachment delivers.
    peerWatch.reset();
    attachment = juce::VBlankAttachment();
    attachedToDisplay = false;
    vblank.reset();
    vblankStopped();
    if (!editors.empty())
        rateDisplaysWithoutOne();
    // Null when there is no editor or the last one was deleted; the clock then stays on its
    // driver.
    auto* newest = editors.empty() ? nullptr : editors.back().component.getComponent();
    if (tickOnVBlank && newest != nullptr)
    {
        attachment = juce::VBlankAttachment (
            newest, [this] { onVBlank (juce::Time::getMillisecondCounterHiRes() / 1000.0); });
        attachedToDisplay = true;
        peerWatch = std::make_unique<PeerWatch> (*this, *newest);
    }
}
bool UiClock::isWindowViewableRecently (juce::ComponentPeer& peer)
{
    return isWindowViewableRecently (peer, juce::Time::getMillisecondCounterHiRes());
}

bool UiClock::isWindowViewableRecently (juce::ComponentPeer& peer, double now)
{
    // Each read is a round trip to the window system, so a state read serves every job for the
    // next quarter second: a window shown again shows its last picture until then, and a hidden
    // one stops as soon.
    // A window is known by its peer and native handle together: a new peer may take the address
    // of one just deleted.
    auto* handle = peer.getNativeHandle();
    for (auto& state : windowStates)
        if (state.peer == &peer && state.handle == handle)
        {
            // An entry still fresh is answered from memory; an older one is read again in place.
            if (now - state.readAt > windowStateLifeMs)
            {
                state.viewable = qs::platform::isWindowViewable (handle);
                state.readAt = now;
            }
            return state.viewable;
        }
    // Windows come and go rarely; forget the ones not asked about for a while.
    windowStates.erase (std::remove_if (windowStates.begin(), windowStates.end(),
                                        [now] (const WindowState& s) { return now - s.readAt > 1000.0; }),
                        windowStates.end());
    windowStates.push_back ({&peer, handle, now, qs::platform::isWindowViewable (handle)});
    return windowStates.back().viewable;
}

void UiClock::followWindowSight (double now)
{
#if JUCE_LINUX || JUCE_BSD
    const int count = juce::ComponentPeer::getNumPeers();
    // With no windows at all there is nothing to judge, so the present state is kept.
    if (count == 0)
        return;
    bool anySeen = false;
    for (int i = 0; i < count && !anySeen; ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            anySeen = peer->getComponent().isVisible() && isWindowViewableRecently (*peer, now);
    // Both calls are made on a change alone, so a steady state does not rewrite the displays at
    // each tick.
    if (!anySeen && !windowsResting)
        restWindows();
    else if (anySeen && windowsResting)
        wakeWindows();
#else
    juce::ignoreUnused (now);
#endif
}

void UiClock::restWindows()
{
    windowsResting = true;
    auto& displays = writableDisplays();
    ratesBeforeRest.clear();
    for (auto& display : displays.displays)
    {
        // Saved as it stands, including a display that reports no rate, so that waking restores
        // exactly that.
        ratesBeforeRest.emplace_back (display.totalArea, display.verticalFrequencyHz);
        display.verticalFrequencyHz = restingWindowRate;
    }
    rereadWindowRates();
    windowWatch = std::make_unique<WindowWatch> (*this);
    const juce::ScopedLock sl (lock);
    vblankTicking = false;
    updateDriver();
}

void UiClock::wakeWindows()
{
    if (!windowsResting)
        return;
    // Cleared before the displays are rated again below, because rateDisplaysWithoutOne returns
    // early while it is set.
    windowsResting = false;
    windowWatch.reset();
    auto& displays = writableDisplays();
    // Matched by area, so a display that appeared or changed its area during the rest finds no
    // entry and keeps the rate it has.
    for (auto& display : displays.displays)
        for (const auto& [area, rate] : ratesBeforeRest)
            if (area == display.totalArea)
                display.verticalFrequencyHz = rate;
    ratesBeforeRest.clear();
    if (!editors.empty())
        rateDisplaysWithoutOne();
    // Comes last, so that the windows pick up the final rates and not the ones in between.
    rereadWindowRates();
}

void UiClock::rereadWindowRates()
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            qs::platform::rereadWindowRate (peer->getNativeHandle());
}
} // namespace qs::core
