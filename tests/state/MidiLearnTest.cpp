/*
 * Drives qs::MidiLearn by hand against a processor with three parameters: controller messages go
 * straight into handleIncomingMidiMessage, and timerCallback is called directly to apply them, so
 * most results need no running timer. Each test ticks the learner once before it checks any
 * mapping, because a mapping file written after construction is still picked up by then. The
 * mapping file is state shared by all learners, so the fixture deletes it before and after each
 * test. Saved mappings are checked in the file itself, as XML or as raw text.
 */
#include <gtest/gtest.h>

#include "core/SettingsFolders.h"
#include "state/MidiLearn.h"
#include "support/BareProcessor.h"
#include "support/MessageLoop.h"

#include <thread>

namespace
{
// The range 0 to 1 makes the plain and the normalised value the same number, so controller value v
// is expected as v / 127. The default 0.5 is no multiple of 1/127, so an untouched parameter can
// be told from a moved one.
class LearnProcessor : public qs::test::BareProcessor
{
public:
    LearnProcessor()
    {
        for (const auto* id : {"gain", "mix", "drive"})
            addParameter (new juce::AudioParameterFloat (juce::ParameterID{id, 1}, id,
                                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    }

    // Returns -1 for an unknown id. That lies outside the normalised range, so a mistyped id fails
    // a comparison instead of passing as a real value.
    float value (const juce::String& id) const
    {
        for (auto* parameter : getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
                withId != nullptr && withId->paramID == id)
                return parameter->getValue();
        return -1.0f;
    }
};

juce::MidiMessage controlChange (int channel, int controller, int value)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}

class MidiLearnRig : public ::testing::Test
{
protected:
    // A file left behind by an aborted run would otherwise be loaded by the next learner and add
    // mappings the test did not make.
    MidiLearnRig() { qs::MidiLearn::getMappingFile().deleteFile(); }
    ~MidiLearnRig() override { qs::MidiLearn::getMappingFile().deleteFile(); }

    // The order matters: learning must be on when the message arrives, and the tick then completes
    // the mapping. The message also moves the parameter, so after a default call it stands at 64 /
    // 127.
    void learn (qs::MidiLearn& learner, const juce::String& id, int controller, int value = 64)
    {
        learner.startLearning (id);
        learner.handleIncomingMidiMessage (nullptr, controlChange (1, controller, value));
        learner.timerCallback();
    }

    juce::String fileText() const { return qs::MidiLearn::getMappingFile().loadFileAsString(); }

    LearnProcessor processor;
};

struct MenuItem
{
    int id;
    juce::String text;
};

// Separators become "-", so that a test can check their position and the item count in the same
// list.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({it.getItem().itemID, it.getItem().isSeparator ? "-" : it.getItem().text});
    return items;
}
} // namespace

TEST_F (MidiLearnRig, LearningReplacesTheParametersEarlierControllerAndIsSaved)
{
    qs::MidiLearn learner (processor);
    learner.timerCallback();
    learn (learner, "gain", 3);
    // The second learn for gain must drop controller 3, which is why a single Map element is
    // expected below.
    learn (learner, "gain", 7);

    EXPECT_EQ (learner.getControllerFor ("gain"), 7);
    const auto xml = juce::parseXML (qs::MidiLearn::getMappingFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("MidiLearn"));
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getIntAttribute ("cc"), 7);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("param"), "gain");
    // Compared as raw text because an XML parser hides line endings and indentation; here CR LF
    // and the two leading spaces are part of the check.
    EXPECT_TRUE (fileText().contains ("\r\n  <Map cc=\"7\" param=\"gain\"/>\r\n")) << fileText();

    // Controller 3 no longer moves anything.
    const auto before = processor.value ("gain");
    // The parameter stands at 64 / 127 from learning, so a surviving mapping for controller 3
    // would push it to 1.0 and be seen.
    learner.handleIncomingMidiMessage (nullptr, controlChange (1, 3, 127));
    learner.timerCallback();
    EXPECT_FLOAT_EQ (processor.value ("gain"), before);
}

TEST_F (MidiLearnRig, AfterTheFirstTickDevicesAreLookedForOnlyEveryFewSeconds)
{
    qs::MidiLearn learner (processor);
    learner.timerCallback();
    EXPECT_GE (learner.getTimerInterval(), 5000) << "each look opens the sequencer device";
    learner.stopTimer();
}

TEST_F (MidiLearnRig, LearningATakenControllerMovesItToTheNewParameter)
{
    qs::MidiLearn learner (processor);
    learner.timerCallback();
    learn (learner, "gain", 7);
    learn (learner, "gain", 9); // not replaced: learning gives gain only 9
    // Takes 7, which gain already gave up when it learned 9. The next call takes 9 as well, so
    // gain ends with no controller and reports -1.
    learn (learner, "mix", 7);
    learn (learner, "drive", 9);

    EXPECT_EQ (learner.getControllerFor ("mix"), 7);
    EXPECT_EQ (learner.getControllerFor ("drive"), 9);
    EXPECT_EQ (learner.getControllerFor ("gain"), -1);
}

