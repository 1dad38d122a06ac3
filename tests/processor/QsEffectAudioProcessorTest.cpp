/*
 * Tests the processor from the outside: fixed properties, bus layouts, seeds, command-line access,
 * saved state and the built-in theme. Some tests use a bare processor to see it before or between
 * calls to prepareToPlay, others a rig that has already prepared one. The modulation-engine table
 * and the theme are shared by the whole process, so tests on them compare against a count taken
 * beforehand and do not assume a fresh start. An entry in that table is taken by prepareToPlay and
 * given back by the destructor.
 */
#include "dsp/dynamics_eq/GraphicEqLayouts.h"
#include "gui/foundation/Theme.h"
#include "processor/ProcessorTestRig.h"
#include "state/StateEnvelope.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using qs::test::modulationTableEntriesFor;

// A null tree marks a free entry, so this tells how many more processors can still get one.
int freeTableEntries()
{
    return modulationTableEntriesFor (nullptr);
}
} // namespace

TEST (Processor, FreshProcessorReportsItsFixedProperties)
{
    QsEffectAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "tormivex2");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 3.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "init");
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName (1), "");
    // Program 0 is the only one, so 1 is just past the end and -1 just before the start; both must
    // be refused.
    EXPECT_FALSE (processor.loadProgram (1, true));
    EXPECT_FALSE (processor.loadProgram (-1, true));

    // The bus counts are asserted because getBus returns null for an index that does not exist,
    // and the lines below dereference it.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    // The sidechain exists but starts switched off. Its default layout is still stereo, which is
    // what a host gets when it enables the bus.
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());
    EXPECT_EQ (processor.getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (Processor, BusLayoutRule)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        // An empty optional means the bus is not added at all, while Set::disabled() adds a bus
        // with no channels. The rule has to cope with both forms.
        std::optional<Set> input, output, sidechain;
        bool accepted;
    };
    const Case cases[] = {
        {"stereo", Set::stereo(), Set::stereo(), std::nullopt, true},
        {"mono with stereo sidechain", Set::mono(), Set::mono(), Set::stereo(), true},
        {"disabled sidechain", Set::stereo(), Set::stereo(), Set::disabled(), true},
        {"mono sidechain", Set::stereo(), Set::stereo(), Set::mono(), true},
        {"mono in, stereo out", Set::mono(), Set::stereo(), std::nullopt, false},
        {"stereo in, mono out", Set::stereo(), Set::mono(), Set::stereo(), false},
        {"5.1 sidechain", Set::stereo(), Set::stereo(), Set::create5point1(), false},
        {"no input", std::nullopt, Set::stereo(), std::nullopt, false},
        {"one discrete channel", Set::discreteChannels (1), Set::discreteChannels (1), std::nullopt, false},
        {"quadraphonic", Set::quadraphonic(), Set::quadraphonic(), std::nullopt, false},
        {"no output", Set::stereo(), std::nullopt, std::nullopt, false},
    };

    QsEffectAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        if (c.input)
            layout.inputBuses.add (*c.input);
        if (c.sidechain)
        {
            // Buses are known by position: index 0 is the main input and index 1 the sidechain.
            // Without a disabled bus in front, a sidechain would be taken for the main input.
            if (!c.input)
                layout.inputBuses.add (Set::disabled());
            layout.inputBuses.add (*c.sidechain);
        }
        if (c.output)
            layout.outputBuses.add (*c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    // A single channel that is not the centre channel is not mono.
    juce::AudioChannelSet leftOnly;
    leftOnly.addChannel (juce::AudioChannelSet::left);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (leftOnly);
    layout.outputBuses.add (leftOnly);
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout));
}

