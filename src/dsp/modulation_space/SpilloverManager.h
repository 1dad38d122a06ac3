#pragma once

#include "dsp/modulation_space/SpilloverEffect.h"

#include <array>
#include <vector>

namespace qs::dsp
{
// Decides which of the seven voice slots of the reverb and the delay belongs to which snapshot,
// and tells every registered effect which slot becomes active. Audio thread only; the effects
// are registered at construction and never owned.
class SpilloverManager
{
public:
    static constexpr int slotCount = SpilloverEffect::voiceCount;
    static constexpr int snapshotCount = 6;

    SpilloverManager();

    void addReverb (SpilloverEffect& reverb) { reverbs.push_back (&reverb); }
    void addDelay (SpilloverEffect& delay) { delays.push_back (&delay); }

    // No slot owned; the active slot follows the effects' active voice.
    void reset() noexcept;
    // The voices now active become the tails of `from`; `to` takes back its own ringing voice or a
    // free slot.
    void switchSnapshot (int from, int to) noexcept;
    // A new sound in the current snapshot: the current voices ring on without an owner.
    void restartSnapshot (int snapshot) noexcept;

    int findVoiceForSnapshot() const noexcept;
    void activateVoice (int slot, int snapshot, bool resume) noexcept;

    int getOwner (int slot) const noexcept { return owners[(size_t)slot]; }
    int getActiveSlot() const noexcept { return activeSlot; }

private:
    bool slotRings (int slot) const noexcept;
    float slotLevel (int slot) const noexcept;

    std::vector<SpilloverEffect*> reverbs, delays;
    std::array<int, slotCount> owners;
    int activeSlot = 0;
};
} // namespace qs::dsp
