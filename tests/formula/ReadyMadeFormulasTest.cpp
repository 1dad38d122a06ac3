/*
 * Checks the bundled archive of ready-made formulas and the code that installs it on disk. The
 * first tests read the archive directly and evaluate its formulas; the later ones install, rename
 * and migrate files in temporary folders. The shared idea is the marker file .written-formulas,
 * which records the names already written to a folder, so that a listed formula is not written
 * again after the user deletes it. Older empty markers are first turned into such a list of names,
 * followed back through the name changes. The last test works on the maker folder of the test
 * run's home and relies on installation happening once per process.
 */
#include <gtest/gtest.h>

#include "core/SettingsFolders.h"
#include "formula/FormulaState.h"
#include "formula/ReadyMadeFormulas.h"

#include <cmath>

using namespace qs::dsp::mathformula;

namespace
{
// Gives a test its own root folder and removes it with all its content at the end of the test,
// also when an ASSERT leaves the test early.
struct TempMakerFolder
{
    // createTempFile only picks an unused name, so the directory has to be made here.
    TempMakerFolder() : folder (juce::File::createTempFile ("maker")) { folder.createDirectory(); }
    ~TempMakerFolder()
    {
        // Restore permissions a test may have taken away, so that the folder can be removed.
        for (const auto& f : folder.findChildFiles (juce::File::findDirectories, true))
            f.setReadOnly (false);
        folder.deleteRecursively();
    }
    juce::File kindFolder (FormulaKind kind) const { return getFormulaFolderPath (kind, folder); }
    juce::File folder;
};

// Looks at this folder alone, without subfolders. The marker files do not match the pattern and
// are not counted.
int countFormulaFiles (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "*.qsFormula").size();
}

// Creates the parent folders too, so a test can put a file into a kind folder that does not exist
// yet. A failed ASSERT leaves only this function, and the calling test goes on.
void writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\r\n"));
}

// A small stand-in archive for the writer: names, texts and a reader over them.
struct FakeSet
{
    juce::StringArray names;
    juce::StringArray texts;
    // The reader keeps a pointer to this set, so the set must outlive it. The index is the
    // position in names, so texts must have the same order.
    ReadyMadeReader reader() const
    {
        return [this] (int i) { return texts[i]; };
    }
};

// Checks both directions, since either half alone would let a stray character through: "a\n" fails
// the first test and "a\r" the second. It works on raw bytes because reading as text could change
// the line ends. Empty data passes.
bool hasOnlyCrLfLineEnds (const juce::MemoryBlock& bytes)
{
    const auto* p = static_cast<const char*> (bytes.getData());
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        if (p[i] == '\n' && (i == 0 || p[i - 1] != '\r'))
            return false;
        if (p[i] == '\r' && (i + 1 >= bytes.getSize() || p[i + 1] != '\n'))
            return false;
    }
    return true;
}
} // namespace

TEST (ReadyMadeFormulas, ArchiveHoldsTheWholeSetInOrder)
{
    auto archive = openReadyMadeArchive();
    ASSERT_NE (archive, nullptr);
    // In the order of allFormulaKinds: 99 modulation, 149 waveform and 53 shaper formulas, 301
    // together.
    const int expected[] = {99, 149, 53};
    int total = 0;
    for (int k = 0; k < 3; ++k)
    {
        const auto entries = listReadyMadeEntries (*archive, allFormulaKinds[k]);
        EXPECT_EQ (entries.names.size(), expected[k]) << getFormulaKindName (allFormulaKinds[k]);
        // Strictly less, so the names are both sorted and free of duplicates.
        for (int i = 1; i < entries.names.size(); ++i)
            EXPECT_LT (entries.names[i - 1].toStdString(), entries.names[i].toStdString());
        EXPECT_EQ ((int)entries.entryIndexes.size(), entries.names.size());
        total += entries.names.size();
    }
    EXPECT_EQ (total, 301);
    EXPECT_EQ (archive->getEntry (archive->getNumEntries() - 1)->filename, "renamed.txt");

    const auto modulation = listReadyMadeEntries (*archive, FormulaKind::Modulation);
    // The extension takes part in the sorting. After "chirp saw exp" one name goes on with a space
    // and the other with a dot, and the space sorts first, so the longer name comes directly
    // before the shorter.
    EXPECT_EQ (modulation.names.indexOf ("chirp saw exp slow.qsFormula") + 1,
               modulation.names.indexOf ("chirp saw exp.qsFormula"));

    // The list of name changes starts empty, with its header.
    const auto renamedIndex = archive->getIndexOfFileName ("renamed.txt");
    const auto renamed = qs::readZipEntryText (*archive, renamedIndex);
    EXPECT_TRUE (renamed.startsWith ("//"));
    EXPECT_TRUE (parseRenameList (renamed).empty());
    // An index just past the end and -1 both read as empty text. -1 is also what
    // getIndexOfFileName returns for a name that is not in the archive.
    EXPECT_TRUE (qs::readZipEntryText (*archive, archive->getNumEntries()).isEmpty());
    EXPECT_TRUE (qs::readZipEntryText (*archive, -1).isEmpty());
    for (const auto kind : allFormulaKinds)
        EXPECT_TRUE (getFormulaRenames (kind).empty());
}

