// What a careless user leaves where the program reads a file of its own: a link to a device, a pipe,
// a folder, a damaged or a far too large file. Each reader refuses it by its kind before anything
// opens it; a read stuck on a pipe fails the test instead of hanging it (POSIX systems).
#include "formula/FormulaLibrary.h"
#include "formula/ReadyMadeFormulas.h"
#include "gui/art/FlowSettingsFile.h"
#include "gui/editor/PresetNavigator.h"
#include "gui/editor/RandomizableStateFiles.h"
#include "gui/foundation/Theme.h"
#include "gui/modulation/ModulatorWindowRules.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/MidiLearn.h"
#include "state/SettingsManager.h"
#include "support/BareProcessor.h"
#include "support/ProgramRunner.h"
#include "support/ScriptedDialogs.h"
#include "support/SpecialFiles.h"
#include "support/WavFiles.h"
#include "support/XmlFramings.h"
#include "test_audio/TestAudioPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#if !defined(_WIN32)
#include <sys/stat.h>

namespace
{
using qs::test::SpecialFile;

// A guard against a read stuck on a pipe, not a measure of speed.
constexpr int inTime = 30000;

// The kind of what is at the path, links not followed, so that a test sees the user's link or
// pipe still there.
std::string kindAt (const juce::File& file)
{
    struct stat info
    {
    };
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "nothing";
    if (S_ISLNK (info.st_mode))
        return "link";
    if (S_ISFIFO (info.st_mode))
        return "pipe";
    if (S_ISDIR (info.st_mode))
        return "folder";
    return S_ISREG (info.st_mode) ? "file" : "other";
}

std::vector<juce::File> pipesOf (const juce::File& file)
{
    return {file};
}

// A file of that many zero bytes, made without writing them.
bool makeLargeFile (const juce::File& file, juce::int64 bytes)
{
    if (!file.create().wasOk())
        return false;
    std::error_code error;
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t)bytes, error);
    return !error;
}

bool writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // The framework deletes a file it is to replace with no bytes.
    return bytes.isEmpty() ? file.create().wasOk() : file.replaceWithData (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock textBytes (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

qs::test::ProgramResult runIn (const juce::File& home, const juce::File& work,
                               std::vector<std::string> arguments, bool interrupt = false)
{
    qs::test::ProgramRun r;
    r.arguments = std::move (arguments);
    r.home = home.getFullPathName().toStdString();
    r.workingDirectory = work.getFullPathName().toStdString();
    r.interruptOnceHandled = interrupt;
    r.timeoutMs = 120000; // a pipe opened by the program would hold it here
    return qs::test::runProgram (r);
}
} // namespace

TEST (UserFilesSpecialFiles, APresetOnTheCommandLineThatIsNoFileOrNoPresetIsRefusedWithItsReason)
{
    qs::test::ScratchFolder folder;
    const auto home = folder.file ("home");
    home.createDirectory();

    juce::MemoryBlock preset;
    juce::String root;
    {
        QsEffectAudioProcessor processor;
        ASSERT_TRUE (processor.savePresetData (preset));
        root = processor.parameters.state.getType().toString();
    }
    ASSERT_GT (preset.getSize(), 100u);
    const auto announced = juce::ByteOrder::littleEndianInt (static_cast<const char*> (preset.getData()) + 4);
    const auto half = preset.getSize() / 2;

    struct Case
    {
        std::string what;
        std::function<bool (const juce::File&)> make;
        bool readable; // the bytes reach the preset reader, which refuses them
        std::string reason;
    };
    std::vector<Case> cases;
    for (const auto& special : qs::test::specialFileCases())
        cases.push_back ({special.name,
                          [kind = special.kind] (const juce::File& f)
                          { return qs::test::makeSpecialFile (f, kind); },
                          false, special.reason});
    const auto bytes = [] (juce::MemoryBlock block)
    { return [block] (const juce::File& f) { return writeBytes (f, block); }; };
    std::string nested;
    for (int i = 0; i < 600; ++i)
        nested += "<a>";
    for (int i = 0; i < 600; ++i)
        nested += "</a>";
    const std::vector<Case> damaged = {
        {"a missing file", [] (const juce::File&) { return true; }, false, "it does not exist"},
        {"64 MB and one byte", [] (const juce::File& f) { return makeLargeFile (f, 64 * 1024 * 1024 + 1); },
         false, "it has 67108865 bytes, more than 67108864"},
        {"an empty file", bytes ({}), true, "it is empty"},
        {"text", bytes (textBytes ("hello, world")), true, "it begins with neither \"VC2!\" nor \"QSZ1\""},
        {"a framing header cut short", bytes (textBytes ("VC2!\x10")), true, "its header is cut short"},
        {"a framing announcing no text", bytes (textBytes (std::string ("VC2!\0\0\0\0<a/>", 12))), true,
         "its header announces 0 bytes of XML"},
        {"half a preset", bytes (juce::MemoryBlock (preset.getData(), half)), true,
         "its XML is cut short: the header announces " + std::to_string (announced) +
             " bytes, the file holds " + std::to_string (half - 8)},
        {"XML that is not well-formed", bytes (qs::test::framingOfText ("<a><b></a>")), true,
         "its XML is not well-formed"},
        {"XML nested 600 levels deep", bytes (qs::test::framingOfText (nested)), true,
         "its XML is nested deeper than 512 levels"},
        {"another root element", bytes (qs::test::framingOfText ("<Other a=\"1\"/>")), true,
         "its root element is <Other>, not <" + root.toStdString() + ">"},
        {"an envelope cut short", bytes (textBytes ("QSZ1ab")), true, "its compressed envelope is cut short"},
        {"a damaged envelope",
         bytes (textBytes (std::string ("QSZ1\x20\0\0\0\x01\0\0\0not a zlib stream at all", 36))), true,
         "its compressed envelope is damaged"},
    };
    cases.insert (cases.end(), damaged.begin(), damaged.end());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const auto work = folder.file ("work" + juce::String ((int)i));
        work.createDirectory();
        const auto file = work.getChildFile ("p.tormivex2preset");
        ASSERT_TRUE (c.make (file)) << c.what;
        const auto path = file.getFullPathName().toStdString();

        const auto result =
            runIn (home, work, {"--cli", "render", "--preset", path, "--seconds", "0.01", "--out", "x.wav"});
        EXPECT_EQ (result.exitCode, 1) << c.what << ": " << result.err;
        const auto expected = c.readable
                                  ? "error: " + path + " is not a preset of tormivex2: " + c.reason + "\n"
                                  : "error: cannot read the preset " + path + ": " + c.reason + "\n";
        EXPECT_EQ (result.err, expected) << c.what;
        EXPECT_FALSE (work.getChildFile ("x.wav").exists()) << c.what;
    }
}

