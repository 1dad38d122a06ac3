/*
 * Checks the performance monitor from its counters up to its window. Timer callbacks and component
 * paints are collected while it is enabled, and rollStatisticsAt turns what came in since the
 * previous roll into per-second figures, so the tests pass times by hand instead of waiting.
 * Tweaks are getters and setters registered under an owner's address, and removing the owner has
 * to silence its rows before the owner dies. MonitorContent builds its rows from that registry and
 * rebuilds them on a refresh when the registry's generation has moved on.
 */
#include <gtest/gtest.h>

#include "gui/foundation/PerformanceMonitor.h"
#include "gui/foundation/PerformanceMonitorWindow.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include <memory>

using namespace qs::perf;

namespace
{
// A type of its own, so that the class name reported for a row can be told from that of a plain
// juce::Component.
struct Named : juce::Component
{
    explicit Named (const juce::String& name) { setName (name); }
};

// A chain of nested components below a root, each the only child of the one before.
struct Chain
{
    explicit Chain (int length)
    {
        // Moves one level down with each link, so links[i] lies at depth i + 1 below the root.
        juce::Component* parent = &root;
        for (int i = 0; i < length; ++i)
        {
            links.push_back (std::make_unique<juce::Component>());
            parent->addAndMakeVisible (*links.back());
            parent = links.back().get();
        }
    }
    // Declared before the links, so it outlives them when the chain is destroyed.
    juce::Component root;
    std::vector<std::unique_ptr<juce::Component>> links;
};

// Returns the first match or null. The pointer leads into the caller's vector, so it must not be
// kept after that vector changes or goes away.
const ComponentRow* rowNamed (const std::vector<ComponentRow>& rows, const juce::String& name)
{
    for (const auto& row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}
} // namespace

TEST (PerformanceMonitor, RollsCallsIntoPerSecondFigures)
{
    PerformanceMonitor monitor;
    // Arrives while the monitor is disabled and is dropped: three rows are found below, and this
    // is not one of them.
    monitor.recordTimerCallback ("ignored", 1.0);
    monitor.setEnabled (true);
    monitor.setEnabled (true); // twice does nothing
    const juce::uint32 t0 = 5000;
    // Marks the start of the measured window, so the roll at t0 + 1000 divides by exactly one
    // second.
    monitor.rollStatisticsAt (t0);

    // 29 calls of 1 ms and one of 4 ms make 33 ms, so the average is 33 / 30 = 1.1 ms and the
    // maximum 4 ms.
    for (int i = 0; i < 30; ++i)
        monitor.recordTimerCallback ("busy  [/1 = 30 Hz]", i == 7 ? 4.0 : 1.0);
    monitor.recordTimerCallback ("once  [/1 = 30 Hz]", 2.0);
    monitor.rollStatisticsAt (t0 + 1000);
    // Comes after the roll, so it counts towards the next window but already gets a row.
    monitor.recordTimerCallback ("fresh  [/1 = 30 Hz]", 3.0);

    auto rows = monitor.timerRows();
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].description, "busy  [/1 = 30 Hz]") << "rows in byte order of their descriptions";
    EXPECT_EQ (rows[0].callsPerSecond, 30.0);
    EXPECT_NEAR (rows[0].averageMs, 33.0 / 30.0, 1.0e-9);
    EXPECT_EQ (rows[0].maximumMs, 4.0);
    EXPECT_EQ (rows[1].description, "fresh  [/1 = 30 Hz]");
    EXPECT_EQ (rows[1].callsPerSecond, 0.0) << "seen for the first time: 0 until the next roll";
    EXPECT_EQ (rows[1].averageMs, 0.0);
    EXPECT_EQ (rows[2].callsPerSecond, 1.0);

    monitor.rollStatisticsAt (t0 + 2000);
    rows = monitor.timerRows();
    ASSERT_EQ (rows.size(), 1u) << "jobs that did not run in the last window are gone";
    EXPECT_EQ (rows[0].description, "fresh  [/1 = 30 Hz]");

    // A roll 0.5 ms after the previous one divides by 1 ms.
    monitor.recordTimerCallback ("fast", 1.0);
    // No time has passed since the last roll, yet the divisor must not be zero. With 1 ms taken
    // instead, one call becomes 1 * 1000 / 1 = 1000 per second.
    monitor.rollStatisticsAt (t0 + 2000);
    EXPECT_EQ (monitor.timerRows()[0].callsPerSecond, 1000.0);

    monitor.closeWindow(); // no window: only disables
    EXPECT_FALSE (monitor.isEnabled());
    EXPECT_TRUE (monitor.timerRows().empty());
}