TEST (ReadyMadeFormulas, EveryFormulaCompilesAndEveryShaperSuitsTheSaturator)
{
    auto archive = openReadyMadeArchive();
    for (const auto kind : allFormulaKinds)
    {
        const auto entries = listReadyMadeEntries (*archive, kind);
        for (int i = 0; i < entries.names.size(); ++i)
        {
            const auto& name = entries.names[i];
            const auto index = entries.entryIndexes[(size_t)i];
            juce::MemoryBlock bytes;
            {
                // Read as raw bytes and not with readZipEntryText, so that the line end check sees
                // what is stored.
                std::unique_ptr<juce::InputStream> stream (archive->createStreamForEntry (index));
                ASSERT_NE (stream, nullptr) << name;
                stream->readIntoMemoryBlock (bytes);
            }
            EXPECT_TRUE (hasOnlyCrLfLineEnds (bytes)) << name;
            const auto text = bytes.toString();
            // The first line repeats the file name without its extension: "sine.qsFormula" has to
            // start with "// sine" and a line end.
            EXPECT_TRUE (
                text.startsWith ("// " + name.upToLastOccurrenceOf (".qsFormula", false, false) + "\r\n"))
                << name;

            CompiledFormula program;
            program.clear();
            // Shapers get the stricter check, with the host inputs allowed. The other kinds may
            // also use inputs such as age, which a shaper is refused.
            const auto result = kind == FormulaKind::Shaper ? checkShaperFormula (text, program, true)
                                                            : checkFormula (text, program);
            EXPECT_TRUE (result.ok) << name << ": " << result.message << " at " << result.errorPosition;

            // Every formula moves over its span (or a few beats) with its default knobs; a waveform
            // stays within -1..1.
            FormulaInputs inputs;
            for (int k = 0; k < 4; ++k)
            {
                // 0.5 is the value used when readKnobDefault sets nothing for this knob.
                float v = 0.5f;
                readKnobDefault (text, k, v);
                inputs.values[varA + k] = v;
            }
            const auto span = readSpanAnnotation (text);
            // Each formula starts from the same state, so a run gives the same values every time.
            std::uint32_t state = 1;
            bool moves = false;
            double first = 0;
            for (int s = 0; s < 256; ++s)
            {
                const double pos = s / 256.0;
                // A shaper sees the signal range from -1 to just under 1, the others run from 0
                // towards their span, or 4 without one. Halfway, at s = 128, a shaper has x = 0
                // and a formula without a span has x = 2.
                inputs.values[varX] =
                    kind == FormulaKind::Shaper ? 2 * pos - 1 : pos * (span > 0 ? span : 4.0);
                inputs.values[varBeat] = pos * 16;
                // Bar runs at a quarter of beat: halfway through, beat is 8 and bar is 2.
                inputs.values[varBar] = pos * 4;
                inputs.values[varT] = pos * 2;
                inputs.values[varAge] = pos;
                inputs.values[varLfo] = std::sin (6.28 * pos);
                inputs.values[varStep] = pos > 0.5 ? 1 : -1;
                inputs.values[varKey] = 1 - pos;
                inputs.values[varNote] = pos;
                inputs.values[varVel] = 1 - pos;
                const auto v = evaluate (program, inputs, state);
                // Feeds the output back, so that a formula using y sees its previous value in the
                // next step.
                inputs.values[varY] = v;
                if (kind == FormulaKind::Waveform)
                {
                    // The small margin allows for rounding at the peaks. A NaN fails here as well,
                    // because it compares false.
                    EXPECT_LE (std::abs (v), 1.0 + 1e-9)
                        << name << " leaves -1..1 at x = " << inputs.values[varX];
                }
                // One step that differs from the first value is enough.
                moves = moves || (s > 0 && v != first);
                if (s == 0)
                    first = v;
            }
            EXPECT_TRUE (moves) << name << " gives a constant";
        }
    }
}

