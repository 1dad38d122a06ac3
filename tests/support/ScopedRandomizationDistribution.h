#pragma once

#include "state/SettingsManager.h"

namespace qs::test
{
// Sets the user's randomisation distribution (0 curated, 1 uniform) for one scope and restores the
// earlier choice afterwards.
class ScopedRandomizationDistribution
{
public:
    explicit ScopedRandomizationDistribution (int distribution)
        : previous (SettingsManager::getInstance().getRandomizationDistribution())
    {
        SettingsManager::getInstance().setRandomizationDistribution (distribution);
    }

    ~ScopedRandomizationDistribution()
    {
        SettingsManager::getInstance().setRandomizationDistribution (previous);
    }

    ScopedRandomizationDistribution (const ScopedRandomizationDistribution&) = delete;
    ScopedRandomizationDistribution& operator= (const ScopedRandomizationDistribution&) = delete;

private:
    int previous;
};
} // namespace qs::test