TEST (Processor, InstanceSeedIsDrawnPerInstanceAndReachesTheModulationEngine)
{
    QsEffectAudioProcessor first, second;
    auto* seed = first.parameters.getParameter ("randomSeed");
    ASSERT_NE (seed, nullptr);

    // The raw value is a float, which holds every whole number up to 999999 exactly, so the cast
    // loses nothing.
    const auto value = (int)first.parameters.getRawParameterValue ("randomSeed")->load();
    EXPECT_GE (value, 0);
    EXPECT_LE (value, 999999);
    // The engine does not use the parameter value as it is but XORs it with a fixed 64-bit
    // constant, so even the value 0 gives a non-zero engine seed. Changing the constant would
    // change the modulation of every saved seed.
    EXPECT_EQ (first.modulationManager.getEngine().seed, (std::int64_t)value ^ 0x1a2b3c4d5e6f7788ll);

    const auto other = (int)second.parameters.getRawParameterValue ("randomSeed")->load();
    EXPECT_NE (value, other) << "two instances draw the same seed only with a chance of one in a million";

    // A seed above the parameter's top value of 999999 is wrapped, not clamped: 1234567 leaves
    // 234567 after taking away 1000000. The engine is reseeded from the wrapped value, as the next
    // checks show.
    EXPECT_TRUE (first.setRandomSeed64 (1234567));
    EXPECT_EQ ((int)first.parameters.getRawParameterValue ("randomSeed")->load(), 234567);
    EXPECT_EQ (first.modulationManager.getEngine().seed, (std::int64_t)234567 ^ 0x1a2b3c4d5e6f7788ll);
    EXPECT_TRUE (first.setRandomSeed (42u));
    EXPECT_EQ ((int)first.parameters.getRawParameterValue ("randomSeed")->load(), 42);
}

TEST (Processor, CommandLineSideAnswersWithoutItsEditor)
{
    QsEffectAudioProcessor processor;
    // Going up to juce::AudioProcessor first makes this a run-time cast from the type that a
    // caller knowing only JUCE would hold.
    auto* target =
        dynamic_cast<qs::cli::CommandLineTarget*> (static_cast<juce::AudioProcessor*> (&processor));
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->getPresetExtension(), "tormivex2preset");
    EXPECT_EQ (target->getPageNames(), juce::StringArray ({"input", "pre", "tone", "post"}));

    // This is JUCE's generic editor, not the plug-in's own, so requests for a page or the
    // randomization strip must fail cleanly instead of assuming the editor's type.
    juce::GenericAudioProcessorEditor generic (processor);
    EXPECT_FALSE (target->showPage (&generic, "pre"));
    EXPECT_EQ (target->getRandomizationStrip (&generic), nullptr);

    // Preset data is the sound's framing; bytes that are none are refused.
    juce::MemoryBlock block;
    EXPECT_TRUE (target->savePresetData (block));
    EXPECT_GT (block.getSize(), 8u);
    EXPECT_TRUE (target->loadPresetData (block.getData(), (int)block.getSize()));
    EXPECT_FALSE (target->loadPresetData ("x", 1));
}

TEST (Processor, PreparingTwiceKeepsOneModulationTableEntry)
{
    // Taken before the scope opens, because other live processors in the process may hold entries
    // too.
    const auto freeBefore = freeTableEntries();
    {
        QsEffectAudioProcessor processor;
        EXPECT_EQ (modulationTableEntriesFor (&processor.parameters), 0) << "not prepared: no entry";
        processor.prepareToPlay (44100.0, 256);
        // Preparing again without releasing first must reuse the entry found for this tree. A
        // second entry would use up the table and leave one behind on destruction.
        processor.prepareToPlay (48000.0, 512);
        EXPECT_EQ (modulationTableEntriesFor (&processor.parameters), 1);
        EXPECT_EQ (qs::core::lookupModulationEngine (&processor.parameters),
                   &processor.modulationManager.getEngine());

        // Both limits follow the sample rate: the dry delay cap is half a second (48000 / 2 =
        // 24000) and the silence limit two seconds (2 x 48000 = 96000). At 44100 they become 22050
        // and 88200.
        EXPECT_EQ (processor.getOutputStage().getDryDelayCap(), 24000);
        EXPECT_EQ (processor.getSilenceDetector().limitSamples, 96000);
        processor.prepareToPlay (44100.0, 64);
        EXPECT_EQ (processor.getOutputStage().getDryDelayCap(), 22050);
        EXPECT_EQ (processor.getSilenceDetector().limitSamples, 88200);
        // The last preparation asked for blocks of 64, yet both buffers still hold at least 1024
        // samples, so their size is not simply the latest block size.
        EXPECT_EQ ((size_t)processor.getMonoMixSize(), 1024u);
        EXPECT_GE (processor.getOutputStage().getDryCapacity(), 1024);
    }
    EXPECT_EQ (freeTableEntries(), freeBefore) << "the destructor releases the entry";

    {
        // The destructor also runs for a processor that never took an entry, and must not free one
        // that belongs to another.
        QsEffectAudioProcessor neverPrepared;
    }
    EXPECT_EQ (freeTableEntries(), freeBefore);
}

