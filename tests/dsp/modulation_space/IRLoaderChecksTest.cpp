// The impulse response is refused where "--in" refuses the same file, with the same reason, on every
// way a path reaches the loader: the loader itself, a preset, a host state, the panel's preset strip
// and the command line.
#include "app/AudioInput.h"
#include "dsp/modulation_space/IRLoader.h"
#include "platform/FileKinds.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/EffectIngredients.h"
#include "support/AudioHeaders.h"
#include "support/EffectTestRegistry.h"
#include "support/ProgramRunner.h"
#include "support/SpecialFiles.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

using namespace qs::test::audio_bytes;
using qs::dsp::IRLoader;

namespace
{
// One unreadable file: the label appears in failure messages, the extension ends the scratch
// file's name, and the bytes are its whole content.
struct RefusedIr
{
    const char* what;
    const char* extension;
    Bytes bytes;
};

// Files the framework's readers take whole or in part, but decode wrongly, short or as silence.
std::vector<RefusedIr> refusedIrs()
{
    const auto tone = toneData();
    // Wraps the same tone in whatever format chunk is given, so the sample format is all that
    // differs between those cases.
    const auto wavOf = [&tone] (const Bytes& format)
    { return riff (chunk ("fmt ", format) + chunk ("data", tone)); };
    // Mono 16-bit PCM at 48 kHz in which only the frame size and byte rate vary. The consistent
    // values would be 2 bytes and 96000; the cases below use 4 with 192000, then 2 with 192000.
    const auto fmtWith = [] (int blockAlign, juce::uint32 byteRate)
    { return le16 (1) + le16 (1) + le32 (48000) + le32 (byteRate) + le16 (blockAlign) + le16 (16); };
    const auto whole = wavOf (toneFormat());
    const auto flac = flacTone();
    auto damagedFlac = flac;
    // XOR with a nonzero value changes each of the 64 bytes while the file keeps its length, so a
    // size check alone cannot notice this case.
    for (size_t i = damagedFlac.size() / 2; i < damagedFlac.size() / 2 + 64; ++i)
        damagedFlac[i] = static_cast<char> (damagedFlac[i] ^ 0x5a);
    const auto aiffTone = aiff (1, 16, toneSamples, tone);
    // The first row has to stay a WAV case, because the preset strip test takes front() and writes
    // it to a .wav name. Where a chunk gets a third argument, that is the size it claims: 9600
    // bytes over an empty data chunk, or 4294967280 over a JUNK chunk of 28.
    return {
        {"7-bit samples", "wav", wavOf (format (1, 1, 48000, 7))},
        {"12-bit samples", "wav", wavOf (format (1, 1, 48000, 12))},
        {"20-bit samples", "wav", wavOf (format (1, 1, 48000, 20))},
        {"16-bit floats", "wav", wavOf (format (3, 1, 48000, 16))},
        {"24-bit floats", "wav", wavOf (format (3, 1, 48000, 24))},
        {"a data chunk that holds nothing", "wav",
         riff (chunk ("fmt ", toneFormat()) + chunk ("data", "", 9600))},
        {"only the header left", "wav", whole.substr (0, 44)},
        {"samples cut short", "wav", whole.substr (0, 5000)},
        {"samples cut by one byte", "wav", whole.substr (0, whole.size() - 1)},
        {"frames of 4 bytes for one channel of 16 bits", "wav",
         riff (chunk ("fmt ", fmtWith (4, 192000)) + chunk ("data", tone))},
        {"a byte rate that is not the rate's frames", "wav",
         riff (chunk ("fmt ", fmtWith (2, 192000)) + chunk ("data", tone))},
        {"a JUNK chunk claiming 4 GB", "wav",
         riff (chunk ("fmt ", toneFormat()) + chunk ("JUNK", Bytes (28, '\0'), 0xfffffff0u) +
               chunk ("data", tone))},
        {"stereo 24-bit samples cut short", "wav",
         riff (chunk ("fmt ", format (1, 2, 48000, 24)) + chunk ("data", Bytes (toneSamples * 6, '\x11')))
             .substr (0, 10000)},
        {"an AIFF file cut short", "aiff", aiffTone.substr (0, 5000)},
        {"an AIFF header with no samples", "aiff", aiff (1, 16, toneSamples, "")},
        {"an AIFF data offset 4 GB past the file", "aiff", aiffWithSoundOffset (0xfffffff0u)},
        {"an AIFF data offset past its chunk", "aiff", aiffWithSoundOffset (20000) + Bytes (20000, '\0')},
        {"a FLAC file cut in half", "flac", flac.substr (0, flac.size() / 2)},
        {"a FLAC file cut after three quarters", "flac", flac.substr (0, flac.size() * 3 / 4)},
        {"a FLAC file damaged in the middle", "flac", damagedFlac},
        {"a FLAC header of 8 bits over frames of 16", "flac", flacToneWithHeaderBits (8)},
        {"a FLAC header of 24 bits over frames of 16", "flac", flacToneWithHeaderBits (24)},
        {"a FLAC header of 20 bits over frames of 16", "flac", flacToneWithHeaderBits (20)},
    };
}

// What "--in" says is wrong with the file: its message after the path, on opening or, for the
// samples the file holds, once the render's buffers are known to fit.
std::string audioInputReason (const juce::File& file)
{
    // Gives the bare reason, so that each test can put it into the wording of the route it checks.
    // A file that opens may still be refused for the samples it holds, hence the second question
    // when opening succeeds.
    qs::cli::AudioInput input;
    const auto opened = qs::cli::openAudioInput (file, input);
    if (opened.wasOk())
        return qs::core::heldSamplesProblem (input).toStdString();
    const auto start = "cannot read the audio file " + file.getFullPathName() + ": ";
    // A message that does not begin as expected is returned whole in a marked form. It then
    // matches no loader message, and the failing test prints what was really said.
    if (!opened.getErrorMessage().startsWith (start))
        return "(--in gives: " + opened.getErrorMessage().toStdString() + ")";
    return opened.getErrorMessage().substring (start.length()).toStdString();
}

bool writeBytes (const juce::File& file, const Bytes& bytes)
{
    // Replaces the whole content, so one path can serve case after case with nothing left of a
    // longer file before it.
    return file.replaceWithData (bytes.data(), bytes.size());
}

bool writeImpulse (const juce::File& file)
{
    // The smallest response the tests treat as good: 64 samples with a single 1 at the start. A
    // new JUCE buffer is not zeroed, so it has to be cleared before that one sample is set.
    juce::AudioBuffer<float> impulse (1, 64);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    return qs::test::writeAudioFile (file, impulse, 48000.0, 16);
}
} // namespace

