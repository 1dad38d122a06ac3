#pragma once

#include "formula/FormulaLibrary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qs
{
// Open randomisation batches of every instance in the process; message thread only. Transactions
// raise it directly and lower it through endRandomizationBatch.
extern int randomizationBatchDepth;

void endRandomizationBatch();

// The formula files of a folder; listed once per folder while a batch is open.
std::vector<qs::dsp::mathformula::FormulaFileEntry> getCachedFormulaFiles (const juce::File& folder);

// A formula file's text, read again only when its size or time changed.
juce::String readCachedFormulaText (const qs::dsp::mathformula::FormulaFileEntry& entry);

// A random formula file of the folder other than the current one (unless it is the only one) whose
// text `accept` admits; empty when there is none. The generator is a 48-bit state.
juce::String pickRandomFormulaFile (const juce::File& folder, const juce::String& currentFilePath,
                                    std::uint64_t& generator,
                                    const std::function<bool (const juce::String&)>& accept,
                                    juce::String* textOut);

// How many times a formula file was read from disk in this process (for tests of the cache).
int getFormulaFileReadCount();
} // namespace qs
