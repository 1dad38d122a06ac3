/*
 * Checks the handling of formula files on disk and of the notes inside them. One group covers
 * folders: where each kind is stored, which files are listed, how stepping moves through that
 * list, and how a stored path from an old folder is mapped to the present one. The other group
 * works on text alone: knob values and names in comments, and the list of renamed files. Tests
 * that touch the disk use a scratch folder, so they do not depend on any installed library.
 */
#include <gtest/gtest.h>

#include "formula/FormulaLibrary.h"
#include "support/WavFiles.h"

using namespace qs::dsp::mathformula;

namespace
{
// An ASSERT needs a function returning void, and it leaves just this helper: a test goes on after
// a failed write, with the failure recorded.
void writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    // Written as plain UTF-8 without a header and with "\n" line ends, so the file size equals the
    // number of ASCII characters, which the size limit test depends on.
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
}

juce::StringArray fileNames (const std::vector<FormulaFileEntry>& entries)
{
    juce::StringArray names;
    for (const auto& e : entries)
        names.add (e.file.getFileName());
    return names;
}
} // namespace

TEST (FormulaLibrary, KindsHaveTheirFoldersAndUnknownKindsFallBack)
{
    const juce::File maker ("/home/u/data/quelbrin sposkel");
    EXPECT_STREQ (getFormulaKindName (FormulaKind::Shaper), "Shaper");
    // A value outside the enum is named Modulation, but it has no legacy folder and gets an empty
    // path there.
    EXPECT_STREQ (getFormulaKindName (static_cast<FormulaKind> (7)), "Modulation");
    EXPECT_EQ (getFormulaFolderPath (FormulaKind::Shaper, maker).getFullPathName(),
               "/home/u/data/quelbrin sposkel/Formulas/Shaper");
    EXPECT_EQ (getLegacyFormulaFolder (FormulaKind::Modulation, maker).getFullPathName(),
               "/home/u/data/quelbrin sposkel/Modulation Presets/Formulas");
    EXPECT_EQ (getLegacyFormulaFolder (FormulaKind::Waveform, maker).getFileName(), "Waveform Formulas");
    EXPECT_EQ (getLegacyFormulaFolder (FormulaKind::Shaper, maker).getFileName(), "Math Formulas");
    EXPECT_EQ (getLegacyFormulaFolder (static_cast<FormulaKind> (7), maker).getFullPathName(), "");
}

TEST (FormulaLibrary, ListsSmallFormulaFilesInNaturalOrder)
{
    qs::test::ScratchFolder t;
    // A folder that does not exist counts as empty rather than as an error.
    EXPECT_TRUE (listFormulaFiles (t.file ("missing")).empty());

    for (const auto* name : {"b.txt", "A.qsFormula", "a10.txt", "a2.txt", "notes.md", ".hidden.txt", "C.TXT"})
        writeFile (t.file (name), "x");
    t.file ("sub.txt").createDirectory();
    // Numbers inside names compare by value, so a2 comes before a10, and case is ignored in both
    // the order and the extension. Hidden files are listed; notes.md and the folder named sub.txt
    // are not.
    EXPECT_EQ (fileNames (listFormulaFiles (t.get())).joinIntoString ("|"),
               ".hidden.txt|A.qsFormula|a2.txt|a10.txt|b.txt|C.TXT");

    const auto big = t.file ("c big.txt");
    const auto limit = t.file ("c limit.txt");
    // The limit of 16384 bytes is inclusive. Listing and reading apply the same one, so a file
    // that is too big is neither offered nor loaded.
    writeFile (big, juce::String::repeatedString ("x", 16385));
    writeFile (limit, juce::String::repeatedString ("y", 16384));
    const auto names = fileNames (listFormulaFiles (t.get()));
    EXPECT_FALSE (names.contains ("c big.txt"));
    EXPECT_TRUE (names.contains ("c limit.txt"));
    EXPECT_TRUE (qs::readFormulaFile (big).isEmpty());
    EXPECT_EQ (qs::readFormulaFile (limit).length(), 16384);
    EXPECT_TRUE (qs::readFormulaFile (t.get()).isEmpty());
    EXPECT_TRUE (qs::readFormulaFile (juce::File()).isEmpty());
    EXPECT_EQ (listFormulaFilePaths (t.get())[1], t.file ("A.qsFormula").getFullPathName());
}