TEST (ReadyMadeFormulas, GivenTextsStandAsTheyAre)
{
    auto archive = openReadyMadeArchive();
    auto text = [&archive] (const char* path)
    { return qs::readZipEntryText (*archive, archive->getIndexOfFileName (path)); };

    // The whole text is pinned, including the order of the header lines: name, description, knob
    // defaults, knob names, then the formula. With the default a=0.3 the drive is 1 + 19*0.3 =
    // 6.7.
    EXPECT_EQ (
        text ("Shaper/saturate tanh.qsFormula"),
        "// saturate tanh\r\n// tanh saturation: a is the drive\r\n// knobs: a=0.3\r\n// names: a=drv\r\n"
        "tanh(x*(1 + 19*a))\r\n");
    EXPECT_EQ (text ("Modulation/gate euclid 3 in 8.qsFormula"),
               "// gate euclid 3 in 8\r\n(floor(beat*2)*3 % 8) < 3 ? 1 : -1\r\n");
    EXPECT_EQ (text ("Waveform/sine.qsFormula"), "// sine\r\n// span: 2pi\r\nsin(x)\r\n");
    EXPECT_EQ (text ("Shaper/poly fibonacci 02.qsFormula"), "// poly fibonacci 02\r\nx^2 + 1\r\n");
    EXPECT_EQ (text ("Modulation/note pluck.qsFormula"),
               "// note pluck\r\n// knobs: a=0.23\r\n// names: a=dec\r\n2*exp(-age/(0.02 + a)) - 1\r\n");
}