// The files of the settings folder and the formula lists, all of one kind at once: the command line
// and the window program start with their defaults and leave the user's links and pipes in place.
TEST (UserFilesSpecialFiles, TheProgramStartsPastSettingsThemeMidiLearnAndFormulaListsThatAreNoFiles)
{
    for (const bool olderNames : {false, true})
        for (const auto& special : qs::test::specialFileCases())
        {
            const auto what = std::string (special.name) + (olderNames ? ", older names" : "");
            qs::test::ScratchFolder folder;
            const auto home = folder.file ("home");
            const auto maker = home.getChildFile (".config/quelbrin sposkel");
            const auto settings = maker.getChildFile ("tormivex2");
            ASSERT_TRUE (settings.createDirectory().wasOk());
            std::vector<juce::File> files;
            const char* names[] = {"settings.json", "theme.thm", "midi_learn.xml"};
            const char* olderNamesOf[] = {"tormivex2_settings.json", "tormivex2.thm",
                                          "tormivex2_midi_learn.xml"};
            for (int i = 0; i < 3; ++i)
                files.push_back (olderNames ? maker.getChildFile (olderNamesOf[i])
                                            : settings.getChildFile (names[i]));
            for (const auto* kind : {"Waveform", "Shaper", "Modulation"})
            {
                const auto formulas = maker.getChildFile ("Formulas").getChildFile (kind);
                ASSERT_TRUE (formulas.createDirectory().wasOk());
                files.push_back (formulas.getChildFile (".written-formulas"));
            }
            for (const auto& file : files)
                ASSERT_TRUE (qs::test::makeSpecialFile (file, special.kind))
                    << what << ": " << file.getFullPathName();
            std::vector<std::string> kinds;
            for (const auto& file : files)
                kinds.push_back (kindAt (file));

            const auto info = runIn (home, folder.get(), {"--cli", "info"});
            EXPECT_EQ (info.exitCode, 0) << what << ", --cli info: " << info.err;
            const auto standalone = runIn (home, folder.get(), {}, true);
            EXPECT_EQ (standalone.exitCode, 0) << what << ", the standalone: " << standalone.err;

            for (size_t i = 0; i < files.size(); ++i)
            {
                // An older name is moved to its new one as it is; a folder is no file to move.
                const auto moved = i < 3 && olderNames && special.kind != SpecialFile::folder;
                const auto now = moved ? settings.getChildFile (names[i]) : files[i];
                EXPECT_EQ (kindAt (now), kinds[i]) << what << ": " << now.getFullPathName();
                EXPECT_FALSE (now.getSiblingFile (now.getFileName() + ".bad").exists()) << what;
            }
            // A list that cannot be read may name formulas the user deleted: none is written. A
            // folder in its place is no list at all, and every ready-made formula is written.
            for (const auto* kind : {"Waveform", "Shaper", "Modulation"})
            {
                const auto written = maker.getChildFile ("Formulas")
                                         .getChildFile (kind)
                                         .getNumberOfChildFiles (juce::File::findFiles, "*.qsFormula");
                if (special.kind == SpecialFile::folder)
                    EXPECT_GT (written, 50) << what << ", " << kind;
                else
                    EXPECT_EQ (written, 0) << what << ", " << kind;
            }
        }
}

