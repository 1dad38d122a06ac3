/*
 * Exercises the clock that runs the interface's repeating jobs, first through its pure timing and
 * naming rules, then through live clocks. Jobs derive from the clocked timer, and a tick calls
 * those that are due, by divisor or by wall-clock time. Ticks come from a driver timer or from the
 * vertical blanks of an editor's window, which post them to the message loop; many tests skip both
 * and tick directly, with made-up times where timing matters. Later tests cover resting, in which
 * jobs, driver and displays slow down or stop while nothing can be seen.
 */
#include <gtest/gtest.h>

#include "gui/foundation/DesktopMousePoll.h"
#include "gui/foundation/PerformanceMonitor.h"
#include "gui/foundation/UiClock.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using qs::core::ClockedTimer;
using qs::core::UiClock;
namespace rules = qs::core::clockRules;

namespace
{
// A job that counts its calls, remembers the tick numbers it ran on and runs an optional action.
class CountingJob : public ClockedTimer
{
public:
    explicit CountingJob (UiClock& c) : ClockedTimer (c), clock (c) {}
    // Stops here and not in a base destructor, because a tick on the message thread could
    // otherwise still call timerCallback while ticks and action are being destroyed.
    ~CountingJob() override { stopTimer(); }

    void timerCallback() override
    {
        // Recorded before the action runs, because the action may delete this job; no member is
        // touched after that call.
        ticks.push_back (clock.getTickCount());
        if (action)
            action();
    }

