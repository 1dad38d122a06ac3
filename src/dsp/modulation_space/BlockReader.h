#pragma once

#include "dsp/core/SmoothedParameterValue.h"

namespace qs::dsp
{
// A reader as one block sees it per sample: a steady reader answers its current value without
// stepping (its steps would change nothing), a moving one steps at every sample.
class BlockReader
{
public:
    explicit BlockReader (qs::core::SmoothedParameterValue& r) noexcept
        : reader (r), steady (r.isSteady()), value (r.getCurrentValue())
    {
    }

    float next() noexcept { return steady ? value : reader.getNextValue(); }
    bool isSteady() const noexcept { return steady; }

private:
    qs::core::SmoothedParameterValue& reader;
    bool steady;
    float value;
};
} // namespace qs::dsp
