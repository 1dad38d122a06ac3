#pragma once

namespace qs::core
{
// How a snapshot switch reaches the chain's spill-over and filters.
class SnapshotAudioHooks
{
public:
    virtual ~SnapshotAudioHooks() = default;
    virtual void switchSnapshot (int from, int to) = 0;
    virtual void restartSnapshot (int slot) = 0;
    virtual void reset() = 0;
};
} // namespace qs::core
