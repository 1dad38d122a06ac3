/*
 * Finds, reads and lists formula files and interprets the comment lines in them that give knob
 * defaults and names. Ready-made formulas come from a zip archive embedded in the program; its
 * kind folders have the same names as the folders on disk, so stored paths and renames can be
 * matched by relative path. The rename list and the knob name table are each built on first use
 * and then kept. getFormulaFolder triggers the install and creates the folder, while
 * getFormulaFolderPath only computes a path.
 */
#include "formula/FormulaLibrary.h"

#include "BinaryData.h"
#include "core/BoundedRead.h"
#include "core/SettingsFolders.h"
#include "formula/ReadyMadeFormulas.h"

#include <atomic>
#include <cstdio>

namespace qs
{
// text is cleared first, so after a failure it is empty and not left over from an earlier call.
// The size limit is the same one listFormulaFiles applies.
juce::Result readFormulaFile (const juce::File& file, juce::String& text)
{
    text = {};
    juce::MemoryBlock bytes;
    if (const auto read = core::readFileWithin (file, dsp::mathformula::maxFormulaFileBytes, bytes);
        read.failed())
        return read;
    // Decoded as the framework decodes a text file.
    text = juce::String::createStringFromData (bytes.getData(), (int)bytes.getSize()).trim();
    return juce::Result::ok();
}

juce::String readFormulaFile (const juce::File& file)
{
    juce::String text;
    readFormulaFile (file, text);
    return text;
}

juce::String readZipEntryText (juce::ZipFile& archive, int entryIndex)
{
    std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (entryIndex));
    if (stream == nullptr)
        return {};
    return stream->readEntireStreamAsString();
}
} // namespace qs

