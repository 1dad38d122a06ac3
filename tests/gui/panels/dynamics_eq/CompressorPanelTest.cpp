// The compressor panel and its advanced panel over the product layout, driven as a user drives
// them: parameters set as a host or preset would, the band box and buttons pressed.
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/MultibandCompressor.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/dynamics_eq/CompressorAdvancedPanel.h"
#include "gui/panels/dynamics_eq/CompressorBands.h"
#include "gui/panels/dynamics_eq/CompressorComponent.h"
#include "modulation/qsModulationManager.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "state/SettingsManager.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/ModulationManagerRig.h"
#include "support/ParameterTreeHolder.h"

namespace
{
// A click as the message loop delivers it.
void press (juce::Button& button)
{
    // triggerClick only posts the click, so without the pumping a test would look at the state
    // before it.
    button.triggerClick();
    qs::test::pumpMessagesFor (10);
}

using qs::dsp::MultibandCompressor;
using qs::gui::CompressorComponent;
namespace bands = qs::gui::compressor_bands;

// Sets the shared display setting for a scope and puts the old value back afterwards, so one test
// does not change the next. The initialiser of before runs ahead of the constructor's body and
// therefore still reads the old value.
struct ScopedSignalLevels
{
    explicit ScopedSignalLevels (bool on) { qs::SettingsManager::getInstance().setDisplaySignalLevels (on); }
    ~ScopedSignalLevels() { qs::SettingsManager::getInstance().setDisplaySignalLevels (before); }
    const bool before = qs::SettingsManager::getInstance().getDisplaySignalLevels();
};

// A compressor panel bound as the Pre (or Post) page binds it, inside an editor-sized parent so
// that its advanced panel can open.
struct Rig
{
    explicit Rig (const juce::String& prefixToUse = "comp", const juce::String& page = "pre",
                  float scale = 1.0f)
        : prefix (prefixToUse)
    {
        // The body runs when all members, the panel included, already exist. The scale is set
        // first so that the later steps see it, and the effect has its state and is prepared
        // before the panel is bound to it.
        laf.uiScale = scale;
        laf.invalidateFonts();
        modulation.attach (holder.tree());
        controller.setModulationManager (&modulation);
        effect.setState (&holder.tree(), prefix);
        effect.prepare (48000.0, 256);
        panel.setGroupName (page);
        // Kept so that a test can assert it is empty and print the entries if it is not.
        missing = panel.attachToState (&effect, &holder.tree(), prefix);
        panel.applyTextBoxStyle();
        panel.attach (&manager, &controller);
        panel.setModulationManager (&modulation);
        editor.setSize (1500, 900);
        editor.addAndMakeVisible (panel);
        panel.setTopLeftPosition (10, 10);
    }
    ~Rig()
    {
        // The advanced panel opens as a child of editor, so it is closed at once, before any
        // member is destroyed.
        panel.getAdvancedHost().closeNow();
        editor.removeChildComponent (&panel);
    }

    // Gives the value in the parameter's own units, not normalised. The identifier comes without
    // the prefix and must exist, since the pointer is dereferenced unchecked.
    float value (const juce::String& id) { return holder.tree().getRawParameterValue (prefix + id)->load(); }
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *holder.tree().getParameter (prefix + id);
    }
    void set (const juce::String& id, float v)
    {
        // Takes a value in the parameter's own units and normalises it, as the host interface
        // expects 0 to 1. The pumping lets updates that arrive through the message loop reach the
        // panel before the test goes on.
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (v));
        qs::test::pumpMessagesFor (20);
    }
    // A combo box reserves the identifier 0 for no selection, hence the + 1: band 3, the Master
    // band, has the identifier 4. Synchronous notification means the panel has reacted on return.
    void pick (int bandIndex) { panel.bandBox.setSelectedId (bandIndex + 1, juce::sendNotificationSync); }
    // Every band parameter, normalised, in a fixed order.
    std::vector<float> bandValues()
    {
        // Value i of band b lies at b * perBand + i, with the continuous parameters ahead of the
        // switches. The randomise tests rely on this order and on Master being the last of the
        // four bands.
        std::vector<float> values;
        for (const auto* band : bands::names)
        {
            for (const auto* suffix : bands::continuousSuffixes)
                values.push_back (parameter (juce::String (band) + suffix).getValue());
            for (const auto* suffix : bands::switchSuffixes)
                values.push_back (parameter (juce::String (band) + suffix).getValue());
        }
        return values;
    }

    juce::String prefix;
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout(), &undo};
    juce::UndoManager undo;
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qs::modulation::qsModulationManager modulation{holder};
    qsCustomLookAndFeel laf;
    MultibandCompressor effect;
    juce::Component editor;
    // Declared after the look and feel, the effect and the editor, so it is destroyed before them.
    CompressorComponent panel{&laf};
    juce::StringArray missing;
};
} // namespace

