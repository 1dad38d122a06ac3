#include "app/StandaloneProperties.h"

#include "core/BinaryXml.h"
#include "core/BoundedRead.h"
#include "core/MemoryXmlSource.h"
#include "core/SafeFileWriter.h"
#include "core/SizedBase64.h"
#include "gui/foundation/DialogSeam.h"
#include "platform/FileKinds.h"
#include "processor/CommandLineTarget.h"
#include "state/StateEnvelope.h"
#include "state/StateSerializer.h"

#include <cstring>

#if !defined(_WIN32)
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qs::cli
{
namespace
{
// The saved state travels in it as base64; a host state of a few hundred megabytes still fits.
constexpr juce::int64 largestPropertiesFile = 512 * 1024 * 1024;
// The framework's key of the saved session.
constexpr const char* sessionKey = "filterState";

// Whether a zlib stream inflates to at most maximumBytes: the framework reads the compressed
// binary form's strings whole, however long they grow.
bool inflatesWithin (const char* data, size_t size, juce::int64 maximumBytes)
{
    juce::MemoryInputStream compressed (data, size, false);
    juce::GZIPDecompressorInputStream inflater (compressed);
    juce::HeapBlock<char> chunk (65536);
    juce::int64 total = 0;
    for (int got; (got = inflater.read (chunk.get(), 65536)) > 0;)
        if ((total += got) > maximumBytes)
            return false;
    return true;
}

// What the framework's readers may take: the binary forms ("PROP", "CPRP") hold no XML of their
// own, the compressed one must inflate within the file's bound; text must be UTF-8 (the framework
// would turn other bytes into other characters and write those back) and plain XML within the
// nesting bound (core::checkXmlTextBytes). Fails with the reason.
juce::Result checkSafeForTheFramework (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    if (size >= 4 && std::memcmp (data, "PROP", 4) == 0)
        return juce::Result::ok();
    if (size >= 4 && std::memcmp (data, "CPRP", 4) == 0)
        return inflatesWithin (data + 4, size - 4, largestPropertiesFile)
                   ? juce::Result::ok()
                   : juce::Result::fail ("it inflates to more than " +
                                         juce::File::descriptionOfSizeInBytes (largestPropertiesFile));
    return core::checkXmlTextBytes (data, size);
}

// Whether the framework can restore the processor from the saved session: the block its base64
// form announces fits that form's text, and the processor takes the block as its state. fault
// receives why the processor refuses a block that decodes.
bool isSessionReadable (const juce::String& value, juce::String& fault)
{
    if (value.isEmpty())
        return true;
    juce::MemoryBlock block;
    if (!core::decodeSizedBase64 (value, block))
        return false;
    if (block.isEmpty())
        return true;
    juce::String why;
    if (core::readRestorableState (block.getData(), (juce::int64)block.getSize(), core::productStateRoot,
                                   &why) != nullptr)
        return true;
    // A block that is no state at all keeps the plain line, as damaged base64 does.
    if (core::readStateBlob (block.getData(), (juce::int64)block.getSize()) != nullptr)
        fault = why;
    return false;
}

// Why the framework must not open the file at all (a device, a pipe, a folder); ok when it is a
// regular file or nothing is there.
juce::Result checkOpenable (const juce::File& file)
{
    return file.exists() ? core::checkRegularFile (file) : juce::Result::ok();
}

// The temporary folder for the settings of a run whose own file is left untouched: one folder of
// this user's, made by the first such run and taken again by each later one. Fails with why when
// the name holds anything else (a link, a file, another user's folder, a folder others may read or
// write): nothing is then read or written there, nor is another folder made.
juce::Result findSettingsFallbackFolder (juce::File& folder)
{
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
#if defined(_WIN32)
    // The temporary folder is the user's own.
    folder = temporary.getChildFile ("tormivex2-settings");
    if (folder.isDirectory() || folder.createDirectory().wasOk())
        return juce::Result::ok();
    return juce::Result::fail (folder.getFullPathName() + " cannot be made");
#else
    folder = temporary.getChildFile ("tormivex2-settings-" + juce::String ((juce::int64)getuid()));
    const auto name = folder.getFullPathName();
    const auto path = name.toRawUTF8();
    // mkdir makes nothing through a link; lstat looks at the name itself.
    if (mkdir (path, 0700) != 0 && errno != EEXIST)
        return juce::Result::fail (name + " cannot be made: " + platform::lastError());
    struct stat status
    {
    };
    if (lstat (path, &status) != 0)
        return juce::Result::fail (name + " cannot be looked at: " + platform::lastError());
    if (S_ISLNK (status.st_mode))
        return juce::Result::fail (name + " is a link");
    if (!S_ISDIR (status.st_mode))
        return juce::Result::fail (name + " is not a folder");
    if (status.st_uid != getuid())
        return juce::Result::fail (name + " belongs to another user");
    if ((status.st_mode & 077) != 0)
        return juce::Result::fail (name + " can be read or written by other users");
    return juce::Result::ok();
#endif
}

juce::String keptLine (const juce::File& file, const juce::File& kept, const juce::String& what,
                       const juce::String& reason = {})
{
    const auto aside = kept == juce::File() ? juce::String ("it could not be kept")
                                            : "it is kept as " + kept.getFullPathName();
    return "note: " + what + " " + file.getFullPathName() + " could not be read" +
           (reason.isEmpty() ? juce::String() : ": " + reason) + "; " + aside +
           ", and this run starts from the defaults\n";
}
} // namespace

juce::String openStandaloneProperties (juce::ApplicationProperties& properties)
{
    const auto file = properties.getStorageParameters().getDefaultFile();
    juce::String lines;
    // What could not be kept beside is left untouched: the framework reads and saves, for this run,
    // a fresh file of its own instead.
    juce::PropertiesFile* openSettings = nullptr;
    const auto useFreshFile =
        [&] (const juce::String& what, const juce::File& unread, const juce::String& reason, bool notKept)
    {
        // A file the framework has opened already would still be saved over at the end.
        if (openSettings != nullptr)
        {
            openSettings->setNeedsToBeSaved (false);
            properties.closeFiles();
        }
        lines << "note: " << what << " " << (unread == juce::File() ? file : unread).getFullPathName()
              << " could not be read" << (reason.isEmpty() ? juce::String() : ": " + reason)
              << (notKept ? (reason.isEmpty() ? " and" : ", and") + juce::String (" could not be kept beside")
                          : juce::String())
              << "; it is left untouched, and this run starts from the defaults";
        auto options = properties.getStorageParameters();
        juce::File folder;
        if (const auto fallback = findSettingsFallbackFolder (folder); fallback.failed())
        {
            // A path nothing can be below (a device's): the framework finds nothing to read, and
            // with saving off writes nothing.
#if defined(_WIN32)
            options.folderName = folder.getFullPathName(); // it could not be made
#else
            options.folderName = "/dev/null";
#endif
            options.doNotSave = true;
            properties.setStorageParameters (options);
            lines << "; its settings are not saved, since " << fallback.getErrorMessage() << "\n";
            return;
        }
        options.folderName = folder.getFullPathName(); // an absolute folder is taken as it is
        properties.setStorageParameters (options);
        // What an earlier run left there is not this run's.
        options.getDefaultFile().deleteFile();
        lines << " and saves to " << options.getDefaultFile().getFullPathName() << "\n";
    };
    // Nothing was kept, and what could not be read is still there for the framework to open.
    const auto couldNotKeep = [&file] (const juce::File& kept)
    { return kept == juce::File() && file.exists(); };

    // The framework opens both files as they are: a device or a pipe would be read without end.
    // The file shared by all users is the framework's fallback and not the user's to move.
    auto commonOptions = properties.getStorageParameters();
    commonOptions.commonToAllUsers = true;
    const auto common = commonOptions.getDefaultFile();
    for (const auto& opened : {file, common})
        if (const auto openable = checkOpenable (opened); openable.failed())
        {
            useFreshFile (opened == file ? "the settings file" : "the settings file shared by all users",
                          opened, openable.getErrorMessage(), false);
            return lines;
        }

    if (file.existsAsFile())
    {
        juce::MemoryBlock bytes;
        auto readable = core::readFileWithin (file, largestPropertiesFile, bytes);
        // An empty file holds no values, which is how the framework reads it: nothing to say.
        if (readable.wasOk() && !bytes.isEmpty())
            readable = checkSafeForTheFramework (bytes);
        if (readable.failed())
        {
            const auto kept = core::keepUnreadableFile (file, true);
            if (couldNotKeep (kept))
            {
                useFreshFile ("the settings file", {}, readable.getErrorMessage(), true);
                return lines;
            }
            lines << keptLine (file, kept, "the settings file", readable.getErrorMessage());
        }
    }

    const auto existed = file.existsAsFile() && file.getSize() > 0;
    auto* settings = properties.getUserSettings();
    if (settings == nullptr)
        return lines;
    openSettings = settings;
    if (existed && !settings->isValidFile())
    {
        const auto kept = core::keepUnreadableFile (file);
        if (couldNotKeep (kept))
        {
            useFreshFile ("the settings file", {}, {}, true);
            return lines;
        }
        lines << keptLine (file, kept, "the settings file");
    }

    // On each save the framework parses every value that reads as XML (the device set-up among
    // them, which it parses too when it opens the audio devices).
    const auto& values = settings->getAllProperties();
    juce::StringArray unsafe;
    for (int i = 0; i < values.size(); ++i)
    {
        const auto value = values.getAllValues()[i];
        if (value.trimStart().startsWithChar ('<') &&
            !core::isXmlTextSafeToParse (value.toRawUTF8(), value.getNumBytesAsUTF8()))
            unsafe.add (values.getAllKeys()[i]);
    }
    if (!unsafe.isEmpty())
    {
        const auto kept = core::keepUnreadableFile (file);
        if (couldNotKeep (kept))
        {
            useFreshFile ("the settings file", {}, {}, true);
            return lines;
        }
        for (const auto& key : unsafe)
        {
            lines << keptLine (file, kept, "the value \"" + key + "\" in");
            settings->removeValue (key);
        }
    }

    // The framework restores the processor from the saved session on its own, and writes its
    // defaults over a session it could not read when the program ends.
    if (juce::String fault; !isSessionReadable (settings->getValue (sessionKey), fault))
    {
        const auto kept = core::keepUnreadableFile (file);
        if (couldNotKeep (kept))
        {
            useFreshFile ("the settings file", {}, {}, true);
            return lines;
        }
        lines << keptLine (file, kept, "the saved session in", fault);
        settings->removeValue (sessionKey);
    }
    return lines;
}

juce::String sessionRestoreWarnings (juce::AudioProcessor* processor, const juce::File& file)
{
    juce::String lines;
    if (auto* target = dynamic_cast<CommandLineTarget*> (processor))
    {
        for (const auto& note : target->getPresetLoadNotes())
            lines << "note: the saved session in " << file.getFullPathName() << ": " << note << "\n";
        for (const auto& problem : target->getPresetLoadProblems())
            lines << "warning: the saved session in " << file.getFullPathName() << ": " << problem
                  << "; this run goes on without it\n";
    }
    return lines;
}

void sessionRestored (juce::AudioProcessor& processor)
{
    if (auto* target = dynamic_cast<CommandLineTarget*> (&processor))
        target->startUndoHistory();
}

juce::Result saveStandaloneProperties (juce::PropertiesFile& settings)
{
    if (!settings.needsToBeSaved())
        return juce::Result::ok();
    // What the framework writes, laid out as it lays it out: a value that parses as XML is stored
    // as a child element.
    juce::XmlElement document ("PROPERTIES");
    const auto& values = settings.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement ("VALUE");
        element->setAttribute ("name", values.getAllKeys()[i]);
        if (auto child = juce::parseXML (values.getAllValues()[i]))
            element->addChildElement (child.release());
        else
            element->setAttribute ("val", values.getAllValues()[i]);
    }
    const auto file = settings.getFile();
    file.getParentDirectory().createDirectory(); // what stops it is told by the writer
    const auto written = core::writeFileSafely (file,
                                                [&document] (juce::OutputStream& out)
                                                {
                                                    document.writeTo (out, {});
                                                    return true;
                                                });
    // Saved or not, the framework is left nothing to write at its end: its writer takes a short
    // write on a full disk for a whole one and would leave a file cut short over the last one.
    settings.setNeedsToBeSaved (false);
    if (written.failed())
        return juce::Result::fail ("cannot write " + file.getFullPathName() + ": " +
                                   written.getErrorMessage());
    return juce::Result::ok();
}

