/*
 * Lists the LFO waveform names and rotates a step node curve within its cycle. The rotation reads
 * the curve at the point that becomes the new start, rebuilds the node list in a scratch array and
 * touches the settings only once the result fits.
 */
#include "modulation/ModulationSupport.h"

#include "modulation/ModulationMapping.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qs::modulation
{
juce::StringArray getLfoWaveformNames()
{
    return {"Sin", "Tri", "Saw", "Rmp", "Sqr", "S&H", "Smth", "Chaos", "Perlin"};
}

bool shiftStepNodes (ModulationSettings& settings, float shift)
{
    // Whole cycles drop out: 1.25 and -0.75 both shift by 0.25.
    const float s = shift - std::floor (shift);
    if (s < 0.00001f || s > 0.99999f)
        return true;

    const int n = juce::jlimit (2, maxCurveNodes, (int)settings.stepNodeCount);
    const auto* nodes = settings.stepNodes;
    // The old position that lands on the new start; a shift of 0.25 reads the curve at 0.75.
    const float b = 1.0f - s;
    const float e = evaluateCurve (nodes, n, b);
    // Read just before b, so a jump at b keeps its earlier side as the new end.
    const float d = evaluateCurve (nodes, n, std::max (b - 0.00001f, 0.0f));
    int k = 0;
    while (k < n - 2 && b >= nodes[k + 1].x)
        ++k;

    std::vector<CurveNode> moved;
    // The old ends meet at s. Pushed first, the last node stays ahead of the first one in the
    // stable sort.
    if (std::abs (nodes[n - 1].y - nodes[0].y) > 0.00001f)
        moved.push_back ({s, nodes[n - 1].y, 0.0f});
    for (int i = 0; i <= n - 2; ++i)
    {
        float h = nodes[i].x + s;
        if (h >= 1.0f)
            h -= 1.0f;
        // Nodes landing on either end give way to the new end nodes.
        if (h >= 0.00001f && h <= 0.99999f)
            moved.push_back ({h, nodes[i].y, nodes[i].curve});
    }
    std::stable_sort (moved.begin(), moved.end(),
                      [] (const CurveNode& l, const CurveNode& r) { return l.x < r.x; });
    if ((int)moved.size() + 2 > maxCurveNodes)
        return false;

    const float firstCurve = nodes[k].curve;
    CurveNode result[maxCurveNodes];
    std::copy (std::begin (settings.stepNodes), std::end (settings.stepNodes), std::begin (result));
    result[0] = {0.0f, e, firstCurve};
    std::copy (moved.begin(), moved.end(), result + 1);
    result[moved.size() + 1] = {1.0f, settings.stepNodesLinked ? e : d, 0.0f};
    std::copy (std::begin (result), std::end (result), std::begin (settings.stepNodes));
    settings.stepNodeCount = (std::int32_t)moved.size() + 2;
    return true;
}
} // namespace qs::modulation
