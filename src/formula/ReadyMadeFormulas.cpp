/*
 * Installs the ready-made formulas into one folder per kind and brings older folders and names up
 * to date. For each kind, a marker file in the folder lists the names already handled, and that
 * list decides what is renamed, written or left alone. Older folders are moved first, since their
 * files and markers must be in place before the marker is read. Where the marker is absent, older
 * marker files are turned into an equivalent list. Files already at a target path are kept, and a
 * formula that could not be written stays off the list for another try.
 */
#include "formula/ReadyMadeFormulas.h"

#include "core/BoundedRead.h"
#include "core/SafeFileWriter.h"
#include "core/SettingsFolders.h"

#include <cstring>
#include <set>

namespace qs::dsp::mathformula
{
namespace
{
constexpr const char* markerName = ".written-formulas";
constexpr const char* firstLegacyMarker = ".ready-made-formulas";
constexpr const char* secondLegacyMarker = ".ready-made-formulas-2";

const char* const markerHeader[] = {
    "// The ready-made formulas written into this folder, each once: one deleted here",
    "// stays deleted. Delete this file to have every missing one written again.",
};

// Names without the extension, which getLegacyWrittenFormulas adds. They are compared exactly with
// the old names of the rename list, so they must keep their old spelling even when a formula is
// renamed.
const char* const firstGenerationModulation[] = {
    "wobble",
    "slow wobble",
    "bar ramp",
    "bounce",
    "8th gate",
    "S&H 16ths",
    "S&H 8ths smoothed",
    "drunk walk",
    "chaos",
    "breathing",
    "euclid 3 in 8",
    "euclid 5 in 16",
    "LFO x step",
    "LFO while step",
    "swell per note",
    "velocity curve",
    "note tracking",
    "triangle",
    "ramp down 1 bar",
    "folded wobble",
    "3 against 4",
    "speeding up",
    "bouncing ball",
    "pump",
    "bar decay",
    "8th triplet gate",
    "dotted 8th gate",
    "trance gate",
    "random 16th gate",
    "bar-end stutter",
    "smooth random",
    "S&H bars",
    "stepped LFO",
    "LFO under key env",
    "delayed vibrato",
    "pluck per note",
    "wobble by velocity",
    "sine ratio",
    "three plucks",
    "wobbly stairs",
    "octave stack",
    "fast decay",
    "exp saw",
    "shrinking teeth",
    "root & curve",
    "two rates",
    "four parts",
    "nested sine",
    "chirp",
    "steps",
};

const char* const firstGenerationWaveform[] = {
    "sine",
    "saw",
    "pulse 25%",
    "half sine",
    "bent sine",
    "folded",
    "triangle",
    "square",
    "pulse width",
    "parabola",
    "stepped saw",
    "crushed sine",
    "soft square",
    "narrow peak",
    "spike",
    "shark fin",
    "organ",
    "hollow",
    "FM 1-3",
    "FM bell",
    "hard sync",
    "sync sine",
    "CZ saw",
    "CZ resonance",
    "CZ res. triangle",
    "vocal formant",
    "ring saw",
    "grit",
    "sine ratio",
    "three plucks",
    "wobbly stairs",
    "exp saw",
    "shrinking teeth",
    "fast decay",
    "root & curve",
    "two rates",
    "four parts",
    "nested sine",
    "chirp",
    "steps",
    "octave stack",
};

// Membership needs only a strict order, and the bytes of UTF-8 text give one cheaply.
struct ByteOrder
{
    bool operator() (const juce::String& a, const juce::String& b) const noexcept
    {
        // Letter case counts here: "Wobble" and "wobble" are two different names.
        return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
    }
};

// A ready-made name must stay inside its kind's folder: no "..", no absolute path.
bool resolvesInside (const juce::File& folder, const juce::String& name, juce::File& target)
{
    // The colon test refuses drive paths such as "C:x", and an empty name would resolve to the
    // folder itself.
    if (name.isEmpty() || name.startsWithChar ('/') || name.startsWithChar ('\\') || name.containsChar (':'))
        return false;
    // getChildFile resolves ".." parts, so "../x" lands beside the folder and fails the child
    // test, while "a/../b" is simply "b" and passes.
    target = folder.getChildFile (name);
    return target.isAChildOf (folder);
}
} // namespace

// An unreadable marker and an empty one both give an empty list; only the result stored in problem
// tells them apart. Blank lines and lines starting with "//", such as the marker's header, are not
// names.
juce::StringArray readWrittenFormulasMarker (const juce::File& marker, juce::Result* problem)
{
    juce::StringArray written;
    juce::MemoryBlock bytes;
    const auto read = qs::core::readFileWithin (marker, largestWrittenFormulasMarker, bytes);
    if (problem != nullptr)
        *problem = read;
    if (read.failed())
        return written;
    const auto text = juce::String::createStringFromData (bytes.getData(), (int)bytes.getSize());
    bytes.reset();
    for (const auto& rawLine : juce::StringArray::fromLines (text))
    {
        const auto line = rawLine.trim();
        if (line.isNotEmpty() && !line.startsWith ("//"))
            written.add (line);
    }
    return written;
}

void installReadyMadeFormulas (const juce::File& makerDataFolder)
{
    for (const auto kind : allFormulaKinds)
        migrateLegacyFormulaFolder (kind, makerDataFolder);

    auto archive = openReadyMadeArchive();
    for (const auto kind : allFormulaKinds)
    {
        const auto folder = getFormulaFolderPath (kind, makerDataFolder);
        const auto entries = listReadyMadeEntries (*archive, kind);
        const auto changes = getFormulaRenames (kind, *archive);
        // This must run while the legacy markers still exist, because their presence is all that
        // tells which names were written before.
        const auto legacy = getLegacyWrittenFormulas (kind, folder, entries.names, changes);

        auto* zip = archive.get();
        const auto& indexes = entries.entryIndexes;
        writeReadyMadeFormulas (
            folder, entries.names,
            [zip, &indexes] (int position)
            {
                // The position counts through entries.names, which runs parallel to entryIndexes.
                // Empty text makes the writer skip the formula without recording it.
                if (position < 0 || position >= (int)indexes.size())
                    return juce::String();
                return qs::readZipEntryText (*zip, indexes[(size_t)position]);
            },
            legacy, changes);

        // The legacy markers go only once the new marker is there. If writing it failed, they are
        // still needed at the next start to rebuild the list.
        if (qs::core::checkRegularFile (folder.getChildFile (markerName)).wasOk())
        {
            folder.getChildFile (firstLegacyMarker).deleteFile();
            folder.getChildFile (secondLegacyMarker).deleteFile();
        }
    }
}

void installReadyMadeFormulas()
{
    installReadyMadeFormulas (qs::getMakerDataFolder());
}

void migrateLegacyFormulaFolder (FormulaKind kind, const juce::File& makerDataFolder)
{
    const auto oldFolder = getLegacyFormulaFolder (kind, makerDataFolder);
    const auto newFolder = getFormulaFolderPath (kind, makerDataFolder);
    // The comparison ignores case because on many file systems such paths are the same folder,
    // which must not be merged into itself.
    if (oldFolder.getFullPathName().isEmpty() || !oldFolder.isDirectory() ||
        oldFolder.getFullPathName().equalsIgnoreCase (newFolder.getFullPathName()))
        return;

    if (newFolder.exists())
    {
        moveFolderContents (oldFolder, newFolder);
        return;
    }
    // A move needs the parent folder to exist. If moving the folder in one piece fails, its items
    // are moved one by one instead.
    newFolder.getParentDirectory().createDirectory();
    if (!oldFolder.moveFileTo (newFolder))
        moveFolderContents (oldFolder, newFolder);
}

// Merges source into destination, going down into folders present on both sides. An item whose
// name is taken stays in source, which then also stays because it is not empty.
void moveFolderContents (const juce::File& source, const juce::File& destination)
{
    if (!destination.createDirectory().wasOk())
        return;

    // The list is complete before the first move, so moving items does not disturb the loop.
    // Hidden files are included, which brings the marker files along.
    const auto items = source.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    for (const auto& item : items)
    {
        const auto target = destination.getChildFile (item.getFileName());
        if (target.exists())
        {
            if (item.isDirectory() && target.isDirectory())
                moveFolderContents (item, target);
            continue; // the file already at the target wins
        }
        item.moveFileTo (target);
    }
    source.deleteFile(); // only succeeds once the folder is empty
}

// Rebuilds, in old names, the list of formulas that earlier installs wrote. No legacy marker gives
// an empty list, and the first marker alone stands for the fixed lists above, except for shapers,
// which use the current names like folders with the second marker.
juce::StringArray getLegacyWrittenFormulas (FormulaKind kind, const juce::File& folder,
                                            const juce::StringArray& names,
                                            const std::vector<FormulaRename>& changes)
{
    const bool m1 = folder.getChildFile (firstLegacyMarker).existsAsFile();
    const bool m2 = folder.getChildFile (secondLegacyMarker).existsAsFile();
    juce::StringArray result;
    if (!m1 && !m2)
        return result;

    if (m1 && !m2 && kind != FormulaKind::Shaper)
    {
        if (kind == FormulaKind::Waveform)
            for (const auto* name : firstGenerationWaveform)
                result.add (juce::String (name) + ".qsFormula");
        else
            for (const auto* name : firstGenerationModulation)
                result.add (juce::String (name) + ".qsFormula");
        return result;
    }

    for (const auto& name : names)
    {
        auto current = name;
        // Renames are undone from last to first, so chains unwind fully: with a to b and then b to
        // Sub/c, the name Sub/c goes back to b and then to a.
        for (auto change = changes.rbegin(); change != changes.rend(); ++change)
            if (current == change->newName)
                current = change->oldName;
        // A name still inside a subfolder after this is not counted as written before, so the
        // writer treats it as new.
        if (current.containsChar ('/'))
            continue;
        result.addIfNotAlreadyThere (current, false);
    }
    return result;
}

void writeReadyMadeFormulas (const juce::File& folder, const juce::StringArray& names,
                             const ReadyMadeReader& reader, const juce::StringArray& legacy,
                             const std::vector<FormulaRename>& changes)
{
    if (!folder.createDirectory().wasOk())
        return;

    const auto marker = folder.getChildFile (markerName);
    const bool markerExisted = marker.existsAsFile();
    auto read = juce::Result::ok();
    // The legacy list counts only while there is no marker; afterwards the marker alone decides.
    auto written = markerExisted ? readWrittenFormulasMarker (marker, &read) : legacy;
    // A marker there but unreadable (a device, a pipe, far too large) may list formulas the user
    // deleted: nothing is written into the folder, and the marker stays as it is.
    if (read.failed())
        return;
    std::set<juce::String, ByteOrder> known (written.begin(), written.end());
    bool changed = false;

    for (const auto& change : changes)
    {
        // The old name must have been handled and the new one not, so each rename is done once.
        // Since the new name joins known below, a later rename in the same list can build on it.
        if (known.count (change.oldName) == 0 || known.count (change.newName) != 0)
            continue;
        juce::File from, to;
        if (!resolvesInside (folder, change.oldName, from) || !resolvesInside (folder, change.newName, to))
            continue;
        // The result is ignored on purpose of the list: if the user deleted the old file there is
        // nothing to rename, yet the new name is recorded so that the formula does not come back
        // under it.
        renameFormulaFile (from, to);
        known.insert (change.newName);
        written.add (change.newName);
        changed = true;
    }

    for (int i = 0; i < names.size(); ++i)
    {
        const auto& name = names[i];
        // A known name is skipped whether or not its file exists, which is what keeps deleted
        // formulas deleted.
        if (known.count (name) != 0)
            continue;

        juce::File target;
        if (!resolvesInside (folder, name, target))
            continue;

        // A file already at the target keeps its content, and its name is recorded as if it had
        // been written.
        if (!target.exists())
        {
            // Only a formula that really reached the disk counts as written, so that a failed
            // write or an unreadable archive entry is tried again by a later start.
            const auto text = reader (i);
            if (text.isEmpty() || !target.getParentDirectory().createDirectory().wasOk() ||
                !qs::core::writeTextFileSafely (target, text, "\r\n"))
                continue;
        }
        known.insert (name);
        written.add (name);
        changed = true;
    }

    // A missing marker is written even when nothing changed, so that later runs no longer depend
    // on the legacy list.
    if (changed || !markerExisted)
    {
        // Gathered in a stream: appending to a string copies it whole each time.
        juce::MemoryOutputStream content;
        for (const auto* line : markerHeader)
            content << line << "\n";
        for (const auto& name : written)
            content << name << "\n";
        qs::core::writeTextFileSafely (marker, content.toUTF8(), "\r\n");
    }
}

// Never replaces another file: it returns false when the destination is taken, and also when the
// source is missing or a folder.
bool renameFormulaFile (const juce::File& source, const juce::File& destination)
{
    if (!source.existsAsFile())
        return false;

    const auto sourcePath = source.getFullPathName();
    const auto destinationPath = destination.getFullPathName();
    if (sourcePath == destinationPath)
        return true;

    // Where the file system ignores case, a destination differing only in case exists already, as
    // the source itself, so the test below must not apply to it.
    const bool caseOnly = sourcePath.equalsIgnoreCase (destinationPath);
    if (!caseOnly && destination.exists())
        return false;

    if (!destination.getParentDirectory().createDirectory().wasOk())
        return false;

    if (!caseOnly)
        return source.moveFileTo (destination);

    // A change of case goes through a third name: "fm.txt" becomes "fm.txt.renaming" and then
    // "FM.txt". A file already under that third name stops the rename.
    const auto temporary = source.getParentDirectory().getChildFile (source.getFileName() + ".renaming");
    if (temporary.exists() || !source.moveFileTo (temporary))
        return false;
    // With the source out of the way, a destination that still exists is a different file, so the
    // source gets its old name back.
    if (destination.exists() || !temporary.moveFileTo (destination))
    {
        temporary.moveFileTo (source);
        return false;
    }
    return true;
}
} // namespace qs::dsp::mathformula