TEST (Processor, ThirtyThirdPreparedProcessorRunsWithoutModulation)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's calloc writes every page: 33 prepared processors outgrow 16 GB";
#endif
    std::vector<std::unique_ptr<QsEffectAudioProcessor>> processors;
    // Measured once, before the loop, since each preparation lowers the count. Asked again in the
    // loop condition, 32 free entries would stop the loop at 16, with the table half full.
    const auto freeEntries = freeTableEntries();
    for (int i = 0; i < freeEntries; ++i)
    {
        processors.push_back (std::make_unique<QsEffectAudioProcessor>());
        processors.back()->prepareToPlay (48000.0, 128);
    }
    EXPECT_EQ (freeTableEntries(), 0);

    QsEffectAudioProcessor extra;
    extra.prepareToPlay (48000.0, 128);
    // With the table full, preparation still succeeds but the lookup finds no engine. The block
    // below must then be processed without one.
    EXPECT_EQ (qs::core::lookupModulationEngine (&extra.parameters), nullptr);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.25f, 128);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.25f, 128);
    juce::MidiBuffer midi;
    extra.processBlock (buffer, midi);
    // The default sound passes a steady input through unchanged, so the last sample still being
    // 0.25 shows that audio runs without an engine.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 127), 0.25f);

    // Destroying one processor frees its entry, but the extra one only picks it up when it is
    // prepared again.
    processors.pop_back();
    extra.prepareToPlay (48000.0, 128);
    EXPECT_EQ (qs::core::lookupModulationEngine (&extra.parameters), &extra.modulationManager.getEngine());
}

TEST (Processor, MessageThreadResetRunsAtOnce)
{
    qs::test::ProcessorRig rig;
    // On the message thread the reset is finished when this call returns: the request flag is down
    // again and processing is not left suspended.
    rig->requestDspReset();
    EXPECT_FALSE (rig->resetRequest().load());
    EXPECT_FALSE (rig->isSuspended());
}

