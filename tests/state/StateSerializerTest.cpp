// What a host state or a preset holds that cannot be used whole: a root that is no sound, a value
// that is not a number, an impulse response that is not there.
#include "state/StateSerializer.h"
#include "core/BinaryXml.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/EffectIngredients.h"
#include "state/StateEnvelope.h"
#include "support/SpecialFiles.h"
#include "support/WavFiles.h"
#include "support/XmlFramings.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
juce::MemoryBlock stateOf (QsEffectAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::MemoryBlock presetOf (QsEffectAudioProcessor& processor)
{
    juce::MemoryBlock preset;
    // EXPECT and not ASSERT: the fatal form returns without a value, which a function that returns
    // a block cannot do.
    EXPECT_TRUE (processor.savePresetData (preset));
    return preset;
}

// The block with every "PARAM" of the id given that value's text.
juce::MemoryBlock withValue (const juce::MemoryBlock& block, const juce::String& id, const juce::String& text)
{
    auto framed = qs::test::withParamValue (block, id, text);
    EXPECT_FALSE (framed.isEmpty());
    return framed;
}

// Parameters hold a value from 0 to 1; the conversion gives the unit the tests write, such as a
// threshold of -3. The id must be one the processor has.
float plainValueOf (QsEffectAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

void setPlainValue (QsEffectAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}
} // namespace

TEST (StateSerializer, AStateIsTakenOnlyWithTheSoundsRootHoldingSomething)
{
    QsEffectAudioProcessor processor;
    const auto good = stateOf (processor);
    juce::MemoryBlock compressedOther = qs::test::framingOfText ("<Other a=\"1\"><PARAM/></Other>");
    ASSERT_TRUE (qs::core::compressStateBlob (compressedOther));
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        juce::String fault; // empty: taken
    };
    const std::vector<Case> cases = {
        {"the processor's own state", good, {}},
        {"another root element", qs::test::framingOfText ("<Other a=\"1\"><PARAM/></Other>"),
         "its root element is <Other>, not <Parameters>"},
        {"another root element, compressed", compressedOther,
         "its root element is <Other>, not <Parameters>"},
        {"an empty root", qs::test::framingOfText ("<Parameters/>"),
         "its root element <Parameters> is empty"},
        {"an empty root with attributes",
         qs::test::framingOfText ("<Parameters formatVersion=\"1\"></Parameters>"),
         "its root element <Parameters> is empty"},
        {"no bytes", {}, "it is empty"},
        {"text", juce::MemoryBlock ("hello, world", 12), "it begins with neither \"VC2!\" nor \"QSZ1\""},
    };
    for (const auto& c : cases)
    {
        // Starts as a text that is no fault, so a state that is taken must actively clear it, and
        // a fault nobody wrote shows up as "left".
        juce::String fault = "left";
        const auto element = qs::core::readRestorableState (c.block.getData(), (juce::int64)c.block.getSize(),
                                                            qs::core::productStateRoot, &fault);
        EXPECT_EQ (element != nullptr, c.fault.isEmpty()) << c.what;
        EXPECT_EQ (fault, c.fault) << c.what;

        // The processor changes nothing for a state it does not take.
        if (c.fault.isNotEmpty())
        {
            // Moved away from the default of 1.0, so that a reset done before the refusal would
            // show, as would a value taken from the block.
            setPlainValue (processor, "mix", 0.25f);
            processor.setStateInformation (c.block.getData(), (int)c.block.getSize());
            EXPECT_NEAR (plainValueOf (processor, "mix"), 0.25f, 1e-6f) << c.what;
        }
    }
}

