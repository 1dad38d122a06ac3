/*
 * Holds the shared batch depth and lowers it per close.
 */
#include "modulation/RandomizationBatch.h"

namespace qs
{
int randomizationBatchDepth = 0;

void endRandomizationBatch()
{
    --randomizationBatchDepth;
}
} // namespace qs
