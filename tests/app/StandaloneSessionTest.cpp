// The standalone program's properties file and the saved session in it, as a careless user leaves them.
#include "app/StandaloneProperties.h"
#include "core/BinaryXml.h"
#include "core/BoundedRead.h"
#include "core/SizedBase64.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/StateEnvelope.h"
#include "support/AudioHeaders.h"
#include "support/MessageLoop.h"
#include "support/ProgramRunner.h"
#include "support/ScriptedDialogs.h"
#include "support/SpecialFiles.h"
#include "support/WavFiles.h"
#include "support/XmlFramings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// The state comes from a fresh processor, so it holds the defaults plus whatever change sets. An
// empty function is allowed and is tested first, since calling one would throw.
juce::MemoryBlock savedState (const std::function<void (QsEffectAudioProcessor&)>& change = {})
{
    QsEffectAudioProcessor processor;
    if (change)
        change (processor);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

#if !defined(_WIN32)
const char* const header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The session is put into the attribute without escaping. That works for base64 and for the
// damaged texts used here, such as "-1.ABCD", but a session holding quotes, & or < would break the
// XML around it. The windowX value gives the file something besides the session.
std::string propertiesWithSession (const juce::String& session)
{
    return std::string (header) +
           "<PROPERTIES><VALUE name=\"windowX\" val=\"40\"/><VALUE name=\"filterState\" val=\"" +
           session.toStdString() + "\"/></PROPERTIES>\n";
}

// A file's bytes, empty when there is none. Strings, not memory blocks: two empty blocks
// compare through memcmp on null pointers.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.isEmpty() ? std::string()
                           : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

bool contains (const std::string& text, const juce::String& part)
{
    return text.find (part.toStdString()) != std::string::npos;
}

// A home of its own for the window program, which runs without a display until it is interrupted
// as a user quits it, and then saves its properties.
struct Home
{
    // The order of these members matters: each path is built from the one above it, and the
    // scratch folder, being first, is destroyed last.
    qs::test::ScratchFolder scratch;
    juce::File home = scratch.file ("home");
    juce::File properties = home.getChildFile (".tormivex2/tormivex2.settings");
    juce::File kept = properties.getSiblingFile ("tormivex2.settings.bad");

    // Tests put a file, a folder or a link at the properties path right after this, and that needs
    // the parent folder to exist.
    Home() { properties.getParentDirectory().createDirectory(); }

    qs::test::ProgramResult runTheStandalone() const
    {
        qs::test::ProgramRun run;
        run.interruptOnceHandled = true;
        // The home lies in the scratch folder, so a second run on the same Home finds the settings
        // the first one saved there, and another Home does not.
        run.home = home.getFullPathName().toStdString();
        run.workingDirectory = scratch.get().getFullPathName().toStdString();
        run.timeoutMs = 120000; // a guard against a hang, not a measure of speed
        return qs::test::runProgram (run);
    }
};
#endif
} // namespace