TEST (IRLoaderChecks, FilesTheAudioInputRefusesAreRefusedWithItsReason)
{
    qs::test::ScratchFolder scratch;
    const auto good = scratch.file ("good.wav");
    ASSERT_TRUE (writeImpulse (good));
    // Declared before the loader that is given its address, so the tree outlives it.
    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    IRLoader prepared;
    prepared.setState (&holder.tree());
    // Loaded first and prepared afterwards, which leaves a running loader with a good response
    // that the refused files below must not displace.
    ASSERT_TRUE (prepared.loadIrFile (good.getFullPathName()).wasOk());
    prepared.prepare (48000.0, 512);
    ASSERT_TRUE (prepared.isLoaded());

    for (const auto& c : refusedIrs())
    {
        const auto file = scratch.file (juce::String ("ir.") + c.extension);
        ASSERT_TRUE (writeBytes (file, c.bytes)) << c.what;
        // The reason is asked of the audio input at run time, not written out here, so the two
        // routes must agree for each case whatever the wording is. A reason R is expected as
        // "ir.wav" cannot be read: R.
        const auto reason = audioInputReason (file);
        const auto expected =
            ("\"" + file.getFileName() + "\" cannot be read: " + juce::String (reason) + ".").toStdString();

        // A new loader per case, with neither tree nor preparation: the refusal must come from the
        // load call itself, not wait for a later preparation, and must leave the path empty.
        IRLoader unprepared;
        EXPECT_EQ (unprepared.loadIrFile (file.getFullPathName()).getErrorMessage().toStdString(), expected)
            << c.what;
        EXPECT_EQ (unprepared.getIrFilePath(), "") << c.what;

        // The same file goes to the running loader: same message, but its earlier path and
        // response must survive.
        EXPECT_EQ (prepared.loadIrFile (file.getFullPathName()).getErrorMessage().toStdString(), expected)
            << c.what;
        EXPECT_EQ (prepared.getIrFilePath(), good.getFullPathName()) << c.what;
        EXPECT_TRUE (prepared.isLoaded()) << c.what;
        // The static check has to give the same answer without a loader to hold anything.
        EXPECT_EQ (IRLoader::checkIrFile (file.getFullPathName()).getErrorMessage().toStdString(), expected)
            << c.what;
    }
}