    UiClock& clock;
    std::vector<std::uint64_t> ticks;
    std::function<void()> action;
};

// Gives a job whose class is nested in another class, so that a test can check that the
// description keeps the outer name.
struct Outer
{
    struct Inner : ClockedTimer
    {
        explicit Inner (UiClock& c) : ClockedTimer (c) {}
        void timerCallback() override {}
    };
};

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

TEST (UiClockRules, DriverIntervalsAndFramesPerTickRoundTiesToEven)
{
    // 1000 / 80 = 12.5 and 1000 / 16 = 62.5 are the ties and go to the even 12 and 62; 1000 / 60 =
    // 16.67 simply rounds to 17.
    const std::pair<int, int> intervals[] = {{30, 33}, {60, 17}, {120, 8}, {80, 12}, {16, 62}, {1, 1000}};
    for (const auto& [rate, ms] : intervals)
        EXPECT_EQ (rules::driverIntervalMs (rate), ms) << rate << " Hz";

    struct Case
    {
        double displayHz;
        int rate, frames;
    };
    // The count is the display rate over the clock rate, rounded: 75 / 30 = 2.5 goes to 2 and 165
    // / 30 = 5.5 to 6. At 60 / 120 = 0.5 the even neighbour is 0, but the result is raised to 1. A
    // display rate of 0 stands for an unknown period and gives 1 as well.
    const Case cases[] = {{60, 30, 2}, {75, 30, 2}, {144, 30, 5}, {165, 30, 6}, {60, 120, 1}, {0, 30, 1}};
    for (const auto& c : cases)
        EXPECT_EQ (rules::framesPerTick (c.displayHz > 0 ? 1.0 / c.displayHz : 0.0, c.rate), c.frames)
            << c.displayHz << " Hz display at " << c.rate;
}

TEST (UiClockRules, VerticalBlanksCountFramesAndDropLongGaps)
{
    // Takes stamps in seconds and returns whether a tick is due. The frames counted since the last
    // tick and the measured period carry over from call to call, so the order of the stamps below
    // matters.
    rules::VBlankCounter counter;
    const double period = 1.0 / 60.0;
    EXPECT_FALSE (counter.onVBlank (10.0, 30)) << "the first stamp is only recorded";
    EXPECT_EQ (counter.frameCount, 0);
    EXPECT_FALSE (counter.onVBlank (10.0 + period, 30));
    EXPECT_NEAR (counter.displayPeriod, period, 1.0e-9);
    EXPECT_TRUE (counter.onVBlank (10.0 + 2 * period, 30)) << "every second frame ticks at 30 Hz";
    EXPECT_EQ (counter.frameCount, 0);
    EXPECT_NEAR (counter.tickIntervalMs, 2000.0 * period, 1.0e-6);

    // 33.4 ms after the previous stamp on a 16.7 ms display: two frames at once.
    EXPECT_TRUE (counter.onVBlank (10.0 + 2 * period + 0.0334, 30));
    EXPECT_FALSE (counter.onVBlank (10.0 + 2 * period + 0.0334, 30)) << "a stamp that does not advance";

    // Set by hand so that the reset is visible. The next stamp lies 0.3 s after the last one, so
    // the gap is dropped: no tick, and counting starts again from 0.
    counter.frameCount = 1;
    EXPECT_FALSE (counter.onVBlank (10.0 + 2 * period + 0.3334, 30)) << "a gap above 0.25 s";
    EXPECT_EQ (counter.frameCount, 0);
}

TEST (UiClockRules, WallClockAndWatchdogTiming)
{
    // Due within half a tick period (16.67 ms at 30 Hz).
    EXPECT_FALSE (rules::wallClockJobIsDue (1483.0, 1500.0, 30));
    // 1500 - 16.67 = 1483.33, so 1483 is still too early and 1484 is in time.
    EXPECT_TRUE (rules::wallClockJobIsDue (1484.0, 1500.0, 30));
    // After a stall of 2 s: next due time is now + 250 ms, not a burst of catch-up calls.
    EXPECT_DOUBLE_EQ (rules::nextWallClockDue (3500.0, 1500.0, 500), 3750.0);
    // Without a stall the whole interval is added to the due time. In the case above, 1500 + 500 =
    // 2000 already lay behind 3500, so half the interval was counted from the present instead.
    EXPECT_DOUBLE_EQ (rules::nextWallClockDue (1500.0, 1500.0, 500), 2000.0);

    // With vertical blanks driving at a 33.3 ms tick interval the watchdog waits 50 ms.
    EXPECT_FALSE (rules::watchdogShouldTick (true, 1033.0, 1000.0, 33.3, 30));
    EXPECT_TRUE (rules::watchdogShouldTick (true, 1066.0, 1000.0, 33.3, 30));
    // Without vertical blanks the waiting time does not apply, and a single millisecond since the
    // last tick is enough.
    EXPECT_TRUE (rules::watchdogShouldTick (false, 1001.0, 1000.0, 33.3, 30));
}

TEST (UiClockRules, JobNamesAndDescriptions)
{
    struct Case
    {
        const char* qualified;
        const char* job;
        const char* component;
    };
    // The job name drops namespaces and a leading class or struct but keeps an enclosing class;
    // the component name keeps only the last part. A bare "::" has no last part, so the component
    // name is empty while the job name stays as it came.
    const Case cases[] = {
        {"QsEffectAudioProcessorEditor::UpdateTimer", "QsEffectAudioProcessorEditor::UpdateTimer",
         "UpdateTimer"},
        {"qs::gui::BottomSection", "BottomSection", "BottomSection"},
        {"class qs::perf::MonitorContent", "MonitorContent", "MonitorContent"},
        {"struct Plain", "Plain", "Plain"},
        {"(anonymous namespace)::CountingJob", "CountingJob", "CountingJob"},
        {"::", "::", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (rules::jobClassName (c.qualified), c.job) << c.qualified;
        EXPECT_EQ (rules::componentClassName (c.qualified), c.component) << c.qualified;
    }

    EXPECT_EQ (rules::describeDividedJob ("BottomSection", 1, 30), "BottomSection  [/1 = 30 Hz]");
    // The rate shown is the global rate over the divisor: 30 / 4 = 7.5 and 30 / 6 = 5.0. The
    // format counts, because a later test finds a monitor row by such an exact text.
    const std::pair<int, const char*> rates[] = {{2, "15"}, {4, "7.5"}, {6, "5.0"}};
    for (const auto& [divisor, hz] : rates)
        EXPECT_EQ (rules::describeDividedJob ("J", divisor, 30),
                   juce::String ("J  [/") + juce::String (divisor) + " = " + hz + " Hz]");
    EXPECT_EQ (rules::describeDividedJob ("J", 3, 100), "J  [/3 = 33.3333 Hz]");
    EXPECT_EQ (rules::describeWallClockJob ("MonitorContent", 500), "MonitorContent  [every 500 ms]");
}

TEST (UiClock, DividedJobsRunOnTheirTicksWhateverTheirInterval)
{
    UiClock clock;
    // Jobs hold a reference to their clock, so they are declared after it and destroyed before it.
    CountingJob everyTick (clock), everySecond (clock), slowInterval (clock);
    everyTick.startTimerHz (30);
    everySecond.startDivided (2);
    slowInterval.startTimer (1000);
    for (int i = 0; i < 6; ++i)
        clock.tick();
    EXPECT_EQ (everyTick.ticks, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ (everySecond.ticks, (std::vector<std::uint64_t>{2, 4, 6}));
    EXPECT_EQ (slowInterval.ticks.size(), 6u) << "a divided job ignores its interval";

    EXPECT_EQ (everySecond.getDescription(), "CountingJob  [/2 = 15 Hz]");
    clock.setGlobalRate (60);
    EXPECT_EQ (everySecond.getDescription(), "CountingJob  [/2 = 30 Hz]");
    Outer::Inner nested (clock);
    // Asking for 30 Hz leaves the divisor at 1; the clock runs at 60 by now, so the job is
    // described as 60 Hz and not as 30.
    nested.startTimerHz (30);
    EXPECT_EQ (nested.getDescription(), "Outer::Inner  [/1 = 60 Hz]");

    // Divisors are held to 1 to 6: 0 and -3 become 1, 9 becomes 6.
    const std::pair<int, int> divisors[] = {{0, 1}, {-3, 1}, {4, 4}, {9, 6}};
    for (const auto& [asked, used] : divisors)
    {
        everySecond.setDivisor (asked);
        EXPECT_EQ (everySecond.getDivisor(), used);
    }
    clock.setGlobalRate (500);
    EXPECT_EQ (clock.getGlobalRate(), 120);
    clock.setGlobalRate (0);
    EXPECT_EQ (clock.getGlobalRate(), 1);
}

TEST (UiClock, WallClockJobRunsWithinHalfATickOfItsDueTime)
{
    UiClock clock;
    CountingJob job (clock);
    // Read just before the job starts, so the job is due about 500 ms after it, and the ticks
    // below can be dated without any real waiting.
    const double start = now();
    job.startWallClockTimer (500);
    EXPECT_EQ (job.getDescription(), "CountingJob  [every 500 ms]");

    clock.tickAt (start + 483.0);
    EXPECT_TRUE (job.ticks.empty());
    clock.tickAt (start + 484.0);
    EXPECT_EQ (job.ticks.size(), 1u);
    // A stall of 2 s: it runs once, then 250 ms later at the earliest.
    clock.tickAt (start + 2500.0);
    EXPECT_EQ (job.ticks.size(), 2u);
    // After the stall the next due time is 2750, and half a tick earlier is 2733.33, so a tick at
    // 2700 finds nothing to do.
    clock.tickAt (start + 2500.0 + 200.0);
    EXPECT_EQ (job.ticks.size(), 2u);
    clock.tickAt (start + 2500.0 + 250.0);
    EXPECT_EQ (job.ticks.size(), 3u);
}

TEST (UiClock, JobsMayStopDeleteAndStartJobsInsideCallbacks)
{
    UiClock clock;
    auto selfStopping = std::make_unique<CountingJob> (clock);
    // Owned by its own action, which deletes it on the first tick, so the pointer must not be used
    // after that.
    auto* selfDeleting = new CountingJob (clock);
    CountingJob startedLater (clock), victim (clock), keepsPlace (clock), starter (clock);

    selfStopping->action = [&] { selfStopping->stopTimer(); };
    selfDeleting->action = [selfDeleting] { delete selfDeleting; };
    // Stops the job after it, starts it again (appended at the end) and starts a new one.
    starter.action = [&]
    {
        // Only on the first call; repeating this on the second tick would stop victim again before
        // its turn, and its expected call would not come.
        if (starter.ticks.size() == 1)
        {
            victim.stopTimer();
            victim.startTimerHz (30);
            keepsPlace.startTimerHz (30); // running already: keeps its place
            startedLater.startTimerHz (30);
        }
    };

    for (auto* job : {selfStopping.get(), selfDeleting, &starter, &victim, &keepsPlace})
        job->startTimerHz (30);
    EXPECT_EQ (clock.jobCount(), 5);

    clock.tick();
    EXPECT_EQ (selfStopping->ticks.size(), 1u);
    EXPECT_TRUE (victim.ticks.empty()) << "stopped by an earlier callback in the same tick";
    EXPECT_EQ (keepsPlace.ticks.size(), 1u);
    EXPECT_TRUE (startedLater.ticks.empty()) << "a job started in a callback waits for the next tick";
    // Stopping during a tick leaves an empty slot, so that the walk over the list keeps its
    // positions; the slots are closed up once the tick ends.
    EXPECT_EQ (clock.jobCount(), clock.slotCount()) << "no null slot after the tick";
    EXPECT_EQ (clock.jobCount(), 4);

    clock.tick();
    EXPECT_EQ (selfStopping->ticks.size(), 1u);
    EXPECT_EQ (victim.ticks.size(), 1u);
    EXPECT_EQ (startedLater.ticks.size(), 1u);
}

TEST (UiClock, DriverFollowsTheJobListAndTheRate)
{
    UiClock clock;
    // The driver exists only once it is needed: a clock without jobs has none, and the first
    // started job creates it.
    EXPECT_FALSE (clock.hasDriver());
    CountingJob job (clock);
    job.startTimerHz (30);
    ASSERT_TRUE (clock.hasDriver());
    EXPECT_EQ (clock.getDriverInterval(), 33);
    const std::pair<int, int> intervals[] = {{60, 17}, {120, 8}, {80, 12}, {16, 62}, {1, 1000}, {30, 33}};
    for (const auto& [rate, ms] : intervals)
    {
        clock.setGlobalRate (rate);
        EXPECT_EQ (clock.getDriverInterval(), ms);
    }

    // The last job stops inside its callback: stopped at once, deleted at the end of the tick.
    bool stoppedDuringTick = false;
    job.action = [&]
    {
        job.stopTimer();
        stoppedDuringTick = clock.hasDriver() && clock.getDriverInterval() == 0;
    };
    clock.tick();
    EXPECT_TRUE (stoppedDuringTick);
    EXPECT_FALSE (clock.hasDriver());

    // The last job stops on another thread: the driver stays, stopped, and restarts with the next job.
    job.action = nullptr;
    job.startTimerHz (30);
    std::thread ([&] { job.stopTimer(); }).join();
    EXPECT_TRUE (clock.hasDriver());
    EXPECT_EQ (clock.getDriverInterval(), 0);
    job.startTimerHz (30);
    EXPECT_EQ (clock.getDriverInterval(), 33);
}

TEST (UiClock, StoppingFromAnotherThreadWaitsForTheRunningCallback)
{
    UiClock clock;
    CountingJob job (clock);
    std::atomic<bool> entered{false}, finished{false}, finishedWhenStopReturned{false};
    // The callback raises entered and then sleeps, which gives the other thread time to call
    // stopTimer in the middle of it. finished is set last, so it is true only if the whole
    // callback ran.
    job.action = [&]
    {
        entered = true;
        juce::Thread::sleep (150);
        finished = true;
    };
    job.startTimerHz (30);

    std::thread stopper (
        [&]
        {
            while (!entered)
                juce::Thread::yield();
            job.stopTimer();
            // Copies the flag the moment stopTimer returns; had it returned early, the callback
            // would still be asleep and this would store false.
            finishedWhenStopReturned = finished.load();
        });
    // Runs the callback on this thread, so it must come before the join: the stopper waits for
    // entered, which only this tick sets.
    clock.tick();
    stopper.join();
    EXPECT_TRUE (finishedWhenStopReturned) << "the owner may be destroyed once stopTimer returns";
    EXPECT_EQ (clock.jobCount(), 0);

    // On the message thread, a job stopping itself does not wait for itself.
    job.action = [&] { job.stopTimer(); };
    job.startTimerHz (30);
    clock.tick();
    EXPECT_FALSE (job.isTimerRunning());
}

TEST (UiClock, VerticalBlanksPostOneTickAtATime)
{
    UiClock clock;
    CountingJob job (clock);
    job.startTimerHz (30);
    juce::Component editor;
    clock.addEditor (editor);
    EXPECT_TRUE (clock.isAttachedToDisplay());

    // The stamps are in seconds on a 60 Hz display, so at 30 Hz every second frame asks for a
    // tick: the first stamp is only recorded, the second counts one frame, the third posts.
    const double period = 1.0 / 60.0, t0 = 100.0;
    clock.onVBlank (t0);
    clock.onVBlank (t0 + period);
    EXPECT_FALSE (clock.isTickPending());
    clock.onVBlank (t0 + 2 * period);
    EXPECT_TRUE (clock.isTickPending());
    // Two more frames make another tick due while the first message is still queued; it is not
    // posted again, which is why the job has run only once after the pump.
    clock.onVBlank (t0 + 4 * period);
    EXPECT_TRUE (clock.isTickPending()) << "at most one tick message is queued";
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return !clock.isTickPending(); }));
    EXPECT_EQ (job.ticks.size(), 1u);

