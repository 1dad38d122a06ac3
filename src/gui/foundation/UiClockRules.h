#pragma once

#include <juce_core/juce_core.h>

#include <typeinfo>

// The arithmetic of the UI clock, free of timers and windows.
namespace qs::core::clockRules
{
// Rounded to the nearest integer, ties to even (12.5 gives 12).
int nearest (double x);

// The driver's timer interval for a global rate.
int driverIntervalMs (int globalRate);

// Display frames per tick for a display period (seconds); 1 while no period is known.
int framesPerTick (double displayPeriodSeconds, int globalRate);

// A wall-clock job runs once now is within half a tick period of its due time.
bool wallClockJobIsDue (double nowMs, double dueMs, int globalRate);
double nextWallClockDue (double nowMs, double dueMs, int intervalMs);

// The watchdog skips its tick while the vertical blank keeps the clock going.
bool watchdogShouldTick (bool vblankDriving, double nowMs, double lastTickMs, double vblankTickIntervalMs,
                         int globalRate);

// Counts display frames from vertical-blank stamps and says when a tick is due.
struct VBlankCounter
{
    double lastStamp = 0.0;     // seconds
    double displayPeriod = 0.0; // seconds, smoothed
    int frameCount = 0;
    double tickIntervalMs = 0.0; // display period x frames per tick x 1000

    void reset() { *this = {}; }
    // True when this vertical blank should post a tick.
    bool onVBlank (double stampSeconds, int globalRate);
};

// "Outer::Inner" for a nested class whose outer name begins upper-case, else the last piece.
juce::String jobClassName (const juce::String& qualifiedName);
// The last piece of a qualified name.
juce::String componentClassName (const juce::String& qualifiedName);
// The qualified dynamic class name (demangled).
juce::String qualifiedClassName (const std::type_info& type);

juce::String describeDividedJob (const juce::String& className, int divisor, int globalRate);
juce::String describeWallClockJob (const juce::String& className, int intervalMs);
} // namespace qs::core::clockRules
