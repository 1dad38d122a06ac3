/*
 * Runs one effect in place, choosing its mono or stereo operation by the channel count and, for
 * one channel, by the mono route.
 */
#include "processor/ChainSlot.h"

#include <algorithm>
#include <cstring>

namespace qs::core
{
void EffectSlot::process (float* const* ch, int c, int n)
{
    if (c >= 2)
    {
        effect.processStereo (ch[0], ch[1], n);
        return;
    }
    if (c != 1)
        return;

    switch (monoRoute)
    {
    case MonoRoute::own:
        effect.processMono (ch[0], n);
        return;
    case MonoRoute::sharedChannel:
        effect.processStereo (ch[0], ch[0], n);
        return;
    case MonoRoute::copyToRight:
    case MonoRoute::copyToRightChunked:
        break;
    }

    if (size <= 0)
        return;
    for (int start = 0; start < n;)
    {
        const auto m = std::min (n - start, size);
        // The right side works on a copy, so whatever the effect writes there stays in scratch and
        // only the left result remains in the stream.
        std::memcpy (scratch, ch[0] + start, sizeof (float) * (size_t)m);
        effect.processStereo (ch[0] + start, scratch, m);
        if (monoRoute != MonoRoute::copyToRightChunked)
            break;
        start += m;
    }
}
} // namespace qs::core
