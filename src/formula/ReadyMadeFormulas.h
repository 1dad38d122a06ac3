#pragma once

#include "formula/FormulaLibrary.h"

#include <functional>

namespace qs::dsp::mathformula
{
// The text of the archive file at a position of a kind's archive names; empty when unreadable.
using ReadyMadeReader = std::function<juce::String (int position)>;

// Brings the formula folders below a maker data folder up to date with the ready-made set.
void installReadyMadeFormulas (const juce::File& makerDataFolder);
void installReadyMadeFormulas(); // below qs::getMakerDataFolder()

void migrateLegacyFormulaFolder (FormulaKind kind, const juce::File& makerDataFolder);
void moveFolderContents (const juce::File& source, const juce::File& destination);

juce::StringArray getLegacyWrittenFormulas (FormulaKind kind, const juce::File& folder,
                                            const juce::StringArray& names,
                                            const std::vector<FormulaRename>& changes);

void writeReadyMadeFormulas (const juce::File& folder, const juce::StringArray& names,
                             const ReadyMadeReader& reader, const juce::StringArray& legacy,
                             const std::vector<FormulaRename>& changes);

bool renameFormulaFile (const juce::File& source, const juce::File& destination);

// Most bytes of a ".written-formulas" that is read: the archive's few hundred names take some
// kilobytes.
constexpr juce::int64 largestWrittenFormulasMarker = 32 * 1024 * 1024;

// Reads ".written-formulas" back: trimmed lines without empty and comment lines. A file that
// cannot be read (a device, a pipe, larger than largestWrittenFormulasMarker) gives no lines, and
// problem, when given, the reason.
juce::StringArray readWrittenFormulasMarker (const juce::File& marker, juce::Result* problem = nullptr);
} // namespace qs::dsp::mathformula
