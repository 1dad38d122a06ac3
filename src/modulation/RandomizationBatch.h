#pragma once

namespace qs
{
// Process-wide depth of open randomisation batches (one per open transaction of any controller).
// Message thread only.
extern int randomizationBatchDepth;

// Closes one batch.
void endRandomizationBatch();
} // namespace qs