TEST_F (MidiLearnRig, ControlChangesMoveTheParameterOnAnyChannelWithTheLatestValue)
{
    qs::MidiLearn learner (processor);
    learner.timerCallback();
    learn (learner, "mix", 7, 10);
    EXPECT_NEAR (processor.value ("mix"), 10.0f / 127.0f, 1.0e-6f); // the learning message moves it

    // Each expected value differs from the one before it (10/127, then 1, 0, 1, 64/127), so a
    // dropped message cannot go unnoticed. The mapping was learned on channel 1 but must also
    // answer on 5 and 16.
    const struct
    {
        int channel, value;
        float expected;
    } cases[] = {{1, 127, 1.0f}, {16, 0, 0.0f}, {16, 127, 1.0f}, {5, 64, 64.0f / 127.0f}};
    for (const auto& c : cases)
    {
        learner.handleIncomingMidiMessage (nullptr, controlChange (c.channel, 7, c.value));
        learner.timerCallback();
        EXPECT_FLOAT_EQ (processor.value ("mix"), c.expected) << "channel " << c.channel;
    }

    // Several messages between ticks arrive as the last one; other messages do nothing.
    learner.handleIncomingMidiMessage (nullptr, controlChange (1, 7, 20));
    learner.handleIncomingMidiMessage (nullptr, controlChange (1, 7, 100));
    // Note number 7 equals the mapped controller number. A handler that looked only at the data
    // bytes would set mix to 5 / 127 here.
    learner.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 7, (juce::uint8)5));
    // Controller 8 is mapped to nothing; taken for 7, it would pull mix down to 0.
    learner.handleIncomingMidiMessage (nullptr, controlChange (1, 8, 0));
    learner.timerCallback();
    EXPECT_FLOAT_EQ (processor.value ("mix"), 100.0f / 127.0f);
    EXPECT_FLOAT_EQ (processor.value ("gain"), 0.5f);
}

// The MIDI thread hands a controller over through the trigger alone: with the timer stopped, the
// parameter still moves.
TEST_F (MidiLearnRig, AControllerFromTheMidiThreadArrivesWithoutTheTimer)
{
    qs::MidiLearn learner (processor);
    learner.timerCallback();
    // Learning with value 0 puts drive at 0, so the later jump to 1.0 can only come from the
    // message sent by the thread.
    learn (learner, "drive", 12, 0);
    learner.stopTimer();
    ASSERT_FALSE (learner.isTimerRunning());

    // The thread is joined before the message loop is pumped, so the value has to wait until this
    // thread gets round to it.
    std::thread midi ([&] { learner.handleIncomingMidiMessage (nullptr, controlChange (3, 12, 127)); });
    midi.join();
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return processor.value ("drive") == 1.0f; }));
    // The handover must not have restarted the timer, or the timer could have delivered the value.
    EXPECT_FALSE (learner.isTimerRunning());
}

TEST_F (MidiLearnRig, MenuNamesTheLowestControllerAndTheLearningState)
{
    qs::MidiLearn learner (processor);
    // Written after the learner was built and before its first tick. Controller 12 stands first in
    // the file, so a menu naming CC 7 proves that the lowest number is chosen, not the first
    // entry.
    qs::getSettingsFolder()
        .getChildFile ("midi_learn.xml")
        .replaceWithText (
            "<MidiLearn><Map cc=\"12\" param=\"gain\"/><Map cc=\"7\" param=\"gain\"/></MidiLearn>");
    learner.timerCallback();

    juce::PopupMenu mapped;
    learner.addMenuItems (mapped, "gain");
    const auto items = itemsOf (mapped);
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "MIDI learn (replace CC 7)");
    EXPECT_EQ (items[1].id, 3);
    EXPECT_EQ (items[1].text, "Forget CC 7");
    EXPECT_EQ (items[2].text, "-");
    EXPECT_EQ (items[3].id, 4);
    EXPECT_EQ (items[3].text, "Forget all MIDI mappings");

    juce::PopupMenu unmapped;
    learner.addMenuItems (unmapped, "mix");
    EXPECT_EQ (itemsOf (unmapped).front().text, "MIDI learn");
    // One entry fewer than for gain: with no controller mapped there is nothing to forget.
    EXPECT_EQ (itemsOf (unmapped).size(), 3u);

    // Result 1 starts learning and 2 cancels it. An id that is not in the menu, such as 5, returns
    // false as not handled.
    EXPECT_TRUE (learner.handleMenuResult (1, "mix"));
    EXPECT_TRUE (learner.isLearning ("mix"));
    juce::PopupMenu learning;
    learner.addMenuItems (learning, "mix");
    EXPECT_EQ (itemsOf (learning).front().id, 2);
    EXPECT_EQ (itemsOf (learning).front().text, "Learning: move a controller (click to cancel)");
    EXPECT_TRUE (learner.handleMenuResult (2, "mix"));
    EXPECT_FALSE (learner.isLearning ("mix"));
    EXPECT_FALSE (learner.handleMenuResult (5, "mix"));

    // The item names only CC 7, yet it must clear controller 12 too, or gain would still report a
    // controller.
    EXPECT_TRUE (learner.handleMenuResult (3, "gain"));
    EXPECT_EQ (learner.getControllerFor ("gain"), -1);
}