TEST (PerformanceMonitor, WatchesTheRootTreeToDepthFortyOneAndCountsPaints)
{
    // Declared before the components, so it is still there when they are destroyed.
    PerformanceMonitor monitor;
    Chain chain (45);
    Named painted ("painted"), idle ("idle");
    chain.root.addAndMakeVisible (painted);
    chain.root.addAndMakeVisible (idle);
    monitor.setRootComponent (&chain.root);
    // The root is set first, and enabling then finds the tree below it.
    monitor.setEnabled (true);
    monitor.rollStatisticsAt (1000);

    // root, painted, idle and links at depths 1..41
    EXPECT_EQ (monitor.watchedComponentCount(), 3 + 41);
    // Paint times go in as seconds and come out as milliseconds: 0.004 and 0.002 give an average
    // of 3 and a maximum of 4.
    monitor.componentPainted (chain.root, 0.004);
    monitor.componentPainted (chain.root, 0.002);
    monitor.componentPainted (painted, 0.001);
    monitor.componentPainted (*chain.links[41], 0.001); // depth 42: not watched, but counted
    monitor.rollStatisticsAt (2000);

    EXPECT_DOUBLE_EQ (monitor.framesPerSecond, 2.0) << "frames count only the root";
    EXPECT_DOUBLE_EQ (monitor.averageFramePaint, 3.0);
    EXPECT_DOUBLE_EQ (monitor.maximumFramePaint, 4.0);
    // Two paints of the root, one of painted and one of the link below the depth limit.
    EXPECT_DOUBLE_EQ (monitor.componentPaintsPerSecond, 4.0);

    const auto rows = monitor.componentRows();
    ASSERT_EQ (rows.size(), 2u) << "components that did not paint are not listed";
    EXPECT_EQ (rows[0].name, "") << "sorted by time spent, the root first";
    EXPECT_EQ (rows[0].className, "Component");
    EXPECT_DOUBLE_EQ (rows[0].msPerSecond, 6.0);
    ASSERT_NE (rowNamed (rows, "painted"), nullptr);
    EXPECT_EQ (rowNamed (rows, "painted")->className, "Named");

    // A deleted component leaves at once.
    {
        Named transient ("transient");
        chain.root.addAndMakeVisible (transient);
        // Walks the tree again from depth 0. Components already watched are not counted twice, so
        // 44 becomes 45 by the new one alone.
        monitor.watchComponent (&chain.root, 0);
        EXPECT_EQ (monitor.watchedComponentCount(), 45);
    }
    // The destructor at the end of the block was enough to remove it; no further walk or roll was
    // needed.
    EXPECT_EQ (monitor.watchedComponentCount(), 44);

    monitor.rootComponentDeleted (&chain.root);
    EXPECT_EQ (monitor.watchedComponentCount(), 0);
    monitor.setEnabled (false);
}

TEST (PerformanceMonitor, PaintTimingIsOnlyAFlagTestWhileDisabled)
{
    PerformanceMonitor monitor;
    juce::Component root;
    monitor.setRootComponent (&root);
    {
        // The paint is reported when the timing object goes out of scope, so the braces end the
        // measurement before the monitor is enabled or rolled.
        ScopedPaintTiming timing (root, monitor);
    }
    monitor.setEnabled (true);
    monitor.rollStatisticsAt (1000);
    {
        ScopedPaintTiming timing (root, monitor);
    }
    monitor.rollStatisticsAt (2000);
    // One paint in the 1000 ms between the two rolls.
    EXPECT_DOUBLE_EQ (monitor.framesPerSecond, 1.0);
    monitor.setEnabled (false);
}