TEST (CompressorPanel, MultibandSwitchChoosesBetweenMasterAndTheBands)
{
    Rig rig;
    auto& p = rig.panel;
    EXPECT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
    EXPECT_EQ (p.thresholdSlider.getParameterId(), "compMasterThreshold");
    EXPECT_FALSE (p.soloButton.isVisible());
    for (juce::Component* c :
         {(juce::Component*)&p.bandBox, (juce::Component*)&p.bandStrip, (juce::Component*)&p.crossoverSlider})
    {
        EXPECT_FLOAT_EQ (c->getAlpha(), 0.4f);
        // Both start as true, so the check passes only if the call really reports that the control
        // and its children ignore the mouse.
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }

    // A preset (or automation) turning "Mode" on moves the switch, which shows "Low".
    rig.set ("Mode", 1.0f);
    EXPECT_TRUE (p.multibandButton.getToggleState());
    EXPECT_EQ (p.getShownBand(), 0);
    EXPECT_EQ (p.bandBox.getSelectedId(), 1);
    EXPECT_TRUE (p.soloButton.isVisible());
    EXPECT_FLOAT_EQ (p.bandBox.getAlpha(), 1.0f);
    EXPECT_EQ (p.attackSlider.getParameterId(), "compLowAttack");

    // The dials now move the Low band's parameters, and follow them.
    p.thresholdSlider.setValue (-40.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.value ("LowThreshold"), -40.0f, 0.01f);
    // Master still has its -12, which shows that the dial was moved over to Low and does not write
    // to both.
    EXPECT_NEAR (rig.value ("MasterThreshold"), -12.0f, 0.01f);
    rig.set ("LowRatio", 9.0f);
    EXPECT_NEAR (p.ratioSlider.getValue(), 9.0, 0.01);

    // Master in multiband mode: no solo.
    rig.pick (3);
    // Band 3 is Master, which cannot be soloed; band 1, picked next, is Mid.
    EXPECT_FALSE (p.soloButton.isVisible());
    EXPECT_EQ (p.makeupSlider.getParameterId(), "compMasterMakeup");
    rig.pick (1);
    EXPECT_TRUE (p.soloButton.isVisible());
    rig.set ("MidSolo", 1.0f);
    EXPECT_TRUE (p.soloButton.getToggleState());

    // Turning multiband off shows Master again.
    p.multibandButton.setToggleState (false, juce::sendNotificationSync);
    // The click on the switch goes the other way from the preset above: the control writes the
    // parameter, and the view leaves Mid for Master.
    EXPECT_EQ (rig.value ("Mode"), 0.0f);
    EXPECT_EQ (p.getShownBand(), 3);
    EXPECT_EQ (p.bandBox.getSelectedId(), 4);
    EXPECT_FALSE (p.soloButton.isVisible());
}

TEST (CompressorPanel, SoloIsExclusiveAmongTheSplitBands)
{
    Rig rig;
    auto& p = rig.panel;
    rig.set ("Mode", 1.0f);
    press (p.soloButton);
    EXPECT_EQ (rig.value ("LowSolo"), 1.0f);

    rig.pick (2);
    // High's own solo is still off, so the button shows off although Low is soloed. Pressing it
    // then takes the solo away from Low.
    EXPECT_FALSE (p.soloButton.getToggleState());
    press (p.soloButton);
    EXPECT_EQ (rig.value ("HighSolo"), 1.0f);
    EXPECT_EQ (rig.value ("LowSolo"), 0.0f);
    EXPECT_EQ (rig.value ("MidSolo"), 0.0f);

    // Showing a band whose solo is on while the button is off turns the button on, which clears
    // the others.
    press (p.soloButton);
    EXPECT_EQ (rig.value ("HighSolo"), 0.0f);
    // With Master shown the solo button is out of play, so High and Mid can both be set to 1
    // through their parameters. Picking Mid then switches the button on, and High is cleared.
    rig.pick (3);
    rig.set ("HighSolo", 1.0f);
    rig.set ("MidSolo", 1.0f);
    rig.pick (1);
    qs::test::pumpMessagesFor (10);
    EXPECT_TRUE (p.soloButton.getToggleState());
    EXPECT_EQ (rig.value ("HighSolo"), 0.0f);
    EXPECT_EQ (rig.value ("MidSolo"), 1.0f);

    // Turning solo off changes nothing else.
    rig.set ("LowSolo", 1.0f);
    press (p.soloButton);
    EXPECT_EQ (rig.value ("MidSolo"), 0.0f);
    EXPECT_EQ (rig.value ("LowSolo"), 1.0f);
}