// Each text is tried on two routes, a host state and a preset, and each route checks both the
// value and the exact list of notes. The value alone is not enough: "7" is limited to 1.0, which
// is also the default, and the empty list of notes is what tells it from "abc".
TEST (StateSerializer, AValueThatIsNotANumberKeepsItsDefaultAndIsNamed)
{
    QsEffectAudioProcessor source;
    // 0.5 differs from the default of 1.0 and from the 0.25 in the table, so a value left over
    // from the source would be noticed.
    setPlainValue (source, "mix", 0.5f);
    setPlainValue (source, "limiterThreshold", -3.0f);
    const auto state = stateOf (source);
    const auto preset = presetOf (source);
    QsEffectAudioProcessor fresh;
    const auto limiterDefault = plainValueOf (fresh, "limiterThreshold");

    struct Case
    {
        const char* text;
        std::optional<float> mix; // none: the default (1.0) and a note naming the value
    };
    // A text counts by the finite number it starts with. "+.25" and " 0.25" pass, "-x" has a sign
    // but no digits, and "1e999" is beyond the range of a double and so is refused along with the
    // written infinities.
    const std::vector<Case> cases = {
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"one half", std::nullopt},
        {"-x", std::nullopt},
        {"0.25", 0.25f},
        {" 0.25", 0.25f},
        {"+.25", 0.25f},
        {"0.25abc", 0.25f}, // the number it starts with, as before
        {"2.5e-1", 0.25f},
        {"7", 1.0f}, // limited to the range, as before
        {"nan", std::nullopt},
        {"-nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto& c : cases)
    {
        const auto note =
            "its value \"" + juce::String (c.text) + "\" for mix is not a number, so mix keeps its default";
        // The host's state, and a preset loaded over a sound whose mix was moved.
        QsEffectAudioProcessor processor;
        const auto hostState = withValue (state, "mix", c.text);
        processor.setStateInformation (hostState.getData(), (int)hostState.getSize());
        EXPECT_NEAR (plainValueOf (processor, "mix"), c.mix.value_or (1.0f), 1e-6f) << c.text;
        EXPECT_EQ (processor.getPresetLoadNotes(), c.mix ? juce::StringArray() : juce::StringArray (note))
            << c.text;

        // Keeping the default means going back to it: with 0.75 set beforehand, "abc" must end at
        // 1.0 and not stay at 0.75. The list of notes is compared whole again, so the note from
        // the host state above must have been replaced, not joined by a second one.
        setPlainValue (processor, "mix", 0.75f);
        const auto loaded = withValue (preset, "mix", c.text);
        ASSERT_TRUE (processor.loadPresetData (loaded.getData(), (int)loaded.getSize())) << c.text;
        EXPECT_NEAR (plainValueOf (processor, "mix"), c.mix.value_or (1.0f), 1e-6f) << c.text;
        EXPECT_EQ (processor.getPresetLoadNotes(), c.mix ? juce::StringArray() : juce::StringArray (note))
            << c.text;
    }

    // A value outside the sound in the host's state is named too, and takes its default.
    QsEffectAudioProcessor processor;
    // Neither this -6 nor the source's -3 may decide the result; the threshold has to land on
    // limiterDefault.
    setPlainValue (processor, "limiterThreshold", -6.0f);
    const auto hostState = withValue (state, "limiterThreshold", "loud");
    processor.setStateInformation (hostState.getData(), (int)hostState.getSize());
    EXPECT_NEAR (plainValueOf (processor, "limiterThreshold"), limiterDefault, 1e-4f);
    EXPECT_EQ (processor.getPresetLoadNotes(),
               juce::StringArray (
                   "its value \"loud\" for limiterThreshold is not a number, so limiterThreshold keeps its "
                   "default"));
    // The rest of the state is still applied: mix arrives with the source's 0.5.
    EXPECT_NEAR (plainValueOf (processor, "mix"), 0.5f, 1e-6f);
}

#if !defined(_WIN32)
namespace
{
// The impulse-response paths a state or preset names: its sound's and, in a state, its loader's.
juce::StringArray irPathsOf (const juce::MemoryBlock& block)
{
    // The order is fixed, IRFile before IRLoader. An absent element adds nothing, while one
    // without a path adds an empty string. A state with a response thus gives two entries and a
    // preset one, and the tests compare these lists directly.
    juce::StringArray paths;
    const auto element = qs::core::readStateBlob (block.getData(), (juce::int64)block.getSize());
    if (element == nullptr)
        return paths;
    for (const auto* name : {"IRFile", "IRLoader"})
        if (const auto* child = element->getChildByName (name))
            paths.add (child->getStringAttribute ("path"));
    return paths;
}
} // namespace

// For each way of spoiling the file, the state and the preset are saved while it is good and
// loaded once it is not. What matters is the path: a session saved again must still name the file.
// Three blocks follow, for a full state, for a state with just the loader's path, and for a preset
// set over another response.
TEST (StateSerializer, AnImpulseResponseThatIsMissingOrRefusedKeepsItsPathInTheState)
{
    qs::test::ScratchFolder folder;
    const auto ir = folder.file ("room.wav");
    juce::AudioBuffer<float> impulse (1, 1);
    impulse.setSample (0, 0, 1.0f);

    struct Case
    {
        const char* what;
        // Returns whether the file was spoiled, so a pipe that could not be made stops the test
        // instead of passing as a missing file.
        std::function<bool (const juce::File&)> spoil;
    };
    const std::vector<Case> cases = {
        {"a missing file", [] (const juce::File& f) { return f.deleteFile(); }},
        {"a pipe", [] (const juce::File& f)
         { return f.deleteFile() && qs::test::makeSpecialFile (f, qs::test::SpecialFile::pipe); }},
        {"a damaged WAV",
         [] (const juce::File& f) { return f.replaceWithText ("RIFF but nothing after it"); }},
    };
    for (const auto& c : cases)
    {
        // Written anew for each row at the same path; the deletion at the end of the row first
        // clears a pipe or a damaged file out of the way.
        ASSERT_TRUE (qs::test::writeWav (ir, impulse, 48000.0, 24)) << c.what;
        juce::MemoryBlock state, preset;
        {
            QsEffectAudioProcessor source;
            ASSERT_TRUE (source.dspChain.irLoader.loadIrFile (ir.getFullPathName()).wasOk()) << c.what;
            state = stateOf (source);
            preset = presetOf (source);
        }
        ASSERT_EQ (irPathsOf (state), juce::StringArray (ir.getFullPathName(), ir.getFullPathName()))
            << c.what;
        ASSERT_TRUE (c.spoil (ir)) << c.what;

        // The host's state round trip.
        {
            QsEffectAudioProcessor processor;
            processor.setStateInformation (state.getData(), (int)state.getSize());
            // The path stands in the state twice, yet one problem is reported.
            EXPECT_EQ (processor.getPresetLoadProblems().size(), 1) << c.what;
            EXPECT_FALSE (processor.dspChain.irLoader.isLoaded()) << c.what;
            EXPECT_EQ (irPathsOf (stateOf (processor)), irPathsOf (state)) << c.what;
            EXPECT_EQ (irPathsOf (presetOf (processor)), juce::StringArray (ir.getFullPathName())) << c.what;
        }
        // A state whose loader names the file that its sound does not: a file that is there but
        // refused is said as well, and the response before stays.
        if (ir.exists())
        {
            auto element = qs::core::readStateBlob (state.getData(), (juce::int64)state.getSize());
            ASSERT_NE (element, nullptr);
            // With the sound's element gone, the loader's own path is the one mention left. That
            // changes the outcome: in the preset block below, the sound's refused path replaces
            // the earlier one and leaves nothing loaded, while here the earlier path must remain.
            element->removeChildElement (element->getChildByName ("IRFile"), true);
            juce::MemoryBlock loaderOnly;
            ASSERT_TRUE (qs::core::writeBinaryXml (*element, loaderOnly));
            const auto other = folder.file ("before.wav");
            ASSERT_TRUE (qs::test::writeWav (other, impulse, 48000.0, 24));
            QsEffectAudioProcessor processor;
            ASSERT_TRUE (processor.dspChain.irLoader.loadIrFile (other.getFullPathName()).wasOk());
            processor.setStateInformation (loaderOnly.getData(), (int)loaderOnly.getSize());
            // The expected text is built from checkIrFile's own message, without its closing full
            // stop, so it follows the reason that applies to each row.
            EXPECT_EQ (processor.getPresetLoadProblems(),
                       juce::StringArray ("its impulse response is not loaded: " +
                                          qs::dsp::IRLoader::checkIrFile (ir.getFullPathName())
                                              .getErrorMessage()
                                              .trimCharactersAtEnd (".")))
                << c.what;
            EXPECT_EQ (processor.dspChain.irLoader.getIrFilePath(), other.getFullPathName()) << c.what;
        }
        // A preset loaded over another response: the preset's path is the one kept, nothing plays.
        {
            const auto other = folder.file ("other.wav");
            ASSERT_TRUE (qs::test::writeWav (other, impulse, 48000.0, 24));
            QsEffectAudioProcessor processor;
            processor.prepareToPlay (48000.0, 256);
            auto& loader = processor.dspChain.irLoader;
            ASSERT_TRUE (loader.loadIrFile (other.getFullPathName()).wasOk());
            // Loading succeeds although the response cannot be used: that is a problem to report,
            // not a reason to refuse the preset.
            ASSERT_TRUE (processor.loadPresetData (preset.getData(), (int)preset.getSize())) << c.what;
            EXPECT_EQ (processor.getPresetLoadProblems().size(), 1) << c.what;
            EXPECT_EQ (loader.getIrFilePath(), ir.getFullPathName()) << c.what;
            EXPECT_FALSE (loader.isLoaded()) << c.what;
            EXPECT_EQ (irPathsOf (presetOf (processor)), juce::StringArray (ir.getFullPathName())) << c.what;
            // Until the user picks another file or clears it.
            ASSERT_TRUE (loader.loadIrFile (other.getFullPathName()).wasOk());
            // The newly loaded path takes over from the kept one, and clearIr then drops it
            // altogether, so the preset has no IRFile element left.
            EXPECT_EQ (irPathsOf (presetOf (processor)), juce::StringArray (other.getFullPathName()))
                << c.what;
            loader.clearIr();
            EXPECT_TRUE (irPathsOf (presetOf (processor)).isEmpty()) << c.what;
            processor.releaseResources();
        }
        ir.deleteFile();
    }
}

// A sound names a response that is away (a drive not plugged in): it is kept, not loaded. Once the
// file is back, setting a sound that names it loads it, whichever way the sound comes; a sound
// without a response names none afterwards.
TEST (StateSerializer, AKeptImpulseResponseIsTriedAgainAndNeverCarriedIntoASoundWithoutOne)
{
    qs::test::ScratchFolder folder;
    // Moving the file between these two names stands for the drive being unplugged and plugged in
    // again; both names stay in the scratch folder.
    const auto ir = folder.file ("room.wav"), away = folder.file ("away.wav");
    juce::AudioBuffer<float> impulse (1, 1);
    impulse.setSample (0, 0, 1.0f);
    ASSERT_TRUE (qs::test::writeWav (ir, impulse, 48000.0, 24));
    juce::MemoryBlock state, preset, stateWithout, presetWithout;
    {
        QsEffectAudioProcessor source;
        // Taken before the response is loaded, so these two blocks differ from the pair below in
        // the response and nothing else.
        stateWithout = stateOf (source);
        presetWithout = presetOf (source);
        ASSERT_TRUE (source.dspChain.irLoader.loadIrFile (ir.getFullPathName()).wasOk());
        state = stateOf (source);
        preset = presetOf (source);
    }
    juce::ValueTree stripState ("IRFile");
    stripState.setProperty ("path", ir.getFullPathName(), nullptr);

    using Set = std::function<void (QsEffectAudioProcessor&)>;
    const auto hostState = [] (const juce::MemoryBlock& block)
    {
        // Holds a reference to the block, not a copy: the blocks passed in are locals of the test
        // and outlive the cases.
        return Set ([&block] (QsEffectAudioProcessor& p)
                    { p.setStateInformation (block.getData(), (int)block.getSize()); });
    };
    const auto presetLoad = [] (const juce::MemoryBlock& block)
    {
        return Set ([&block] (QsEffectAudioProcessor& p)
                    { EXPECT_TRUE (p.loadPresetData (block.getData(), (int)block.getSize())); });
    };
    struct Case
    {
        const char* what;
        Set naming;  // sets a sound that names the response
        Set without; // sets a sound without one; empty: this way cannot
    };
    const std::vector<Case> cases = {
        {"a host's state", hostState (state), hostState (stateWithout)},
        {"a preset", presetLoad (preset), presetLoad (presetWithout)},
        {"the panel's preset strip",
         [&stripState] (QsEffectAudioProcessor& p)
         {
             juce::UndoManager undo;
             qs::core::makeIrFileEntry (p.dspChain.irLoader, [] (const juce::String&, const juce::String&) {})
                 .apply (stripState, &undo);
         },
         {}},
    };
    for (const auto& c : cases)
    {
        QsEffectAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        auto& loader = processor.dspChain.irLoader;
        // The state is set while the file is away, which leaves its path kept and nothing loaded.
        // The sound set next names that same path, so code that skipped loading because the path
        // is unchanged would leave the response unloaded here.
        ASSERT_TRUE (ir.moveFileTo (away)) << c.what;
        processor.setStateInformation (state.getData(), (int)state.getSize());
        ASSERT_FALSE (loader.isLoaded()) << c.what;
        ASSERT_EQ (loader.getIrFilePath(), ir.getFullPathName()) << c.what;

        ASSERT_TRUE (away.moveFileTo (ir)) << c.what;
        c.naming (processor);
        EXPECT_TRUE (loader.isLoaded()) << c.what << ": the file that is back is not heard";
        EXPECT_EQ (loader.getIrFilePath(), ir.getFullPathName()) << c.what;

        processor.releaseResources();

        // A second processor is brought to the same point, path kept and file away. The path must
        // go once a sound without a response is set, or the next save would name a file that the
        // sound does not use.
        if (c.without)
        {
            QsEffectAudioProcessor next;
            ASSERT_TRUE (ir.moveFileTo (away)) << c.what;
            next.setStateInformation (state.getData(), (int)state.getSize());
            ASSERT_EQ (next.dspChain.irLoader.getIrFilePath(), ir.getFullPathName()) << c.what;
            c.without (next);
            EXPECT_EQ (next.dspChain.irLoader.getIrFilePath(), "") << c.what;
            EXPECT_TRUE (irPathsOf (presetOf (next)).isEmpty()) << c.what;
            // The state still has one of the two elements, with an empty path; the preset above
            // has neither.
            EXPECT_EQ (irPathsOf (stateOf (next)), juce::StringArray ("")) << c.what;
            ASSERT_TRUE (away.moveFileTo (ir)) << c.what;
        }
    }
}
#endif