TEST (TweakRegistry, SectionsListTogglesFirstAndDivisorChoicesMapToDivisors)
{
    TweakRegistry registry;
    // These serve as owners by their addresses; their values play no part.
    int a = 0, b = 0;
    int divisor = 3;
    registry.addNumber (
        &a, "beta", "n", [] { return 1.0; }, [] (double) {}, 0, 1, 0.1);
    registry.addReadout (&a, "gamma", "r", [] { return juce::String ("x"); });
    registry.addToggle (
        &b, "alpha", "t", [] { return true; }, [] (bool) {});
    registry.addToggle (
        &b, "beta", "t", [] { return true; }, [] (bool) {});
    registry.addToggle (
        &b, "beta", "t", [] { return true; }, [] (bool) {}); // same label twice: two rows
    registry.addDivisorChoice (
        &a, "gamma", "refresh", [&] { return divisor; }, [&] (int d) { divisor = d; });

    // beta and gamma were registered before alpha, so this is not the order of registration. beta
    // appears once although it holds a number and two toggles.
    EXPECT_EQ (registry.tweakSections(), (juce::StringArray{"alpha", "beta", "gamma"}));
    EXPECT_EQ (registry.tweakCount(), 6);
    // A reference into the registry. The choice belongs to a, so it must not be used after a's
    // tweaks are removed below.
    const auto& choice = registry.choices.front();
    EXPECT_EQ (choice.choices, (juce::StringArray{"/1  (every tick)", "/2", "/3", "/4", "/5", "/6"}));
    EXPECT_EQ (choice.description,
               "A fraction of the ui clock's global rate: /1 every tick, /2 every other, up to /6.");
    // The choice deals in list positions, one less than the divisor: 3 reads as position 2, and
    // setting position 5 stores 6.
    EXPECT_EQ (choice.getter(), 2);
    choice.setter (5);
    EXPECT_EQ (divisor, 6);

    const auto before = registry.generation();
    const void* removed = nullptr;
    registry.onOwnerRemoved = [&] (const void* owner) { removed = owner; };
    // Takes away a's number, readout and choice, leaving b's three toggles. With nothing left in
    // gamma, that section disappears too.
    registry.removeTweaks (&a);
    EXPECT_EQ (removed, &a);
    // The growing generation is how a panel notices that its rows are out of date.
    EXPECT_GT (registry.generation(), before);
    EXPECT_EQ (registry.tweakCount(), 3);
    EXPECT_EQ (registry.tweakSections(), (juce::StringArray{"alpha", "beta"}));
}

TEST (TweakRegistry, PanelLayoutNumbers)
{
    using K = TweakKind;
    // Rows follow each other every 25 pixels, so the four of the first section start at 31, 56, 81
    // and 106, and the next section starts at 131.
    const auto wide = layoutTweakRows (400, {{K::toggle, K::number, K::choice, K::readout}, {K::readout}});
    ASSERT_EQ (wide.rows.size(), 5u);
    EXPECT_EQ (wide.headers[0], juce::Rectangle<int> (0, 6, 400, 22));
    EXPECT_EQ (wide.rows[0].control, juce::Rectangle<int> (8, 31, 384, 22)) << "toggle";
    // The name gets half of the width, 200 of 400, and the control starts 6 pixels after it: 8 +
    // 200 + 6 = 214.
    EXPECT_EQ (wide.rows[1].name, juce::Rectangle<int> (8, 56, 200, 22));
    EXPECT_EQ (wide.rows[1].control, juce::Rectangle<int> (214, 56, 108, 22)) << "number slider";
    // From 214 to the right margin at 392 there are 178 pixels: 108 for the slider and 70 for its
    // value. A readout takes all 178, while the combo box stops at 170.
    EXPECT_EQ (wide.rows[1].value, juce::Rectangle<int> (322, 56, 70, 22));
    EXPECT_EQ (wide.rows[2].control.getWidth(), 170) << "combo box";
    EXPECT_EQ (wide.rows[3].control, juce::Rectangle<int> (214, 106, 178, 22)) << "readout";
    EXPECT_EQ (wide.headers[1].getY(), 131 + 6);
    EXPECT_EQ (wide.rows[4].control.getY(), 131 + 31);
    EXPECT_EQ (wide.height, 131 + 31 + 25 + 8);

    const auto narrow = layoutTweakRows (100, {{K::number}});
    EXPECT_EQ (narrow.rows[0].name.getWidth(), 50);
    // From 64 to the margin at 92 just 28 pixels remain. The value takes them all and the slider
    // is left with none, not with a negative width.
    EXPECT_EQ (narrow.rows[0].control.getWidth(), 0);
    EXPECT_EQ (narrow.rows[0].value, juce::Rectangle<int> (64, 31, 28, 22));
    // Half of 600 would be 300, so the name's width is capped at 280.
    EXPECT_EQ (layoutTweakRows (600, {{K::number}}).rows[0].name.getWidth(), 280);
    EXPECT_TRUE (layoutTweakRows (0, {{K::number}}).rows.empty());
}