TEST (CompressorPanel, RandomiseAllBandsFollowsTheAmountTheModeAndTheFlags)
{
    Rig rig;
    auto& p = rig.panel;
    const auto before = rig.bandValues();

    p.randomiseAllBands (0.0f);
    EXPECT_EQ (rig.bandValues(), before) << "an amount of 0 changes nothing";

    // Simple mode: only Master moves.
    rig.manager.setRandomizable ("compMasterKnee", false);
    // A fixed seed: a free one lands a stepped value on its old step now and then.
    rig.controller.fixedSeed = 7;
    p.randomiseAllBands (1.0f);
    auto after = rig.bandValues();
    const size_t perBand = bands::continuousSuffixes.size() + bands::switchSuffixes.size();
    // The three split bands fill the first 3 * perBand values, and Master's begin right after
    // them.
    for (size_t i = 0; i < 3 * perBand; ++i)
        EXPECT_EQ (after[i], before[i]) << "split band value " << i;
    int moved = 0;
    for (size_t i = 3 * perBand; i < 3 * perBand + bands::continuousSuffixes.size(); ++i)
        moved += after[i] != before[i] ? 1 : 0;
    // Switches are left out of the count, because a random draw may well give a switch the state
    // it already had.
    EXPECT_EQ (moved, 10) << "every continuous Master parameter but the knee";
    EXPECT_EQ (rig.value ("MasterKnee"), 6.0f);

    // Multiband: every band; switches take both states over a few runs.
    rig.set ("Mode", 1.0f);
    rig.controller.fixedSeed = 40;
    p.randomiseAllBands (1.0f);
    after = rig.bandValues();
    // The first value of each band is its threshold, so b * perBand finds it.
    for (size_t b = 0; b < 3; ++b)
        EXPECT_NE (after[b * perBand], before[b * perBand]) << "threshold of band " << b;
    std::set<float> switchStates;
    for (int run = 0; run < 8; ++run)
    {
        // Eight different but fixed seeds, 100 to 107, keep the result repeatable. The set holds
        // distinct values, so a size of 2 means the switch was seen both on and off.
        rig.controller.fixedSeed = 100 + run;
        p.randomiseAllBands (1.0f);
        switchStates.insert (rig.value ("LowAutoMakeup"));
    }
    EXPECT_EQ (switchStates.size(), 2u);
}

TEST (CompressorPanel, InitialiseAllBandsResetsValuesAndModulation)
{
    Rig rig;
    for (const auto* band : bands::names)
    {
        // Everything is first moved away from its default, otherwise the reset would have nothing
        // to prove.
        for (const auto* suffix : bands::continuousSuffixes)
            rig.parameter (juce::String (band) + suffix).setValueNotifyingHost (0.9f);
        for (const auto* suffix : bands::switchSuffixes)
            rig.parameter (juce::String (band) + suffix).setValueNotifyingHost (1.0f);
    }
    for (const juce::String band : {"Low", "Mid", "High"})
    {
        rig.parameter (band + "Output").setValueNotifyingHost (0.9f);
        rig.parameter (band + "Solo").setValueNotifyingHost (1.0f);
    }
    rig.modulation.setSettings ("compMidHold", qs::test::lfoSettings());
    rig.modulation.setSettings ("compHighOutput", qs::test::lfoSettings());

    // The whole compressor's Initialize through its strip, values only: modulation stays.
    rig.panel.strip.setScope (0);
    rig.panel.strip.initializeClicked();
    qs::test::pumpMessagesFor (10);
    int off = 0;
    // Looks at the whole tree and not at the suffix lists, so a parameter the lists lack is caught
    // too. The second compressor's identifiers also begin with "comp" and have to be excluded, and
    // the enable switch is not part of the reset being checked.
    for (auto* parameter : rig.holder.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID().startsWith ("comp") &&
                !ranged->getParameterID().startsWith ("comp2") && ranged->getParameterID() != "compEnabled" &&
                ranged->getValue() != ranged->getDefaultValue())
                ADD_FAILURE() << "not reset: " << ranged->getParameterID() << " (" << ++off << ")";
    EXPECT_TRUE (rig.modulation.hasSettings ("compMidHold"));

    // Outside a values-only batch the reset removes modulation too, as one undoable step.
    rig.panel.initialiseAllBands();
    EXPECT_FALSE (rig.modulation.hasSettings ("compMidHold"));
    EXPECT_FALSE (rig.modulation.hasSettings ("compHighOutput"));
    // A single undo has to bring the modulation back; if the reset were split into several steps,
    // one undo might restore just part of it.
    rig.undo.undo();
    EXPECT_TRUE (rig.modulation.hasSettings ("compHighOutput"));
}