namespace qs::dsp::mathformula
{
namespace
{
juce::StringArray splitLines (const juce::String& text)
{
    return juce::StringArray::fromLines (text);
}

// Calls visit with each item ("a=0.3") of every comment line whose keyword matches.
template <typename Visitor>
bool forEachKnobItem (const juce::String& text, const char* keyword, int knobIndex, Visitor&& visit)
{
    if (knobIndex < 0 || knobIndex > 3)
        return false;
    const auto letter = juce::String::charToString ((juce::juce_wchar) ('a' + knobIndex));

    for (const auto& rawLine : splitLines (text))
    {
        const auto line = rawLine.trim();
        if (!line.startsWith ("//"))
            continue;
        const auto comment = line.substring (2).trim();
        if (!comment.startsWithIgnoreCase (keyword))
            continue;
        const auto value =
            comment.containsChar (':') ? comment.fromFirstOccurrenceOf (":", false, false) : juce::String();

        // Spaces separate items, so "a=0.3" is found but "a = 0.3" is not, as no piece then has
        // the letter and the sign together.
        for (const auto& item : juce::StringArray::fromTokens (value, " \t,", ""))
        {
            if (!item.containsChar ('='))
                continue;
            if (item.upToFirstOccurrenceOf ("=", false, false).trim() != letter)
                continue;
            visit (item.fromFirstOccurrenceOf ("=", false, false));
            // Stops at the first match: in "knobs: a=0.3 b=0.5" index 1 visits 0.5, and a later
            // line with another b is not read.
            return true;
        }
    }
    return false;
}

struct ArchiveData
{
    const void* data;
    size_t size;
};

std::atomic<bool> readyMadeFormulasInstalled{false};

ArchiveData getArchiveData()
{
    return {BinaryData::ReadyMadeFormulas_zip, (size_t)BinaryData::ReadyMadeFormulas_zipSize};
}

std::vector<FormulaRename> readAllRenames (juce::ZipFile& archive)
{
    for (int i = 0; i < archive.getNumEntries(); ++i)
        if (archive.getEntry (i)->filename == "renamed.txt")
            return parseRenameList (readZipEntryText (archive, i));
    return {};
}

// Built once, from the archive the first caller has open or else from one opened here.
const std::vector<FormulaRename>& getAllRenames (juce::ZipFile* openArchive = nullptr)
{
    // The archive is read only while the list is built and is not kept, so later calls ignore the
    // argument. A local static is initialized by one thread while others wait.
    static const std::vector<FormulaRename> renames = [openArchive]
    {
        if (openArchive != nullptr)
            return readAllRenames (*openArchive);
        auto archive = openReadyMadeArchive();
        return archive != nullptr ? readAllRenames (*archive) : std::vector<FormulaRename>();
    }();
    return renames;
}
} // namespace

// These names serve as folder names on disk and as prefixes in the archive and the rename list, so
// a changed name would no longer match existing folders and entries.
const char* getFormulaKindName (FormulaKind kind)
{
    switch (kind)
    {
    case FormulaKind::Waveform:
        return "Waveform";
    case FormulaKind::Shaper:
        return "Shaper";
    case FormulaKind::Modulation:
    default:
        return "Modulation";
    }
}

juce::File getFormulaRootFolder (const juce::File& makerDataFolder)
{
    return makerDataFolder.getChildFile ("Formulas");
}

juce::File getFormulaFolderPath (FormulaKind kind, const juce::File& makerDataFolder)
{
    return getFormulaRootFolder (makerDataFolder).getChildFile (getFormulaKindName (kind));
}

juce::File getLegacyFormulaFolder (FormulaKind kind, const juce::File& makerDataFolder)
{
    switch (kind)
    {
    case FormulaKind::Modulation:
        return makerDataFolder.getChildFile ("Modulation Presets").getChildFile ("Formulas");
    case FormulaKind::Waveform:
        return makerDataFolder.getChildFile ("Waveform Formulas");
    case FormulaKind::Shaper:
        return makerDataFolder.getChildFile ("Math Formulas");
    default:
        return {};
    }
}

juce::File getFormulaRootFolder()
{
    return getFormulaRootFolder (qs::getMakerDataFolder());
}
juce::File getFormulaFolderPath (FormulaKind kind)
{
    return getFormulaFolderPath (kind, qs::getMakerDataFolder());
}
juce::File getLegacyFormulaFolder (FormulaKind kind)
{
    return getLegacyFormulaFolder (kind, qs::getMakerDataFolder());
}

void ensureReadyMadeFormulasInstalled()
{
    // Only the first caller installs; a caller that comes while it runs goes on without waiting.
    if (!readyMadeFormulasInstalled.exchange (true))
        installReadyMadeFormulas();
}

juce::File getFormulaFolder (FormulaKind kind)
{
    ensureReadyMadeFormulasInstalled();
    const auto folder = getFormulaFolderPath (kind);
    folder.createDirectory();
    return folder;
}

bool liesInsideFolder (const juce::File& file, const juce::File& folder, juce::String& relativePath)
{
    const auto base = folder.getFullPathName();
    const auto path = file.getFullPathName();
    if (base.isEmpty())
        return false;

    // The closing separator keeps a sibling such as "Formulas2" from counting as inside
    // "Formulas".
    const auto prefix =
        base.endsWithChar (juce::File::getSeparatorChar()) ? base : base + juce::File::getSeparatorString();
    // Exact comparison first: on a case-sensitive file system two folders may differ only in case.
    if (path.startsWith (prefix) || path.startsWithIgnoreCase (prefix))
    {
        // Forward slashes make the result comparable with the names in the rename list on Windows
        // as well. The folder itself leaves an empty path and counts as not inside.
        relativePath = path.substring (prefix.length()).replaceCharacter ('\\', '/');
        return relativePath.isNotEmpty();
    }
    return false;
}

juce::String resolveFormulaFile (const juce::String& storedPath, const juce::File& makerDataFolder)
{
    if (storedPath.isEmpty())
        return {};
    // Accepts Unix and Windows forms, a leading slash or backslash or a drive such as "C:",
    // whatever the platform. A relative path gives an empty result.
    const bool absolute = storedPath.startsWithChar ('/') || storedPath.startsWithChar ('\\') ||
                          (storedPath.length() > 1 && storedPath[1] == ':');
    if (!absolute)
        return {};

    const juce::File file (storedPath.replaceCharacter ('\\', '/'));
    if (file.exists())
        return file.getFullPathName();

    // The file is gone from its stored place: take its path relative to a kind's current or legacy
    // folder and look for that in the current folder, first under the old name and then under the
    // new one.
    for (const auto kind : allFormulaKinds)
    {
        const auto folder = getFormulaFolderPath (kind, makerDataFolder);
        juce::String rel;
        if (!liesInsideFolder (file, folder, rel) &&
            !liesInsideFolder (file, getLegacyFormulaFolder (kind, makerDataFolder), rel))
            continue;

        if (folder.getChildFile (rel).exists())
            return folder.getChildFile (rel).getFullPathName();

        // rel is updated during the loop, so a chain A to B and B to C ends at C in one pass if
        // the list has them in that order.
        for (const auto& change : getFormulaRenames (kind))
            if (rel == change.oldName)
                rel = change.newName;
        if (folder.getChildFile (rel).exists())
            return folder.getChildFile (rel).getFullPathName();
    }
    // Nothing was found, so the path is returned though no file exists there; a result that is not
    // empty is no proof of a file.
    return file.getFullPathName();
}

juce::String resolveFormulaFile (const juce::String& storedPath)
{
    return resolveFormulaFile (storedPath, qs::getMakerDataFolder());
}

std::vector<FormulaFileEntry> listFormulaFiles (const juce::File& folder)
{
    std::vector<FormulaFileEntry> entries;
    if (!folder.isDirectory())
        return entries;

    // The patterns match without regard to letter case, also on case-sensitive file systems.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        const auto name = file.getFileName();
        if (!name.endsWithIgnoreCase (".qsFormula") && !name.endsWithIgnoreCase (".txt"))
            continue;
        const auto size = file.getSize();
        if (size > maxFormulaFileBytes)
            continue;
        entries.push_back ({file, size, file.getLastModificationTime()});
    }
    // Natural order puts "Wave 2" before "Wave 10"; names that differ only in case keep the order
    // in which they were found.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const FormulaFileEntry& l, const FormulaFileEntry& r)
                      { return l.file.getFileName().compareNatural (r.file.getFileName(), false) < 0; });
    return entries;
}

