#include "gui/foundation/RandomSeed.h"

#include <random>

namespace qs::core
{
int makeRandomSeed()
{
    std::random_device device;
    std::uniform_int_distribution<int> distribution (0, 999999);
    return distribution (device);
}
} // namespace qs::core