TEST (CompressorPanel, ARandomizableMarkFollowsTheControlIntoEveryBand)
{
    Rig rig;
    rig.set ("Mode", 1.0f);
    rig.pick (1);
    // Marked while Mid is shown. Moving on to High must carry the mark to all four bands,
    // including Low and Master, which are not shown in between.
    rig.manager.setRandomizable ("compMidThreshold", false);
    rig.pick (2);
    for (const auto* band : bands::names)
        EXPECT_FALSE (rig.manager.getFlags ("comp" + juce::String (band) + "Threshold").randomizable) << band;
    // The mark travels control by control: the ratio keeps its own flag.
    EXPECT_TRUE (rig.manager.getFlags ("compLowRatio").randomizable);
}

TEST (CompressorPanel, BandStripActsOnTheShownBandUnderItsFirstKey)
{
    Rig rig;
    auto& p = rig.panel;
    rig.set ("Mode", 1.0f);
    rig.pick (1);
    // The key stays that of Master although Mid is shown, while the strip's actions below change
    // Mid's values.
    EXPECT_EQ (p.bandStrip.groupKeys, juce::StringArray ("compMaster"));
    const auto lowBefore = rig.value ("LowHold"), midBefore = rig.value ("MidHold");
    p.bandStrip.setScope (0);
    // A draw may give the hold its old value of 0 now and then: a few presses must move it.
    bool moved = false;
    // The counter hides the function press() inside the loop. Low is checked after each round, so
    // a press that reached the wrong band fails at once.
    for (int press = 0; press < 10 && !moved; ++press)
    {
        p.bandStrip.randomizeClicked (1.0f);
        qs::test::pumpMessagesFor (10);
        moved = rig.value ("MidHold") != midBefore;
        EXPECT_EQ (rig.value ("LowHold"), lowBefore);
    }
    EXPECT_TRUE (moved) << "the strip randomises the shown band";
    p.bandStrip.initializeClicked();
    qs::test::pumpMessagesFor (10);
    EXPECT_EQ (rig.value ("MidHold"), 0.0f);
}

TEST (CompressorPanel, StripActionsRestartTheFadesOfAllFourStages)
{
    Rig rig;
    auto& p = rig.panel;
    const auto restarts = [&rig]
    {
        int n = 0;
        // exchange reads and clears the request in one step, so each call counts the restarts
        // requested since the previous call. The four stages are the three split bands and Master.
        for (int b = 0; b < 4; ++b)
            n += rig.effect.getCompressor (b).enableFade.restartRequested.exchange (false) ? 1 : 0;
        return n;
    };
    // Throws away requests left over from building the rig.
    restarts();
    const auto enabledBefore = rig.value ("Enabled");
    p.strip.randomizeClicked (1.0f);
    qs::test::pumpMessagesFor (10);
    EXPECT_EQ (restarts(), 4);
    EXPECT_EQ (rig.value ("Enabled"), enabledBefore) << "the strip leaves the switch alone";
    p.bandStrip.initializeClicked();
    qs::test::pumpMessagesFor (10);
    // Four again, although this strip works on a single band.
    EXPECT_EQ (restarts(), 4);
}