    // The watchdog covers gaps only: 1.5 tick intervals after the last tick.
    const double last = now();
    clock.tickAt (last);
    const auto before = job.ticks.size();
    // The tick interval is 33.3 ms, so the limit is 50 ms: 40 is within it and 51 past it.
    clock.watchdogAt (last + 40.0);
    EXPECT_EQ (job.ticks.size(), before);
    clock.watchdogAt (last + 51.0);
    EXPECT_EQ (job.ticks.size(), before + 1);

    clock.removeEditor (editor);
    EXPECT_FALSE (clock.isAttachedToDisplay());
    EXPECT_EQ (clock.getVBlankCounter().displayPeriod, 0.0) << "the estimate starts again";
    clock.watchdogAt (now());
    EXPECT_EQ (job.ticks.size(), before + 2) << "without vertical blanks every driver callback ticks";
}

TEST (UiClock, WhileTheVerticalBlankTicksTheDriverOnlyWatchesForItToStop)
{
    UiClock clock;
    CountingJob job (clock);
    job.startTimerHz (30);
    juce::Component editor;
    clock.addEditor (editor);
    EXPECT_EQ (clock.getDriverInterval(), 33) << "no vertical blank yet";

    const double period = 1.0 / 30.0, t0 = 100.0;
    clock.onVBlank (t0);
    clock.onVBlank (t0 + period);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !clock.isTickPending(); }));
    EXPECT_EQ (job.ticks.size(), 1u);
    // Blanks now do the ticking, so the driver slows to its watch interval and only looks for a
    // gap.
    EXPECT_EQ (clock.getDriverInterval(), UiClock::vblankWatchMs);

    // A gap: the vertical blank stopped, so the driver ticks at the rate again.
    const double last = now();
    clock.tickAt (last);
    clock.watchdogAt (last + 40.0);
    EXPECT_EQ (clock.getDriverInterval(), UiClock::vblankWatchMs);
    // This makes the third tick, after one from the blank and one from tickAt, as 260 ms is far
    // beyond the 50 ms limit. The call at 40 ms did not tick.
    clock.watchdogAt (last + 260.0);
    EXPECT_EQ (job.ticks.size(), 3u);
    EXPECT_EQ (clock.getDriverInterval(), 33);

    clock.onVBlank (t0 + 2 * period);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !clock.isTickPending(); }));
    EXPECT_EQ (clock.getDriverInterval(), UiClock::vblankWatchMs);

    juce::Component parent;