// Each reader of the program's own files, given each kind in turn in its own process: it returns at
// once with nothing read, and the user's link or pipe stays.
TEST (UserFilesSpecialFiles, EveryReaderRefusesDevicesPipesAndFoldersBeforeOpeningThem)
{
    struct Reader
    {
        const char* name;
        const char* fileName;
        // Reads the file as the program does; false when it took something from it.
        std::function<bool (const juce::File&, const qs::test::SpecialFileCase&)> refuses;
    };
    // Made here, on the message thread; the readers run on a thread of their own.
    qs::test::BareProcessor bare;
    qs::MidiLearn learner (bare);
    qs::TestAudioPlayer player;
    QsEffectAudioProcessor processor;
    qs::gui::RandomizableStateFiles randomizable (processor);

    const std::vector<Reader> readers = {
        {"settings", "settings.json",
         [] (const juce::File& file, const qs::test::SpecialFileCase&)
         {
             qs::SettingsManager settings (file);
             return settings.getLastPresetDirectory().isEmpty();
         }},
        {"MIDI learn", "midi_learn.xml",
         [&learner] (const juce::File&, const qs::test::SpecialFileCase&)
         {
             learner.loadMappings();
             return learner.getControllerFor ("anything") == -1;
         }},
        {"theme", "t.thm",
         [] (const juce::File& file, const qs::test::SpecialFileCase& special)
         {
             qs::gui::Theme theme;
             const auto loaded = theme.loadFromFile (file);
             EXPECT_EQ (loaded.getErrorMessage(), special.reason);
             return loaded.failed() && theme.currentThemeFile == juce::File();
         }},
        {"formula list", ".written-formulas",
         [] (const juce::File& file, const qs::test::SpecialFileCase& special)
         {
             juce::Result problem = juce::Result::ok();
             const auto lines = qs::dsp::mathformula::readWrittenFormulasMarker (file, &problem);
             EXPECT_EQ (problem.getErrorMessage(), special.reason);
             return lines.isEmpty() && problem.failed();
         }},
        {"formula", "f.qsFormula",
         [] (const juce::File& file, const qs::test::SpecialFileCase&)
         {
             return qs::readFormulaFile (file).isEmpty() &&
                    !qs::gui::modulator::readFormulaFileText (file).has_value();
         }},
        {"flow settings", "a.qsFlow",
         [] (const juce::File& file, const qs::test::SpecialFileCase& special)
         {
             qs::gui::ArtSettings settings;
             qs::gui::ArtModeSet modes;
             const auto result = qs::gui::readFlowSettingsFile (file, settings, modes);
             // A folder is no file of that name at all.
             if (special.kind != SpecialFile::folder)
             {
                 EXPECT_EQ (result.getErrorMessage(), "The flow settings file " + file.getFullPathName() +
                                                          " cannot be read: " + special.reason + ".");
             }
             return result.failed();
         }},
        {"preset of the editor's header", "p.tormivex2preset",
         [] (const juce::File& file, const qs::test::SpecialFileCase& special)
         {
             qs::test::ScriptedDialogs dialogs;
             qs::gui::PresetNavigator navigator;
             bool loaded = false;
             navigator.loadState = [&loaded] (const juce::MemoryBlock&) { return loaded = true; };
             const auto refused = !navigator.loadFile (file) && !loaded;
             // A folder is no preset file at all: nothing is said.
             const auto alerts = special.kind == SpecialFile::folder ? 0u : 1u;
             EXPECT_EQ (dialogs.alerts.size(), alerts);
             if (alerts == 1u && !dialogs.alerts.empty())
             {
                 EXPECT_EQ (dialogs.alerts.front().request.message,
                            "Could not read p.tormivex2preset: " + juce::String (special.reason) + ".");
             }
             return refused;
         }},
        {"test player's sound", "s.wav",
         [&player] (const juce::File& file, const qs::test::SpecialFileCase&)
         {
             player.loadFile (file);
             return player.getCurrentFile() == juce::File() && player.getTotalSamples() == 0;
         }},
        {"randomizable state", "r.tormivex2rnd",
         [&randomizable] (const juce::File& file, const qs::test::SpecialFileCase&)
         {
             qs::test::ScriptedDialogs dialogs;
             const auto refused = !randomizable.loadFrom (file);
             EXPECT_EQ (dialogs.alerts.size(), 1u);
             if (!dialogs.alerts.empty())
             {
                 EXPECT_EQ (dialogs.alerts.front().request.message,
                            "Could not read randomizable state file.");
             }
             return refused;
         }},
    };

    for (const auto& reader : readers)
        for (const auto& special : qs::test::specialFileCases())
        {
            const auto what = std::string (reader.name) + ", " + special.name;
            qs::test::ScratchFolder folder;
            const auto file = reader.name == std::string ("MIDI learn") ? qs::MidiLearn::getMappingFile()
                                                                        : folder.file (reader.fileName);
            file.deleteRecursively();
            ASSERT_TRUE (qs::test::makeSpecialFile (file, special.kind)) << what;
            const auto kind = kindAt (file);
            bool refused = false;
            EXPECT_TRUE (qs::test::finishesWithin (
                inTime, [&] { refused = reader.refuses (file, special); }, pipesOf (file)))
                << what;
            EXPECT_TRUE (refused) << what;
            EXPECT_EQ (kindAt (file), kind) << what;
            EXPECT_FALSE (file.getSiblingFile (file.getFileName() + ".bad").exists()) << what;
            file.deleteRecursively();
            juce::File (file.getFullPathName() + ".fifo").deleteFile();
        }
}

