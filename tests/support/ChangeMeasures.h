#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace qs::test
{
// What a listener hears around a change made while a signal plays: the largest sample and the
// largest step from one sample to the next, in the settled sound before, while the change settles
// and in the settled sound after.
struct AroundAChange
{
    float peakBefore = 0.0f, peakDuring = 0.0f, peakAfter = 0.0f;
    float stepBefore = 0.0f, stepDuring = 0.0f, stepAfter = 0.0f;

    // No louder than the settled sounds on either side.
    bool isNoLouder() const { return peakDuring <= std::max (peakBefore, peakAfter) * 1.02f + 1.0e-4f; }
    // Neither louder nor more abrupt than the settled sounds on either side.
    bool isSmooth() const
    {
        return isNoLouder() && stepDuring <= std::max (stepBefore, stepAfter) * 1.5f + 1.0e-4f;
    }
};

// render (n) gives the next n output samples, the input going on where it stopped. The change is
// made after settleSamples and a measured stretch of window samples; the sound then has window
// samples to change in, settleSamples to settle and a window to be measured again.
inline AroundAChange measureAroundAChange (const std::function<std::vector<float> (int)>& render,
                                           const std::function<void()>& change, int settleSamples, int window)
{
    const auto peak = [] (const std::vector<float>& x)
    {
        float p = 0.0f;
        for (auto v : x)
            p = std::max (p, std::abs (v));
        return p;
    };
    const auto step = [] (float previous, const std::vector<float>& x)
    {
        float s = 0.0f;
        for (auto v : x)
        {
            s = std::max (s, std::abs (v - previous));
            previous = v;
        }
        return s;
    };
    render (settleSamples);
    const auto before = render (window);
    change();
    const auto during = render (window);
    render (settleSamples);
    const auto after = render (window);

    AroundAChange around;
    around.peakBefore = peak (before);
    around.peakDuring = peak (during);
    around.peakAfter = peak (after);
    around.stepBefore = step (before.front(), before);
    around.stepDuring = step (before.back(), during);
    around.stepAfter = step (after.front(), after);
    return around;
}
} // namespace qs::test