#if !defined(_WIN32)
    // The editor put on a window of its own: the blank it followed stops, and the driver ticks
    // without waiting for its look. (Under Wine no vertical blank reaches a window.)
    editor.setSize (100, 100);
    editor.setVisible (true);
    editor.addToDesktop (0);
    EXPECT_EQ (clock.getDriverInterval(), 33) << "on another window";
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return clock.getDriverInterval() == UiClock::vblankWatchMs; }))
        << "the new window's blank ticks";
    parent.addChildComponent (editor);
    EXPECT_EQ (clock.getDriverInterval(), 33) << "off its window";
#endif

    clock.removeEditor (editor);
    EXPECT_EQ (clock.getDriverInterval(), 33) << "detached, the driver ticks";
    // parent is declared after editor and is destroyed first, so the child is taken out before
    // that. Where the block above is left out, editor is no child of it and this does nothing.
    parent.removeChildComponent (&editor);
}

#if JUCE_LINUX || JUCE_BSD
// Only the Linux windows take their vertical blank from a timer at the display's rate.
TEST (UiClock, ADisplayThatReportsNoRefreshRateTakesTheClocksRate)
{
    // The framework's windows here take their vertical blank from a timer at their display's rate.
    auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    // Copied before an editor is added, because the clock then writes into this same display list;
    // without the copy a filled-in rate could not be told from a reported one.
    std::vector<std::optional<double>> reported;
    for (const auto& d : displays)
        reported.push_back (d.verticalFrequencyHz);
    UiClock clock;
    CountingJob job (clock);
    job.startTimerHz (30);
    juce::Component editor;
    clock.addEditor (editor);
    const auto expectRates = [&] (double rate)
    {
        for (int i = 0; i < displays.size() && i < (int)reported.size(); ++i)
        {
            const auto& before = reported[(size_t)i];
            const bool none = !before.has_value() || *before <= 0.0;
            // A display that reports no rate, or 0, follows the clock from 30 to 60 and back; one
            // with a rate, say 75, keeps it.
            EXPECT_EQ (displays.getReference (i).verticalFrequencyHz.value_or (0.0), none ? rate : *before)
                << "display " << i;
        }
    };
    expectRates (30.0);
    clock.setGlobalRate (60);
    expectRates (60.0);
    clock.setGlobalRate (30);
    expectRates (30.0);
    clock.removeEditor (editor);
}
#endif

