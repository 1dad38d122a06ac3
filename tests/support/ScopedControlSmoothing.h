#pragma once

#include "core/SharedSettingsValues.h"

namespace qs::test
{
// Sets the process-wide control smoothing time for one scope (0: parameter changes land at once)
// and restores the earlier time afterwards.
class ScopedControlSmoothing
{
public:
    explicit ScopedControlSmoothing (float milliseconds) : previous (qs::sharedControlSmoothingMs.load())
    {
        qs::publishControlSmoothingMs (milliseconds);
    }

    ~ScopedControlSmoothing() { qs::publishControlSmoothingMs (previous); }

    ScopedControlSmoothing (const ScopedControlSmoothing&) = delete;
    ScopedControlSmoothing& operator= (const ScopedControlSmoothing&) = delete;

private:
    float previous;
};
} // namespace qs::test
