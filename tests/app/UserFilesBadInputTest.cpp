#include "formula/FormulaLibrary.h"
#include "gui/art/FlowSettingsFile.h"
#include "gui/foundation/Theme.h"
#include "gui/modulation/ModulatorWindowRules.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/EffectPreset.h"
#include "support/ProgramRunner.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <functional>

// Every file the program reads, given 100000 levels of nesting in its own form and 100 MB: the
// program starts, or the command fails naming the file; nothing crashes and the user's bytes stay
// (in place, or kept beside as "<name>.bad"). Linux: the runs get a home folder of their own.
#if !defined(_WIN32)
namespace
{
constexpr int deepLevels = 100000;
constexpr juce::int64 hugeBytes = 100 * 1024 * 1024;

enum class Form
{
    json,
    xml,
    framedXml, // the binary XML framing of presets and modulation presets
    text,
    binary, // audio and MIDI: nesting means nothing there, the bytes are no such file
};

// A fixture: a start, a filler byte repeated, an end; written without building it in memory.
struct Fixture
{
    std::string head;
    char filler = ' ';
    juce::int64 fillerBytes = 0;
    std::string tail;

    juce::int64 size() const { return (juce::int64) (head.size() + tail.size()) + fillerBytes; }
};

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    text.reserve (piece.size() * (size_t)times);
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string framed (const std::string& text, juce::int64 extra = 0)
{
    const auto length = (juce::uint32) ((juce::int64)text.size() + extra);
    std::string head ("VC2!");
    for (int i = 0; i < 4; ++i)
        head += (char)((length >> (8 * i)) & 0xff);
    return head;
}

Fixture deepFixture (Form form)
{
    const auto xml = repeated ("<a>", deepLevels) + repeated ("</a>", deepLevels);
    switch (form)
    {
    case Form::json:
        return {repeated ("{\"a\":", deepLevels), ' ', 0, std::string ((size_t)deepLevels, '}')};
    case Form::xml:
    case Form::binary:
        return {xml, ' ', 0, {}};
    case Form::framedXml:
        return {framed (xml) + xml, ' ', 0, std::string (1, '\0')};
    case Form::text:
        return {std::string ((size_t)deepLevels, '(') + "1", ' ', 0, std::string ((size_t)deepLevels, ')')};
    }
    return {};
}

// Well-formed where the form allows, so that only the size stands in the way.
Fixture hugeFixture (Form form)
{
    // A properties file of one value; to the other readers, a document of the wrong kind.
    const std::string xmlHead = "<PROPERTIES><VALUE name=\"x\" val=\"", xmlTail = "\"/></PROPERTIES>";
    switch (form)
    {
    case Form::json:
        return {"{\"x\": \"", 'x', hugeBytes, "\"}"};
    case Form::xml:
        return {xmlHead, 'x', hugeBytes, xmlTail};
    case Form::framedXml:
    {
        const auto text = xmlHead + xmlTail;
        return {framed (text, hugeBytes) + xmlHead, 'x', hugeBytes, xmlTail + std::string (1, '\0')};
    }
    case Form::text:
        return {{}, 'x', hugeBytes, {}};
    case Form::binary:
        return {{}, '\0', hugeBytes, {}};
    }
    return {};
}

bool writeFixture (const juce::File& file, const Fixture& fixture)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !out.write (fixture.head.data(), fixture.head.size()))
        return false;
    const std::string block (1 << 20, fixture.filler);
    for (juce::int64 left = fixture.fillerBytes; left > 0; left -= (juce::int64)block.size())
        if (!out.write (block.data(), (size_t)std::min<juce::int64> (left, (juce::int64)block.size())))
            return false;
    if (!out.write (fixture.tail.data(), fixture.tail.size()))
        return false;
    out.flush();
    return out.getStatus().wasOk();
}

// FNV-1a over a file's bytes, read in pieces; 0 for a missing file.
juce::uint64 digestOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return 0;
    juce::uint64 hash = 14695981039346656037ull;
    std::vector<char> block (1 << 20);
    for (int got; (got = in.read (block.data(), (int)block.size())) > 0;)
        for (int i = 0; i < got; ++i)
            hash = (hash ^ (juce::uint8)block[(size_t)i]) * 1099511628211ull;
    return hash;
}