TEST (MonitorWindow, TextsAndContentLayout)
{
    TimerRow timer{"J  [/1 = 30 Hz]", 30.0, 0.25, 1.5};
    // The loop also asks for columns 0 and 5, which lie outside the four real ones and must give
    // empty text.
    const char* timerTexts[] = {"", "J  [/1 = 30 Hz]", "30", "0.250", "1.500", ""};
    for (int column = 0; column <= 5; ++column)
        EXPECT_EQ (timerCellText (timer, column), timerTexts[column]) << column;

    ComponentRow component{"", "Knob", {1, 2, 30, 40}, true, true, 60.0, 0.5, 2.0, 30.0};
    // An unnamed component is shown as a dash, so that its row doesn't look blank.
    const char* componentTexts[] = {"",      "-",    "Knob",          "60",       "0.500",
                                    "2.000", "30.0", "opaque cached", "1 2 30 40"};
    for (int column = 0; column <= 8; ++column)
        EXPECT_EQ (componentCellText (component, column), componentTexts[column]) << column;
    component.opaque = false;
    EXPECT_EQ (componentCellText (component, 7), "cached");
    component.cached = false;
    component.opaque = true;
    // The space after the word stays even when no second word follows.
    EXPECT_EQ (componentCellText (component, 7), "opaque ");

    PerformanceMonitor monitor;
    // Shown with one decimal, so 29.96 rounds up to 30.0.
    monitor.framesPerSecond = 29.96;
    monitor.watchedComponents = 12;
    EXPECT_EQ (statisticsText (monitor),
               "frames: 30.0 / s    frame paint: 0.00 ms avg, 0.00 ms max    component "
               "paints: 0 / s    watching 12 components");

    const auto full = layoutMonitorContent ({0, 0, 900, 760});
    EXPECT_EQ (full.statistics, juce::Rectangle<int> (8, 8, 884, 22));
    EXPECT_EQ (full.timersTable, juce::Rectangle<int> (8, 52, 884, 150));
    EXPECT_EQ (full.componentsTable.getHeight(), 220);
    EXPECT_EQ (full.viewport, juce::Rectangle<int> (8, 452, 884, 300));
    const auto low = layoutMonitorContent ({0, 0, 900, 100});
    // Of 100 pixels, 16 go to margins, 22 to the statistics and 4 + 18 above the table, leaving
    // 40. The timers table takes that and the parts below it shrink to zero.
    EXPECT_EQ (low.timersTable.getHeight(), 100 - 16 - 22 - 4 - 18);
    EXPECT_EQ (low.componentsTable.getHeight(), 0);
    EXPECT_EQ (low.viewport.getHeight(), 0);
    // The two margins of 8 need more than the 15 pixels there are, and the width stops at 0
    // instead of turning negative.
    EXPECT_EQ (layoutMonitorContent ({0, 0, 15, 760}).timersTable.getWidth(), 0);
}

TEST (MonitorWindow, PanelDropsRowsOfARemovedOwnerAtOnce)
{
    qsCustomLookAndFeel lookAndFeel;
    PerformanceMonitor monitor;
    struct Owner
    {
        bool on = false;
        int calls = 0;
        // Marks the owner as gone while its memory still exists, so a late call to its setter
        // would be caught as a failed check rather than touch freed memory.
        bool alive = true;
    };
    auto owner = std::make_unique<Owner>();
    Owner other;
    // Points into the owner and is read until the end, which is why the owner is released on the
    // last line.
    auto* ownerCalls = &owner->calls;
    monitor.addToggle (
        owner.get(), "s", "gone soon", [o = owner.get()] { return o->on; },
        [o = owner.get()] (bool v)
        {
            EXPECT_TRUE (o->alive);
            o->on = v;
            ++o->calls;
        });
    monitor.addToggle (
        &other, "s", "stays", [&] { return other.on; },
        [&] (bool v)
        {
            other.on = v;
            ++other.calls;
        });
    monitor.addReadout (&other, "s", "readout", [] { return juce::String ("read"); });

    MonitorContent content (monitor, lookAndFeel);
    content.setSize (900, 760);
    ASSERT_EQ (content.getRows().size(), 3u);
    auto* valueLabel = dynamic_cast<juce::Label*> (content.getRows()[2].control.get());
    ASSERT_NE (valueLabel, nullptr);
    EXPECT_EQ (valueLabel->getText(), "") << "a readout is empty until the first refresh";
    // Called by hand in place of the timer, so the test decides when a refresh happens.
    content.timerCallback();
    EXPECT_EQ (valueLabel->getText(), "read");
    EXPECT_EQ (content.getStatisticsLabel().getText(), statisticsText (monitor));

    auto* goneButton = dynamic_cast<juce::Button*> (content.getRows()[0].control.get());
    auto* stayingButton = dynamic_cast<juce::Button*> (content.getRows()[1].control.get());
    goneButton->triggerClick();
    EXPECT_EQ (*ownerCalls, 0) << "triggerClick is asynchronous";
    // A synchronous notification reaches the setter before this call returns.
    goneButton->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (*ownerCalls, 1);

    // The owner goes: its rows stop at once, before any refresh.
    const int callsBefore = *ownerCalls;
    owner->alive = false;
    // The row is switched off but its button still exists, so the pointer may be used until the
    // next refresh.
    monitor.removeTweaks (owner.get());
    goneButton->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (goneButton->isEnabled());

    // A change while the rows are stale is not forwarded; the next refresh rebuilds.
    stayingButton->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (other.calls, 0);
    content.timerCallback();
    ASSERT_EQ (content.getRows().size(), 2u);
    EXPECT_EQ (content.getBuiltGeneration(), monitor.tweaks().generation());
    // Fetched anew, since the refresh replaced the rows. The ignored change left other.on false,
    // so switching the new button on is a real change and reaches the setter.
    dynamic_cast<juce::Button*> (content.getRows()[0].control.get())
        ->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (other.calls, 1);
    EXPECT_EQ (*ownerCalls, callsBefore) << "the removed owner was never called again";
    monitor.removeTweaks (&other);
    owner.reset();
}

