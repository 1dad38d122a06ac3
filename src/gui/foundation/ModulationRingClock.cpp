/*
 * Drives a modulation manager's display tick from the UI clock and lets the performance monitor
 * show and change its rate. Construction registers the tweaks and the resting condition but starts
 * nothing; startDisplayTick does that, and each tick then calls the manager. The manager and
 * monitor are held by reference and must outlive this object.
 */
#include "gui/foundation/ModulationRingClock.h"

namespace qs::gui
{
ModulationRingClock::ModulationRingClock (qs::modulation::qsModulationManager& managerToDrive,
                                          qs::perf::PerformanceMonitor& monitorToUse)
    : manager (managerToDrive), monitor (monitorToUse)
{
    addTweaks();
}

ModulationRingClock::ModulationRingClock (qs::modulation::qsModulationManager& managerToDrive,
                                          qs::core::UiClock& clockToUse,
                                          qs::perf::PerformanceMonitor& monitorToUse)
    : qs::core::ClockedTimer (clockToUse), manager (managerToDrive), monitor (monitorToUse)
{
    addTweaks();
}

ModulationRingClock::~ModulationRingClock()
{
    // The tweaks hold callbacks that capture this object, so they are withdrawn before it goes.
    monitor.removeTweaks (this);
    stopTimer();
}

void ModulationRingClock::addTweaks()
{
    // With nothing modulated the tick has no work: it rests until a modulation starts.
    restWhile ([this] { return manager.isDisplayIdle(); });
    monitor.addDivisorChoice (
        this, "modulation", "slider rings run at", [this] { return getDivisor(); },
        [this] (int n) { setDivisor (n); },
        "How often every registered slider is checked for a moved modulation value and repainted, as a "
        "fraction of the ui clock's global rate.");
    monitor.addReadout (this, "modulation", "registered sliders",
                        [this] { return juce::String (manager.getNumRegisteredSliders()); });
}
} // namespace qs::gui
