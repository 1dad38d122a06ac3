/*
 * Checks the global, host trigger and seed parameters, then the modulation companions that float
 * parameters receive. The companion tests walk the shared host's parameter groups to derive the
 * expected ids, probe ids that must have none, and run addPanelModulationParameters on a small
 * hand-built list. Together they fix which parameters get a _modRate and _modDepth pair, in what
 * order, and how name and automation flag carry over.
 */
#include "parameters/PanelModulationParameters.h"
#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterFactory.h"
#include "parameters/ParameterHost.h"

#include <gtest/gtest.h>

using namespace qs::test;

TEST (GlobalParameters, GlobalTriggerAndSeedRowsMatchTheirTables)
{
    const ParameterSpec specs[] = {
        {"inputGain", "Input Gain", Kind::floating, -48.0f, 48.0f, 0.0f, 0.0f, 1.0f, "dB"},
        {"mix", "Mix", Kind::floating, 0.0f, 1.0f, 1.0f},
        {"outputGain", "Output Gain", Kind::floating, -24.0f, 24.0f, 0.0f, 0.0f, 1.0f, "dB"},
        {"outputPan", "Output Pan", Kind::floating, -1.0f, 1.0f, 0.0f},
        {"invertRight", "Invert Right", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"delayRightSamples", "Delay Right Samples", Kind::integer, 0.0f, 999.0f, 0.0f},
        {"tunerEnabled", "Tuner Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"learnNoise", "Learn Noise", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"tunerBaseFrequency", "Tuner Base Frequency", Kind::floating, 400.0f, 500.0f, 440.0f, 1.0f, 1.0f,
         "Hz"},
        {"presetPrev", "Preset Previous", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"presetNext", "Preset Next", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"presetSelect", "Preset Select", Kind::integer, 0.0f, 511.0f, 0.0f},
        {"init", "Init", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"undo", "Undo", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"redo", "Redo", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"randomSeed", "Seed", Kind::integer, 0.0f, 999999.0f, 0.0f, 0.0f, 1.0f, "", false},
    };
    for (const auto& spec : specs)
        expectParameter (spec);

    EXPECT_EQ (idsOfGroup ("global"),
               juce::StringArray ({"inputGain", "mix", "outputGain", "outputPan", "invertRight",
                                   "delayRightSamples", "tunerEnabled", "learnNoise", "tunerBaseFrequency"}));
    EXPECT_EQ (idsOfGroup ("host"),
               juce::StringArray ({"presetPrev", "presetNext", "presetSelect", "init", "undo", "redo"}));
    // Counting both ends, 0 to 511 gives 512 steps.
    EXPECT_EQ (findParameter ("presetSelect")->getNumSteps(), 512);
}

TEST (GlobalParameters, ShowAndReadTheirTexts)
{
    const TextCase texts[] = {
        {"inputGain", -6.0f, "-6.0 dB"},
        {"mix", 1.0f, "1.00"},
        {"outputPan", -0.25f, "-0.25"},
        {"delayRightSamples", 999.0f, "999 smp"},
        {"delayRightSamples", 12.0f, "12 smp"},
        {"tunerBaseFrequency", 440.0f, "440 Hz"},
        {"invertRight", 1.0f, "On"},
        {"presetSelect", 37.0f, "37"},
        {"randomSeed", 123456.0f, "123456"},
    };
    for (const auto& c : texts)
        expectText (c);

    // Covers scaling, clamping and snapping: "0.45k" becomes 450, "600" is cut to 500, and "432.4
    // Hz" lands on 432 because the base frequency moves in steps of 1.
    const TypedCase typed[] = {
        {"tunerBaseFrequency", "0.45k", 450.0f},
        {"tunerBaseFrequency", "600", 500.0f},
        {"tunerBaseFrequency", "432.4 Hz", 432.0f},
        {"inputGain", "-6.0 dB", -6.0f},
        {"inputGain", "-100", -48.0f},
        {"delayRightSamples", "12 smp", 12.0f},
        {"delayRightSamples", "1200", 999.0f},
        {"mix", "0.50", 0.5f},
    };
    for (const auto& c : typed)
        expectTyped (c);
}