TEST (ReadyMadeFormulas, FamiliesDoWhatTheirNamesSay)
{
    auto archive = openReadyMadeArchive();
    // Uses EXPECT because ASSERT returns without a value and cannot stand in a lambda that returns
    // a program. A failure is reported with its path and the test goes on.
    auto compile = [&archive] (const char* path)
    {
        CompiledFormula program;
        program.clear();
        EXPECT_TRUE (
            checkFormula (qs::readZipEntryText (*archive, archive->getIndexOfFileName (path)), program).ok)
            << path;
        return program;
    };

    // A Euclidean gate opens on exactly 5 of 16 sixteenths.
    const auto euclid = compile ("Modulation/gate euclid 5 in 16.qsFormula");
    int open = 0;
    for (int s = 0; s < 16; ++s)
    {
        FormulaInputs in;
        // The 0.1 puts the reading inside each sixteenth and not on its edge, where rounding could
        // pick the neighbour: s = 3 reads beat 0.85, between 0.75 and 1.
        in.values[varBeat] = s / 4.0 + 0.1;
        std::uint32_t state = 1;
        open += evaluate (euclid, in, state) > 0 ? 1 : 0;
    }
    EXPECT_EQ (open, 5);

    // Every harmonic shaper turns a full-scale sine into the harmonic of its name (knob fully up):
    // the odd ones at full level, the even ones at half level over a DC shift that keeps silence
    // silent; nothing of the fundamental is left.
    for (const int h : {3, 5, 7, 9, 11, 13, 15, 17, 19, 4, 8, 12, 16, 20, 24})
    {
        // The number is padded to two digits, so 3 gives "Shaper/harmonic odd 03.qsFormula" and 12
        // gives "Shaper/harmonic even 12.qsFormula".
        const auto path = juce::String ("Shaper/harmonic ") + (h % 2 == 1 ? "odd " : "even ") +
                          juce::String (h).paddedLeft ('0', 2) + ".qsFormula";
        const auto harmonic = compile (path.toRawUTF8());
        double atH = 0, at1 = 0;
        const int n = 1024;
        for (int i = 0; i < n; ++i)
        {
            const double phase = 2 * 3.141592653589793 * i / n;
            FormulaInputs in;
            // A cosine input keeps the result in phase with the cosines it is compared with below,
            // so no sine parts have to be measured.
            in.values[varX] = std::cos (phase);
            in.values[varA] = 1.0;
            std::uint32_t state = 1;
            const auto y = evaluate (harmonic, in, state);
            atH += y * std::cos (h * phase);
            at1 += y * std::cos (phase);
        }
        // Over whole cycles a squared cosine sums to n / 2, here 512, so dividing by it gives the
        // level: a sum of 512 is 1.0 and 256 is 0.5. A DC shift adds nothing, because the cosine
        // itself sums to zero.
        EXPECT_NEAR (atH / (n / 2), h % 2 == 1 ? 1.0 : 0.5, 1e-6) << path;
        EXPECT_NEAR (at1 / (n / 2), 0.0, 1e-6) << path;

        // Only the knob is set, so x stays at its starting value of zero. The even harmonics need
        // their shift here: cos(h * phase) is 1 for h = 4 where cos(phase) is 0.
        FormulaInputs silence;
        silence.values[varA] = 1.0;
        std::uint32_t state = 1;
        EXPECT_NEAR (evaluate (harmonic, silence, state), 0.0, 1e-12) << path;
    }

    // The diode curve is asymmetric: its positive half reaches further than its negative half.
    const auto diode = compile ("Shaper/saturate diode.qsFormula");
    FormulaInputs up, down;
    up.values[varX] = 1.0;
    down.values[varX] = -1.0;
    up.values[varA] = down.values[varA] = 0.3;
    std::uint32_t state = 1;
    const auto high = evaluate (diode, up, state);
    const auto low = evaluate (diode, down, state);
    EXPECT_GT (high, 0.9);
    EXPECT_LT (low, 0.0);
    // Asks for a clear difference: with high at 0.9 the negative side has to stay within 0.6.
    EXPECT_GT (high, 1.5 * std::abs (low));
}

TEST (ReadyMadeFormulas, FirstInstallWritesEverySetWithItsMarker)
{
    TempMakerFolder t;
    installReadyMadeFormulas (t.folder);

    auto archive = openReadyMadeArchive();
    const int expected[] = {99, 149, 53};
    for (int k = 0; k < 3; ++k)
    {
        const auto kind = allFormulaKinds[k];
        const auto folder = t.kindFolder (kind);
        EXPECT_EQ (countFormulaFiles (folder), expected[k]);

        // The marker lists the names in archive order, one per line after two comment lines, and
        // ends with a line end. The text is compared whole, so a change to its wording or order
        // shows here.
        const auto marker = folder.getChildFile (".written-formulas");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (marker.loadFileAsData (bytes));
        EXPECT_TRUE (hasOnlyCrLfLineEnds (bytes));
        const auto names = listReadyMadeEntries (*archive, kind).names;
        const auto expectedText =
            "// The ready-made formulas written into this folder, each once: one deleted here\r\n"
            "// stays deleted. Delete this file to have every missing one written again.\r\n" +
            names.joinIntoString ("\r\n") + "\r\n";
        EXPECT_EQ (bytes.toString(), expectedText);

        juce::MemoryBlock formula;
        ASSERT_TRUE (folder.getChildFile (names[0]).loadFileAsData (formula));
        EXPECT_TRUE (hasOnlyCrLfLineEnds (formula));
    }
    // The reader returns the text without a closing line end, so the formula itself is the end of
    // it.
    EXPECT_TRUE (qs::readFormulaFile (t.kindFolder (FormulaKind::Shaper).getChildFile ("clip hard.qsFormula"))
                     .endsWith ("clamp(x*(1 + 9*a), -1, 1)"));
    // No temporary files are left behind.
    EXPECT_EQ (
        t.kindFolder (FormulaKind::Shaper).findChildFiles (juce::File::findFiles, false, "*temp*").size(), 0);
}