TEST (IRLoaderChecks, PresetsAndHostStatesNamingARefusedFileKeepItsPathAndLoadNothing)
{
    qs::test::ScratchFolder scratch;
    // The writer and the preset reader serve all cases in turn, while the host further down is new
    // each time.
    QsEffectAudioProcessor writer, presetReader;
    const auto cases = refusedIrs();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        // The index gives each case its own path. As presetReader lives on from case to case, a
        // path left from the case before would be noticed.
        const auto file = scratch.file ("ir" + juce::String (static_cast<int> (i)) + "." + c.extension);
        // The order matters: the path gets into the preset and the state by loading a good file,
        // and only after both are saved is that file overwritten with the refused bytes.
        ASSERT_TRUE (writeImpulse (file)) << c.what;
        ASSERT_TRUE (writer.dspChain.irLoader.loadIrFile (file.getFullPathName()).wasOk()) << c.what;
        juce::MemoryBlock preset, state;
        ASSERT_TRUE (writer.savePresetData (preset));
        writer.getStateInformation (state);
        ASSERT_TRUE (writeBytes (file, c.bytes)) << c.what;
        const auto reason = audioInputReason (file);

        // The load itself still succeeds; the response is reported separately as a problem, here
        // without the closing full stop that the loader's own message has.
        ASSERT_TRUE (presetReader.loadPresetData (preset.getData(), static_cast<int> (preset.getSize())));
        EXPECT_EQ (presetReader.getPresetLoadProblems().joinIntoString ("\n"),
                   "its impulse response is not loaded: \"" + file.getFileName() +
                       "\" cannot be read: " + juce::String (reason))
            << c.what;
        // Nothing is loaded; the path stays the sound's until another file is picked.
        EXPECT_EQ (presetReader.dspChain.irLoader.getIrFilePath(), file.getFullPathName()) << c.what;
        EXPECT_FALSE (presetReader.dspChain.irLoader.isLoaded()) << c.what;

        QsEffectAudioProcessor host;
        // This call returns nothing, so the outcome is read from the loader: the path is kept and
        // no response is held.
        host.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (host.dspChain.irLoader.getIrFilePath(), file.getFullPathName()) << c.what;
        EXPECT_FALSE (host.dspChain.irLoader.isLoaded()) << c.what;
    }
}