// A host that switches a graphic EQ's band layout from its own thread and saves at once: the switch
// still waits for the message thread, and the saved seeds must already be the new layout's.
TEST (Processor, ALayoutSwitchFromAnotherThreadIsInTheStateSavedRightAfter)
{
    qs::test::ProcessorRig rig;
    auto* choice = rig->parameters.getParameter ("geq2Bands");
    ASSERT_NE (choice, nullptr);
    const int count = qs::dsp::graphicEqBandCountForChoice (0.0f);
    // Guards the test itself: if the chosen layout were already active, the saved count would
    // match without any switch.
    ASSERT_NE (count, rig->dspChain.eq2Graphic.getBandCount());
    // The change is made on another thread, and join makes sure it has happened before the state
    // is saved. No message loop runs in between.
    std::thread ([choice] { choice->setValueNotifyingHost (0.0f); }).join();
    juce::MemoryBlock state;
    rig->getStateInformation (state);
    const auto xml = qs::core::readStateBlob (state.getData(), (juce::int64)state.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* seeds = xml->getChildByName ("GraphicEQSeeds");
    ASSERT_NE (seeds, nullptr);
    juce::MemoryBlock block;
    ASSERT_TRUE (block.fromBase64Encoding (seeds->getStringAttribute ("seeds")));
    // readInt below needs four bytes.
    ASSERT_GE (block.getSize(), 4u);
    // The seed data starts with the band count as a little-endian 32-bit integer, so it tells
    // which layout the seeds were saved for.
    EXPECT_EQ (juce::MemoryInputStream (block, false).readInt(), count);
}

TEST (Processor, BuiltInThemeIsAppliedOnceWhenTheUserHasNoThemeFile)
{
    // Static, so that the lambda can count without capturing anything.
    static int notifications = 0;
    // Only the address matters: it identifies the listener here and when it is removed at the end.
    static const int listenerKey = 0;
    auto& theme = qs::gui::Theme::current();
    theme.setListener (&listenerKey, [] { ++notifications; });

    QsEffectAudioProcessor first;
    // An earlier test may already have caused the theme to be applied, so the count after the
    // first processor is the baseline, not an expected 1.
    const auto afterFirst = notifications;
    QsEffectAudioProcessor second;
    EXPECT_EQ (notifications, afterFirst) << "a later processor does not apply it again";
    EXPECT_TRUE (theme.builtInThemeApplied);
    EXPECT_EQ (theme.fillColour, juce::Colour (0xFFFF6622));
    EXPECT_EQ (theme.disabledOverlayAlpha, 0.7f);
    EXPECT_FLOAT_EQ (theme.graphGridAlpha, 0.3f);
    EXPECT_TRUE (theme.visualizerOutline);

    // One line, "key": value pairs separated by ", ", in the theme's own key order.
    const auto& text = theme.builtInThemeJson;
    EXPECT_FALSE (text.containsChar ('\n'));
    const juce::StringArray expectedKeys{"backgroundColour",
                                         "fillColour",
                                         "trackColour",
                                         "randomizableColour",
                                         "textColour",
                                         "outlineColour",
                                         "groupTitleBarColour",
                                         "groupTitleBarTextColour",
                                         "groupBkgColour",
                                         "buttonTextColour",
                                         "graphLineColour",
                                         "modulationColour",
                                         "disabledOverlayAlpha",
                                         "disabledOverlayDither",
                                         "parameterArtColour",
                                         "graphGridColour",
                                         "graphGridAlpha",
                                         "visualizerLeftColour",
                                         "visualizerRightColour",
                                         "visualizerOutline",
                                         "tabBackgroundColour",
                                         "cornerRadius",
                                         "cornerNesting",
                                         "backgroundImagePath",
                                         "backgroundImageOpacity",
                                         "tabBackgroundImagePath",
                                         "tabBackgroundImageOpacity"};
    const auto parsed = juce::JSON::parse (text);
    auto* object = parsed.getDynamicObject();
    // Text that does not parse as a JSON object gives null here.
    ASSERT_NE (object, nullptr);
    juce::StringArray keys;
    for (const auto& property : object->getProperties())
        keys.add (property.name.toString());
    // JUCE keeps properties in the order they were read, so this compares the order of the keys as
    // well as their names.
    EXPECT_EQ (keys, expectedKeys);
    // The raw text is checked too, because parsing hides the spacing after colons and commas and
    // the way numbers are written, such as 0.0 against 0.
    EXPECT_TRUE (text.startsWith ("{\"backgroundColour\": \"FFBBBBBB\", \"fillColour\": "));
    EXPECT_TRUE (text.endsWith ("\"tabBackgroundImagePath\": \"\", \"tabBackgroundImageOpacity\": 1.0}"));
    EXPECT_TRUE (text.contains ("\"cornerRadius\": 0.0, \"cornerNesting\": 0, "));
    // The theme outlives this test, so the listener is taken off again.
    theme.removeListener (&listenerKey);
}