TEST (ReadyMadeFormulas, DeletedFormulaStaysDeletedUntilTheMarkerGoes)
{
    TempMakerFolder t;
    installReadyMadeFormulas (t.folder);
    const auto folder = t.kindFolder (FormulaKind::Modulation);
    const auto wobble = folder.getChildFile ("wobble.qsFormula");
    const auto edited = folder.getChildFile ("wobble slow.qsFormula");
    // One formula is deleted and another edited, to see that a later install leaves both as the
    // user made them.
    ASSERT_TRUE (wobble.deleteFile());
    writeFile (edited, "// mine\r\nsin(beat)");
    const auto markerBefore = folder.getChildFile (".written-formulas").loadFileAsString();

    // Both names are in the marker, so nothing is written and the marker itself stays the same.
    installReadyMadeFormulas (t.folder);
    EXPECT_FALSE (wobble.exists());
    EXPECT_EQ (folder.getChildFile (".written-formulas").loadFileAsString(), markerBefore);

    ASSERT_TRUE (folder.getChildFile (".written-formulas").deleteFile());
    // Without the marker each missing formula is written, but a file that exists is kept, so the
    // edited text survives.
    installReadyMadeFormulas (t.folder);
    EXPECT_TRUE (wobble.existsAsFile());
    EXPECT_EQ (edited.loadFileAsString(), "// mine\r\nsin(beat)");
    // All 99 names are recorded again, including those whose files were already there and did not
    // have to be written.
    EXPECT_EQ (readWrittenFormulasMarker (folder.getChildFile (".written-formulas")).size(), 99);
}

TEST (ReadyMadeFormulas, SecondGenerationMarkerCountsPresentFormulasAsWritten)
{
    TempMakerFolder t;
    const auto folder = t.kindFolder (FormulaKind::Modulation);
    // The content of the old markers does not matter, only that they exist. With both present the
    // second generation decides: the first alone would have let 96 formulas be written, as the
    // next test shows.
    writeFile (folder.getChildFile (".ready-made-formulas-2"), "");
    writeFile (folder.getChildFile (".ready-made-formulas"), "");
    installReadyMadeFormulas (t.folder);

    EXPECT_EQ (countFormulaFiles (folder), 0); // every present formula counted as written, so none is written
    EXPECT_EQ (readWrittenFormulasMarker (folder.getChildFile (".written-formulas")).size(), 99);
    // The old markers go once their meaning has been carried over into the new one.
    EXPECT_FALSE (folder.getChildFile (".ready-made-formulas-2").exists());
    EXPECT_FALSE (folder.getChildFile (".ready-made-formulas").exists());
}

TEST (ReadyMadeFormulas, FirstGenerationMarkerCountsTheFirstNamesOnly)
{
    TempMakerFolder t;
    const auto modulation = t.kindFolder (FormulaKind::Modulation);
    writeFile (modulation.getChildFile (".ready-made-formulas"), "");
    installReadyMadeFormulas (t.folder);
    // "wobble", "triangle" and "note tracking" were names of the first set; the others are new here.
    EXPECT_FALSE (modulation.getChildFile ("wobble.qsFormula").exists());
    EXPECT_FALSE (modulation.getChildFile ("triangle.qsFormula").exists());
    EXPECT_TRUE (modulation.getChildFile ("chirp fading.qsFormula").exists());
    // 99 formulas less the three names that the old marker counts as written.
    EXPECT_EQ (countFormulaFiles (modulation), 96);

    const auto legacyShaper = getLegacyWrittenFormulas (FormulaKind::Shaper, t.folder, {"b.qsFormula"}, {});
    EXPECT_TRUE (legacyShaper.isEmpty()); // no marker in that folder
}