TEST (IRLoaderChecks, RefusedFilesInAPresetAreSaidOnTheCommandLine)
{
    qs::test::ScratchFolder folder;
    const auto ir = folder.file ("ir.wav");
    ASSERT_TRUE (writeImpulse (ir));
    {
        // The processor is gone before the first run, so the program works from the preset file
        // and ir.wav alone.
        QsEffectAudioProcessor processor;
        ASSERT_TRUE (processor.dspChain.irLoader.loadIrFile (ir.getFullPathName()).wasOk());
        juce::MemoryBlock preset;
        ASSERT_TRUE (processor.savePresetData (preset));
        ASSERT_TRUE (folder.file ("p.tormivex2preset").replaceWithData (preset.getData(), preset.getSize()));
    }
    const auto preset = folder.file ("p.tormivex2preset").getFullPathName().toStdString();
    const auto run = [&]
    {
        qs::test::ProgramRun program;
        program.arguments = {"--cli", "render", "--preset", preset, "--seconds", "0.1", "--out", "x.wav"};
        // The preset is given by its full path, but x.wav is relative and lands in the scratch
        // folder. The time limit ends a run that hangs, as opening a pipe with no writer can.
        program.workingDirectory = folder.get().getFullPathName().toStdString();
        program.timeoutMs = 30000;
        return qs::test::runProgram (program);
    };
    const auto warning = [&preset] (const std::string& reason)
    {
        // This is the complete error output, line break included. It is compared as a whole, so
        // one further line from the program fails the case.
        return "warning: the preset " + preset + ": its impulse response is not loaded: " + reason +
               "; the render goes on without it\n";
    };

    for (const auto& c : refusedIrs())
    {
        if (juce::String (c.extension) != "wav")
            continue; // the preset names ir.wav; the other formats are read by the same checks
        // The preset stays as it was; only the file it names changes between runs.
        ASSERT_TRUE (writeBytes (ir, c.bytes)) << c.what;
        const auto result = run();
        // A refused response is a warning and not a failure: the render still has to end with exit
        // code 0.
        EXPECT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
        EXPECT_EQ (result.err, warning ("\"ir.wav\" cannot be read: " + audioInputReason (ir))) << c.what;
    }
#if !defined(_WIN32)
    for (const auto& c : qs::test::specialFileCasesWithLinkLoop())
    {
        // Whatever stands at the path may be a directory by now, so it is removed with its
        // contents before the next kind is made there.
        ASSERT_TRUE (ir.deleteRecursively());
        ASSERT_TRUE (qs::test::makeSpecialFile (ir, c.kind)) << c.name;
        const auto result = run();
        EXPECT_EQ (result.exitCode, 0) << c.name << ": " << result.err;
        // Something that is no file is named by its full path, while a file with bad content is
        // named by its file name alone.
        const auto reason = "\"" + ir.getFullPathName() + "\" is not an impulse-response file: " + c.reason;
        EXPECT_EQ (result.err, warning (reason.toStdString())) << c.name;
        // A case may leave a pipe beside the path under this name; it is cleared away before the
        // next one.
        juce::File (ir.getFullPathName() + ".fifo").deleteFile();
    }
#endif
}

#if !defined(_WIN32)
TEST (IRLoaderChecks, ThePanelsPresetStripWarnsOfARefusedFileAsOfAMissingOne)
{
    qs::test::ScratchFolder scratch;
    IRLoader loader;
    juce::StringArray warnings;
    // The entry reports through this callback instead of a dialog. It refers to the loader and the
    // list, so both are declared first.
    const auto entry = qs::core::makeIrFileEntry (
        loader, [&warnings] (const juce::String& title, const juce::String& message)
        { warnings.add (title + "|" + message); });
    juce::UndoManager undo;

    std::vector<std::pair<juce::String, juce::File>> cases;
    for (const auto& c : qs::test::specialFileCases())
    {
        // Numbered by the cases gathered so far, so the special files exist side by side until the
        // loop below reaches them.
        const auto file = scratch.file (juce::String ("special") + juce::String ((int)cases.size()) + ".wav");
        ASSERT_TRUE (qs::test::makeSpecialFile (file, c.kind)) << c.name;
        cases.emplace_back (
            "\"" + file.getFullPathName() + "\" is not an impulse-response file: " + c.reason + ".", file);
    }
    const auto damaged = scratch.file ("damaged.wav");
    ASSERT_TRUE (writeBytes (damaged, refusedIrs().front().bytes));
    cases.emplace_back ("\"damaged.wav\" cannot be read: " + juce::String (audioInputReason (damaged)) + ".",
                        damaged);

    for (const auto& [message, file] : cases)
    {
        warnings.clear();
        // A tree with just a path property is what the entry receives here as the preset's share
        // for the impulse response.
        juce::ValueTree state ("IRFile");
        state.setProperty ("path", file.getFullPathName(), nullptr);
        // Opening a pipe for reading blocks on POSIX until a writer comes, so a loader that simply
        // opened the path would hang the test. Ten seconds is the limit for the whole apply.
        EXPECT_TRUE (qs::test::finishesWithin (10000, [&] { entry.apply (state, &undo); }, {file}))
            << message;
        EXPECT_EQ (warnings.joinIntoString ("\n"),
                   "Impulse response not loaded|The impulse response this preset uses cannot be loaded:\n\n" +
                       file.getFullPathName() + "\n\n" + message + "\n\nThe one already loaded stays.");
        // A refused load must leave no undo step, otherwise the user could undo something that
        // changed nothing.
        EXPECT_FALSE (undo.canUndo()) << message;
        EXPECT_EQ (loader.getIrFilePath(), "") << message;
    }
}
#endif