// Every text editor of the framework is a global mouse listener, which keeps the desktop asking
// the display where the mouse is: a tick stops that unless a menu or dialog (modal) is up or a
// button is held.
TEST (UiClock, TicksStopTheDesktopsMousePollUnlessAModalComponentIsUpOrAButtonIsHeld)
{
    struct Listener : juce::MouseListener
    {
    } listener;
    juce::TextEditor textEditor;
    ASSERT_TRUE (qs::gui::isDesktopMousePollRunning());
    UiClock clock;
    clock.tick();
    EXPECT_FALSE (qs::gui::isDesktopMousePollRunning()) << "at rest";

    juce::Component modal;
    // The current modifiers are global to the process, so each case puts them back after its tick.
    const auto savedModifiers = juce::ModifierKeys::currentModifiers;
    const struct
    {
        const char* name;
        bool modal, buttonHeld, pollKept;
    } cases[] = {
        {"a modal component", true, false, true},
        {"a held button", false, true, true},
        {"neither", false, false, false},
    };
    for (const auto& c : cases)
    {
        // A new listener starts the poll as every mouse event does.
        juce::Desktop::getInstance().addGlobalMouseListener (&listener);
        ASSERT_TRUE (qs::gui::isDesktopMousePollRunning()) << c.name;
        if (c.modal)
            modal.enterModalState (false);
        juce::ModifierKeys::currentModifiers =
            c.buttonHeld ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        clock.tick();
        EXPECT_EQ (qs::gui::isDesktopMousePollRunning(), c.pollKept) << c.name;
        juce::ModifierKeys::currentModifiers = savedModifiers;
        if (c.modal)
            modal.exitModalState (0);
        juce::Desktop::getInstance().removeGlobalMouseListener (&listener);
    }
}