TEST (FormulaLibrary, SteppingWrapsAndFindsTheCurrentFile)
{
    qs::test::ScratchFolder t;
    EXPECT_TRUE (stepFormulaFile (t.file ("x.txt"), 1).isEmpty());

    const auto only = t.file ("only.txt");
    writeFile (only, "x");
    // With one file in the list, any step wraps back to it, including 0 and 5.
    for (int step : {-1, 0, 1, 5})
        EXPECT_EQ (stepFormulaFile (only, step), only.getFullPathName());
    only.deleteFile();

    for (const auto* name : {"a.txt", "b.txt", "c.txt"})
        writeFile (t.file (name), "x");
    auto path = [&t] (const char* name) { return t.file (name).getFullPathName(); };
    // The current file is found even when its case differs: B.txt matches b.txt, and the steps go
    // from there.
    EXPECT_EQ (stepFormulaFile (t.file ("B.txt"), -1), path ("a.txt"));
    EXPECT_EQ (stepFormulaFile (t.file ("B.txt"), 1), path ("c.txt"));
    EXPECT_EQ (stepFormulaFile (t.file ("c.txt"), 1), path ("a.txt"));
    // Steps longer than the list wrap too: 0 - 4 = -4, and adding 3 twice gives 2, which is c.txt.
    EXPECT_EQ (stepFormulaFile (t.file ("a.txt"), -4), path ("c.txt"));
    // A file that is not in the list has no position, so stepping back enters at the end and the
    // other steps enter at the start.
    EXPECT_EQ (stepFormulaFile (t.file ("zz.txt"), 0), path ("a.txt"));
    EXPECT_EQ (stepFormulaFile (t.file ("zz.txt"), 1), path ("a.txt"));
    EXPECT_EQ (stepFormulaFile (t.file ("zz.txt"), -1), path ("c.txt"));

    // Two names that differ only in case: the exact one is the current file.
    writeFile (t.file ("C.txt"), "x");
    const auto list = listFormulaFilePaths (t.get());
    const auto upper = list.indexOf (path ("C.txt"));
    ASSERT_GE (upper, 0);
    // The expected successor is taken from the listing itself, so the test does not fix which of
    // the two names sorts first.
    EXPECT_EQ (stepFormulaFile (t.file ("C.txt"), 1), list[(upper + 1) % list.size()]);
}

TEST (FormulaLibrary, StoredPathsResolveToThePresentLibrary)
{
    qs::test::ScratchFolder t;
    const auto maker = t.get();
    EXPECT_TRUE (resolveFormulaFile ("", maker).isEmpty());
    // A bare file name is not enough to resolve, even though a file of that name could exist in a
    // library folder.
    EXPECT_TRUE (resolveFormulaFile ("sine.qsFormula", maker).isEmpty());

    const auto present = getFormulaFolderPath (FormulaKind::Waveform, maker).getChildFile ("sine.qsFormula");
    writeFile (present, "sin(x)");
    EXPECT_EQ (resolveFormulaFile (present.getFullPathName(), maker), present.getFullPathName());

    // The legacy file is never created. Its path is recognised by the folder, and the file of the
    // same name in the present folder is returned.
    const auto legacy = getLegacyFormulaFolder (FormulaKind::Waveform, maker).getChildFile ("sine.qsFormula");
    EXPECT_EQ (resolveFormulaFile (legacy.getFullPathName(), maker), present.getFullPathName());

    // The folder comparison ignores case, so a path stored with different spelling still resolves.
    const auto legacyCase =
        juce::File (legacy.getFullPathName().replace ("Waveform Formulas", "waveform formulas"));
    EXPECT_EQ (resolveFormulaFile (legacyCase.getFullPathName(), maker), present.getFullPathName());

    // Without a file of that name in the present folder the stored path comes back unchanged, as
    // does a path outside the library.
    const auto gone = getLegacyFormulaFolder (FormulaKind::Waveform, maker).getChildFile ("gone.qsFormula");
    EXPECT_EQ (resolveFormulaFile (gone.getFullPathName(), maker), gone.getFullPathName());
    EXPECT_EQ (resolveFormulaFile ("/elsewhere/x.txt", maker), "/elsewhere/x.txt");
}

TEST (FormulaLibrary, KnobCommentsAreReadFromWholeCommentLines)
{
    struct Case
    {
        const char* text;
        int knob;
        bool found;
        float value;
    };
    // Values are limited to 1, so 1.7 gives 1, and text that is no number gives 0 but still counts
    // as found. A space before the equals sign hides the entry. The word "knobs" may have any
    // case, the letter may not. Of two entries for a knob in one line the first wins, and a line
    // without the wanted knob lets the search go on.
    const Case cases[] = {
        {"// knobs: a=1.7\nx", 0, true, 1.0f},
        {"// knobs: a = 0.3\nx", 0, false, -5.0f},
        {"//KNOBS: b=0.2\nx", 1, true, 0.2f},
        {"// knobs a=0.3\nx", 0, false, -5.0f},
        {"// knobs: a=x\nx", 0, true, 0.0f},
        {"x // knobs: a=0.3", 0, false, -5.0f},
        {"// knobs: b=0.1\n// knobs: a=0.4", 0, true, 0.4f},
        {"// knobs: a=0.3,c=0.6", 2, true, 0.6f},
        {"// knobs: A=0.3", 0, false, -5.0f},
        {"// knobs: a=0.5 a=0.9", 0, true, 0.5f},
    };
    for (const auto& c : cases)
    {
        // -5 lies outside the knob range, so it shows that a failed search leaves the caller's
        // value alone.
        float value = -5.0f;
        EXPECT_EQ (readKnobDefault (c.text, c.knob, value), c.found) << c.text;
        EXPECT_FLOAT_EQ (value, c.value) << c.text;
    }

    EXPECT_EQ (parseKnobNames ("// names: A=drv\nx", 0), "");
    EXPECT_EQ (parseKnobNames ("// names: a=drv, b=bias\nx", 0), "drv");
    EXPECT_EQ (parseKnobNames ("// names: a=drv, b=bias\nx", 1), "bias");
}

