#pragma once

#include "gui/foundation/TweakRegistry.h"
#include "gui/foundation/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class qsCustomLookAndFeel;

namespace qs::perf
{
class MonitorWindow;

struct TimerRow
{
    juce::String description;
    double callsPerSecond = 0.0, averageMs = 0.0, maximumMs = 0.0;
};

struct ComponentRow
{
    juce::String name, className;
    juce::Rectangle<int> bounds;
    bool opaque = false, cached = false;
    double paintsPerSecond = 0.0, averageMs = 0.0, maximumMs = 0.0, msPerSecond = 0.0;
};

// The developer instrument of the user interface: while enabled it times the UI clock's job
// callbacks and the paints of the editor's components and rolls them into per-second figures
// once a second. It also holds the tweak registry. Message thread only.
class PerformanceMonitor : public juce::ComponentListener, public qs::core::ClockedTimer
{
public:
    static PerformanceMonitor& instance();

    // A monitor of its own (tests); its job runs on the given clock.
    PerformanceMonitor() = default;
    explicit PerformanceMonitor (qs::core::UiClock& clockToUse) : qs::core::ClockedTimer (clockToUse) {}
    ~PerformanceMonitor() override;

    void openWindow (qsCustomLookAndFeel& lookAndFeel);
    void closeWindow();
    bool isWindowOpen() const;
    MonitorWindow* getWindow() const;

    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }
    void setRootComponent (juce::Component* component);
    void rootComponentDeleted (juce::Component* component);
    void watchComponent (juce::Component* component, int depth);
    void unwatchAll();

    void recordTimerCallback (const juce::String& jobDescription, double milliseconds);
    // The paint hook: the program's components report each paint and its duration.
    void componentPainted (juce::Component& component, double seconds);
    void componentBeingDeleted (juce::Component& component) override;
    void timerCallback() override;
    void rollStatistics();
    void rollStatisticsAt (juce::uint32 nowMs);

    std::vector<TimerRow> timerRows() const;
    std::vector<ComponentRow> componentRows() const;
    int watchedComponentCount() const noexcept { return (int)components.size(); }

    // Tweak registry (Part of the monitor; message thread only).
    TweakRegistry& tweaks() noexcept { return registry; }
    template <typename... Args> void addToggle (Args&&... args)
    {
        registry.addToggle (std::forward<Args> (args)...);
    }
    template <typename... Args> void addNumber (Args&&... args)
    {
        registry.addNumber (std::forward<Args> (args)...);
    }
    template <typename... Args> void addChoice (Args&&... args)
    {
        registry.addChoice (std::forward<Args> (args)...);
    }
    template <typename... Args> void addDivisorChoice (Args&&... args)
    {
        registry.addDivisorChoice (std::forward<Args> (args)...);
    }
    template <typename... Args> void addReadout (Args&&... args)
    {
        registry.addReadout (std::forward<Args> (args)...);
    }
    void removeTweaks (const void* owner) { registry.removeTweaks (owner); }
    int tweakCount() const { return registry.tweakCount(); }
    juce::StringArray tweakSections() const { return registry.tweakSections(); }

    double framesPerSecond = 0.0, averageFramePaint = 0.0, maximumFramePaint = 0.0,
           componentPaintsPerSecond = 0.0;
    int watchedComponents = 0;

private:
    // Counts and times of one job description or one component, and their last published copy.
    struct Tally
    {
        int count = 0;
        double totalMs = 0.0, maximumMs = 0.0;
        int publishedPerSecond = 0;
        double publishedTotalMs = 0.0, publishedMaximumMs = 0.0;

        void add (double ms)
        {
            ++count;
            totalMs += ms;
            maximumMs = juce::jmax (maximumMs, ms);
        }
        void publish (double seconds);
    };

    struct ComponentRecord : Tally
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::String name, className;
    };

    void clearPublished();

    TweakRegistry registry;
    std::map<juce::String, Tally> timers;
    juce::Component::SafePointer<juce::Component> root;
    std::unordered_map<juce::Component*, ComponentRecord> components;
    int framePaints = 0;
    double framePaintTotal = 0.0, framePaintMaximum = 0.0;
    int componentPaints = 0;
    juce::uint32 lastRollTime = 0;
    bool enabled = false;
    juce::Component::SafePointer<juce::Component> window;
};

// Times one paint of a component for the monitor; one flag test while the monitor is off.
class ScopedPaintTiming
{
public:
    explicit ScopedPaintTiming (juce::Component& c, PerformanceMonitor& m = PerformanceMonitor::instance())
        : component (c), monitor (m), start (m.isEnabled() ? juce::Time::getHighResolutionTicks() : 0)
    {
    }
    ~ScopedPaintTiming()
    {
        if (start != 0 && monitor.isEnabled())
            monitor.componentPainted (component, juce::Time::highResolutionTicksToSeconds (
                                                     juce::Time::getHighResolutionTicks() - start));
    }

private:
    juce::Component& component;
    PerformanceMonitor& monitor;
    const juce::int64 start;
};
} // namespace qs::perf