#if JUCE_LINUX || JUCE_BSD
// The framework's windows here run their vertical-blank timers at the display's rate even unmapped.
TEST (UiClock, WhileNoWindowCanBeSeenTheDisplaysRestAtOneBlankASecond)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    // The rates as they were before the clock existed; they are what the clock must restore.
    std::vector<std::optional<double>> reported;
    for (const auto& d : displays)
        reported.push_back (d.verticalFrequencyHz);
    const auto expectRates = [&] (std::function<double (size_t)> rate, const char* what)
    {
        for (size_t i = 0; i < (size_t)displays.size() && i < reported.size(); ++i)
            EXPECT_EQ (displays.getReference ((int)i).verticalFrequencyHz.value_or (0.0), rate (i))
                << what << ", display " << i;
    };
    const auto asReported = [&] (size_t i) { return reported[i].value_or (0.0); };
    const auto resting = [] (size_t) { return UiClock::restingWindowRate; };

    auto clock = std::make_unique<UiClock>();
    juce::Component window, other;
    for (auto* w : {&window, &other})
    {
        w->setSize (200, 100);
        w->addToDesktop (0);
    }
    window.setVisible (true);
    const double start = now();
    clock->tickAt (start);
    EXPECT_FALSE (clock->areWindowsResting()) << "a window is shown";
    expectRates (asReported, "shown");

    window.setVisible (false);
    // Dated two windowStateLifeMs after the first tick, so that the clock looks at the windows
    // again instead of relying on what it found then.
    clock->tickAt (start + 2 * UiClock::windowStateLifeMs);
    EXPECT_TRUE (clock->areWindowsResting()) << "no window can be seen";
    expectRates (resting, "hidden");

    other.setVisible (true);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !clock->areWindowsResting(); }))
        << "a window shown wakes them";
    expectRates (asReported, "another window shown");

    other.setVisible (false);
    clock->tickAt (start + 4 * UiClock::windowStateLifeMs);
    EXPECT_TRUE (clock->areWindowsResting());
    // Destroyed while at rest, which is the case where rates left lowered would outlive the clock.
    clock.reset();
    expectRates (asReported, "the clock gone");
    for (auto* w : {&window, &other})
        w->removeFromDesktop();
}
#endif

TEST (UiClock, CallbacksAreTimedOnlyWhileTheMonitorIsOn)
{
    // One monitor serves the whole process, so the test requires it to be off at the start and
    // turns it off at the end.
    auto& monitor = qs::perf::PerformanceMonitor::instance();
    ASSERT_FALSE (monitor.isEnabled());
    UiClock clock;
    CountingJob first (clock), second (clock);
    first.startTimerHz (30);
    second.startTimerHz (30);
    clock.tick(); // not timed
    monitor.setEnabled (true);
    const auto t0 = juce::Time::getMillisecondCounter();
    // Starts a measuring span at t0; the roll 1000 ms later closes it. Three ticks of two jobs
    // give 6 calls in one second.
    monitor.rollStatisticsAt (t0);
    for (int i = 0; i < 3; ++i)
        clock.tick();
    monitor.rollStatisticsAt (t0 + 1000);
    const auto rows = monitor.timerRows();
    monitor.setEnabled (false);

    const auto row =
        std::find_if (rows.begin(), rows.end(),
                      [] (const auto& r) { return r.description == "CountingJob  [/1 = 30 Hz]"; });
    ASSERT_NE (row, rows.end());
    EXPECT_EQ (row->callsPerSecond, 6.0) << "two jobs with one description share one row";
    EXPECT_TRUE (monitor.timerRows().empty()) << "disabling clears the statistics";
}

TEST (UiClock, TicksAllocateNothingWhileTheMonitorIsOff)
{
    UiClock clock;
    std::vector<std::unique_ptr<CountingJob>> jobs;
    for (int i = 0; i < 50; ++i)
    {
        jobs.push_back (std::make_unique<CountingJob> (clock));
        // Room for more than the 21 ticks that follow, so that recording them does not allocate
        // and only the clock's own allocations are counted.
        jobs.back()->ticks.reserve (64);
        i % 2 == 0 ? jobs.back()->startTimerHz (30) : jobs.back()->startWallClockTimer (1);
    }
    // Runs once before counting, so that whatever is set up on the first tick is left out.
    clock.tick();
    qs::test::AllocationCounter counter;
    for (int i = 0; i < 20; ++i)
        clock.tick();
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_EQ (jobs.front()->ticks.size(), 21u);
}