TEST (PanelModulationParameters, EveryFloatBeforeTheGroupHasBothCompanionsInSourceOrder)
{
    const auto& host = sharedParameterHost();
    juce::StringArray expectedCompanions;

    // The false argument keeps the walk to top-level groups in tree order. That order matters,
    // because the ids collected here are later compared with the companion group in sequence.
    for (const auto* group : host.getParameterTree().getSubgroups (false))
    {
        // Stopping here keeps the companions from being treated as sources themselves, as they are
        // floats too and would be expected to have companions of their own.
        if (group->getID() == "panelModulation")
            break;
        for (const auto* parameter : group->getParameters (false))
        {
            // The cast yields null for toggles, choices and integers, which leaves only float
            // parameters. Slot selectors and snapshot steps are then left out by the start of
            // their id.
            const auto* source = dynamic_cast<const juce::AudioParameterFloat*> (parameter);
            if (source == nullptr || source->paramID.startsWith ("selectSlot") ||
                source->paramID.startsWith ("snapshotSlot"))
                continue;
            // Rate comes before depth for each source, so two sources a and b must give a_modRate,
            // a_modDepth, b_modRate, b_modDepth.
            expectedCompanions.add (source->paramID + "_modRate");
            expectedCompanions.add (source->paramID + "_modDepth");

            for (const auto* suffix : {"_modRate", "_modDepth"})
            {
                const auto* companion =
                    dynamic_cast<const juce::AudioParameterFloat*> (findParameter (source->paramID + suffix));
                // Fatal, because the checks below dereference the companion; the first one missing
                // ends the test.
                ASSERT_NE (companion, nullptr) << source->paramID << suffix;
                // The source name is limited to 64 characters before the suffix is added. The
                // suffix is wrapped in juce::String so that the comparison looks at the text and
                // not at pointer addresses.
                const juce::String expectedName =
                    source->getName (64) + (juce::String (suffix) == "_modRate" ? " Mod Rate" : " Mod Depth");
                EXPECT_EQ (companion->getName (1024), expectedName);
                EXPECT_EQ (companion->isAutomatable(), source->isAutomatable()) << companion->paramID;
                EXPECT_EQ (companion->range.start, 0.0f);
                EXPECT_EQ (companion->range.end, 1.0f);
                EXPECT_EQ (companion->range.interval, 0.0f);
                EXPECT_EQ (companion->range.skew, 1.0f);
                EXPECT_EQ (companion->get(), 1.0f);
                // getText is private in AudioParameterFloat, so it is called through the base
                // class, where it is public.
                EXPECT_EQ (static_cast<const juce::AudioProcessorParameter*> (companion)->getText (0.25f, 0),
                           "0.25");
            }
        }
    }

    EXPECT_EQ (idsOfGroup ("panelModulation"), expectedCompanions);
    EXPECT_EQ (findParameter ("inputGain_modRate")->getName (1024), "Input Gain Mod Rate");
    EXPECT_EQ (findParameter ("compThreshold_modDepth")->getName (1024), "Comp Threshold Mod Depth");
}

TEST (PanelModulationParameters, SwitchesSnapshotStepsTriggersAndSeedGetNoCompanions)
{
    // The last id is itself a companion, which shows that the pairs do not nest: there is no
    // inputGain_modRate_modRate.
    for (const auto* id :
         {"invertRight", "delayRightSamples", "compEnabled", "psAlgorithm", "snapshotSlotPrev",
          "snapshotSlotNext", "selectSlotA", "presetSelect", "randomSeed", "inputGain_modRate"})
    {
        EXPECT_EQ (findParameter (juce::String (id) + "_modRate"), nullptr) << id;
        EXPECT_EQ (findParameter (juce::String (id) + "_modDepth"), nullptr) << id;
    }

    // The retired limiter floats are walked like any other; their companions are not automatable.
    ASSERT_NE (findParameter ("limiterAttack_modRate"), nullptr);
    EXPECT_FALSE (findParameter ("limiterAttack_modRate")->isAutomatable());
    EXPECT_FALSE (findParameter ("limiterMakeup_modDepth")->isAutomatable());
    EXPECT_TRUE (findParameter ("limiterThreshold_modDepth")->isAutomatable());
}

TEST (PanelModulationParameters, HonoursExclusionsExistingCompanionsAndTheNameLimit)
{
    using namespace qs::core;
    // The list covers the separate cases: an ordinary float, a name of 70 characters, an excluded
    // id, a float that already has one companion, a float that is not automatable, and a switch.
    ParameterList list;
    const juce::String longName = juce::String::repeatedString ("n", 70);
    appendFloat (list, "plain", "Plain", makeRange (0.0f, 1.0f), 0.0f);
    appendFloat (list, "long", longName, makeRange (0.0f, 1.0f), 0.0f);
    appendFloat (list, "excluded", "Excluded", makeRange (0.0f, 1.0f), 0.0f);
    appendFloat (list, "paired", "Paired", makeRange (0.0f, 1.0f), 0.0f);
    appendFloat (list, "paired_modRate", "Paired Mod Rate", makeRange (0.0f, 1.0f), 1.0f);
    appendFloat (list, "hidden", "Hidden", makeRange (0.0f, 1.0f), 0.0f,
                 juce::AudioParameterFloatAttributes().withAutomatable (false));
    appendBool (list, "switch", "Switch", false);

    addPanelModulationParameters (list, {"excluded"});

    juce::StringArray ids;
    for (const auto& parameter : list)
        ids.add (parameter->getParameterID());
    // The seven source entries keep their places and the new companions follow at the end. An
    // existing paired_modRate is enough to leave paired out altogether, so no paired_modDepth
    // appears, and paired_modRate gains no companions either.
    EXPECT_EQ (ids, juce::StringArray ({"plain", "long", "excluded", "paired", "paired_modRate", "hidden",
                                        "switch", "plain_modRate", "plain_modDepth", "long_modRate",
                                        "long_modDepth", "hidden_modRate", "hidden_modDepth"}));

    // Companions start at index 7, after the seven sources: plain takes 7 and 8, long 9 and 10,
    // hidden 11 and 12. The 70-character name loses its last six characters, but the suffix stays
    // whole.
    EXPECT_EQ (list[9]->getName (1024), longName.substring (0, 64) + " Mod Rate");
    EXPECT_EQ (list[10]->getName (1024), longName.substring (0, 64) + " Mod Depth");
    EXPECT_TRUE (list[7]->isAutomatable());
    // hidden was created as not automatable, and both of its companions must take that over.
    EXPECT_FALSE (list[11]->isAutomatable());
    EXPECT_FALSE (list[12]->isAutomatable());
}