juce::StringArray listFormulaFilePaths (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& entry : listFormulaFiles (folder))
        paths.add (entry.file.getFullPathName());
    return paths;
}

juce::String stepFormulaFile (const juce::File& currentFile, int step)
{
    const auto list = listFormulaFilePaths (currentFile.getParentDirectory());
    const int n = list.size();
    if (n == 0)
        return {};

    const auto current = currentFile.getFullPathName();
    int i = list.indexOf (current, false);
    if (i < 0)
        i = list.indexOf (current, true);
    // A file that is not in the list enters it from the side the step comes from: backwards at the
    // last file, otherwise at the first.
    if (i < 0)
        return step < 0 ? list[n - 1] : list[0];
    // The inner remainder can be negative, hence the added n: with n = 5, i = 0 and step = -1 it
    // is -1, then 4, the last file.
    return list[(n + (step + i) % n) % n];
}

// Returns false and leaves value alone if the text has no default for the knob. Numbers are
// limited to 0 to 1, so "a=2" gives 1, and an item without a number, such as "a=x", gives 0.
bool readKnobDefault (const juce::String& text, int knobIndex, float& value)
{
    return forEachKnobItem (text, "knobs", knobIndex,
                            [&value] (const juce::String& number)
                            { value = (float)juce::jlimit (0.0, 1.0, number.getDoubleValue()); });
}

juce::String parseKnobNames (const juce::String& text, int knobIndex)
{
    juce::String label;
    forEachKnobItem (text, "names", knobIndex, [&label] (const juce::String& name) { label = name.trim(); });
    return label;
}

// Labels come from the formula's own comment, then from the ready-made formula with the same body,
// then from the knob letter. The second source is used only if the text names no knob at all; a
// partly named text gets letters for the rest.
KnobNames readKnobNames (const juce::String& text)
{
    KnobNames names;
    bool any = false;
    for (int k = 0; k < 4; ++k)
    {
        names.labels[(size_t)k] = parseKnobNames (text, k);
        any = any || names.labels[(size_t)k].isNotEmpty();
    }

    if (!any)
    {
        const auto body = getFormulaBody (text);
        // A text of comments only has an empty body and must not match a table entry whose body is
        // empty too.
        if (!body.empty())
        {
            for (const auto& entry : getReadyMadeKnobNameTable())
            {
                if (entry.body == body)
                {
                    for (size_t k = 0; k < 4; ++k)
                        names.labels[k] = juce::String::fromUTF8 (entry.labels[k].c_str());
                    break;
                }
            }
        }
    }

    for (int k = 0; k < 4; ++k)
        if (names.labels[(size_t)k].isEmpty())
            names.labels[(size_t)k] = juce::String::charToString ((juce::juce_wchar) ('a' + k));
    return names;
}

// Two texts have the same body if they differ only in comment lines and white space, so a
// reformatted ready-made formula is still recognized. A comment behind code on the same line stays
// part of the body.
std::string getFormulaBody (const juce::String& text)
{
    juce::String body;
    for (const auto& line : splitLines (text))
        if (!line.trimStart().startsWith ("//"))
            body << line;
    return body.removeCharacters (" \t\r\n").toStdString();
}