TEST_F (MidiLearnRig, FileWithUnknownOrBadEntriesLoadsTheRest)
{
    // The root's tag name does not matter. Skipped are the unknown parameter "gone", controller
    // 128 (the highest is 127), the Map without a cc and the element called Other, whose 6 would
    // otherwise show up for gain.
    qs::getSettingsFolder()
        .getChildFile ("midi_learn.xml")
        .replaceWithText (
            "<?xml version=\"1.0\"?><Anything><Map cc=\"5\" param=\"gone\"/><Map cc=\"128\" param=\"mix\"/>"
            "<Map param=\"mix\"/><Map cc=\"2\" param=\"mix\"/><Map cc=\"4\" param=\"gain\"/>"
            "<Map cc=\"4\" param=\"drive\"/><Other cc=\"6\" param=\"gain\"/></Anything>");
    qs::MidiLearn learner (processor);
    learner.timerCallback();

    EXPECT_EQ (learner.getControllerFor ("mix"), 2);
    EXPECT_EQ (learner.getControllerFor ("drive"), 4); // the later entry wins
    EXPECT_EQ (learner.getControllerFor ("gain"), -1);
}

TEST_F (MidiLearnRig, BrokenFileLeavesTheMapEmpty)
{
    // The first text holds a complete-looking entry for mix but is cut off before its tag closes;
    // nothing of it may be used.
    for (const char* text : {"<MidiLearn><Map cc=\"2\" param=\"mix\"", "not xml at all", ""})
    {
        qs::getSettingsFolder().getChildFile ("midi_learn.xml").replaceWithText (text);
        LearnProcessor fresh;
        qs::MidiLearn learner (fresh);
        learner.timerCallback();
        EXPECT_EQ (learner.getControllerFor ("mix"), -1) << text;
    }
}

TEST_F (MidiLearnRig, ForgetAllWhileLearningCancelsAndWritesAnEmptyMap)
{
    qs::MidiLearn learner (processor);
    learner.timerCallback();
    learn (learner, "gain", 7);
    learner.startLearning ("mix");
    EXPECT_TRUE (learner.handleMenuResult (4, "mix"));

    EXPECT_FALSE (learner.isLearning ("mix"));
    // If learning were still on, this message would map controller 7 to mix.
    learner.handleIncomingMidiMessage (nullptr, controlChange (1, 7, 0));
    learner.timerCallback();
    EXPECT_EQ (learner.getControllerFor ("mix"), -1);
    EXPECT_EQ (learner.getControllerFor ("gain"), -1);
    const auto xml = juce::parseXML (qs::MidiLearn::getMappingFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("MidiLearn"));
    // The file stays, with an empty root element, instead of being deleted.
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (MidiLearnRig, TwoProgramsKeepSeparateMapsAndTheLastSaveWins)
{
    LearnProcessor other;
    qs::MidiLearn first (processor), second (other);
    // Both learners tick before either one saves, so neither has seen the other's mapping. The
    // second save then writes only its own map and gain disappears from the file.
    first.timerCallback();
    second.timerCallback();
    learn (first, "gain", 7);
    learn (second, "mix", 8);

    EXPECT_EQ (first.getControllerFor ("mix"), -1);
    EXPECT_EQ (second.getControllerFor ("gain"), -1);
    EXPECT_TRUE (fileText().contains ("param=\"mix\""));
    EXPECT_FALSE (fileText().contains ("param=\"gain\""));
}

TEST_F (MidiLearnRig, OnlyTheStandaloneProgramRegisters)
{
    qs::MidiLearn plugIn (processor);
    EXPECT_EQ (qs::MidiLearn::findForProcessor (processor), nullptr);
    EXPECT_FALSE (plugIn.isTimerRunning());

    // JUCE copies this setting into wrapperType while the processor is constructed, so it must be
    // set before and put back after, or later processors would count as standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    LearnProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (standalone.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    {
        // The inner scope destroys the learner while its processor lives on, which shows that the
        // destructor takes the entry out of the lookup.
        qs::MidiLearn learner (standalone);
        EXPECT_EQ (qs::MidiLearn::findForProcessor (standalone), &learner);
        EXPECT_TRUE (learner.isTimerRunning());
    }
    EXPECT_EQ (qs::MidiLearn::findForProcessor (standalone), nullptr);
}