// A list of the formulas written that a user (or a runaway tool) made huge is read in one pass: one
// of 16 MB, none of whose names is a ready-made one, is read and written back whole with the
// ready-made names added, in time (a copy of the whole text per line would take many minutes); one
// beyond the bound is left alone.
TEST (UserFilesSpecialFiles, AHugeListOfWrittenFormulasIsReadInOnePassAndOneTooLargeIsLeftAlone)
{
    using namespace qs::dsp::mathformula;
    qs::test::ScratchFolder folder;
    const auto formulas = folder.file ("formulas");
    const auto marker = formulas.getChildFile (".written-formulas");
    ASSERT_TRUE (formulas.createDirectory().wasOk());
    const juce::StringArray names = {"one.qsFormula", "two.qsFormula"};
    const ReadyMadeReader reader = [] (int) { return juce::String ("x"); };

    constexpr int lines = 16 * 1024 * 1024 / 32;
    {
        juce::FileOutputStream out (marker);
        ASSERT_TRUE (out.openedOk());
        for (int i = 0; i < lines; ++i)
            out << juce::String (i).paddedLeft ('0', 7) << " user formula.qsFormula\r\n"; // 32 bytes a line
    }
    ASSERT_EQ (marker.getSize(), (juce::int64)lines * 32);

    EXPECT_TRUE (qs::test::finishesWithin (
        inTime, [&] { writeReadyMadeFormulas (formulas, names, reader, {}, {}); }, {}));
    const auto written = readWrittenFormulasMarker (marker);
    ASSERT_EQ (written.size(), lines + 2);
    EXPECT_EQ (written[0], "0000000 user formula.qsFormula");
    EXPECT_EQ (written[lines - 1], juce::String (lines - 1).paddedLeft ('0', 7) + " user formula.qsFormula");
    EXPECT_EQ (written[lines], "one.qsFormula");
    EXPECT_TRUE (formulas.getChildFile ("two.qsFormula").existsAsFile());

    // Beyond the bound: nothing is written, the list stays as it is.
    formulas.getChildFile ("one.qsFormula").deleteFile();
    formulas.getChildFile ("two.qsFormula").deleteFile();
    ASSERT_TRUE (marker.deleteFile());
    ASSERT_TRUE (makeLargeFile (marker, largestWrittenFormulasMarker + 1));
    juce::Result problem = juce::Result::ok();
    EXPECT_TRUE (readWrittenFormulasMarker (marker, &problem).isEmpty());
    EXPECT_EQ (problem.getErrorMessage(), "it has 33554433 bytes, more than 33554432");
    writeReadyMadeFormulas (formulas, names, reader, {}, {});
    EXPECT_EQ (marker.getSize(), largestWrittenFormulasMarker + 1);
    EXPECT_FALSE (formulas.getChildFile ("one.qsFormula").exists());
}
#endif