#if !defined(_WIN32)
// A path that is there but is no file is named for what it is, by a load and by a reload of a
// stored path that has become one, prepared or not; only a path with nothing there is "no file".
TEST (IRLoaderChecks, APathThatIsThereButNoFileIsNamedForWhatItIs)
{
    qs::test::ScratchFolder scratch;
    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    // Both passes matter, because a prepared loader already has a response running when its path
    // goes bad and an unprepared one does not.
    for (const bool prepare : {false, true})
        for (const auto& c : qs::test::specialFileCasesWithLinkLoop())
        {
            const auto file = scratch.file ("ir.wav");
            // A good file is loaded first so that the loader has a stored path; without it,
            // reloadIrFile below would have nothing to go back to.
            ASSERT_TRUE (writeImpulse (file));
            IRLoader loader;
            loader.setState (&holder.tree());
            ASSERT_TRUE (loader.loadIrFile (file.getFullPathName()).wasOk());
            if (prepare)
                loader.prepare (48000.0, 512);
            ASSERT_TRUE (file.deleteFile());
            ASSERT_TRUE (qs::test::makeSpecialFile (file, c.kind)) << c.name;
            const auto expected = "\"" + file.getFullPathName() +
                                  "\" is not an impulse-response file: " + juce::String (c.reason) + ".";
            // Both start as ok, whose error message is empty, so a call that did not finish cannot
            // pass for the expected refusal.
            juce::Result loaded = juce::Result::ok(), reloaded = juce::Result::ok();
            EXPECT_TRUE (qs::test::finishesWithin (10000,
                                                   [&]
                                                   {
                                                       // Load and reload share one time limit, and both
                                                       // have to give the same text: the first is handed
                                                       // the path, the second takes the stored one.
                                                       loaded = loader.loadIrFile (file.getFullPathName());
                                                       reloaded = loader.reloadIrFile();
                                                   },
                                                   {file}))
                << c.name;
            EXPECT_EQ (loaded.getErrorMessage(), expected) << c.name;
            EXPECT_EQ (reloaded.getErrorMessage(), expected) << c.name << (prepare ? ", prepared" : "");
            // Here the stored path itself has gone bad, so nothing stays loaded even when
            // prepared. A refused load of some other file, by contrast, leaves the response in
            // place.
            EXPECT_FALSE (loader.isLoaded()) << c.name;
            file.deleteRecursively();
            // Companions that some kinds put next to the path are removed too, so that the next
            // pass starts with a free name.
            for (const auto* extra : {".fifo", ".loop"})
                juce::File (file.getFullPathName() + extra).deleteFile();
        }
    IRLoader loader;
    // Nothing was created under this name, so this is the one situation that gets the "no file"
    // wording.
    const auto missing = scratch.file ("missing.wav").getFullPathName();
    EXPECT_EQ (loader.loadIrFile (missing).getErrorMessage(),
               "No impulse-response file at \"" + missing + "\".");
}
#endif

namespace
{
// The hook's lambda captures nothing and reaches its state through these two globals, so only one
// IrOpenCount may live at a time. The counter is atomic, so an open on another thread would be
// counted correctly.
std::atomic<int> opensOfIr{0};
std::string irToCount;

// Counts the opens of one path made through the one opener while it lives.
struct IrOpenCount
{
    explicit IrOpenCount (const juce::File& file)
    {
        // Path and counter are set before the hook is installed, so the first open it sees is
        // already judged against the right name.
        irToCount = file.getFullPathName().toStdString();
        opensOfIr = 0;
        qs::platform::FileToRead::afterOpen = [] (const std::string& path)
        {
            // Compares the full path text, so opens of other files do not count.
            if (path == irToCount)
                ++opensOfIr;
        };
    }
    // Clears the hook instead of restoring an earlier one, so later tests run without it.
    ~IrOpenCount() { qs::platform::FileToRead::afterOpen = nullptr; }
    int count() const { return opensOfIr.load(); }
};
} // namespace