TEST (ReadyMadeFormulas, LegacyListFollowsNameChangesBackwards)
{
    TempMakerFolder t;
    const auto folder = t.kindFolder (FormulaKind::Waveform);
    writeFile (folder.getChildFile (".ready-made-formulas-2"), "");
    // The changes are listed oldest first, and "sine" has gone through two of them.
    const std::vector<FormulaRename> changes = {{"old/saw.qsFormula", "saw.qsFormula"},
                                                {"sine 1.qsFormula", "sine 2.qsFormula"},
                                                {"sine 2.qsFormula", "sine.qsFormula"}};
    // Each present name is followed back to the one it had at first: "sine" to "sine 2" to "sine
    // 1", so only "sine 1" is listed. "square" has no change and keeps its name.
    const auto legacy = getLegacyWrittenFormulas (
        FormulaKind::Waveform, folder, {"saw.qsFormula", "sine.qsFormula", "square.qsFormula"}, changes);
    // "saw" lay in a subfolder before its change, so it does not count as written.
    EXPECT_EQ (legacy.joinIntoString ("|"), "sine 1.qsFormula|square.qsFormula");
}

TEST (ReadyMadeFormulas, OldNamesGetTheirNewNameAndMissingOnesStayMissing)
{
    TempMakerFolder t;
    const auto folder = t.kindFolder (FormulaKind::Modulation);
    writeFile (folder.getChildFile (".ready-made-formulas-2"), "");
    // "chaos" is still there under its old name, while "wobble old" has no file, as if the user
    // had deleted it.
    writeFile (folder.getChildFile ("chaos.qsFormula"), "// chaos\r\nrand()");

    const std::vector<FormulaRename> changes = {{"chaos.qsFormula", "random chaos.qsFormula"},
                                                {"wobble old.qsFormula", "wobble.qsFormula"}};
    const FakeSet set{{"random chaos.qsFormula", "wobble.qsFormula"},
                      {"// random chaos\r\nrand()", "// wobble\r\nt"}};
    const auto legacy = getLegacyWrittenFormulas (FormulaKind::Modulation, folder, set.names, changes);
    EXPECT_EQ (legacy.joinIntoString ("|"), "chaos.qsFormula|wobble old.qsFormula");

    // An existing file with an old name is renamed and not written anew, which is why its text
    // still starts with "// chaos". "wobble" is not written, because its old name counts as
    // written and its file is gone.
    writeReadyMadeFormulas (folder, set.names, set.reader(), legacy, changes);
    EXPECT_FALSE (folder.getChildFile ("chaos.qsFormula").exists());
    EXPECT_EQ (folder.getChildFile ("random chaos.qsFormula").loadFileAsString(), "// chaos\r\nrand()");
    EXPECT_FALSE (folder.getChildFile ("wobble.qsFormula").exists());
    // The old names stay in the list and the new ones are added after them, so neither is written
    // later.
    EXPECT_EQ (readWrittenFormulasMarker (folder.getChildFile (".written-formulas")).joinIntoString ("|"),
               "chaos.qsFormula|wobble old.qsFormula|random chaos.qsFormula|wobble.qsFormula");
}

TEST (ReadyMadeFormulas, CaseOnlyRenameGoesThroughATemporaryName)
{
    TempMakerFolder t;
    const auto folder = t.kindFolder (FormulaKind::Shaper);
    const auto oldFile = folder.getChildFile ("Clip Soft.qsFormula");
    const auto newFile = folder.getChildFile ("clip soft.qsFormula");
    writeFile (oldFile, "x");
    // Where the file system ignores case, the new name already seems to exist, and a plain check
    // for an existing target would refuse this rename.
    EXPECT_TRUE (renameFormulaFile (oldFile, newFile));
    EXPECT_TRUE (newFile.existsAsFile());
    EXPECT_FALSE (oldFile.exists());
    EXPECT_FALSE (folder.getChildFile ("Clip Soft.qsFormula.renaming").exists());

    // With the temporary name taken, the file keeps its old name.
    writeFile (folder.getChildFile ("clip soft.qsFormula.renaming"), "in the way");
    // The temporary name is the current file name plus ".renaming", which the file written above
    // occupies. The rename fails before the formula has moved.
    EXPECT_FALSE (renameFormulaFile (newFile, oldFile));
    EXPECT_TRUE (newFile.existsAsFile());

    // A rename never overwrites an existing file.
    const auto other = folder.getChildFile ("other.qsFormula");
    writeFile (other, "other");
    EXPECT_FALSE (renameFormulaFile (newFile, other));
    EXPECT_EQ (other.loadFileAsString(), "other");
    EXPECT_FALSE (renameFormulaFile (folder.getChildFile ("missing.qsFormula"), other));
    // A file that already has the wanted name counts as renamed.
    EXPECT_TRUE (renameFormulaFile (newFile, newFile));
}

