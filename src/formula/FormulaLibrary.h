#pragma once

#include "formula/MathFormula.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qs
{
// The text of a formula file, trimmed; empty for a missing, oversized or unreadable file.
juce::String readFormulaFile (const juce::File& file);
// The same, failing with the reason alone (as core::readFileWithin) when the file cannot be read.
juce::Result readFormulaFile (const juce::File& file, juce::String& text);

// The text of one archive entry; empty when it cannot be opened.
juce::String readZipEntryText (juce::ZipFile& archive, int entryIndex);
} // namespace qs

namespace qs::dsp::mathformula
{
enum class FormulaKind : std::int32_t
{
    Modulation = 0,
    Waveform = 1,
    Shaper = 2
};

constexpr FormulaKind allFormulaKinds[] = {FormulaKind::Modulation, FormulaKind::Waveform,
                                           FormulaKind::Shaper};
constexpr juce::int64 maxFormulaFileBytes = 16384;
constexpr const char* formulaFilePatterns = "*.qsFormula;*.txt"; // for file choosers

struct FormulaFileEntry
{
    juce::File file;
    juce::int64 size = 0;
    juce::Time modified;
};

struct KnobNames
{
    std::array<juce::String, 4> labels;
};

struct FormulaRename
{
    juce::String oldName;
    juce::String newName;
};

struct ReadyMadeEntries
{
    std::vector<int> entryIndexes;
    juce::StringArray names;
};

struct ReadyMadeKnobNames
{
    std::string body;
    std::array<std::string, 4> labels;
};

const char* getFormulaKindName (FormulaKind kind);

// Folders below a given maker data folder. The overloads without it use qs::getMakerDataFolder().
juce::File getFormulaRootFolder (const juce::File& makerDataFolder);
juce::File getFormulaFolderPath (FormulaKind kind, const juce::File& makerDataFolder);
juce::File getLegacyFormulaFolder (FormulaKind kind, const juce::File& makerDataFolder);
juce::String resolveFormulaFile (const juce::String& storedPath, const juce::File& makerDataFolder);

juce::File getFormulaRootFolder();
juce::File getFormulaFolderPath (FormulaKind kind);
juce::File getLegacyFormulaFolder (FormulaKind kind);
juce::String resolveFormulaFile (const juce::String& storedPath);

// The kind's folder, created, after the ready-made formulas were installed once in this process.
juce::File getFormulaFolder (FormulaKind kind);

// Runs the once-per-process installation unless it ran already (or runs on another thread).
void ensureReadyMadeFormulasInstalled();

std::vector<FormulaFileEntry> listFormulaFiles (const juce::File& folder);
juce::StringArray listFormulaFilePaths (const juce::File& folder);
juce::String stepFormulaFile (const juce::File& currentFile, int step);

bool readKnobDefault (const juce::String& text, int knobIndex, float& value);
juce::String parseKnobNames (const juce::String& text, int knobIndex);
KnobNames readKnobNames (const juce::String& text);
std::string getFormulaBody (const juce::String& text);
juce::String writeKnobComment (const CompiledFormula& program, float a, float b, float c, float d);

std::unique_ptr<juce::ZipFile> openReadyMadeArchive();
ReadyMadeEntries listReadyMadeEntries (juce::ZipFile& archive, FormulaKind kind);
std::vector<FormulaRename> getFormulaRenames (FormulaKind kind);
// The same, read from the ready-made archive the caller has open when not read before.
std::vector<FormulaRename> getFormulaRenames (FormulaKind kind, juce::ZipFile& openArchive);
const std::vector<ReadyMadeKnobNames>& getReadyMadeKnobNameTable();

// Rename pairs of a "renamed.txt" text, with the kind folder still in front; exposed for tests.
std::vector<FormulaRename> parseRenameList (const juce::String& text);
std::vector<FormulaRename> selectRenamesOfKind (const std::vector<FormulaRename>& all, FormulaKind kind);

// True when file lies inside folder at any depth. Paths are compared exactly first, then without
// regard to letter case; relativePath receives the part below folder with "/" separators.
bool liesInsideFolder (const juce::File& file, const juce::File& folder, juce::String& relativePath);
} // namespace qs::dsp::mathformula