juce::Result saveStandaloneProperties (juce::ApplicationProperties& properties)
{
    // A run whose settings can be saved nowhere of the user's keeps them until it ends.
    auto* settings = properties.getUserSettings();
    if (settings == nullptr || properties.getStorageParameters().doNotSave)
        return juce::Result::ok();
    return saveStandaloneProperties (*settings);
}

RunningPropertiesSaver::RunningPropertiesSaver (juce::ApplicationProperties& propertiesToSave,
                                                std::function<void (const juce::Result&)> whenFailed)
    : properties (propertiesToSave), listenedTo (propertiesToSave.getUserSettings()),
      failed (std::move (whenFailed))
{
    if (listenedTo == nullptr)
        return;
    listenedTo->addChangeListener (this);
    // A change made before anyone listened (a value the start dropped) is told to no one.
    if (listenedTo->needsToBeSaved())
        startTimer (millisecondsBeforeSaving);
}

RunningPropertiesSaver::~RunningPropertiesSaver()
{
    if (listenedTo != nullptr)
        listenedTo->removeChangeListener (this);
}

void RunningPropertiesSaver::changeListenerCallback (juce::ChangeBroadcaster*)
{
    startTimer (millisecondsBeforeSaving);
}

void RunningPropertiesSaver::timerCallback()
{
    stopTimer();
    const auto saved = saveStandaloneProperties (properties);
    if (saved.wasOk())
        return;
    if (listenedTo != nullptr)
        listenedTo->setNeedsToBeSaved (true);
    if (!failureTold && failed)
    {
        failureTold = true;
        failed (saved);
    }
}

void showStandaloneNotice (const juce::String& lines, juce::Component* window)
{
    juce::StringArray shown;
    for (auto line : juce::StringArray::fromLines (lines.trimEnd()))
    {
        for (const auto* prefix : {"note: ", "warning: "})
            if (line.startsWith (prefix))
                line = line.substring ((int)std::strlen (prefix));
        shown.add (line.substring (0, 1).toUpperCase() + line.substring (1));
    }
    gui::showWarningAlert ("Not everything could be read", shown.joinIntoString ("\n\n"), window);
}
} // namespace qs::cli