TEST (MonitorWindow, OpensOnceAndClosingDisablesTheMonitor)
{
    qsCustomLookAndFeel lookAndFeel;
    PerformanceMonitor monitor;
    monitor.openWindow (lookAndFeel);
    ASSERT_TRUE (monitor.isWindowOpen());
    EXPECT_TRUE (monitor.isEnabled());
    auto* window = monitor.getWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "performance monitor");
    EXPECT_EQ (window->getContentComponent()->getWidth(), 900);
    EXPECT_TRUE (window->isAlwaysOnTop());
    // Must not create a second window, so the pointer taken before has to match.
    monitor.openWindow (lookAndFeel);
    EXPECT_EQ (monitor.getWindow(), window) << "opening again only brings it to the front";

    // After this the window counts as closed, so the pointer to it is not used again.
    window->closeButtonPressed();
    EXPECT_FALSE (monitor.isWindowOpen());
    EXPECT_FALSE (monitor.isEnabled());
}

TEST (MonitorWindow, TheWheelOverTheTweakListScrollsItAndChangesNoNumber)
{
    qsCustomLookAndFeel lookAndFeel;
    PerformanceMonitor monitor;
    // Forty rows of 25 pixels need 1000, far more than the 300 the list has at this window size.
    // The vector is not resized later, as the getters and setters refer to its elements by index.
    std::vector<double> numbers (40, 5.0);
    int sets = 0;
    for (size_t i = 0; i < numbers.size(); ++i)
        monitor.addNumber (
            &numbers, "numbers", "number " + juce::String ((int)i), [&numbers, i] { return numbers[i]; },
            [&numbers, &sets, i] (double v)
            {
                numbers[i] = v;
                ++sets;
            },
            0.0, 10.0, 0.5);
    MonitorContent content (monitor, lookAndFeel);
    content.setSize (900, 760);
    qs::test::OnDesktop shown (content);
    juce::Slider* slider = nullptr;
    // Takes the first slider, which lies near the top and is in view before any scrolling.
    for (const auto& row : content.getRows())
        if (auto* s = dynamic_cast<juce::Slider*> (row.control.get()); s != nullptr && slider == nullptr)
            slider = s;
    ASSERT_NE (slider, nullptr);
    auto* list = slider->findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (list, nullptr);
    ASSERT_GT (content.getTweakPanel().getHeight(), list->getViewHeight()) << "the list must scroll";
    // Fixed before the first turn. As the list scrolls, other rows pass under this same point, so
    // the wheel meets more than one slider.
    const auto point = content.getLocalArea (slider, slider->getLocalBounds()).getCentre().toFloat();
    int deepest = 0;
    for (int turn = 0; turn < 20; ++turn)
    {
        qs::test::wheelAt (shown.window, point, -0.4f);
        // Keeps the furthest position seen, so the check holds wherever the list stands after the
        // last turn.
        deepest = juce::jmax (deepest, list->getViewPositionY());
    }
    EXPECT_GT (deepest, 0);
    EXPECT_EQ (sets, 0);
    EXPECT_EQ (numbers, std::vector<double> (40, 5.0));
    monitor.removeTweaks (&numbers);
}