TEST (ReadyMadeFormulas, LegacyFolderMovesWithoutOverwriting)
{
    TempMakerFolder t;
    const auto legacy = getLegacyFormulaFolder (FormulaKind::Waveform, t.folder);
    const auto present = t.kindFolder (FormulaKind::Waveform);
    writeFile (legacy.getChildFile ("mine.qsFormula"), "mine");
    // The same name in both folders with different texts, to show which one wins.
    writeFile (legacy.getChildFile ("same.qsFormula"), "legacy");
    writeFile (legacy.getChildFile ("sub/deep.txt"), "deep");
    writeFile (present.getChildFile ("same.qsFormula"), "present");

    // Files move one by one, with their subfolders, when the present folder already exists. A name
    // that is taken there stays behind in the legacy folder, so both texts survive and that folder
    // remains.
    migrateLegacyFormulaFolder (FormulaKind::Waveform, t.folder);
    EXPECT_EQ (present.getChildFile ("mine.qsFormula").loadFileAsString(), "mine");
    EXPECT_EQ (present.getChildFile ("sub/deep.txt").loadFileAsString(), "deep");
    EXPECT_EQ (present.getChildFile ("same.qsFormula").loadFileAsString(), "present");
    EXPECT_EQ (legacy.getChildFile ("same.qsFormula").loadFileAsString(), "legacy");
    EXPECT_TRUE (legacy.isDirectory());

    // Without a present folder the legacy folder moves as a whole.
    const auto legacyShaper = getLegacyFormulaFolder (FormulaKind::Shaper, t.folder);
    writeFile (legacyShaper.getChildFile ("a.txt"), "a");
    migrateLegacyFormulaFolder (FormulaKind::Shaper, t.folder);
    EXPECT_FALSE (legacyShaper.exists());
    EXPECT_EQ (t.kindFolder (FormulaKind::Shaper).getChildFile ("a.txt").loadFileAsString(), "a");
}

TEST (ReadyMadeFormulas, MarkerThatIsAFolderCountsAsMissing)
{
    TempMakerFolder t;
    const auto folder = t.kindFolder (FormulaKind::Waveform);
    // A directory in the marker's place cannot be read as a list, nor replaced by one.
    folder.getChildFile (".written-formulas").createDirectory();
    const FakeSet set{{"one.qsFormula", "two.qsFormula"}, {"one", "two"}};
    // As no marker can be read, the legacy list passed in decides: "one" counts as written and is
    // skipped, "two" is new and gets its file.
    writeReadyMadeFormulas (folder, set.names, set.reader(), {"one.qsFormula"}, {});
    EXPECT_FALSE (folder.getChildFile ("one.qsFormula").exists());
    EXPECT_TRUE (folder.getChildFile ("two.qsFormula").existsAsFile());
    EXPECT_TRUE (folder.getChildFile (".written-formulas").isDirectory());
}