TEST (UiClock, PublishesItsSettingsAndReadingsAsTweaks)
{
    auto& registry = qs::perf::PerformanceMonitor::instance().tweaks();
    const void* gone = nullptr;
    {
        UiClock clock;
        gone = &clock;
        const auto own = [&clock] (const auto& entry) { return entry.owner == &clock; };
        const auto number = std::find_if (registry.numbers.begin(), registry.numbers.end(), own);
        ASSERT_NE (number, registry.numbers.end());
        EXPECT_EQ (number->section, "ui clock");
        EXPECT_EQ (number->label, "global rate");
        EXPECT_EQ (number->unit, "Hz");
        number->setter (62.5);
        EXPECT_EQ (clock.getGlobalRate(), 62) << "ties to even";
        // Also sets the rate that the readout below relies on: a 60 Hz display at 30 ticks per
        // second gives 2 frames per tick.
        number->setter (30.0);
        EXPECT_EQ (number->getter(), 30.0);

        const auto toggle = std::find_if (registry.toggles.begin(), registry.toggles.end(), own);
        ASSERT_NE (toggle, registry.toggles.end());
        EXPECT_EQ (toggle->label, "tick on the display refresh (vblank)");
        toggle->setter (false);
        EXPECT_FALSE (clock.getTickOnVBlank());
        toggle->setter (true);

        std::vector<const qs::perf::ReadoutTweak*> readouts;
        for (const auto& entry : registry.readouts)
            if (own (entry))
                readouts.push_back (&entry);
        ASSERT_EQ (readouts.size(), 3u);
        EXPECT_EQ (readouts[0]->label, "measured ticks / s");
        EXPECT_EQ (readouts[0]->text(), "0.0");
        EXPECT_EQ (readouts[1]->label, "display refresh (measured)");
        EXPECT_EQ (readouts[1]->text(), "-");
        for (int i = 0; i < 4; ++i)
            clock.onVBlank (1.0 + i / 60.0);
        EXPECT_EQ (readouts[1]->text(), "60.0 Hz, tick every 2 frames");
        CountingJob job (clock);
        job.startTimerHz (30);
        EXPECT_EQ (readouts[2]->label, "jobs");
        EXPECT_EQ (readouts[2]->text(), "1");
        qs::test::pumpMessagesFor (20); // the posted tick
    }
    for (const auto& entry : registry.readouts)
        EXPECT_NE (entry.owner, gone) << "a clock removes its tweaks when it goes";
}

namespace
{
// A component's job: counts its calls.
struct ComponentJob : juce::Component, ClockedTimer
{
    explicit ComponentJob (UiClock& c) : ClockedTimer (c) {}
    ~ComponentJob() override { stopTimer(); }
    void timerCallback() override { ++calls; }
    int calls = 0;
};
} // namespace

// A component's job rests while its parent is hidden and the window it is on shows it; a job with
// a rest condition while that holds; with every job resting the clock only probes and the vertical
// blank posts nothing, and the first job with work again wakes it.
TEST (UiClock, JobsRestWhileNothingOfThemCanBeSeenAndTheClockThenOnlyProbes)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    UiClock clock;
    juce::Component window, page;
    window.setSize (200, 100);
    window.addAndMakeVisible (page);
    window.addToDesktop (0);
    window.setVisible (true);
    ComponentJob shownJob (clock), pageJob (clock);
    window.addAndMakeVisible (shownJob);
    page.addAndMakeVisible (pageJob);
    // Never rested: a window of its own (it shows and hides itself) and a component on no window.
    ComponentJob ownWindow (clock), offScreen (clock);
    juce::Component offScreenParent;
    offScreenParent.addChildComponent (offScreen);
    CountingJob plain (clock);
    bool plainRests = false;
    plain.restWhile ([&] { return plainRests; });
    // ownWindow is not started yet, because its job does not rest and would keep the clock awake.
    for (ClockedTimer* job : std::initializer_list<ClockedTimer*>{&shownJob, &pageJob, &plain, &offScreen})
        job->startTimerHz (30);

    clock.tick();
    EXPECT_EQ (pageJob.calls, 1);
    EXPECT_EQ (plain.ticks.size(), 1u);

    page.setVisible (false);
    plainRests = true;
    clock.tick();
    EXPECT_EQ (pageJob.calls, 1);
    EXPECT_EQ (plain.ticks.size(), 1u);
    EXPECT_EQ (shownJob.calls, 2);
    EXPECT_EQ (offScreen.calls, 2);
    EXPECT_FALSE (clock.isResting());

    window.setVisible (false);
    // offScreen is on no window, and its job would go on running, so it has to stop before the
    // clock can rest.
    offScreen.stopTimer();
    ownWindow.addToDesktop (0);
    clock.tick();
    EXPECT_EQ (shownJob.calls, 2);
    // shownJob and pageJob rest with the hidden window and plain by its condition, so no job has
    // work left and the driver falls back to probing.
    EXPECT_TRUE (clock.isResting());
    EXPECT_EQ (clock.getDriverInterval(), UiClock::restProbeMs);
    clock.onVBlank (1.0);
    clock.onVBlank (2.0);
    EXPECT_FALSE (clock.isTickPending());

    // A window of its own, even hidden, keeps its job going; the next probe finds it.
    ownWindow.startTimerHz (30);
    clock.tick();
    EXPECT_EQ (ownWindow.calls, 1);
    EXPECT_EQ (clock.getDriverInterval(), 33);
    ownWindow.stopTimer();
    clock.tick();
    EXPECT_TRUE (clock.isResting());

    window.setVisible (true);
    page.setVisible (true);
    plainRests = false;
    clock.tick();
    EXPECT_EQ (pageJob.calls, 2);
    EXPECT_EQ (plain.ticks.size(), 2u);
    EXPECT_FALSE (clock.isResting());
    EXPECT_EQ (clock.getDriverInterval(), 33);
    window.removeFromDesktop();
    ownWindow.removeFromDesktop();
}

