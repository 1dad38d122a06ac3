// The engines run on the audio thread: after their first prepare, processing, resetting and a
// prepare at the same rate and block size allocate nothing.
#include <gtest/gtest.h>

#include "dsp/pitch/OctaveStretchProcessor.h"
#include "dsp/pitch/PsolaShifter.h"
#include "dsp/pitch/ResampleShifter.h"

#include "support/AllocationCounter.h"
#include "support/SignalTools.h"

#include <algorithm>
#include <functional>

using namespace qs::dsp::pitchshift;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 1024;

// Gives engines with different prepare and process arguments one shape, so a single loop can test
// them. The functions refer to the engines by reference, so the engines must outlive the table.
struct EngineCase
{
    const char* name;
    std::function<void()> prepare;
    std::function<void (float*, float*, int)> process;
    std::function<void()> reset;
};
} // namespace

TEST (PitchEnginesRealTime, ProcessResetAndRepeatedPrepareAllocateNothing)
{
    PsolaShifter psola;
    ResampleShifter resample;
    OctaveStretchProcessor stretch;
    // The outermost octaves and the delayed dry signal are switched on together, so their paths
    // run while allocations are counted.
    stretch.octaveLevels[0] = 0.5f;
    stretch.octaveLevels[4] = 0.5f;
    stretch.dryLevel = 0.3f;
    stretch.delayDry = true;

    const EngineCase cases[] = {
        {"psola", [&] { psola.prepare (rate, 1200); },
         [&] (float* l, float* r, int n) { psola.process (l, r, n, 218.0f, 1.5f); }, [&] { psola.reset(); }},
        {"resample", [&] { resample.prepare (rate, 1200); },
         [&] (float* l, float* r, int n) { resample.process (l, r, n, 218.0f, 0.7f); },
         [&] { resample.reset(); }},
        {"stretch", [&] { stretch.prepare (rate, blockSize); },
         [&] (float* l, float* r, int n)
         {
             // Called with every block, so the setter falls under the same no-allocation rule.
             stretch.setTransposeSemitones (3.0f);
             stretch.process (l, r, n);
         },
         [&] { stretch.reset(); }},
    };

    // Eight whole blocks, so the loop below needs no short last one.
    const auto tone = qs::test::makeSine (220.0, rate, 8 * blockSize, 0.5f);
    for (const auto& engine : cases)
    {
        engine.prepare();
        std::vector<float> left (tone), right (tone);
        // Created after the first prepare and both buffers, which may allocate; the repeated
        // prepare and everything up to the check is counted.
        qs::test::AllocationCounter allocations;
        engine.prepare();
        // The second pass shows that processing after a reset allocates nothing either.
        for (int pass = 0; pass < 2; ++pass)
        {
            std::copy (tone.begin(), tone.end(), left.begin());
            std::copy (tone.begin(), tone.end(), right.begin());
            for (size_t start = 0; start < left.size(); start += blockSize)
                engine.process (left.data() + start, right.data() + start, blockSize);
            engine.reset();
        }
        EXPECT_EQ (allocations.count(), 0u) << engine.name;
        // Guards against an engine that allocates nothing because it puts out nothing. The signal
        // is longer than the stretch engine's delay of 5760 samples at this rate.
        EXPECT_GT (qs::test::peakOf (left.data(), (int)left.size()), 0.01f) << engine.name;
    }
}