TEST (ReadyMadeFormulas, OnlyFormulasThatReachTheDiskAreRecorded)
{
    TempMakerFolder t;
    const auto folder = t.kindFolder (FormulaKind::Shaper);
    // Because this is a file, the folder needed for "blocked/inner.qsFormula" cannot be made.
    writeFile (folder.getChildFile ("blocked"), "a file where a folder should be");
    // Names and texts pair up by position. Two names can be written, one has an empty text, one is
    // blocked, and two point outside the folder.
    const FakeSet set{{"good.qsFormula", "unreadable.qsFormula", "blocked/inner.qsFormula",
                       "../escape.qsFormula", "/tmp/absolute-formula-test.qsFormula", "sub/nested.qsFormula"},
                      {"good", "", "inner", "escape", "absolute", "nested"}};
    writeReadyMadeFormulas (folder, set.names, set.reader(), {}, {});

    EXPECT_TRUE (folder.getChildFile ("good.qsFormula").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("sub/nested.qsFormula").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("unreadable.qsFormula").exists()); // not written empty
    // getChildFile follows ".." and takes an absolute path as it is, so the writer itself has to
    // refuse such names.
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("escape.qsFormula").exists());
    EXPECT_FALSE (juce::File ("/tmp/absolute-formula-test.qsFormula").exists());
    // Only the two formulas that have a file are listed. Recording a failed one would make later
    // installs pass over it as if the user had deleted it.
    EXPECT_EQ (readWrittenFormulasMarker (folder.getChildFile (".written-formulas")).joinIntoString ("|"),
               "good.qsFormula|sub/nested.qsFormula");

    // A write that fails for lack of permission is not recorded either, and succeeds later.
    const auto locked = t.kindFolder (FormulaKind::Modulation);
    locked.createDirectory();
    writeReadyMadeFormulas (locked, {}, set.reader(), {}, {});
    // Takes away the permission to create files in this folder.
    ASSERT_TRUE (locked.setReadOnly (true));
    const FakeSet one{{"late.qsFormula"}, {"late"}};
    writeReadyMadeFormulas (locked, one.names, one.reader(), {}, {});
    const bool canStillWrite = locked.getChildFile ("late.qsFormula").existsAsFile(); // running as root
    // Given back before the checks, because the second write below needs it.
    locked.setReadOnly (false);
    if (!canStillWrite)
    {
        EXPECT_TRUE (readWrittenFormulasMarker (locked.getChildFile (".written-formulas")).isEmpty());
        // The failed name was not recorded, so the same call now writes and records it.
        writeReadyMadeFormulas (locked, one.names, one.reader(), {}, {});
        EXPECT_TRUE (locked.getChildFile ("late.qsFormula").existsAsFile());
        EXPECT_EQ (readWrittenFormulasMarker (locked.getChildFile (".written-formulas")).joinIntoString ("|"),
                   "late.qsFormula");
    }
}

TEST (ReadyMadeFormulas, FirstLibraryUseInstallsIntoTheUsersMakerFolderOnce)
{
    // The test run's home is a fresh temporary folder.
    const auto maker = qs::getMakerDataFolder();
    // An ASSERT, so that the test stops before it installs or deletes anything outside the home
    // folder of the run.
    ASSERT_TRUE (maker.getFullPathName().startsWith (
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()));
    EXPECT_EQ (getFormulaRootFolder().getFullPathName(), maker.getChildFile ("Formulas").getFullPathName());

    // Asking for the folder is what starts the installation.
    const auto shaper = getFormulaFolder (FormulaKind::Shaper);
    EXPECT_EQ (shaper.getFullPathName(), maker.getChildFile ("Formulas/Shaper").getFullPathName());
    EXPECT_TRUE (shaper.isDirectory());
    EXPECT_EQ (countFormulaFiles (shaper), 53);
    EXPECT_EQ (countFormulaFiles (getFormulaFolder (FormulaKind::Modulation)), 99);

    // Later uses in the same process do not install again.
    ASSERT_TRUE (shaper.getChildFile ("clip hard.qsFormula").deleteFile());
    // Without its marker a new install would write the deleted formula again, so its absence after
    // the next call shows that no install ran.
    ASSERT_TRUE (shaper.getChildFile (".written-formulas").deleteFile());
    getFormulaFolder (FormulaKind::Shaper);
    EXPECT_FALSE (shaper.getChildFile ("clip hard.qsFormula").exists());

    const auto stored = getLegacyFormulaFolder (FormulaKind::Shaper).getChildFile ("saturate tanh.qsFormula");
    // A path stored under the legacy folder resolves to the file of the same name in the present
    // folder, so states saved with the old path still find their formula.
    EXPECT_EQ (resolveFormulaFile (stored.getFullPathName()),
               shaper.getChildFile ("saturate tanh.qsFormula").getFullPathName());
}
