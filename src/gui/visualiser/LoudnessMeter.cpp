/*
 * Measures the loudness of a stereo stream with libebur128. prepare creates a fresh library state,
 * add interleaves the two channels into a fixed buffer and feeds it in blocks, and the three
 * getters query the same state. There is no locking here, so calls on one meter must not overlap.
 */
#include "gui/visualiser/LoudnessMeter.h"

#include <ebur128.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qs::gui
{
// Owns the library handle and destroys it once; copying is disabled because two owners would free
// the same handle.
struct LoudnessMeter::State
{
    explicit State (ebur128_state* s) : st (s) {}
    ~State()
    {
        if (st != nullptr)
            ebur128_destroy (&st);
    }
    ebur128_state* st;
    JUCE_DECLARE_NON_COPYABLE (State)
};

namespace
{
double readOrSilent (int (*read) (ebur128_state*, double*), ebur128_state* st)
{
    double value = -std::numeric_limits<double>::infinity();
    // A missing state, a failed query and a non-finite result all end as minus infinity, so
    // callers have one value for silence to handle.
    if (st == nullptr || read (st, &value) != EBUR128_SUCCESS || !std::isfinite (value))
        return -std::numeric_limits<double>::infinity();
    return value;
}
} // namespace

LoudnessMeter::LoudnessMeter() : interleaved ((size_t)maxBlock * 2, 0.0f)
{
    prepare (48000.0);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::prepare (double sampleRate)
{
    rate =
        (std::isfinite (sampleRate) && sampleRate >= 8000.0 && sampleRate <= 768000.0) ? sampleRate : 48000.0;
    // The mode flags must cover each getter, since the library refuses a query whose mode was not
    // requested. Replacing the state also drops the whole history, which is how reset works.
    state = std::make_unique<State> (ebur128_init (2, (unsigned long)std::lround (rate),
                                                   EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I));
}

void LoudnessMeter::reset()
{
    prepare (rate);
}

void LoudnessMeter::add (const float* left, const float* right, int count)
{
    if (state == nullptr || state->st == nullptr || left == nullptr || right == nullptr)
        return;
    while (count > 0)
    {
        // The buffer holds maxBlock frames of two samples, so 10000 frames go in as 4096, 4096 and
        // 1808.
        const int n = std::min (count, maxBlock);
        for (int i = 0; i < n; ++i)
        {
            interleaved[(size_t)(2 * i)] = left[i];
            interleaved[(size_t)(2 * i + 1)] = right[i];
        }
        ebur128_add_frames_float (state->st, interleaved.data(), (size_t)n);
        left += n;
        right += n;
        count -= n;
    }
}

double LoudnessMeter::momentary() const
{
    return readOrSilent (&ebur128_loudness_momentary, state != nullptr ? state->st : nullptr);
}

double LoudnessMeter::shortTerm() const
{
    return readOrSilent (&ebur128_loudness_shortterm, state != nullptr ? state->st : nullptr);
}

double LoudnessMeter::integrated() const
{
    return readOrSilent (&ebur128_loudness_global, state != nullptr ? state->st : nullptr);
}
} // namespace qs::gui