// A fresh home folder and a working folder for one reader and one fixture.
struct Place
{
    qs::test::ScratchFolder scratch;
    juce::File home = scratch.file ("home");
    juce::File work = scratch.file ("work");
    Place()
    {
        home.createDirectory();
        work.createDirectory();
    }
    juce::File settingsFolder() const { return home.getChildFile (".config/quelbrin sposkel/tormivex2"); }
};

qs::test::ProgramResult run (const Place& place, std::vector<std::string> arguments, bool interrupt = false)
{
    qs::test::ProgramRun r;
    r.interruptOnceHandled = interrupt;
    r.arguments = std::move (arguments);
    r.home = place.home.getFullPathName().toStdString();
    r.workingDirectory = place.work.getFullPathName().toStdString();
    r.timeoutMs = 120000; // a guard against a hang, not a measure of speed
    return qs::test::runProgram (r);
}

// The window program without a display runs its holder until it is stopped: an interrupt, acted on
// once its start is done, ends it as a user's quit does, through the save at its end.
void expectTheStandaloneStarts (const Place& place, const std::string& what)
{
    const auto result = run (place, {}, true);
    EXPECT_EQ (result.exitCode, 0) << what << ": " << result.err;
}

void expectInfoStarts (const Place& place, const std::string& what)
{
    const auto result = run (place, {"--cli", "info"});
    EXPECT_EQ (result.exitCode, 0) << what << ": " << result.err;
}

void expectRenderFailsNaming (const Place& place, const juce::File& file, std::vector<std::string> arguments,
                              const std::string& what)
{
    arguments.insert (arguments.begin(), "--cli");
    const auto result = run (place, arguments);
    EXPECT_EQ (result.exitCode, 1) << what << ": " << result.err;
    EXPECT_NE (result.err.find (file.getFullPathName().toStdString()), std::string::npos)
        << what << ": " << result.err;
    EXPECT_FALSE (place.work.getChildFile ("x.wav").exists()) << what;
}

struct Reader
{
    const char* name;
    Form form;
    // Where the fixture goes in a place.
    std::function<juce::File (const Place&)> file;
    // Reads it as the program does and checks the outcome.
    std::function<void (const Place&, const juce::File&, const std::string& what)> read;
    // The framework saves a file it could read in its own layout: its value must stay, not its bytes.
    bool rewritesWhatItReads = false;
};
} // namespace