TEST (CompressorPanel, MetersFollowTheirRules)
{
    Rig rig;
    auto& p = rig.panel;
    auto& master = rig.effect.getCompressor (MultibandCompressor::master);
    {
        // The inner block ends before the next guard is made, so the setting is restored before
        // that one remembers it.
        const ScopedSignalLevels hidden (false);
        p.timerCallback();
        EXPECT_FALSE (p.inputMeter.isVisible());
        EXPECT_FALSE (master.meteringEnabled.load());
        EXPECT_FALSE (rig.effect.meteringEnabled.load());
    }
    const ScopedSignalLevels shown (true);
    // Off: both at -60, whatever the levels.
    master.inputLevel = 0.5f;
    master.outputLevel = 0.5f;
    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    EXPECT_TRUE (p.inputMeter.isVisible());
    EXPECT_TRUE (master.meteringEnabled.load());
    EXPECT_FLOAT_EQ (p.inputMeter.getLevelDb(), -60.0f);
    EXPECT_FLOAT_EQ (p.outputMeter.getLevelDb(), -60.0f);

    // Simple mode while the effect still runs multiband: the loudest split input, never below -96.
    rig.set ("Enabled", 1.0f);
    // Sets the effect and the panel apart on purpose: the effect runs multiband while the panel is
    // in simple mode.
    rig.effect.mode = 1;
    rig.panel.setMultibandMode (0);
    rig.effect.getCompressor (0).inputLevel = 0.1f;
    rig.effect.getCompressor (1).inputLevel = 0.0f;
    rig.effect.getCompressor (2).inputLevel = 0.0f;
    master.outputLevel = 1.0f;
    for (int i = 0; i < 200; ++i)
        p.timerCallback();
    // The level 0.1 is 20 * log10 (0.1) = -20 dB. Master's own input is still 0.5, about -6 dB, so
    // reading -20 shows that the split inputs are used. The many ticks give the meter time to
    // settle.
    EXPECT_NEAR (p.inputMeter.getLevelDb(), -20.0f, 0.5f);
    EXPECT_NEAR (p.outputMeter.getLevelDb(), 0.0f, 0.5f);
    rig.effect.getCompressor (0).inputLevel = 0.0f;
    for (int i = 0; i < 400; ++i)
        p.timerCallback();
    EXPECT_LT (p.inputMeter.getLevelDb(), -59.0f) << "-96 shows at the meter's floor";
}

TEST (CompressorAdvancedPanel, OpensForTheShownBandWithItsKeysAndSize)
{
    for (const float scale : {1.0f, 2.0f})
    {
        Rig rig ("comp2", "post", scale);
        auto& p = rig.panel;
        press (p.gearButton);
        qs::test::pumpMessagesFor (10);
        auto* advanced = p.getAdvancedPanel();
        ASSERT_NE (advanced, nullptr);
        // At scale 2 this is 395 * 2 = 790 wide and 102 * 2 = 204 high.
        EXPECT_EQ (advanced->getWidth(), (int)(395 * scale));
        EXPECT_EQ (advanced->getHeight(), (int)(102 * scale));
        EXPECT_EQ (advanced->getParentComponent(), &rig.editor);
        EXPECT_EQ (advanced->getY(), p.getBottom()) << "below the compressor panel";
        EXPECT_EQ (advanced->getX(), p.getX());
        EXPECT_EQ (advanced->strip.groupKeys, juce::StringArray ("comp2Master-advanced"));
        for (size_t i = 0; i < advanced->dials.size(); ++i)
        {
            EXPECT_EQ (advanced->dials[i].getParameterId(),
                       juce::String ("comp2Master") + qs::gui::CompressorAdvancedPanel::suffixes[i]);
            // The dials join the group of the band's advanced panel and that of the page, so
            // "post" has to come through from setGroupName.
            EXPECT_EQ (advanced->dials[i].groups,
                       juce::StringArray ({"global", "comp2Master-advanced", "post"}));
        }
        advanced->dials[0].setValue (9.0, juce::sendNotificationSync);
        EXPECT_NEAR (rig.value ("MasterKnee"), 9.0f, 0.01f);
        EXPECT_TRUE (advanced->isDimmed()) << "the compressor is off";
        rig.set ("Enabled", 1.0f);
        EXPECT_FALSE (advanced->isDimmed());

        press (p.gearButton);
        // The second press begins the closing; the test asks for that state and not for the panel
        // to be gone already.
        EXPECT_TRUE (p.getAdvancedHost().isClosing());
    }
}

