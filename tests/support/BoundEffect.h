#pragma once

#include "support/EffectTestRegistry.h"
#include "support/ParameterTreeHolder.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace qs::test
{
// One effect bound to the product layout under its prefix (and the voice effects' shared detection
// prefix), switched on, given settings and prepared; counts its latency notifications.
template <typename Effect> struct BoundEffect
{
    using Settings = std::initializer_list<std::pair<const char*, float>>;

    BoundEffect (const juce::String& prefix, Settings settings, double sampleRate = 48000.0)
    {
        effect->setSharedPrefix ("pitch");
        effect->setState (&holder.tree(), prefix);
        holder.setValue (prefix + "Enabled", 1.0f);
        for (const auto& [id, value] : settings)
            holder.setValue (id, value);
        effect->prepare (sampleRate, 1024);
        effect->onLatencyChanged = [this] { ++latencyCalls; };
    }

    // Both channels the same signal, in blocks; returns the left output.
    std::vector<float> render (const std::vector<float>& in, int block = 512)
    {
        auto left = in, right = in;
        for (size_t start = 0; start < in.size(); start += (size_t)block)
            effect->processStereo (left.data() + start, right.data() + start,
                                   (int)std::min<size_t> ((size_t)block, in.size() - start));
        return left;
    }

    ParameterTreeHolder holder{productLayout()};
    std::unique_ptr<Effect> effect = std::make_unique<Effect>();
    int latencyCalls = 0;
};
} // namespace qs::test
