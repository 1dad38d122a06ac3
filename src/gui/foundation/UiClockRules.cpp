/*
 * Does the arithmetic and naming for a UI clock, taking times and rates as arguments. The
 * vertical-blank counter learns the display's period from successive stamps, has framesPerTick
 * turn it into whole frames per tick, and answers which blanks should tick. The naming functions
 * turn a runtime type into a job's label.
 */
#include "gui/foundation/UiClockRules.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>

namespace qs::core::clockRules
{
int nearest (double x)
{
    // In the default rounding mode a tie goes to the even number: 60 Hz at a rate of 24 gives 2.5,
    // so 2 frames per tick.
    return (int)std::nearbyint (x);
}

int driverIntervalMs (int globalRate)
{
    return juce::jmax (1, nearest (1000.0 / (double)globalRate));
}

int framesPerTick (double displayPeriodSeconds, int globalRate)
{
    if (displayPeriodSeconds <= 0.0)
        return 1;
    return juce::jmax (1, nearest ((1.0 / displayPeriodSeconds) / (double)globalRate));
}

bool wallClockJobIsDue (double nowMs, double dueMs, int globalRate)
{
    // Accepts a job up to half a tick early, 16.7 ms at 30 Hz.
    return !(dueMs - 500.0 / (double)globalRate > nowMs);
}

double nextWallClockDue (double nowMs, double dueMs, int intervalMs)
{
    // Keeps the phase of a punctual job, while a late one skips missed runs: interval 100, due
    // 1000, now 1300 gives 1350.
    return juce::jmax (nowMs + intervalMs * 0.5, dueMs + intervalMs);
}

bool watchdogShouldTick (bool vblankDriving, double nowMs, double lastTickMs, double vblankTickIntervalMs,
                         int globalRate)
{
    if (!vblankDriving)
        return true;
    return nowMs - lastTickMs >= 1.5 * juce::jmax (vblankTickIntervalMs, 1000.0 / (double)globalRate);
}

bool VBlankCounter::onVBlank (double stampSeconds, int globalRate)
{
    if (lastStamp <= 0.0 || stampSeconds <= lastStamp)
    {
        lastStamp = stampSeconds;
        return false;
    }
    const double dt = stampSeconds - lastStamp;
    lastStamp = stampSeconds;
    if (dt > 0.25)
    {
        frameCount = 0;
        return false;
    }

    int frames = 1;
    // A longer gap counts as missed frames, 33.3 ms at 60 Hz being two; a much shorter one
    // replaces the period at once.
    if (displayPeriod > 0.0 && dt >= 0.75 * displayPeriod)
    {
        frames = juce::jmax (1, nearest (dt / displayPeriod));
        displayPeriod += (dt / frames - displayPeriod) * 0.05;
    }
    else
        displayPeriod = dt;

    const int n = framesPerTick (displayPeriod, globalRate);
    frameCount += frames;
    tickIntervalMs = displayPeriod * n * 1000.0;
    if (frameCount < n)
        return false;
    // Carries surplus frames into the next tick: 3 counted with n = 2 leave 1.
    frameCount %= n;
    return true;
}

namespace
{
juce::String stripKeywords (juce::String name)
{
    return name.replace ("class ", "").replace ("struct ", "");
}
} // namespace

juce::String jobClassName (const juce::String& qualifiedName)
{
    const auto stripped = stripKeywords (qualifiedName);
    juce::StringArray pieces;
    pieces.addTokens (stripped, ":", "");
    pieces.removeEmptyStrings();
    if (pieces.isEmpty())
        return stripped;
    const auto& last = pieces[pieces.size() - 1];
    if (pieces.size() >= 2)
    {
        // An upper-case initial marks an enclosing class: a::Outer::Inner gives Outer::Inner,
        // a::Inner just Inner.
        const auto& outer = pieces[pieces.size() - 2];
        if (juce::CharacterFunctions::isUpperCase (outer[0]))
            return outer + "::" + last;
    }
    return last;
}

juce::String componentClassName (const juce::String& qualifiedName)
{
    const auto stripped = stripKeywords (qualifiedName);
    const int at = stripped.lastIndexOf ("::");
    return at < 0 ? stripped : stripped.substring (at + 2);
}

juce::String qualifiedClassName (const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle (type.name(), nullptr, nullptr, &status);
    juce::String name (status == 0 && demangled != nullptr ? demangled : type.name());
    // The demangler allocates with malloc; after a failure this frees null, which does nothing.
    std::free (demangled);
    return name;
}

juce::String describeDividedJob (const juce::String& className, int divisor, int globalRate)
{
    const double hz = (double)globalRate / (double)divisor;
    return className + "  [/" + juce::String (divisor) + " = " + juce::String (hz, hz < 10.0 ? 1 : 0) +
           " Hz]";
}

juce::String describeWallClockJob (const juce::String& className, int intervalMs)
{
    return className + "  [every " + juce::String (intervalMs) + " ms]";
}
} // namespace qs::core::clockRules