TEST (SizedBase64, TheAnnouncedSizeMustFitTheText)
{
    // A sized base64 text is the byte count in decimal, a dot, and then characters that carry six
    // bits each. The count is what a decoder allocates, so it has to be checked against the
    // characters before it is used.
    const auto good = juce::MemoryBlock ("sized", 5).toBase64Encoding();
    struct Case
    {
        juce::String text;
        bool within;
    };
    // Four characters carry 4 x 6 = 24 bits, so "3.ABCD" fits exactly and "4.ABCD" announces one
    // byte too many. The large counts sit at the limits of 32-bit integers, where a careless
    // conversion turns negative, and the longest one does not fit 64 bits either. A sign or a
    // space before the count is refused, as is a count that is absent.
    const std::vector<Case> cases = {
        {good, true},
        {"0.", true},
        {juce::MemoryBlock().toBase64Encoding(), true},
        {"-1.ABCD", false},
        {"4294967295.ABCD", false},
        {"2147483647.ABCD", false},
        {"99999999999999999999999.ABCD", false},
        {"4.ABCD", false}, // four characters carry three bytes
        {"3.ABCD", true},
        {" 3.ABCD", false},
        {"+3.ABCD", false},
        {".ABCD", false},
        {"ABCD", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (qs::core::isSizedBase64Within (c.text), c.within) << c.text;
        // The block starts with four bytes in it, so a refused text has to clear the block and not
        // just leave it alone.
        juce::MemoryBlock block ("left", 4);
        EXPECT_EQ (qs::core::decodeSizedBase64 (c.text, block), c.within) << c.text;
        if (!c.within)
        {
            EXPECT_TRUE (block.isEmpty()) << c.text;
        }
    }
    juce::MemoryBlock block;
    // The table only shows that good texts are accepted; this also compares the decoded bytes.
    ASSERT_TRUE (qs::core::decodeSizedBase64 (good, block));
    EXPECT_EQ (block, juce::MemoryBlock ("sized", 5));
}

TEST (StandaloneSession, ADamagedSeedOrCurveInTheStateFallsBackWithoutAskingForGigabytes)
{
    // The sound's own base64 values, as a damaged state or preset holds them.
    const auto good = savedState();
    // The blob is taken apart into its XML so that single attributes can be spoiled while
    // everything around them stays well-formed.
    auto element = qs::core::readStateBlob (good.getData(), (juce::int64)good.getSize());
    ASSERT_NE (element, nullptr);
    int damaged = 0;
    // The function calls itself for the children, so it needs a named std::function that it can
    // capture by reference; a plain auto lambda cannot refer to itself in its own initialiser.
    const std::function<void (juce::XmlElement&)> damage = [&] (juce::XmlElement& e)
    {
        for (const auto* name : {"seeds", "seeds_1", "curve"})
            if (e.hasAttribute (name))
            {
                // The two bad sizes alternate: the first attribute found gets the huge one, the
                // second the negative one, and so on through the tree.
                e.setAttribute (name, damaged % 2 == 0 ? "4294967295.ABCD" : "-1.ABCD");
                ++damaged;
            }
        for (auto* child : e.getChildIterator())
            damage (*child);
    };
    damage (*element);
    // Without this the test would pass on an undamaged state if the attributes were ever renamed.
    ASSERT_GT (damaged, 0);
    juce::MemoryBlock blob;
    ASSERT_TRUE (qs::core::writeBinaryXml (*element, blob));
    QsEffectAudioProcessor processor;
    // The call has to return normally with every one of these values damaged. An allocation of the
    // announced size could throw here and fail the test.
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    juce::MemoryBlock after;
    processor.getStateInformation (after);
    // The processor must still be usable afterwards, which is shown by its writing a state that
    // can be read back.
    EXPECT_NE (qs::core::readStateBlob (after.getData(), (juce::int64)after.getSize()), nullptr);
}

TEST (StandaloneSession, TheNoticeShowsEveryLineInOneWarningBox)
{
    qs::test::ScriptedDialogs dialogs;
    // The seam must be in place before the notice is shown, and it is declared after the dialogs
    // it refers to so that it goes away before they do.
    const qs::gui::ScopedDialogSeam seam (dialogs);
    qs::cli::showStandaloneNotice ("note: the saved session in /a could not be read; it is kept as /a.bad\n"
                                   "warning: the saved session in /a: its impulse response is not loaded\n",
                                   nullptr);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    const auto& request = dialogs.alerts.front().request;
    EXPECT_EQ (request.icon, juce::MessageBoxIconType::WarningIcon);
    // The "note: " and "warning: " prefixes meant for the terminal are dropped, each line then
    // starts with a capital, and a blank line separates them. The last line break does not reach
    // the box.
    EXPECT_EQ (request.message, "The saved session in /a could not be read; it is kept as /a.bad\n\n"
                                "The saved session in /a: its impulse response is not loaded");
}

#if !defined(_WIN32)
TEST (StandaloneSession, APropertiesFileThatIsNoFileIsNeverOpenedAndTheProgramStarts)
{
    for (const auto& c : qs::test::specialFileCases())
    {
        Home place;
        // The special file takes the place of the settings file itself, so the program meets it at
        // the path it would normally open.
        ASSERT_TRUE (qs::test::makeSpecialFile (place.properties, c.kind)) << c.name;
        const auto result = place.runTheStandalone();
        EXPECT_EQ (result.exitCode, 0) << c.name << ": " << result.err;
        // The message must name both the path and the reason, since the reason alone would not
        // tell the user which file to look at.
        EXPECT_TRUE (contains (result.err, place.properties.getFullPathName()) &&
                     contains (result.err, c.reason))
            << c.name << ": " << result.err;
        // Left as it was: the run saved elsewhere.
        EXPECT_EQ (qs::core::checkRegularFile (place.properties).getErrorMessage(), c.reason) << c.name;
        // Nothing was read from the path, so there is nothing to keep aside, and moving a folder
        // or device away would change what the user has there.
        EXPECT_FALSE (place.kept.exists()) << c.name;
    }
}

TEST (StandaloneSession, APropertiesValueOrSessionThatCannotBeReadIsKeptAsideAndTheUserIsToldOnce)
{
    const auto good = savedState();
    const auto bytes = static_cast<const char*> (good.getData());
    const auto size = good.getSize();
    // The edits below write at fixed places in the blob, byte 8 and the middle of the data after
    // the header, so the blob has to be long enough to hold them.
    ASSERT_GT (size, qs::core::stateEnvelopeHeaderSize + 16);

    auto flipped = good;
    // One bit is flipped about half-way into the data that follows the header. The header stays as
    // it was, so the damage can only be noticed by checking or inflating the data.
    static_cast<char*> (flipped.getData())[qs::core::stateEnvelopeHeaderSize + (size - 12) / 2] ^= 0x10;
    auto wrongChecksum = good;
    // Here it is the other way round: the data stays good and a bit of the header changes.
    static_cast<char*> (wrongChecksum.getData())[8] ^= 0x01;
    const juce::MemoryBlock cutInHalf (bytes, size / 2);
    // A whole envelope around XML that ends half-way.
    juce::MemoryBlock cutXml;
    {
        const auto element = qs::core::readStateBlob (good.getData(), (juce::int64)good.getSize());
        ASSERT_NE (element, nullptr);
        juce::MemoryBlock framed;
        ASSERT_TRUE (qs::core::writeBinaryXml (*element, framed));
        // The cut comes before the compression. The envelope is then made over the shortened bytes
        // and is itself in order, so the damage appears only when the XML inside is parsed.
        cutXml = juce::MemoryBlock (framed.getData(), framed.getSize() / 2);
        ASSERT_TRUE (qs::core::compressStateBlob (cutXml));
    }

    // XML that decodes but is no sound.
    const auto framed = [] (const juce::String& text, bool compressed)
    {
        auto block = qs::test::framingOfText (text);
        if (compressed)
        {
            // An ASSERT cannot be used here, because it returns without a value and this lambda
            // returns a string.
            EXPECT_TRUE (qs::core::compressStateBlob (block));
        }
        return block.toBase64Encoding();
    };

    struct Case
    {
        const char* what;
        juce::String session;
        // Rows that leave this empty expect the message to go straight from "could not be read" to
        // "; it is kept as", with no reason in between.
        juce::String reason = {}; // what the processor says of it
    };
    // The last two rows rebuild the text around the first dot. One keeps the dot and puts a false
    // size before it, so a state of 1000 bytes would announce 10000; the other drops the size and
    // the dot together.
    const std::vector<Case> cases = {
        {"another root element", framed ("<Other><PARAM id=\"mix\" value=\"0\"/></Other>", false),
         "its root element is <Other>, not <Parameters>"},
        {"another root element, compressed", framed ("<PROPERTIES/>", true),
         "its root element is <PROPERTIES>, not <Parameters>"},
        {"an empty root", framed ("<Parameters/>", true), "its root element <Parameters> is empty"},
        {"a byte flipped in its compressed data", flipped.toBase64Encoding()},
        {"a wrong checksum", wrongChecksum.toBase64Encoding()},
        {"cut in half", cutInHalf.toBase64Encoding()},
        {"its XML cut short", cutXml.toBase64Encoding()},
        {"a size of -1 in its base64", "-1.ABCD"},
        {"a size of 4294967295 in its base64", "4294967295.ABCD"},
        {"a size ten times what its base64 holds",
         juce::String ((int)size * 10) + good.toBase64Encoding().fromFirstOccurrenceOf (".", true, false)},
        {"no size in its base64", good.toBase64Encoding().fromFirstOccurrenceOf (".", false, false)},
    };
    for (const auto& c : cases)
    {
        // Each case gets its own home. In a shared one the name for the kept file would already be
        // taken by the case before.
        Home place;
        const auto original = propertiesWithSession (c.session);
        ASSERT_TRUE (place.properties.replaceWithData (original.data(), original.size())) << c.what;

        const auto first = place.runTheStandalone();
        EXPECT_EQ (first.exitCode, 0) << c.what << ": " << first.err;
        EXPECT_TRUE (contains (first.err, "note: the saved session in " + place.properties.getFullPathName() +
                                              " could not be read" +
                                              (c.reason.isEmpty() ? juce::String() : ": " + c.reason) +
                                              "; it is kept as " + place.kept.getFullPathName()))
            << c.what << ": " << first.err;
        // The kept file is the whole settings file byte for byte, not just the session taken out
        // of it.
        EXPECT_EQ (bytesOf (place.kept), original) << c.what;
        // The quit saved the file without the session, which the next start reads without a word.
        const auto second = place.runTheStandalone();
        EXPECT_EQ (second.exitCode, 0) << c.what << ": " << second.err;
        EXPECT_FALSE (contains (second.err, "saved session")) << c.what << ": " << second.err;
        // This is the next name a kept file could take. Its absence shows that the second start
        // found nothing more to put aside.
        EXPECT_FALSE (place.properties.getSiblingFile ("tormivex2.settings (2).bad").exists()) << c.what;
        EXPECT_EQ (bytesOf (place.kept), original) << c.what;
    }

    // A readable session is restored and nothing is said.
    Home place;
    // The same kind of file with an undamaged session is the counter-check: without it, a program
    // that put every session aside would pass the cases above.
    const auto original = propertiesWithSession (good.toBase64Encoding());
    ASSERT_TRUE (place.properties.replaceWithData (original.data(), original.size()));
    const auto result = place.runTheStandalone();
    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_FALSE (contains (result.err, "saved session")) << result.err;
    EXPECT_FALSE (place.kept.exists());
}

TEST (StandaloneSession, AnImpulseResponseTheSessionNamesThatIsGoneIsToldOnStart)
{
    Home place;
    const auto ir = place.scratch.file ("room.wav");
    juce::AudioBuffer<float> impulse (1, 1);
    // A single sample of 1 is the shortest impulse response there can be, and it is enough for the
    // loader to accept the file.
    impulse.setSample (0, 0, 1.0f);
    ASSERT_TRUE (qs::test::writeWav (ir, impulse, 48000.0, 24));
    const auto state =
        savedState ([&ir] (QsEffectAudioProcessor& processor)
                    { ASSERT_TRUE (processor.dspChain.irLoader.loadIrFile (ir.getFullPathName()).wasOk()); });
    // The file has to exist while the state is made, because the loader reads it, and has to be
    // gone before the program starts. The state then names a path with nothing behind it.
    ASSERT_TRUE (ir.deleteFile());

    // What the processor itself says of it.
    juce::StringArray problems;
    {
        // The same state is loaded in this process first to get the processor's exact wording, so
        // the test checks that the program passes it on without repeating the text here.
        QsEffectAudioProcessor processor;
        processor.setStateInformation (state.getData(), (int)state.getSize());
        problems = processor.getPresetLoadProblems();
    }
    // The warning below is built from the first entry, so exactly one has to be there.
    ASSERT_EQ (problems.size(), 1);

    const auto original = propertiesWithSession (state.toBase64Encoding());
    ASSERT_TRUE (place.properties.replaceWithData (original.data(), original.size()));
    const auto result = place.runTheStandalone();
    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (contains (result.err, "warning: the saved session in " + place.properties.getFullPathName() +
                                           ": " + problems[0] + "; this run goes on without it\n"))
        << result.err;
    // This holds the processor's wording to something too: whatever it says, the path of the lost
    // file must be in it.
    EXPECT_TRUE (contains (result.err, ir.getFullPathName())) << result.err;
}
#endif

#if !defined(_WIN32)
TEST (StandaloneSession, AValueOfTheSessionThatIsNotANumberKeepsItsDefaultAndIsNamedOnce)
{
    // mix="abc" read as 0 would start the run fully dry; "nan" and "1e999" once kept the value before
    // or the range's end.
    const auto good = savedState();
    // The three texts fail in different ways: the first has no number at all, the second names a
    // value that is not a number, and the third is written like one but is too large for a double.
    for (const auto* text : {"abc", "nan", "1e999"})
    {
        auto state = qs::test::withParamValue (good, "mix", text);
        // With an empty state the run would have no bad value to report, and the failure further
        // down would be hard to understand.
        ASSERT_FALSE (state.isEmpty());
        // Compressing comes after the change, so the envelope matches the altered text and the bad
        // value is the only thing wrong with the session.
        ASSERT_TRUE (qs::core::compressStateBlob (state));

        Home place;
        const auto original = propertiesWithSession (state.toBase64Encoding());
        ASSERT_TRUE (place.properties.replaceWithData (original.data(), original.size()));
        const auto result = place.runTheStandalone();
        EXPECT_EQ (result.exitCode, 0) << result.err;
        const auto line = "note: the saved session in " + place.properties.getFullPathName() +
                          ": its value \"" + text + "\" for mix is not a number, so mix keeps its default\n";
        EXPECT_TRUE (contains (result.err, line)) << text << ": " << result.err;
        // The first and the last occurrence are the same only if there is just one. Both searches
        // also agree when the line is absent, so the check above is needed as well.
        EXPECT_EQ (result.err.find (line.toStdString()), result.err.rfind (line.toStdString())) << result.err;
        // The session itself is used, not kept aside.
        EXPECT_FALSE (place.kept.exists()) << text;
    }
}

TEST (StandaloneSession, EveryStartWithAnUnusableSettingsFileSavesToTheSameTemporaryFile)
{
    Home place;
    ASSERT_TRUE (qs::test::makeSpecialFile (place.properties, qs::test::SpecialFile::folder));
    // Picks the path out of the message: from "... saves to /tmp/a/b.settings" and its line break
    // it returns "/tmp/a/b.settings". It returns an empty string when the marker is not there.
    const auto savedTo = [] (const std::string& err)
    {
        const std::string marker = "saves to ";
        const auto at = err.find (marker);
        return at == std::string::npos
                   ? std::string()
                   : err.substr (at + marker.size(), err.find ('\n', at) - at - marker.size());
    };
    const auto first = place.runTheStandalone();
    const auto second = place.runTheStandalone();
    EXPECT_EQ (first.exitCode, 0) << first.err;
    EXPECT_EQ (second.exitCode, 0) << second.err;
    // Two runs that both said nothing would give two equal empty strings, so the first has to be
    // shown to hold a path.
    ASSERT_FALSE (savedTo (first.err).empty()) << first.err;
    EXPECT_EQ (savedTo (first.err), savedTo (second.err));
    // The folder must still be there after both runs have ended, or the settings saved in it would
    // be lost to the next start.
    const juce::File folder = juce::File (savedTo (second.err)).getParentDirectory();
    EXPECT_TRUE (folder.isDirectory());
}

TEST (StandaloneSession, AQuitThatCannotSaveTheSettingsSaysWhy)
{
    const auto* display = std::getenv ("DISPLAY");
    // An empty DISPLAY is treated like one that is not set.
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "the window, which stores its place when it goes, needs a display";
    struct Case
    {
        const char* what;
        // Returns whether the obstacle was really set up, so a case cannot go on to run against an
        // intact home.
        std::function<bool (const Home&)> spoil;
        const char* why;
        // A limit on the size of the files the run may write stands in for a full disk. That is
        // why the expected reason speaks of a file that is too large and not of a lack of space.
        unsigned long long fileSizeBytes = 0;
    };
    const std::vector<Case> cases = {
        {"a file where its folder should be",
         [] (const Home& place)
         {
             const auto folder = place.properties.getParentDirectory();
             // Home has already made the folder, so it has to be removed before a file can take
             // its name.
             return folder.deleteRecursively() && folder.replaceWithText ("not a folder");
         },
         "a folder on its path is a file"},
        // The last run's file, which the run's own values would replace.
        {"a full disk",
         [] (const Home& place)
         {
             const auto original = propertiesWithSession (savedState().toBase64Encoding());
             return place.properties.replaceWithData (original.data(), original.size());
         },
         "the file is too large", 4096},
    };
    for (const auto& c : cases)
    {
        Home place;
        ASSERT_TRUE (c.spoil (place)) << c.what;
        // In the first case nothing can exist at this path, so both readings are empty and the
        // comparison at the end still holds.
        const auto before = bytesOf (place.properties);
        // The run is set up by hand here because it needs the display and the size limit, which
        // runTheStandalone does not pass on.
        qs::test::ProgramRun run;
        run.interruptOnceHandled = true;
        run.home = place.home.getFullPathName().toStdString();
        run.workingDirectory = place.scratch.get().getFullPathName().toStdString();
        run.display = display;
        run.fileSizeBytes = c.fileSizeBytes;
        run.timeoutMs = 120000;
        const auto result = qs::test::runProgram (run);
        // A failed save is reported but does not change the exit code.
        EXPECT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
        const auto line = "warning: cannot write " + place.properties.getFullPathName() + ": " + c.why +
                          "; the session of this run is not saved\n";
        EXPECT_TRUE (contains (result.err, line)) << c.what << ": " << result.err;
        EXPECT_EQ (result.err.find (line.toStdString()), result.err.rfind (line.toStdString())) << c.what;
        // The earlier contents must survive whole, so a save may not empty or shorten the file
        // before it knows that the new contents fit.
        EXPECT_EQ (bytesOf (place.properties), before) << c.what;
    }
}
#endif

#if !defined(_WIN32)
namespace
{
std::string repeatedText (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Every name below the folder, links not followed, sorted.
std::vector<std::string> namesBelow (const juce::File& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    // Both the start and each step take an error code, so a folder that is missing or cannot be
    // read ends the list early and throws nothing; the ++ of a range loop could throw.
    for (auto i =
             std::filesystem::recursive_directory_iterator (folder.getFullPathName().toStdString(), ignored);
         i != std::filesystem::recursive_directory_iterator(); i.increment (ignored))
        names.push_back (i->path().string());
    // Directory iteration has no fixed order, and these lists are compared as a whole before and
    // after a run.
    std::sort (names.begin(), names.end());
    return names;
}
} // namespace

TEST (StandaloneSession, ASettingsFileTheFrameworkWouldMisreadIsKeptAsideWithItsReason)
{
    const auto withValue = [] (const std::string& value)
    {
        return std::string (header) + "<PROPERTIES><VALUE name=\"lastFolder\" val=\"" + value +
               "\"/></PROPERTIES>\n";
    };
    // The text is captured by value because the returned function is stored in the table and
    // called long after this call has ended.
    const auto bytes = [] (const std::string& text)
    { return [text] (const juce::File& place) { return place.replaceWithData (text.data(), text.size()); }; };
    struct Case
    {
        const char* what;
        std::string original; // empty: not compared (the kept name is a link)
        std::function<bool (const juce::File&)> make;
        const char* reason;
    };
    // The two accented letters are single bytes, though the header says UTF-8. There 0xE9 opens a
    // sequence of three bytes, and the slash after it cannot continue one.
    const auto latin1 = withValue ("/home/caf\xe9/m\xfcsic");
    // The entity b stands for ten times a, so the value would grow to only 100 letters. The file
    // is refused for declaring entities at all, not for the size they reach.
    const auto entities = std::string ("<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES [<!ENTITY a "
                                       "\"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n") +
                          "<PROPERTIES><VALUE name=\"lastFolder\" val=\"&b;\"/></PROPERTIES>\n";
    const auto deep = std::string (header) + "<PROPERTIES>" + repeatedText ("<a>", 200000) +
                      repeatedText ("</a>", 200000) + "</PROPERTIES>\n";
    // The last row cannot compare bytes, because /proc/self describes whichever process reads it:
    // the program and this test would each see their own status.
    const std::vector<Case> cases = {
        // Read as it is, é and ü would come back as other characters at the close.
        {"a value in Latin-1", latin1, bytes (latin1), "its XML is not valid UTF-8"},
        {"entities that expand", entities, bytes (entities),
         "its XML declares a document type or entities, which are not read"},
        {"200000 levels deep", deep, bytes (deep), "its XML is nested deeper than 512 levels"},
        {"a link to a file of /proc",
         {},
         [] (const juce::File& place)
         { return juce::File ("/proc/self/status").createSymbolicLink (place, false); },
         "its XML is not well-formed"},
    };
    // Each case gets a fresh home, so the kept file always has the plain name the message is
    // compared with.
    for (const auto& c : cases)
    {
        Home place;
        ASSERT_TRUE (c.make (place.properties)) << c.what;
        const auto result = place.runTheStandalone();
        EXPECT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
        EXPECT_TRUE (contains (result.err, "note: the settings file " + place.properties.getFullPathName() +
                                               " could not be read: " + c.reason + "; it is kept as " +
                                               place.kept.getFullPathName() +
                                               ", and this run starts from the defaults\n"))
            << c.what << ": " << result.err;
        if (!c.original.empty())
        {
            EXPECT_EQ (bytesOf (place.kept), c.original) << c.what;
        }
        // The close wrote the run's own values, none of what could not be read.
        EXPECT_FALSE (contains (bytesOf (place.properties), "lastFolder")) << c.what;
    }

    // An empty file holds nothing to keep or to tell of.
    Home place;
    // Zero bytes are not well-formed XML either, so this case has to be told apart from the
    // damaged files above.
    ASSERT_TRUE (place.properties.replaceWithText (""));
    const auto result = place.runTheStandalone();
    EXPECT_EQ (result.exitCode, 0) << result.err;
    // The search text is cut short on purpose of matching: it catches a message that the file
    // could not be read as well as one that it could not be kept.
    EXPECT_FALSE (contains (result.err, "could not be")) << result.err;
    EXPECT_FALSE (place.kept.exists());
}

TEST (StandaloneSession, TheTemporarySettingsFolderIsOnlyEverTheUsersOwn)
{
    const auto uid = juce::String ((juce::int64)getuid());
    struct Place
    {
        Home home;
        juce::File temporary = home.scratch.file ("tmp");
        // The user's number is part of the name, so user 1000 gets tormivex2-settings-1000 and two
        // users do not compete for one folder.
        juce::File preferred =
            temporary.getChildFile ("tormivex2-settings-" + juce::String ((juce::int64)getuid()));
        juce::File elsewhere = home.scratch.file ("elsewhere"); // another user's, or a dotfiles folder

        Place()
        {
            temporary.createDirectory();
            elsewhere.createDirectory();
            // The user's own file cannot be used: the run's settings go to the temporary folder.
            qs::test::makeSpecialFile (home.properties, qs::test::SpecialFile::folder);
        }

        qs::test::ProgramResult run() const
        {
            qs::test::ProgramRun run;
            run.interruptOnceHandled = true;
            run.home = home.home.getFullPathName().toStdString();
            run.workingDirectory = home.scratch.get().getFullPathName().toStdString();
            // The temporary folder is moved into the scratch folder as well. The cases can then
            // plant things in it, and the real one is neither used nor changed.
            run.temporaryFolder = temporary.getFullPathName().toStdString();
            run.timeoutMs = 120000; // a guard against a hang, not a measure of speed
            return qs::test::runProgram (run);
        }
    };
    struct Case
    {
        const char* what;
        // Lays the obstacle at the preferred path before the program starts, and returns false
        // when that did not work.
        std::function<bool (const Place&)> lay;
        const char* why;
    };
    // The bits are set with chmod because those given when a folder is created are reduced by the
    // process's umask, so 0777 might not arrive as 0777.
    const auto mode = [] (const juce::File& file, mode_t bits)
    { return chmod (file.getFullPathName().toRawUTF8(), bits) == 0; };
    std::vector<Case> cases = {
        {"a link to a folder",
         [] (const Place& p) { return p.elsewhere.createSymbolicLink (p.preferred, false); }, "is a link"},
        {"a file", [] (const Place& p) { return p.preferred.replaceWithText ("not a folder"); },
         "is not a folder"},
        {"the user's folder, open to everyone",
         [&mode] (const Place& p)
         { return p.preferred.createDirectory().wasOk() && mode (p.preferred, 0777); },
         "can be read or written by other users"},
        // The fallback's next free name, left by another user for a folder of theirs to come.
        {"a file, and a link to nowhere at the next free name",
         [] (const Place& p)
         {
             // The link's target does not exist. A program that followed the link while making its
             // folder would create it under elsewhere, and the comparison of names there would
             // show it.
             return p.preferred.replaceWithText ("not a folder") &&
                    p.elsewhere.getChildFile ("later").createSymbolicLink (
                        p.temporary.getChildFile ("tormivex2-settings"), false);
         },
         "is not a folder"},
    };
    // Giving a folder to another user takes root's rights, so this case is added only when the
    // tests run as root.
    if (geteuid() == 0)
        cases.push_back ({"another user's folder",
                          [&mode] (const Place& p)
                          {
                              return p.preferred.createDirectory().wasOk() && mode (p.preferred, 0700) &&
                                     chown (p.preferred.getFullPathName().toRawUTF8(), 65534, 65534) == 0;
                          },
                          "belongs to another user"});
    for (const auto& c : cases)
    {
        const Place place;
        ASSERT_TRUE (c.lay (place)) << c.what;
        // The lists are taken after the obstacle is laid, so they include it and any difference
        // comes from the program.
        const auto before = namesBelow (place.temporary);
        const auto elsewhereBefore = namesBelow (place.elsewhere);
        const auto preferredBytes = bytesOf (place.preferred);
        // A second start must be refused in the same way, which it would not be if the first had
        // left something behind or repaired the folder.
        for (int start = 0; start < 2; ++start)
        {
            const auto result = place.run();
            EXPECT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
            EXPECT_TRUE (contains (result.err, "; its settings are not saved, since " +
                                                   place.preferred.getFullPathName() + " " + c.why + "\n"))
                << c.what << ": " << result.err;
            EXPECT_EQ (namesBelow (place.temporary), before) << c.what;
            EXPECT_EQ (namesBelow (place.elsewhere), elsewhereBefore) << c.what;
            // The lists hold only names, so a file rewritten in place would not show in them. For
            // the rows with a folder or a link to one, both readings are empty.
            EXPECT_EQ (bytesOf (place.preferred), preferredBytes) << c.what;
        }
    }

    // With nothing there, one folder only the user can enter is made, and taken again.
    const Place place;
    // The first start makes the folder, and the second has to accept it as its own. If it took
    // another name instead, the list below would grow.
    for (int start = 0; start < 2; ++start)
    {
        const auto result = place.run();
        EXPECT_EQ (result.exitCode, 0) << result.err;
        EXPECT_TRUE (contains (result.err, " and saves to " + place.preferred.getFullPathName() +
                                               "/tormivex2.settings\n"))
            << result.err;
        EXPECT_EQ (namesBelow (place.temporary),
                   (std::vector<std::string>{place.preferred.getFullPathName().toStdString(),
                                             place.preferred.getFullPathName().toStdString() +
                                                 "/tormivex2.settings"}));
        struct stat status
        {
        };
        // lstat looks at the name itself. With stat, a link to a folder would pass for a folder.
        ASSERT_EQ (lstat (place.preferred.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_TRUE (S_ISDIR (status.st_mode));
        // The mask leaves only the permission bits: all rights for the owner, none for the group
        // or others.
        EXPECT_EQ (status.st_mode & 0777, 0700u);
    }
}

TEST (StandaloneSession, SettingsSavedWhileTheProgramRunsGoThroughItsOwnWriter)
{
    // A settings file that is a link into a dotfiles folder, with a session the start drops: the
    // change is saved a few seconds later, through the link, which stays a link. The program is
    // then killed, so that no save at its end can have done it.
    Home place;
    const auto target = place.scratch.file ("dotfiles/tormivex2.settings");
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    // The session announces a size of -1, so the start drops it. That makes the settings differ
    // from the file and gives the running program something to save.
    const auto original = propertiesWithSession ("-1.ABCD");
    ASSERT_TRUE (target.replaceWithData (original.data(), original.size()));
    ASSERT_TRUE (target.createSymbolicLink (place.properties, false));
    qs::test::ProgramRun run;
    run.home = place.home.getFullPathName().toStdString();
    run.workingDirectory = place.scratch.get().getFullPathName().toStdString();
    // Well past the few seconds after which a change is saved.
    run.timeoutMs = 4 * qs::cli::RunningPropertiesSaver::millisecondsBeforeSaving;
    const auto result = qs::test::runProgram (run);
    // No interrupt is asked for, so the time limit is the expected end. Any other result would
    // mean that the program quit by itself and might have saved on its way out.
    EXPECT_EQ (result.exitCode, qs::test::ProgramResult::stillRunning) << result.err;
    // Writing a new file and renaming it over this path would replace the link by a plain file and
    // leave the target with its old contents.
    EXPECT_TRUE (place.properties.isSymbolicLink());
    EXPECT_NE (bytesOf (target), original);
    EXPECT_FALSE (contains (bytesOf (target), "-1.ABCD"));
}

TEST (StandaloneSession, ASaveThatFailsWhileTheProgramRunsIsToldOnceAndCutsNothing)
{
    // The start drops the session, and the rest no longer fits the disk.
    Home place;
    // The 8000 letters alone exceed the limit of 4096 bytes set below, so the settings do not fit
    // even after the session has been dropped.
    const auto original = std::string (header) + "<PROPERTIES><VALUE name=\"lastFile\" val=\"" +
                          std::string (8000, 'x') +
                          "\"/><VALUE name=\"filterState\" val=\"-1.ABCD\"/></PROPERTIES>\n";
    ASSERT_TRUE (place.properties.replaceWithData (original.data(), original.size()));
    // Kept aside already by an earlier start, so nothing needs writing before the save.
    ASSERT_TRUE (place.kept.replaceWithData (original.data(), original.size()));
    const auto told =
        "warning: cannot write " + place.properties.getFullPathName() +
        ": the file is too large; this run keeps its settings and tries again to save them when it ends\n";
    qs::test::ProgramRun run;
    run.interruptOnceHandled = true;
    // The interrupt waits for this very warning, so the save during the run has failed before the
    // program is asked to quit.
    run.interruptOnceErrorHas = told.toStdString();
    run.home = place.home.getFullPathName().toStdString();
    run.workingDirectory = place.scratch.get().getFullPathName().toStdString();
    run.fileSizeBytes = 4096;
    run.timeoutMs = 60000; // a guard against a hang, not a measure of speed
    const auto result = qs::test::runProgram (run);
    EXPECT_EQ (result.exitCode, 0) << result.err;
    const auto first = result.err.find (told.toStdString());
    ASSERT_NE (first, std::string::npos) << result.err;
    // The search starts one character after the first hit, so it finds only a second copy of the
    // warning.
    EXPECT_EQ (result.err.find (told.toStdString(), first + 1), std::string::npos) << result.err;
    // Two saves were due, one during the run and one at its end. Neither may have shortened the
    // file.
    EXPECT_EQ (bytesOf (place.properties), original);
}

TEST (StandaloneSession, AnImpulseResponseWithEndlessMetadataIsToldOnStartAndTheWindowOpens)
{
    using namespace qs::test::audio_bytes;
    Home place;
    const auto ir = place.scratch.file ("room.flac");
    const auto tone = flacTone();
    // The path first holds a short, sound file so that the loader accepts it and the state records
    // it. Only then is the same path filled with the oversized one.
    ASSERT_TRUE (ir.replaceWithData (tone.data(), tone.size()));
    const auto state =
        savedState ([&ir] (QsEffectAudioProcessor& processor)
                    { ASSERT_TRUE (processor.dspChain.irLoader.loadIrFile (ir.getFullPathName()).wasOk()); });
    // 20 GB of padding, a hole on the disk.
    ASSERT_TRUE (writeFlacWithBlocks (ir, 1, 0xffffff, 1280));

    const auto original = propertiesWithSession (state.toBase64Encoding());
    ASSERT_TRUE (place.properties.replaceWithData (original.data(), original.size()));
    const auto result = place.runTheStandalone();
    EXPECT_EQ (result.exitCode, 0) << result.err;
    // The bound is 64 MiB, while each of the 1280 blocks takes almost 16 MiB, so the loader has to
    // give up after a small part of the file.
    EXPECT_TRUE (
        contains (result.err, "its metadata takes more than 67108864 bytes, more than any FLAC file needs"))
        << result.err;
}
#endif

// The session restored at the start is where the run's history begins: an undo then has nothing
// to take, and the restored values stay, as they are after the loop has run a while.
TEST (StandaloneSession, AnUndoAtTheStartKeepsTheRestoredSession)
{
    const auto state = savedState (
        [] (QsEffectAudioProcessor& processor)
        {
            // Only the first pair spells out its type; the element type of the list is deduced
            // from it and applied to the second. The values are normalised, from 0 to 1, as the
            // parameter call expects.
            for (const auto& [id, value] :
                 {std::pair<const char*, float>{"mix", 0.25f}, {"outputGain", 0.8f}})
                processor.parameters.getParameter (id)->setValueNotifyingHost (value);
        });
    QsEffectAudioProcessor processor;
    processor.setStateInformation (state.getData(), (int)state.getSize());
    // This has to follow the restoring, since it marks the restored values as the start of the
    // history.
    qs::cli::sessionRestored (processor);
    qs::test::pumpMessagesFor (100);
    // Copying the state also writes pending parameter values into the tree. A step that the
    // restoring still had to record would therefore be in the history before it is checked.
    juce::ignoreUnused (processor.parameters.copyState());
    EXPECT_FALSE (processor.undoManager.canUndo());
    // The undo is called although none is available, to show that it then changes nothing.
    processor.undoManager.undo();
    juce::ignoreUnused (processor.parameters.copyState());
    for (const auto& [id, value] : {std::pair<const char*, float>{"mix", 0.25f}, {"outputGain", 0.8f}})
        EXPECT_NEAR (processor.parameters.getParameter (id)->getValue(), value, 1.0e-4f) << id;
}