TEST (UserFilesBadInput, EveryReaderTakesDeepNestingAndAHundredMegabytesWithoutACrash)
{
    const auto inSettings = [] (const char* name)
    { return [name] (const Place& place) { return place.settingsFolder().getChildFile (name); }; };
    const auto inWork = [] (const char* name)
    { return [name] (const Place& place) { return place.work.getChildFile (name); }; };
    const auto startsBothWays = [] (const Place& place, const juce::File&, const std::string& what)
    {
        expectInfoStarts (place, what + ", --cli info");
        expectTheStandaloneStarts (place, what + ", the standalone");
    };

    const std::vector<Reader> readers = {
        {"settings", Form::json, inSettings ("settings.json"), startsBothWays},
        {"theme", Form::json, inSettings ("theme.thm"), startsBothWays},
        {"MIDI learn", Form::xml, inSettings ("midi_learn.xml"), startsBothWays},
        {"the standalone's properties", Form::xml,
         [] (const Place& place) { return place.home.getChildFile (".tormivex2/tormivex2.settings"); },
         [] (const Place& place, const juce::File&, const std::string& what)
         { expectTheStandaloneStarts (place, what); },
         true},
        {"preset", Form::framedXml, inWork ("p.tormivex2preset"),
         [] (const Place& place, const juce::File& file, const std::string& what)
         {
             expectRenderFailsNaming (place, file,
                                      {"render", "--preset", file.getFullPathName().toStdString(),
                                       "--seconds", "0.01", "--out", "x.wav"},
                                      what);
         }},
        {"audio input", Form::binary, inWork ("in.wav"),
         [] (const Place& place, const juce::File& file, const std::string& what) {
             expectRenderFailsNaming (place, file, {"render", "--in", "in.wav", "--out", "x.wav"}, what);
         }},
        {"MIDI input", Form::binary, inWork ("in.mid"),
         [] (const Place& place, const juce::File& file, const std::string& what) {
             expectRenderFailsNaming (place, file, {"render", "--midi", "in.mid", "--out", "x.wav"}, what);
         }},
        {"impulse response", Form::binary, inWork ("ir.wav"),
         [] (const Place& place, const juce::File& file, const std::string& what)
         {
             // Named by a preset written while it was a good file.
             juce::MemoryBlock original;
             ASSERT_TRUE (file.loadFileAsData (original));
             juce::AudioBuffer<float> impulse (1, 1);
             impulse.setSample (0, 0, 1.0f);
             ASSERT_TRUE (qs::test::writeWav (file, impulse, 48000.0, 24));
             juce::MemoryBlock preset;
             {
                 QsEffectAudioProcessor processor;
                 ASSERT_TRUE (processor.dspChain.irLoader.loadIrFile (file.getFullPathName()).wasOk());
                 ASSERT_TRUE (processor.savePresetData (preset));
             }
             const auto presetFile = place.work.getChildFile ("ir.tormivex2preset");
             ASSERT_TRUE (presetFile.replaceWithData (preset.getData(), preset.getSize()));
             ASSERT_TRUE (file.replaceWithData (original.getData(), original.getSize()));

             const auto result =
                 run (place, {"--cli", "render", "--preset", presetFile.getFullPathName().toStdString(),
                              "--seconds", "0.01", "--out", "x.wav"});
             EXPECT_EQ (result.exitCode, 0) << what << ": " << result.err;
             EXPECT_EQ (
                 result.err.rfind ("warning: the preset " + presetFile.getFullPathName().toStdString(), 0),
                 0u)
                 << what << ": " << result.err;
             EXPECT_NE (result.err.find ("\"ir.wav\""), std::string::npos) << what << ": " << result.err;
         }},
        {"effect preset", Form::xml, inWork ("e.qsEffect"),
         [] (const Place&, const juce::File& file, const std::string& what)
         { EXPECT_FALSE (qs::core::readEffectPresetFile (file).has_value()) << what; }},
        {"modulation preset", Form::framedXml, inWork ("m.qsModulation"),
         [] (const Place&, const juce::File& file, const std::string& what)
         { EXPECT_FALSE (qs::gui::modulator::readPresetFile (file).has_value()) << what; }},
        {"formula", Form::text, inWork ("f.qsFormula"),
         [] (const Place&, const juce::File& file, const std::string& what)
         {
             EXPECT_EQ (qs::readFormulaFile (file), "") << what;
             EXPECT_FALSE (qs::gui::modulator::readFormulaFileText (file).has_value()) << what;
         }},
        {"flow settings", Form::json, inWork ("a.qsFlow"),
         [] (const Place&, const juce::File& file, const std::string& what)
         {
             qs::gui::ArtSettings settings;
             qs::gui::ArtModeSet modes;
             const auto result = qs::gui::readFlowSettingsFile (file, settings, modes);
             EXPECT_TRUE (result.failed()) << what;
             EXPECT_TRUE (result.getErrorMessage().contains (file.getFileName())) << what;
         }},
        {"theme chosen in the editor", Form::json, inWork ("t.thm"),
         [] (const Place&, const juce::File& file, const std::string& what)
         {
             qs::gui::Theme theme;
             EXPECT_FALSE (theme.loadFromFile (file)) << what;
         }},
    };

    for (const auto& reader : readers)
        for (const bool huge : {false, true})
        {
            const auto what = std::string (reader.name) + (huge ? ", 100 MB" : ", 100000 levels");
            Place place;
            const auto file = reader.file (place);
            const auto fixture = huge ? hugeFixture (reader.form) : deepFixture (reader.form);
            ASSERT_TRUE (writeFixture (file, fixture)) << what;
            const auto digest = digestOf (file);

            reader.read (place, file, what);

            // The user's bytes survive: where they were, or kept beside.
            const auto kept = file.getSiblingFile (file.getFileName() + ".bad");
            const auto survives = (file.existsAsFile() && digestOf (file) == digest) ||
                                  (kept.existsAsFile() && digestOf (kept) == digest);
            const auto valueStays = reader.rewritesWhatItReads && huge && file.getSize() > hugeBytes;
            EXPECT_TRUE (survives || valueStays) << what;
        }
}
#endif