TEST (FormulaLibrary, KnobNamesFallBackToTheReadyMadeLabelsAndLetters)
{
    auto joined = [] (const KnobNames& n)
    { return n.labels[0] + "," + n.labels[1] + "," + n.labels[2] + "," + n.labels[3]; };

    // This formula is recognised as a ready-made one, which supplies "drv" for its first knob.
    // Spacing and comment lines do not affect the match, but tanh(x*a*3) is a different formula
    // and gets plain letters.
    EXPECT_EQ (joined (readKnobNames ("tanh(x*(1 + 19*a))")), "drv,b,c,d");
    EXPECT_EQ (joined (readKnobNames ("// my copy\r\ntanh( x * (1+19*a) )")), "drv,b,c,d");
    EXPECT_EQ (joined (readKnobNames ("tanh(x*a*3)")), "a,b,c,d");
    // A names comment replaces the ready-made labels altogether: the first knob shows its letter
    // again instead of "drv".
    EXPECT_EQ (joined (readKnobNames ("// names: c=tone\ntanh(x*(1 + 19*a))")), "a,b,tone,d");

    // Whole comment lines and all white space are removed, but a comment behind code stays in the
    // body, so adding one makes the text differ from a ready-made formula.
    EXPECT_EQ (getFormulaBody ("// c\n  // d\r\n sin( x )\n\t+ 1 // tail\n"), "sin(x)+1//tail");
}

TEST (FormulaLibrary, KnobCommentNamesTheKnobsTheFormulaReads)
{
    CompiledFormula program;
    program.clear();
    ASSERT_TRUE (checkFormula ("x * a + c", program).ok);
    // b and d are left out although they have values, because the formula does not read them.
    EXPECT_EQ (writeKnobComment (program, 0.5f, 0.3f, 1.0f, 0.0f), "// knobs: a=0.5 c=1");
    ASSERT_TRUE (checkFormula ("a + b + c + d", program).ok);
    // Values are rounded to four decimals without trailing zeros: 0.123456 becomes 0.1235. A knob
    // at 0 is still written if the formula reads it.
    EXPECT_EQ (writeKnobComment (program, 0.25f, 0.0f, 0.123456f, 0.1f),
               "// knobs: a=0.25 b=0 c=0.1235 d=0.1");
    ASSERT_TRUE (checkFormula ("x", program).ok);
    EXPECT_EQ (writeKnobComment (program, 0.5f, 0.5f, 0.5f, 0.5f), "");
}

TEST (FormulaLibrary, RenameListKeepsOrderAndDropsChangesAcrossKinds)
{
    // Comment lines are skipped even when they contain an arrow, and so are blank lines and lines
    // without one. Three entries remain; the move from Shaper to Waveform is still among them,
    // since parsing does not compare the kinds.
    const auto all = parseRenameList ("// header -> ignored\r\n\r\n"
                                      "Modulation/8th gate.qsFormula -> Modulation/gate 8ths.qsFormula\r\n"
                                      "no arrow here\r\n"
                                      "  Shaper/soft clip.qsFormula   ->   Shaper/clip soft.qsFormula  \r\n"
                                      "Shaper/x.qsFormula -> Waveform/x.qsFormula\r\n");
    ASSERT_EQ (all.size(), 3u);
    // Selection drops the entry whose kind changes, for its old kind as well as for its new one,
    // and strips the folder from the names.
    const auto shaper = selectRenamesOfKind (all, FormulaKind::Shaper);
    ASSERT_EQ (shaper.size(), 1u);
    EXPECT_EQ (shaper[0].oldName, "soft clip.qsFormula");
    EXPECT_EQ (shaper[0].newName, "clip soft.qsFormula");
    EXPECT_EQ (selectRenamesOfKind (all, FormulaKind::Modulation)[0].newName, "gate 8ths.qsFormula");
    EXPECT_TRUE (selectRenamesOfKind (all, FormulaKind::Waveform).empty());
}
