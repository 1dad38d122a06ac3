#include "app/StandaloneProperties.h"
#include "core/BinaryXml.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

namespace
{
// The framework's compressed binary form: "CPRP", then a zlib stream of the value count and each
// name and value as a string ended by a zero byte; this value is 520 MB of one letter.
std::string compressedWithAHugeValue()
{
    juce::MemoryOutputStream file;
    file.write ("CPRP", 4);
    {
        juce::GZIPCompressorOutputStream zlib (file, 9);
        zlib.writeInt (1);
        zlib.writeString ("lastFile");
        const std::string piece (1 << 20, 'x');
        for (int i = 0; i < 520; ++i)
            zlib.write (piece.data(), piece.size());
        zlib.writeByte (0);
    }
    return std::string (static_cast<const char*> (file.getData()), file.getDataSize());
}

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct PropertiesRig
{
    qs::test::ScratchFolder scratch;
    juce::ApplicationProperties properties;
    juce::File file;

    PropertiesRig()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "tormivex2";
        options.filenameSuffix = ".settings";
        options.folderName = scratch.get().getFullPathName(); // an absolute folder is taken as it is
        options.osxLibrarySubFolder = "Application Support";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        properties.setStorageParameters (options);
        file = options.getDefaultFile();
    }
};
} // namespace