// Each way a response is loaded opens and checks the file once, also when it is loaded before
// the processor is prepared and built by the preparation.
TEST (IRLoaderChecks, OneLoadOpensTheFileOnce)
{
    qs::test::ScratchFolder scratch;
    const auto file = scratch.file ("ir.wav");
    ASSERT_TRUE (writeImpulse (file));
    juce::MemoryBlock preset, state;
    {
        // The preset and the state are made in their own scope, before a counter exists, so the
        // opens needed to write them are not counted.
        QsEffectAudioProcessor source;
        ASSERT_TRUE (source.dspChain.irLoader.loadIrFile (file.getFullPathName()).wasOk());
        ASSERT_TRUE (source.savePresetData (preset));
        source.getStateInformation (state);
    }
    struct Case
    {
        const char* what;
        // Decides on which side of the load prepareToPlay is called. When it comes afterwards, the
        // preparation has to build the response from what the load already read.
        bool preparedFirst;
        std::function<void (QsEffectAudioProcessor&)> load;
    };
    const std::vector<Case> cases = {
        {"the loader, then prepared", false,
         [&] (QsEffectAudioProcessor& p)
         { EXPECT_TRUE (p.dspChain.irLoader.loadIrFile (file.getFullPathName()).wasOk()); }},
        {"the loader while running", true,
         [&] (QsEffectAudioProcessor& p)
         { EXPECT_TRUE (p.dspChain.irLoader.loadIrFile (file.getFullPathName()).wasOk()); }},
        {"a preset, then prepared", false,
         [&] (QsEffectAudioProcessor& p)
         { EXPECT_TRUE (p.loadPresetData (preset.getData(), (int)preset.getSize())); }},
        {"a host's state while running", true,
         [&] (QsEffectAudioProcessor& p) { p.setStateInformation (state.getData(), (int)state.getSize()); }},
        {"the panel's preset strip while running", true,
         [&] (QsEffectAudioProcessor& p)
         {
             juce::ValueTree strip ("IRFile");
             strip.setProperty ("path", file.getFullPathName(), nullptr);
             juce::UndoManager undo;
             qs::core::makeIrFileEntry (p.dspChain.irLoader, [] (const juce::String&, const juce::String&) {})
                 .apply (strip, &undo);
             // The strip makes an undo step only for a real load, so this confirms the load before
             // the open count is looked at.
             EXPECT_TRUE (undo.canUndo());
         }},
    };
    for (const auto& c : cases)
    {
        QsEffectAudioProcessor processor;
        if (c.preparedFirst)
            processor.prepareToPlay (48000.0, 512);
        // Created after an early preparation but before the load and a late preparation. For the
        // "then prepared" cases the single open therefore covers both steps together.
        const IrOpenCount opens (file);
        c.load (processor);
        if (!c.preparedFirst)
            processor.prepareToPlay (48000.0, 512);
        // A count of 1 could also come from a check that loaded nothing, so the response must be
        // there too.
        EXPECT_TRUE (processor.dspChain.irLoader.isLoaded()) << c.what;
        EXPECT_EQ (opens.count(), 1) << c.what;
        processor.releaseResources();
    }
}

#if !defined(_WIN32)
// A pipe put over the file right after the strip's preset opens it: the response is what was
// opened and the step undoes it, never a step that loads nothing without a word.
TEST (IRLoaderChecks, ThePanelsPresetStripLoadsWhatItOpenedAndMakesAStepOnlyForALoad)
{
    qs::test::ScratchFolder scratch;
    const auto file = scratch.file ("ir.wav");
    ASSERT_TRUE (writeImpulse (file));
    const auto fifo = scratch.file ("swap.fifo");
    // The pipe is made in advance under another name, so the hook only has to put it in place the
    // moment the file has been opened.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    IRLoader loader;
    juce::StringArray warnings;
    const auto entry = qs::core::makeIrFileEntry (
        loader, [&warnings] (const juce::String& title, const juce::String&) { warnings.add (title); });
    juce::UndoManager undo;
    juce::ValueTree state ("IRFile");
    state.setProperty ("path", file.getFullPathName(), nullptr);

    // The pipe's path must be set before the hook is installed. The hook empties it when it runs,
    // which is how the check below can tell that the swap took place.
    qs::test::pipeToSwapIn = fifo.getFullPathName().toStdString();
    qs::platform::FileToRead::afterOpen = qs::test::swapPipeIn;
    EXPECT_TRUE (qs::test::finishesWithin (10000, [&] { entry.apply (state, &undo); }, {file}));
    // Removed straight after the one apply, so that the undo below and later tests open files
    // undisturbed.
    qs::platform::FileToRead::afterOpen = nullptr;
    EXPECT_TRUE (qs::test::pipeToSwapIn.empty()) << "the hook never ran";

    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString (", ");
    // By now a pipe stands at this path, so the response can only come from the file as it was
    // first opened.
    EXPECT_EQ (loader.getIrFilePath(), file.getFullPathName());
    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    // No path was set before the step, so undoing it leads back to an empty one.
    EXPECT_EQ (loader.getIrFilePath(), "");
}
#endif

