#pragma once

#include "core/SharedSettingsValues.h"

namespace qs::test
{
// Sets the process-wide control smoothing for a test (0: parameter changes take effect at once)
// and restores the default of 9 ms afterwards.
struct ScopedControlSmoothing
{
    explicit ScopedControlSmoothing (float milliseconds = 0.0f)
    {
        qs::publishControlSmoothingMs (milliseconds);
    }
    ~ScopedControlSmoothing() { qs::publishControlSmoothingMs (9.0f); }
    ScopedControlSmoothing (const ScopedControlSmoothing&) = delete;
    ScopedControlSmoothing& operator= (const ScopedControlSmoothing&) = delete;
};
} // namespace qs::test
