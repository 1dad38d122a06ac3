#pragma once

#include "gui/foundation/PerformanceMonitor.h"
#include "gui/foundation/UiClock.h"
#include "modulation/qsModulationManager.h"

namespace qs::gui
{
// Runs a modulation manager's display tick on the UI clock and publishes its two tweaks under
// "modulation": the tick's divisor and the number of registered sliders.
class ModulationRingClock : public qs::core::ClockedTimer,
                            public qs::modulation::qsModulationManager::DisplayClock
{
public:
    explicit ModulationRingClock (
        qs::modulation::qsModulationManager& managerToDrive,
        qs::perf::PerformanceMonitor& monitorToUse = qs::perf::PerformanceMonitor::instance());
    ModulationRingClock (qs::modulation::qsModulationManager& managerToDrive, qs::core::UiClock& clockToUse,
                         qs::perf::PerformanceMonitor& monitorToUse);
    ~ModulationRingClock() override;

    void startDisplayTick() override { startDivided (getDivisor()); }
    void timerCallback() override { manager.timerCallback(); }
    // A control in a window that is not on the screen (unmapped, a host hid it) is not looked at.
    bool isShown (const juce::Component& control) override { return qs::core::isShownOnScreen (control); }

private:
    void addTweaks();

    qs::modulation::qsModulationManager& manager;
    qs::perf::PerformanceMonitor& monitor;
};
} // namespace qs::gui
