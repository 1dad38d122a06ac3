#include <gtest/gtest.h>

#include "support/ScopedRandomizationDistribution.h"

#include "modulation/qsRandomizationManager.h"

#include <juce_events/juce_events.h>

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

// Delivers a pending asynchronous change message at once.
void deliverMessages (qsRandomizationManager& manager)
{
    manager.dispatchPendingMessages();
}
} // namespace

TEST (RandomizationManager, UnknownAndEmptyIdentifiersAreRandomizable)
{
    qsRandomizationManager manager;
    EXPECT_EQ (manager.getFlags ("reverbMix"), (qs::core::RandomizationFlags{true, true}));
    EXPECT_EQ (manager.getFlags (""), (qs::core::RandomizationFlags{true, true}));
}

TEST (RandomizationManager, ResetFlagsToDefaultsReplacesEveryEarlierSwitch)
{
    qsRandomizationManager manager;
    manager.setRandomizable ("reverbMix", false);
    manager.setModRandomizable ("delayMix", false);

    manager.resetFlagsToDefaults ({"mix", "", "both"}, {"valueOnly", "both", ""});

    EXPECT_EQ (manager.getFlags ("mix"), (qs::core::RandomizationFlags{false, false}));
    EXPECT_EQ (manager.getFlags ("valueOnly"), (qs::core::RandomizationFlags{false, true}));
    EXPECT_EQ (manager.getFlags ("both"), (qs::core::RandomizationFlags{false, true}))
        << "the second list wins";
    EXPECT_EQ (manager.getFlags ("reverbMix"), (qs::core::RandomizationFlags{true, true}));
    EXPECT_EQ (manager.getFlags ("delayMix"), (qs::core::RandomizationFlags{true, true}));
    EXPECT_EQ (manager.getFlags (""), (qs::core::RandomizationFlags{true, true}));
}

TEST (RandomizationManager, SettersChangeOneSwitchAndIgnoreEmptyIds)
{
    qsRandomizationManager manager;
    manager.setRandomizable ("outputGain", false);
    EXPECT_EQ (manager.getFlags ("outputGain"), (qs::core::RandomizationFlags{false, true}));
    manager.setModRandomizable ("outputGain", false);
    EXPECT_EQ (manager.getFlags ("outputGain"), (qs::core::RandomizationFlags{false, false}));
    manager.setRandomizable ("outputGain", true);
    EXPECT_TRUE (manager.isRandomizable ("outputGain"));
    EXPECT_FALSE (manager.isModRandomizable ("outputGain"));

    manager.setRandomizable ("", false);
    EXPECT_TRUE (manager.isRandomizable (""));
}

TEST (RandomizationManager, ResetSendsAChangeMessageOnlyWhileNotificationsAreOn)
{
    qsRandomizationManager manager;
    ChangeCounter counter;
    manager.addChangeListener (&counter);

    manager.resetFlagsToDefaults ({"mix"}, {});
    deliverMessages (manager);
    EXPECT_EQ (counter.count, 1);

    manager.setChangeNotificationsEnabled (false);
    manager.resetFlagsToDefaults ({"mix"}, {});
    deliverMessages (manager);
    EXPECT_EQ (counter.count, 1);

    manager.removeChangeListener (&counter);
}

TEST (RandomizationManager, SetRuleKeepsTheOldRuleWhenTheNewOneIsInvalid)
{
    qsRandomizationManager manager;
    const qs::test::ScopedRandomizationDistribution curated (0);

    manager.setRule ("outputGain", qs::RandomizationRule::range (-3, 0));
    auto broken = qs::RandomizationRule::range (0, 1);
    broken.power = 0;
    manager.setRule ("outputGain", broken);
    manager.setRule ("", qs::RandomizationRule::range (0, 1));

    ASSERT_NE (manager.findRule ("outputGain"), nullptr);
    EXPECT_EQ (manager.findRule ("outputGain")->min, -3);
    EXPECT_EQ (manager.getNumRules(), 1);

    manager.setRule ("outputGain", qs::RandomizationRule::range (-6, -1));
    EXPECT_EQ (manager.findRule ("outputGain")->min, -6);
    EXPECT_EQ (manager.findRule ("reverbMix"), nullptr);
}

TEST (RandomizationManager, RulesAreFoundOnlyWithTheCuratedDistribution)
{
    qsRandomizationManager manager;
    manager.setRule ("mix", qs::RandomizationRule::range (0.6, 1));

    const qs::test::ScopedRandomizationDistribution uniform (1);
    EXPECT_EQ (manager.findRule ("mix"), nullptr);

    qs::SettingsManager::getInstance().setRandomizationDistribution (0);
    EXPECT_NE (manager.findRule ("mix"), nullptr) << "the setting is read on every call";
    EXPECT_EQ (manager.findRule ("reverbMix"), nullptr);
}

TEST (RandomizationManager, EmptyRuleTableFindsNothing)
{
    const qs::test::ScopedRandomizationDistribution curated (0);
    qsRandomizationManager manager;
    EXPECT_EQ (manager.findRule ("mix"), nullptr);
}
