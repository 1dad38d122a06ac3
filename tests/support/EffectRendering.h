#pragma once

#include <algorithm>
#include <vector>

namespace qs::test
{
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