// Undoing the strip's step brings back the path before as it was: loaded, only kept, or none.
// One that no longer loads is kept and said, never left replaced by the step's own.
TEST (IRLoaderChecks, UndoingThePanelsPresetStripBringsBackThePathBefore)
{
    qs::test::ScratchFolder scratch;
    const auto chosen = scratch.file ("chosen.wav"), before = scratch.file ("before.wav");
    ASSERT_TRUE (writeImpulse (chosen));
    struct Case
    {
        // Each case sets up the loader before the step, may remove the earlier file after it, and
        // states the path, the loaded response and the number of warnings expected after the undo.
        const char* what;
        std::function<void (IRLoader&)> setBefore; // before the step
        bool goneAfter;                            // the file before is removed after the step
        juce::String pathAfterUndo;
        bool loadedAfterUndo;
        int warnings;
    };
    const auto load = [&before] (IRLoader& l)
    { EXPECT_TRUE (l.loadIrFile (before.getFullPathName()).wasOk()); };
    // The last row needs the warning: the earlier file is gone when the undo wants it back, so its
    // path returns without a response and that is said once. A path that was merely kept had no
    // response before, so its return is silent.
    const std::vector<Case> cases = {
        {"none", [] (IRLoader&) {}, false, {}, false, 0},
        {"a loaded file", load, false, before.getFullPathName(), true, 0},
        {"a kept path", [&before] (IRLoader& l) { l.keepUnloadedPath (before.getFullPathName()); }, false,
         before.getFullPathName(), false, 0},
        {"a loaded file removed since", load, true, before.getFullPathName(), false, 1},
    };
    for (const auto& c : cases)
    {
        // Written anew for each case, so a case that deletes the file does not affect another.
        ASSERT_TRUE (writeImpulse (before)) << c.what;
        IRLoader loader;
        c.setBefore (loader);
        int warnings = 0;
        const auto entry = qs::core::makeIrFileEntry (
            loader, [&warnings] (const juce::String&, const juce::String&) { ++warnings; });
        juce::UndoManager undo;
        juce::ValueTree state ("IRFile");
        state.setProperty ("path", chosen.getFullPathName(), nullptr);
        entry.apply (state, &undo);
        // Stops here if the step did not take, since an undo would then prove nothing.
        ASSERT_EQ (loader.getIrFilePath(), chosen.getFullPathName()) << c.what;
        if (c.goneAfter)
        {
            ASSERT_TRUE (before.deleteFile()) << c.what;
        }

        ASSERT_TRUE (undo.undo()) << c.what;
        EXPECT_EQ (loader.getIrFilePath(), c.pathAfterUndo) << c.what;
        // The path alone cannot tell a loaded response from a kept name, so the loader is asked
        // whether it holds the response of that very path. For the empty path the answer must be
        // no.
        EXPECT_EQ (loader.holdsResponseOf (c.pathAfterUndo), c.loadedAfterUndo) << c.what;
        EXPECT_EQ (warnings, c.warnings) << c.what;
        // Redo has to load the chosen file again, also after an undo that could not bring back the
        // earlier response.
        ASSERT_TRUE (undo.redo()) << c.what;
        EXPECT_TRUE (loader.holdsResponseOf (chosen.getFullPathName())) << c.what;
    }
}