TEST (StandaloneProperties, AFileThatCannotBeReadIsKeptBesideAndItsSavedStateSurvives)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Nested values: ten times deeper than the framework may parse, and no deeper, since the
    // framework's reading of one value takes time with the square of its character references
    // (100000 levels took 17 s here, minutes under Wine).
    constexpr int deepValue = 5000;
    // A saved session the framework restores.
    const auto session = []
    {
        juce::MemoryBlock state;
        const auto element = juce::parseXML ("<Parameters><PARAM id=\"mix\" value=\"0.5\"/></Parameters>");
        qs::core::writeBinaryXml (*element, state);
        return state.toBase64Encoding();
    }();
    const std::string saved = "<VALUE name=\"filterState\" val=\"" + session.toStdString() + "\"/>";
    struct Case
    {
        const char* what;
        std::string bytes;
        bool movedAside; // false: copied, the framework holds what it could read
        const char* dropped = "audioSetup";
    };
    const std::vector<Case> cases = {
        {"nested 100000 deep",
         header + "<PROPERTIES>" + saved + repeated ("<a>", 100000) + repeated ("</a>", 100000) +
             "</PROPERTIES>",
         true},
        {"cut short", header + "<PROPERTIES>" + saved + "<VALUE name=\"audioSe", true},
        {"not a properties file", header + "<SOMETHING>" + saved + "</SOMETHING>", false},
        {"a device set-up nested 5000 deep",
         header + "<PROPERTIES>" + saved + "<VALUE name=\"audioSetup\" val=\"" +
             repeated ("&lt;a&gt;", deepValue) + repeated ("&lt;/a&gt;", deepValue) + "\"/></PROPERTIES>",
         false},
        // The framework parses every value that reads as XML when it saves.
        {"another value nested 5000 deep",
         header + "<PROPERTIES>" + saved + "<VALUE name=\"lastFile\" val=\" " +
             repeated ("&lt;a&gt;", deepValue) + repeated ("&lt;/a&gt;", deepValue) + "\"/></PROPERTIES>",
         false, "lastFile"},
        {"compressed, inflating past the bound", compressedWithAHugeValue(), true, "lastFile"},
    };
    for (const auto& c : cases)
    {
        PropertiesRig rig;
        ASSERT_TRUE (rig.file.replaceWithData (c.bytes.data(), c.bytes.size())) << c.what;
        const auto note = qs::cli::openStandaloneProperties (rig.properties);
        const auto kept = rig.file.getSiblingFile ("tormivex2.settings.bad");
        EXPECT_TRUE (note.contains (rig.file.getFullPathName()) && note.contains (kept.getFullPathName()))
            << c.what << ": " << note;
        EXPECT_EQ (rig.file.exists(), !c.movedAside) << c.what;

        // The program saves at its end; the user's bytes stay beside.
        auto* settings = rig.properties.getUserSettings();
        ASSERT_NE (settings, nullptr);
        EXPECT_FALSE (settings->containsKey (c.dropped)) << c.what;
        settings->setValue ("windowX", 10);
        EXPECT_TRUE (settings->saveIfNeeded()) << c.what;
        juce::MemoryBlock held;
        ASSERT_TRUE (kept.loadFileAsData (held)) << c.what;
        EXPECT_EQ (held, juce::MemoryBlock (c.bytes.data(), c.bytes.size())) << c.what;
    }

    // A file the framework reads is left to it, and nothing is said.
    PropertiesRig rig;
    const auto good = header + "<PROPERTIES>" + saved + "</PROPERTIES>";
    ASSERT_TRUE (rig.file.replaceWithData (good.data(), good.size()));
    EXPECT_EQ (qs::cli::openStandaloneProperties (rig.properties), "");
    EXPECT_EQ (rig.properties.getUserSettings()->getValue ("filterState"), session);
    EXPECT_EQ (rig.scratch.get().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (StandaloneProperties, AFileThatCannotBeKeptBesideIsNeitherReadNorRewritten)
{
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" +
                              repeated ("<a>", 100000) + repeated ("</a>", 100000) + "</PROPERTIES>";
    PropertiesRig rig;
    ASSERT_TRUE (rig.file.replaceWithData (bytes.data(), bytes.size()));
    // Every name a copy could take is a folder.
    for (int copy = 1; copy <= 100; ++copy)
        ASSERT_TRUE (rig.file
                         .getSiblingFile (copy == 1 ? "tormivex2.settings.bad"
                                                    : "tormivex2.settings (" + juce::String (copy) + ").bad")
                         .createDirectory()
                         .wasOk());

    const auto note = qs::cli::openStandaloneProperties (rig.properties);
    auto* settings = rig.properties.getUserSettings();
    ASSERT_NE (settings, nullptr);
    EXPECT_NE (settings->getFile(), rig.file);
    EXPECT_TRUE (note.contains (rig.file.getFullPathName()) &&
                 note.contains (settings->getFile().getFullPathName()))
        << note;
    settings->setValue ("windowX", 10);
    EXPECT_TRUE (settings->saveIfNeeded());
    juce::MemoryBlock held;
    ASSERT_TRUE (rig.file.loadFileAsData (held));
    EXPECT_EQ (held, juce::MemoryBlock (bytes.data(), bytes.size()));
    settings->getFile().getParentDirectory().deleteRecursively();
}

TEST (StandaloneProperties, TheProgramsOwnSaveWritesWhatTheFrameworkWrites)
{
    // Every kind of value the file holds: numbers, base64, text, a value that parses as XML.
    const auto fill = [] (juce::PropertiesFile& settings)
    {
        settings.setValue ("windowX", 40);
        settings.setValue ("filterState", juce::MemoryBlock ("state", 5).toBase64Encoding());
        settings.setValue ("lastFile", "/a \"quoted\" & <odd> name");
        settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"x\"/>");
    };
    PropertiesRig framework, own;
    fill (*framework.properties.getUserSettings());
    ASSERT_TRUE (framework.properties.getUserSettings()->save());
    auto& settings = *own.properties.getUserSettings();
    fill (settings);
    ASSERT_TRUE (qs::cli::saveStandaloneProperties (settings).wasOk());
    EXPECT_FALSE (settings.needsToBeSaved());
    juce::MemoryBlock expected, written;
    ASSERT_TRUE (framework.file.loadFileAsData (expected));
    ASSERT_TRUE (own.file.loadFileAsData (written));
    EXPECT_EQ (written.toString(), expected.toString());
}