TEST (CompressorAdvancedPanel, ABandChangeReplacesItButMultibandOffDoesNot)
{
    Rig rig;
    auto& p = rig.panel;
    rig.set ("Mode", 1.0f);
    press (p.gearButton);
    ASSERT_NE (p.getAdvancedPanel(), nullptr);
    EXPECT_EQ (p.getAdvancedPanel()->getBandPrefix(), "compLow");

    rig.pick (2);
    // Fetched anew after each change, since picking a band replaces the advanced panel and a
    // pointer kept from before could dangle.
    ASSERT_NE (p.getAdvancedPanel(), nullptr);
    EXPECT_FALSE (p.getAdvancedHost().isClosing());
    EXPECT_EQ (p.getAdvancedPanel()->getBandPrefix(), "compHigh");
    EXPECT_EQ (p.getAdvancedPanel()->dials[4].getParameterId(), "compHighHold");

    p.multibandButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (p.thresholdSlider.getParameterId(), "compMasterThreshold");
    ASSERT_NE (p.getAdvancedPanel(), nullptr);
    // The main panel has gone back to Master while the advanced panel stays with High, so the two
    // may show different bands.
    EXPECT_EQ (p.getAdvancedPanel()->getBandPrefix(), "compHigh");
}

TEST (CompressorAdvancedPanel, OpeningCopiesTheOpenedBandsFlagsToAllBands)
{
    Rig rig;
    auto& p = rig.panel;
    rig.set ("Mode", 1.0f);
    rig.manager.setRandomizable ("compLowKnee", false);
    rig.pick (1);
    press (p.gearButton);
    // Mid was opened and its knee is randomizable, so its flag overwrites the false that Low had
    // been given.
    for (const auto* band : bands::names)
        EXPECT_TRUE (rig.manager.getFlags ("comp" + juce::String (band) + "Knee").randomizable) << band;
    // Closed at once so that the next press opens the panel again and does not close it.
    p.getAdvancedHost().closeNow();

    rig.manager.setRandomizable ("compLowKnee", false);
    rig.pick (0);
    press (p.gearButton);
    // Now Low itself is opened, and its false is copied to the other bands.
    for (const auto* band : bands::names)
        EXPECT_FALSE (rig.manager.getFlags ("comp" + juce::String (band) + "Knee").randomizable) << band;
}

TEST (CompressorAdvancedPanel, StripInitialiseResetsTheSixDials)
{
    Rig rig;
    press (rig.panel.gearButton);
    auto* advanced = rig.panel.getAdvancedPanel();
    ASSERT_NE (advanced, nullptr);
    // Synchronous notification makes each dial write its parameter before the strip resets them.
    for (auto& dial : advanced->dials)
        dial.setValue (dial.getMaximum(), juce::sendNotificationSync);
    advanced->strip.setScope (0);
    advanced->strip.initializeClicked();
    qs::test::pumpMessagesFor (10);
    for (const auto* suffix : qs::gui::CompressorAdvancedPanel::suffixes)
    {
        // Multiband is off in a fresh rig, so the advanced panel was opened for Master.
        auto& parameter = rig.parameter (juce::String ("Master") + suffix);
        EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue()) << suffix;
    }
}

TEST (CompressorPanel, RandomiseWithoutAControllerRandomisesTheBandsItself)
{
    Rig rig;
    const auto before = rig.bandValues();

    // A panel bound to the same tree but never attached to a controller.
    CompressorComponent bare{&rig.laf};
    bare.attachToState (&rig.effect, &rig.holder.tree(), "comp");
    // No controller was attached, so the panel has to draw the values itself; in simple mode that
    // must still spare the split bands.
    bare.randomise();
    const auto after = rig.bandValues();
    const size_t perBand = bands::continuousSuffixes.size() + bands::switchSuffixes.size();
    for (size_t i = 0; i < 3 * perBand; ++i)
        EXPECT_EQ (after[i], before[i]) << "split band value " << i << " in simple mode";
    int moved = 0;
    for (size_t i = 3 * perBand; i < 3 * perBand + bands::continuousSuffixes.size(); ++i)
        moved += after[i] != before[i] ? 1 : 0;
    // A lower bound and not an exact count, because no seed is fixed here and a stepped value may
    // land on its old step.
    EXPECT_GE (moved, 6) << "the Master band's continuous parameters move at amount 1";

    // Without a tree there is nothing to randomise.
    CompressorComponent unbound{&rig.laf};
    unbound.randomise();
    // Compared with the values after the previous run, so the call has to return without touching
    // the tree that the other panels share.
    EXPECT_EQ (rig.bandValues(), after);
}
