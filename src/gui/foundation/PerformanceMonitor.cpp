/*
 * Collects paint and timer durations in running counters and turns them into published figures at
 * each tick of its own timer. A tick first copies and zeroes the counters, then walks the
 * component tree again to find newcomers. The row getters and the public fields show only the
 * published copies, so a reader sees a finished interval and not a half-filled one. Recording and
 * watching from the root depend on the enabled flag, which the window switches on when it opens
 * and off when it closes.
 */
#include "gui/foundation/PerformanceMonitor.h"

#include "gui/foundation/PerformanceMonitorWindow.h"

namespace qs::perf
{
PerformanceMonitor& PerformanceMonitor::instance()
{
    // Created on first use and never deleted, so its destructor does not run among the static
    // destructors at program exit.
    static PerformanceMonitor* const monitor = new PerformanceMonitor();
    return *monitor;
}

PerformanceMonitor::~PerformanceMonitor()
{
    stopTimer();
    // The window goes first: its content refers to this monitor and clears a callback in the tweak
    // registry as it is destroyed.
    delete window.getComponent();
    unwatchAll();
}

void PerformanceMonitor::openWindow (qsCustomLookAndFeel& lookAndFeel)
{
    if (auto* open = window.getComponent())
    {
        open->toFront (true);
        return;
    }
    setEnabled (true);
    window = new MonitorWindow (*this, lookAndFeel, [this] { closeWindow(); });
}

void PerformanceMonitor::closeWindow()
{
    if (auto* open = window.getComponent())
    {
        // Cleared before the delete, so a nested call during the destruction finds no open window.
        window = nullptr;
        delete open;
    }
    if (enabled)
    {
        enabled = false;
        stopTimer();
        unwatchAll();
        timers.clear();
        clearPublished();
    }
}

bool PerformanceMonitor::isWindowOpen() const
{
    return window != nullptr;
}

MonitorWindow* PerformanceMonitor::getWindow() const
{
    return dynamic_cast<MonitorWindow*> (window.getComponent());
}

void PerformanceMonitor::clearPublished()
{
    framesPerSecond = averageFramePaint = maximumFramePaint = componentPaintsPerSecond = 0.0;
    watchedComponents = 0;
}

void PerformanceMonitor::setEnabled (bool shouldBeEnabled)
{
    // A repeated call changes nothing, so it cannot discard the counts of a running interval.
    if (shouldBeEnabled == enabled)
        return;
    if (shouldBeEnabled)
    {
        enabled = true;
        // The first roll divides by the time since this moment, so the counters have to start from
        // zero here too.
        lastRollTime = juce::Time::getMillisecondCounter();
        framePaints = componentPaints = 0;
        framePaintTotal = framePaintMaximum = 0.0;
        timers.clear();
        // A root set while the monitor was off has not been watched yet; setRootComponent leaves
        // that to this step.
        if (root != nullptr)
            watchComponent (root, 0);
        startWallClockTimer (1000);
        return;
    }
    enabled = false;
    stopTimer();
    unwatchAll();
    timers.clear();
    clearPublished();
}

void PerformanceMonitor::setRootComponent (juce::Component* component)
{
    if (root.getComponent() == component)
        return;
    // Detaches from the old tree, whose components would otherwise go on being listed beside the
    // new ones.
    unwatchAll();
    root = component;
    if (enabled && root != nullptr)
        watchComponent (root, 0);
}

void PerformanceMonitor::rootComponentDeleted (juce::Component* component)
{
    // Ignores a component that is not the current root, so a late report about a former root
    // leaves the present tree watched.
    if (component == nullptr || root.getComponent() != component)
        return;
    unwatchAll();
    root = nullptr;
}

void PerformanceMonitor::watchComponent (juce::Component* component, int depth)
{
    if (component == nullptr)
        return;
    // A known component keeps its tally and gets no second listener, yet its children are still
    // visited. That makes repeated walks cheap in effect and lets them pick up additions.
    if (components.find (component) == components.end())
    {
        ComponentRecord record;
        record.component = component;
        record.name = component->getName();
        record.className = qs::core::clockRules::componentClassName (
            qs::core::clockRules::qualifiedClassName (typeid (*component)));
        components.emplace (component, std::move (record));
        component->addComponentListener (this);
    }
    // The root has depth 0, so components at depth 41 are still recorded but their children are
    // not.
    if (depth > 40)
        return;
    for (auto* child : component->getChildren())
        watchComponent (child, depth + 1);
}

void PerformanceMonitor::unwatchAll()
{
    // The map key may be the address of a deleted component, so only the weak pointer is used to
    // reach it.
    for (auto& [address, record] : components)
        if (auto* component = record.component.getComponent())
            component->removeComponentListener (this);
    components.clear();
}

void PerformanceMonitor::recordTimerCallback (const juce::String& jobDescription, double milliseconds)
{
    if (!enabled)
        return;
    timers[jobDescription].add (milliseconds);
}

void PerformanceMonitor::componentPainted (juce::Component& component, double seconds)
{
    if (!enabled)
        return;
    const double ms = seconds * 1000.0;
    const auto found = components.find (&component);
    if (found != components.end())
        found->second.add (ms);
    // Counts paints of components that are not in the map as well, so the total can exceed the sum
    // of the rows.
    ++componentPaints;
    // One paint of the root is taken as one frame.
    if (root.getComponent() == &component)
    {
        ++framePaints;
        framePaintTotal += ms;
        framePaintMaximum = juce::jmax (framePaintMaximum, ms);
    }
}

void PerformanceMonitor::componentBeingDeleted (juce::Component& component)
{
    // Must happen at once, as a new component could be created at the same address and would
    // inherit the old record.
    components.erase (&component);
}

void PerformanceMonitor::timerCallback()
{
    rollStatistics();
    // Components added since the last tick enter the map here, and their paints get a row of their
    // own from then on.
    if (root != nullptr)
        watchComponent (root, 0);
}

void PerformanceMonitor::Tally::publish (double seconds)
{
    publishedPerSecond = qs::core::clockRules::nearest (count / seconds);
    publishedTotalMs = totalMs;
    publishedMaximumMs = maximumMs;
    // Emptied after copying, so the next interval starts from nothing while the published values
    // stay readable.
    count = 0;
    totalMs = maximumMs = 0.0;
}

void PerformanceMonitor::rollStatistics()
{
    rollStatisticsAt (juce::Time::getMillisecondCounter());
}

void PerformanceMonitor::rollStatisticsAt (juce::uint32 now)
{
    // The unsigned difference stays right when the millisecond counter wraps: from 4294967290 to
    // 994 gives 1000 ms, or 1 second. The lower limit prevents a division by zero when two rolls
    // fall on the same millisecond.
    const double seconds = juce::jmax (0.001, (double)(now - lastRollTime) / 1000.0);
    lastRollTime = now;

    for (auto it = timers.begin(); it != timers.end();)
    {
        // A job that did not run during the interval loses its row. The erase returns the next
        // entry, while the other branch steps on before it publishes, so the iterator stays valid
        // either way.
        if (it->second.count == 0)
            it = timers.erase (it);
        else
            (it++)->second.publish (seconds);
    }
    for (auto it = components.begin(); it != components.end();)
    {
        // Idle components are kept, unlike idle timers, because their records also mark them as
        // watched.
        if (it->second.component == nullptr)
            it = components.erase (it);
        else
            (it++)->second.publish (seconds);
    }

    // 58 root paints in 1.016 seconds give about 57.1 frames per second.
    framesPerSecond = framePaints / seconds;
    averageFramePaint = framePaints > 0 ? framePaintTotal / framePaints : 0.0;
    maximumFramePaint = framePaintMaximum;
    componentPaintsPerSecond = componentPaints / seconds;
    watchedComponents = (int)components.size();
    framePaints = componentPaints = 0;
    framePaintTotal = framePaintMaximum = 0.0;
}

std::vector<TimerRow> PerformanceMonitor::timerRows() const
{
    std::vector<TimerRow> rows;
    for (const auto& [jobDescription, record] : timers)
    {
        TimerRow row;
        row.description = jobDescription;
        row.callsPerSecond = record.publishedPerSecond;
        row.averageMs =
            record.publishedPerSecond > 0 ? record.publishedTotalMs / record.publishedPerSecond : 0.0;
        row.maximumMs = record.publishedMaximumMs;
        rows.push_back (row);
    }
    return rows;
}

std::vector<ComponentRow> PerformanceMonitor::componentRows() const
{
    std::vector<ComponentRow> rows;
    for (const auto& [address, record] : components)
    {
        auto* component = record.component.getComponent();
        // Leaving out components without a published rate also keeps the average below from
        // dividing by zero.
        if (component == nullptr || record.publishedPerSecond == 0)
            continue;
        ComponentRow row;
        row.name = record.name;
        row.className = record.className;
        row.bounds = component->getBounds();
        row.opaque = component->isOpaque();
        row.cached = component->getCachedComponentImage() != nullptr;
        row.paintsPerSecond = record.publishedPerSecond;
        row.averageMs = record.publishedTotalMs / record.publishedPerSecond;
        row.maximumMs = record.publishedMaximumMs;
        row.msPerSecond = record.publishedTotalMs;
        rows.push_back (row);
    }
    std::stable_sort (rows.begin(), rows.end(),
                      [] (const ComponentRow& a, const ComponentRow& b)
                      { return a.msPerSecond > b.msPerSecond; });
    return rows;
}
} // namespace qs::perf
