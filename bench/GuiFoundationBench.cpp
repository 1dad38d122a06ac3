// The UI clock's dispatch beside plain virtual calls, and the dial drawing beside JUCE's own.
// "allocs_per_tick" must stay 0 with the monitor off.
#include <benchmark/benchmark.h>

#include "gui/foundation/PerformanceMonitor.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include "support/AllocationCounter.h"

#include <memory>
#include <vector>

namespace
{
constexpr int jobCount = 50;

// The callback only bumps a counter that DoNotOptimize forces the compiler to keep, so the
// measured time is almost entirely the cost of reaching the callback.
class TrivialJob : public qs::core::ClockedTimer
{
public:
    explicit TrivialJob (qs::core::UiClock& owner) : qs::core::ClockedTimer (owner) {}
    ~TrivialJob() override { stopTimer(); }
    void timerCallback() override { benchmark::DoNotOptimize (++calls); }
    int calls = 0;
};

// The baseline: the same 50 callbacks called straight from a list.
void BM_DirectCallbacks50 (benchmark::State& state)
{
    // The timers are never started here; the clock exists only because each job's constructor
    // needs one. It is declared before the jobs, so they are destroyed first and stopTimer() in
    // their destructor still has a live clock.
    qs::core::UiClock clock;
    std::vector<std::unique_ptr<TrivialJob>> jobs;
    for (int i = 0; i < jobCount; ++i)
        jobs.push_back (std::make_unique<TrivialJob> (clock));
    std::vector<qs::core::ClockedTimer*> list;
    for (auto& job : jobs)
        list.push_back (job.get());
    for (auto _ : state)
        for (auto* job : list)
            job->timerCallback();
}
BENCHMARK (BM_DirectCallbacks50);

void tickWithMonitor (benchmark::State& state, bool monitorOn)
{
    qs::core::UiClock clock;
    std::vector<std::unique_ptr<TrivialJob>> jobs;
    for (int i = 0; i < jobCount; ++i)
    {
        jobs.push_back (std::make_unique<TrivialJob> (clock));
        jobs.back()->startTimerHz (30);
    }
    auto& monitor = qs::perf::PerformanceMonitor::instance();
    monitor.setEnabled (monitorOn);
    clock.tick(); // the monitor's first records

    std::size_t allocations = 0;
    for (auto _ : state)
    {
        // A new counter is made for each iteration and read straight after the tick, so the sum
        // covers the ticks and not the benchmark's own setup.
        qs::test::AllocationCounter counter;
        clock.tick();
        allocations += counter.count();
    }
    // The monitor is one instance shared by the whole process, so leaving it enabled would carry
    // over into whichever benchmark runs next.
    monitor.setEnabled (false);
    // The division is done in double, so rare allocations still show: 5 allocations over 1000
    // ticks give 0.005 rather than 0.
    state.counters["allocs_per_tick"] = benchmark::Counter ((double)allocations / (double)state.iterations());
}

void BM_UiClockTick50MonitorOff (benchmark::State& state)
{
    tickWithMonitor (state, false);
}
BENCHMARK (BM_UiClockTick50MonitorOff);

void BM_UiClockTick50MonitorOn (benchmark::State& state)
{
    tickWithMonitor (state, true);
}
BENCHMARK (BM_UiClockTick50MonitorOn);

// Both drawing benchmarks share this one static slider, so they draw the same component state.
// JUCE's own look and feel does not read the properties set below.
juce::Slider& benchDial()
{
    static juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setSize (200, 180);
    auto& p = slider.getProperties();
    p.set ("randomizationSupported", true);
    p.set ("randomizable", true);
    p.set ("modulationSupported", true);
    p.set ("modRandomizable", true);
    p.set ("hasModulation", true);
    // The modulated value lies inside the reach of 0.3 to 0.95 and differs from the 0.6 position
    // both benchmarks draw, so the marks do not coincide.
    p.set ("modulationModulatedNorm", 0.8);
    p.set ("modulationReachLowNorm", 0.3);
    p.set ("modulationReachHighNorm", 0.95);
    return slider;
}

// The baseline: JUCE's own dial into the same image.
void BM_JuceDrawRotarySlider (benchmark::State& state)
{
    juce::LookAndFeel_V4 laf;
    auto& slider = benchDial();
    juce::Image image (juce::Image::ARGB, 200, 180, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // The position is a fraction of the sweep between the two angles: -2.34 + 0.6 * 4.68 puts
        // the pointer at about 0.47 radians.
        laf.drawRotarySlider (g, 0, 0, 200, 140, 0.6f, -2.34f, 2.34f, slider);
    }
}
BENCHMARK (BM_JuceDrawRotarySlider);

void BM_DrawRotarySliderWithRingsAndArcs (benchmark::State& state)
{
    qsCustomLookAndFeel laf;
    laf.uiScale = 2.0f;
    laf.cornerRadius = (float)state.range (0);
    auto& slider = benchDial();
    juce::Image image (juce::Image::ARGB, 200, 180, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        laf.drawRotarySlider (g, 0, 0, 200, 140, 0.6f, 0.0f, 0.0f, slider);
    }
}
BENCHMARK (BM_DrawRotarySliderWithRingsAndArcs)->Arg (0)->Arg (4);
} // namespace
