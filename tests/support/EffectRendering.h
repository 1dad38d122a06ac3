#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace qs::test
{
// Settings of an unbound effect: suffix after its prefix, value in the parameter's own units.
using EffectSettings = std::initializer_list<std::pair<const char*, float>>;

// An effect without a tree, switched on by its prefix's "Enabled", given the settings and prepared.
template <typename Effect>
std::unique_ptr<Effect> makePreparedEffect (const juce::String& prefix, EffectSettings settings,
                                            double sampleRate = 48000.0, int maximumBlockSize = 1024)
{
    auto effect = std::make_unique<Effect>();
    effect->parameterChanged (prefix + "Enabled", 1.0f);
    for (const auto& [suffix, value] : settings)
        effect->parameterChanged (prefix + suffix, value);
    effect->prepare (sampleRate, maximumBlockSize);
    return effect;
}

// Runs an effect in place over whole signals in blocks of the given size (right empty: mono).
template <typename Effect>
void processInBlocks (Effect& effect, std::vector<float>& left, std::vector<float>& right,
                      int blockSize = 512)
{
    const int total = (int)left.size();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        if (right.empty())
            effect.processMono (left.data() + start, n);
        else
            effect.processStereo (left.data() + start, right.data() + start, n);
    }
}
} // namespace qs::test