juce::String writeKnobComment (const CompiledFormula& program, float a, float b, float c, float d)
{
    const float values[4] = {a, b, c, d};
    juce::StringArray items;
    for (int j = 0; j < 4; ++j)
    {
        if ((program.variableMask & (1u << (varA + j))) == 0)
            continue;
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%.4f", (double)values[j]);
        // Zeros go first and the point after them, in two steps, so 1.0000 becomes 1 and 10.0000
        // keeps its last zero as 10.
        auto number = juce::String (buffer).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        items.add (juce::String::charToString ((juce::juce_wchar) ('a' + j)) + "=" + number);
    }
    if (items.isEmpty())
        return {};
    return "// knobs: " + items.joinIntoString (" ");
}

std::unique_ptr<juce::ZipFile> openReadyMadeArchive()
{
    // The stream reads the embedded data in place, without a copy, and the ZipFile owns and
    // deletes the stream.
    const auto archive = getArchiveData();
    return std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (archive.data, archive.size, false),
                                            true);
}

// entryIndexes and names run in parallel: position k in both belongs to one entry. The names are
// relative to the kind's folder.
ReadyMadeEntries listReadyMadeEntries (juce::ZipFile& archive, FormulaKind kind)
{
    ReadyMadeEntries entries;
    const auto prefix = juce::String (getFormulaKindName (kind)) + "/";
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto name = archive.getEntry (i)->filename.replaceCharacter ('\\', '/');
        if (name.startsWith (prefix) && name.endsWithIgnoreCase (".qsFormula"))
        {
            entries.entryIndexes.push_back (i);
            entries.names.add (name.substring (prefix.length()));
        }
    }
    return entries;
}

std::vector<FormulaRename> parseRenameList (const juce::String& text)
{
    std::vector<FormulaRename> result;
    for (const auto& rawLine : splitLines (text))
    {
        const auto line = rawLine.trim();
        if (line.isEmpty() || line.startsWith ("//") || !line.contains (" -> "))
            continue;
        result.push_back ({line.upToFirstOccurrenceOf (" -> ", false, false).trim(),
                           line.fromFirstOccurrenceOf (" -> ", false, false).trim()});
    }
    return result;
}

std::vector<FormulaRename> selectRenamesOfKind (const std::vector<FormulaRename>& all, FormulaKind kind)
{
    const auto prefix = juce::String (getFormulaKindName (kind)) + "/";
    std::vector<FormulaRename> result;
    // Both names must lie in the folder of this kind, so a move between kinds is dropped.
    // "Shaper/Old" to "Shaper/New" becomes "Old" to "New", the form in which resolveFormulaFile
    // compares.
    for (const auto& change : all)
        if (change.oldName.startsWith (prefix) && change.newName.startsWith (prefix))
            result.push_back (
                {change.oldName.substring (prefix.length()), change.newName.substring (prefix.length())});
    return result;
}

std::vector<FormulaRename> getFormulaRenames (FormulaKind kind)
{
    return selectRenamesOfKind (getAllRenames(), kind);
}

std::vector<FormulaRename> getFormulaRenames (FormulaKind kind, juce::ZipFile& openArchive)
{
    return selectRenamesOfKind (getAllRenames (&openArchive), kind);
}

const std::vector<ReadyMadeKnobNames>& getReadyMadeKnobNameTable()
{
    static const std::vector<ReadyMadeKnobNames> table = []
    {
        std::vector<ReadyMadeKnobNames> result;
        auto archive = openReadyMadeArchive();
        for (const auto kind : allFormulaKinds)
        {
            const auto entries = listReadyMadeEntries (*archive, kind);
            for (const auto index : entries.entryIndexes)
            {
                const auto text = readZipEntryText (*archive, index);
                ReadyMadeKnobNames entry;
                bool any = false;
                for (int k = 0; k < 4; ++k)
                {
                    // Must be parseKnobNames: readKnobNames falls back on this table and would
                    // enter its initialization again.
                    entry.labels[(size_t)k] = parseKnobNames (text, k).toStdString();
                    any = any || !entry.labels[(size_t)k].empty();
                }
                if (any)
                {
                    entry.body = getFormulaBody (text);
                    result.push_back (std::move (entry));
                }
            }
        }
        return result;
    }();
    return table;
}
} // namespace qs::dsp::mathformula