// With several editors open, a component kept off any window rests with the editor that keeps it
// aside, whichever was opened last; one kept aside by none rests only while no editor can be seen.
// A job that inherits its component privately names it and follows the same rule.
TEST (UiClock, ComponentsKeptAsideRestWithTheirOwnEditor)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    struct PrivateJob : juce::Component, private ClockedTimer
    {
        explicit PrivateJob (UiClock& c) : ClockedTimer (c)
        {
            // ClockedTimer is a private base here, so a run-time cast from it across to the
            // component fails, and the component has to be named.
            restWith (*this);
            startTimerHz (30);
        }
        ~PrivateJob() override { stopTimer(); }
        void timerCallback() override { ++calls; }
        int calls = 0;
    };
    UiClock clock;
    juce::Component first, second;
    juce::Component firstPage, secondPage, nobodysPage;
    ComponentJob firstJob (clock), secondJob (clock), nobodysJob (clock);
    firstPage.addAndMakeVisible (firstJob);
    secondPage.addAndMakeVisible (secondJob);
    nobodysPage.addAndMakeVisible (nobodysJob);
    PrivateJob firstOwnJob (clock);
    for (auto* editor : {&first, &second})
    {
        editor->setSize (200, 100);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }
    // The function is given the topmost parent of a job's component and says whether this editor
    // keeps it aside. firstOwnJob has no parent, so it is its own top.
    clock.addEditor (first,
                     [&] (const juce::Component& top) { return &top == &firstPage || &top == &firstOwnJob; });
    clock.addEditor (second, [&] (const juce::Component& top) { return &top == &secondPage; });
    ASSERT_EQ (clock.editorCount(), 2);
    for (auto* job : {&firstJob, &secondJob, &nobodysJob})
        job->startTimerHz (30);

    struct Case
    {
        bool firstShown, secondShown;
    };
    for (const auto c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}})
    {
        SCOPED_TRACE (std::string ("first ") + (c.firstShown ? "shown" : "hidden") + ", second " +
                      (c.secondShown ? "shown" : "hidden"));
        first.setVisible (c.firstShown);
        second.setVisible (c.secondShown);
        const int before[] = {firstJob.calls, secondJob.calls, nobodysJob.calls, firstOwnJob.calls};
        clock.tick();
        EXPECT_EQ (firstJob.calls - before[0], c.firstShown ? 1 : 0);
        EXPECT_EQ (secondJob.calls - before[1], c.secondShown ? 1 : 0);
        // nobodysJob is claimed by neither function, so either shown editor is enough: it rests
        // only in the case with both hidden.
        EXPECT_EQ (nobodysJob.calls - before[2], c.firstShown || c.secondShown ? 1 : 0);
        EXPECT_EQ (firstOwnJob.calls - before[3], c.firstShown ? 1 : 0);
    }

    // An editor that goes stops deciding: what it kept aside is nobody's, and the vertical blank
    // follows the editor left.
    clock.removeEditor (second);
    EXPECT_EQ (clock.editorCount(), 1);
    EXPECT_TRUE (clock.isAttachedToDisplay());
    // With second removed and hidden, a call to secondJob shows that the remaining visible editor
    // now decides for it.
    second.setVisible (false);
    first.setVisible (true);
    const int secondBefore = secondJob.calls;
    clock.tick();
    EXPECT_EQ (secondJob.calls, secondBefore + 1);
    // The functions given to addEditor refer to components that are destroyed before the clock, so
    // both editors are removed before the test ends.
    clock.removeEditor (first);
    EXPECT_FALSE (clock.isAttachedToDisplay());
    first.removeFromDesktop();
    second.removeFromDesktop();
}
