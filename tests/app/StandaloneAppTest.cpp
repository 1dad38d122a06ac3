/*
 * Checks how the standalone program names itself and builds its processor, and then drives MIDI
 * learning from a menu choice through controller messages to the parameter and the mapping file.
 * The learning depends on a running timer, so that test has to pump the message loop before it
 * looks at results. The mapping file lies outside the test's own objects, so it is deleted at both
 * ends.
 */
#include "app/StandaloneApp.h"
#include "state/MidiLearn.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

TEST (StandaloneApp, ProgramNameIsTheFileNameWithoutFolderAndExtension)
{
    // Only the last extension is dropped, and a leading dot belongs to the name.
    const std::vector<std::pair<juce::String, juce::String>> cases = {
        {"/usr/bin/tormivex2", "tormivex2"},
        {"/opt/my.tool.exe", "my.tool"},
        {"tormivex2.bin", "tormivex2"},
        {"/home/a.b/tormivex2", "tormivex2"},
        {"/x/.hidden", ".hidden"},
        {"", ""},
#if defined(_WIN32)
        {"Z:\\a.b\\tormivex2.exe", "tormivex2"},
        {"C:\\x/y\\tool.exe", "tool"},
#endif
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ (qs::cli::programNameFromPath (path), name) << path;
}

TEST (StandaloneApp, ProcessorFactoryMakesAStandaloneProcessorAndResetsTheWrapperType)
{
    const auto processor = qs::cli::createStandaloneProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    // This setting is shared by the whole process, so a type left behind by the factory would be
    // seen by whatever is created later.
    EXPECT_EQ (juce::PluginHostType::getPluginLoadedAs(), juce::AudioProcessor::wrapperType_Undefined);
}

TEST (StandaloneApp, StandaloneProcessorLearnsControllersThroughItsRunningTimer)
{
    const auto mapping = qs::MidiLearn::getMappingFile();
    mapping.deleteFile();
    const auto processor = qs::cli::createStandaloneProcessor();
    auto* learner = qs::MidiLearn::findForProcessor (*processor);
    ASSERT_NE (learner, nullptr);
    EXPECT_TRUE (learner->isTimerRunning());
    EXPECT_EQ (learner->getTimerInterval(), 16);

    juce::AudioProcessorParameter* gain = nullptr;
    for (auto* parameter : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID == "inputGain")
                gain = parameter;
    ASSERT_NE (gain, nullptr);

    const auto moveController = [learner] (int controller, int value) {
        learner->handleIncomingMidiMessage (nullptr,
                                            juce::MidiMessage::controllerEvent (1, controller, value));
    };
    learner->handleMenuResult (1, "inputGain");
    moveController (3, 20);
    ASSERT_TRUE (qs::test::pumpMessagesUntil (
        [gain] { return std::abs (gain->getValue() - 20.0f / 127.0f) < 1.0e-6f; }));
    // Learning again binds the same parameter to another controller, so 7 must replace 3 and not
    // join it.
    learner->handleMenuResult (1, "inputGain");
    moveController (7, 127);
    ASSERT_TRUE (qs::test::pumpMessagesUntil (
        [gain, &mapping]
        {
            return gain->getValue() == 1.0f &&
                   mapping.loadFileAsString().contains ("<Map cc=\"7\" param=\"inputGain\"/>");
        }));
    EXPECT_FALSE (mapping.loadFileAsString().contains ("cc=\"3\""));

    moveController (3, 0); // no longer mapped
    // Nothing signals that a message was ignored, so the loop runs for a fixed time, several of
    // the timer's 16 ms intervals.
    qs::test::pumpMessagesFor (100);
    EXPECT_EQ (gain->getValue(), 1.0f);

    juce::PopupMenu menu;
    learner->addMenuItems (menu, "inputGain");
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);
    EXPECT_EQ (texts[0], "MIDI learn (replace CC 7)");
    EXPECT_EQ (texts[1], "Forget CC 7");
    mapping.deleteFile();
}
