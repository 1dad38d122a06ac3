/*
 * Builds the settings panel, the header bar and the about box and drives them by calling their
 * methods and their children's callbacks directly. The tests then look at what reached the
 * settings store, the bound parameters, the layout or the recorded dialogs. The store is one
 * instance for the whole process, so tests that change it either set it back at their end or
 * choose their input from what they find in it. The look and feel carries the UI scale and is
 * built before the components that take its address. Update answers and meter ticks arrive through
 * the message loop, so messages must be pumped before they can be checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/SharedSettingsValues.h"
#include "gui/foundation/RenderingEngineFollower.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/header/qsHeader.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "state/SettingsManager.h"
#include "support/BareProcessor.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

namespace uc = qs::core::UpdateChecker;
using qs::gui::qsSettingsPanel;
using qs::test::BareProcessor;

namespace
{
// Gives the header an AudioProcessorEditor as its parent. The tests that open the settings overlay
// with showSettings add the header to one of these first.
struct Editor : juce::AudioProcessorEditor
{
    explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (1400, 930); }
};

// Parses the file on disk afresh at each call instead of asking the store, so a test can tell a
// value that is merely held in memory from one that has been written.
juce::var readSettingsFile()
{
    return juce::JSON::parse (qs::SettingsManager::getInstance().getSettingsFile());
}
} // namespace

// The width stays 300 while the height follows the rows. With the three optional sections it is
// 625, and one added toggle makes it 625 + 35 = 660.
TEST (SettingsPanel, NaturalSizeFollowsTheVisibleRows)
{
    qsCustomLookAndFeel laf;
    qsSettingsPanel panel (&laf);
    qsSettingsPanel::Sections all;
    all.tunerBase = all.renderer = all.seed = true;
    panel.setSections (all);
    EXPECT_EQ (panel.getPreferredSize(), juce::Point<int> (300, 625));
    panel.addToggle ("Suspend Effects On Silence", "", nullptr);
    EXPECT_EQ (panel.getPreferredSize(), juce::Point<int> (300, 660));
    // Hiding two sections takes away two rows of 35, so 660 - 70 = 590. The toggle added earlier
    // still counts, because setSections leaves the extra toggles in place.
    all.tunerBase = all.seed = false;
    panel.setSections (all);
    EXPECT_EQ (panel.getPreferredSize(), juce::Point<int> (300, 590));
}

// Lays the panel out at scale 1 and at scale 2 and compares child by child. Fixed positions are
// checked at scale 1 alone, since the doubling check at the end carries them over to scale 2.
TEST (SettingsPanel, LayoutDoublesAtScaleTwo)
{
    qsCustomLookAndFeel laf;
    qsSettingsPanel::Sections all;
    all.tunerBase = all.renderer = all.seed = true;

    std::vector<juce::Rectangle<int>> bounds[2];
    for (int i = 0; i < 2; ++i)
    {
        // The scale is set before the panel is built, and each pass has a panel of its own, so
        // neither layout depends on the other.
        laf.uiScale = (float)(i + 1);
        qsSettingsPanel panel (&laf);
        panel.setSections (all);
        panel.setSize (300 * (i + 1), 625 * (i + 1));
        // Bounds are gathered in child order, which must be the same in both passes because the
        // comparison below goes by index.
        for (auto* c : panel.getChildren())
            bounds[i].push_back (c->getBounds());
        EXPECT_EQ (panel.smoothingSlider.getTextBoxWidth(), 56 * (i + 1));
        if (i == 0)
        {
            EXPECT_EQ (panel.title.getBounds(), juce::Rectangle<int> (10, 10, 280, 30));
            EXPECT_EQ (panel.parameterArtToggle.getBounds(), juce::Rectangle<int> (10, 50, 280, 25));
            EXPECT_EQ (panel.looperModeLabel.getBounds(), juce::Rectangle<int> (10, 175, 100, 25));
            EXPECT_EQ (panel.newSeedButton.getBounds().getWidth(), 72);
            // The lowest button ends at 625 - 10 - 32 = 583, which leaves 42 pixels free beneath
            // it.
            EXPECT_EQ (panel.resetStateButton.getBottom(), 625 - 10 - 32);
        }
    }
    // This has to stop the test on failure, since the next loop reads both lists with the length
    // of the first.
    ASSERT_EQ (bounds[0].size(), bounds[1].size());
    for (size_t i = 0; i < bounds[0].size(); ++i)
        EXPECT_EQ (bounds[1][i], bounds[0][i] * 2) << i;
}

TEST (SettingsPanel, SeedTextCommitsOnlyDigits)
{
    qsCustomLookAndFeel laf;
    qsSettingsPanel panel (&laf);
    // The parameter is declared after the panel and is therefore destroyed before it. The panel
    // must let go of it first, which the bindSeedParameter (nullptr) call near the end does.
    juce::AudioParameterInt seed ("randomSeed", "Seed", 0, 999999, 5);
    panel.bindSeedParameter (&seed);
    EXPECT_EQ (panel.seedValue.getText(), "5");

    // The rows run in order and share one parameter, so a rejected text is expected to leave the
    // number of the row before. "0042" gives 42 and loses its zeros in the label, then "12a" and
    // the empty text both keep 42. The last accepted texts reach the top of the range, 999999, and
    // come back down to 7.
    const std::pair<const char*, int> cases[] = {
        {"0042", 42}, {"12a", 42}, {"", 42}, {"999999", 999999}, {"7", 7}};
    for (const auto& [text, expected] : cases)
    {
        panel.commitSeedText (text);
        EXPECT_EQ (seed.get(), expected) << text;
        EXPECT_EQ (panel.seedValue.getText(), juce::String (expected)) << text;
    }
    // The drawn number cannot be foretold, so the label is compared with the parameter rather than
    // with a constant.
    panel.drawNewSeed();
    EXPECT_EQ (panel.seedValue.getText(), juce::String (seed.get()));
    // Null unbinds the parameter. Committing text after that must cope with having no parameter
    // and must not reach the old one.
    panel.bindSeedParameter (nullptr);
    panel.commitSeedText ("12");
    EXPECT_NE (seed.get(), 12);
}

// Follows one value through its three places: the shared number that changes during a drag, the
// store, and the file that is written when the drag ends.
TEST (SettingsPanel, SmoothingDragWritesTheFileOnceAndSettingsSurviveARestart)
{
    auto& store = qs::SettingsManager::getInstance();
    // Puts known values into the store and onto the disk. The check during the drag relies on the
    // file holding 9, and the distribution check further down relies on a stored 1.
    store.setControlSmoothingMs (9.0f);
    store.setRandomizationDistribution (1);
    store.setRenderingEngine (qs::SettingsManager::renderingDefault);
    store.save();
    qsCustomLookAndFeel laf;
    qsSettingsPanel panel (&laf);

    // The drag callbacks are called by hand, as no mouse is involved. Between start and end the
    // slider's values must reach the shared number without touching the file.
    panel.smoothingSlider.onDragStart();
    for (double v : {30.0, 80.0, 120.0})
    {
        // The synchronous notification runs the slider's handler before setValue returns, so the
        // shared value can be read on the next line.
        panel.smoothingSlider.setValue (v, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (qs::sharedControlSmoothingMs.load(), (float)v);
    }
    EXPECT_FLOAT_EQ ((float)readSettingsFile()["controlSmoothingMs"], 9.0f); // not yet written
    panel.smoothingSlider.onDragEnd();
    EXPECT_FLOAT_EQ ((float)readSettingsFile()["controlSmoothingMs"], 120.0f);
    // This change comes outside a drag and beyond the range, and 250 is held to 200. The reloaded
    // file further down must show the same 200, so a change without a drag is written too.
    panel.smoothingSlider.setValue (250.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (store.getControlSmoothingMs(), 200.0f);

    int told = 0;
    // The address of the counter serves as the listener's key. It is removed with the same key
    // before the counter goes out of scope.
    store.randomizationDistributionListeners.add (&told, [&] (int) { ++told; });
    // Box ids are one above the stored values, because JUCE keeps id 0 for "nothing selected". Id
    // 2 therefore means the stored 1 and changes nothing, while id 1 means 0 and is announced
    // once.
    panel.randomizeBox.setSelectedId (2, juce::sendNotificationSync); // already uniform
    EXPECT_EQ (told, 0);
    panel.randomizeBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (told, 1);
    store.randomizationDistributionListeners.remove (&told);
    // A choice only where the window offers a renderer besides the software one.
    panel.showRenderers ({"Software Renderer", "Other Renderer"});
    // Id 2 is the software renderer here as well, again the stored value plus one, and the
    // reloaded settings below confirm it.
    panel.rendererBox.setSelectedId (2, juce::sendNotificationSync);

    // A second manager reading the same file plays the part of the next program start: it knows
    // what was written, not what the shared instance holds in memory.
    qs::SettingsManager restarted (store.getSettingsFile());
    restarted.loadFromFile (store.getSettingsFile());
    EXPECT_FLOAT_EQ (restarted.getControlSmoothingMs(), 200.0f);
    EXPECT_EQ (restarted.getRandomizationDistribution(), 0);
    EXPECT_EQ (restarted.getRenderingEngine(), qs::SettingsManager::renderingSoftware);

    // The store outlives this test, so later tests in the same process would otherwise start from
    // the values chosen here.
    store.setControlSmoothingMs (9.0f);
    store.setRandomizationDistribution (1);
    store.setRenderingEngine (qs::SettingsManager::renderingDefault);
}

// The renderer choice names the renderers the framework offers the window; where it offers only
// its software renderer, that is what the panel shows, whatever the stored choice.
TEST (SettingsPanel, RendererChoiceShowsTheRendererInUse)
{
    auto& store = qs::SettingsManager::getInstance();
    qsCustomLookAndFeel laf;
    // Both stored choices go through the same steps, since what the panel shows must depend on the
    // renderers on offer as well as on the setting.
    for (const auto engine : {qs::SettingsManager::renderingDefault, qs::SettingsManager::renderingSoftware})
    {
        store.setRenderingEngine (engine);
        const auto at = juce::String ("stored ") + juce::String ((int)engine);
        qsSettingsPanel panel (&laf);
        EXPECT_EQ (panel.rendererBox.getText(), "Software") << at << ", out of a window";

        panel.setSize (400, 600);
        // Putting the panel on the desktop gives it a native window, whose peer can list its
        // rendering engines. Before that there is no list to read, and the box says "Software".
        panel.addToDesktop (0);
        auto* peer = panel.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto offered = peer->getAvailableRenderingEngines();
        // The box shows short item names, so the framework's name has to go through itemNameOf
        // before the two can be compared. The expected text is taken from the running system, as
        // the offered renderers differ between platforms.
        EXPECT_EQ (panel.rendererBox.getText(),
                   qs::gui::RenderingEngineFollower::itemNameOf (offered[peer->getCurrentRenderingEngine()]))
            << at;
        EXPECT_EQ (panel.rendererBox.getNumItems(), offered.size()) << at;
        panel.removeFromDesktop();

        // From here on the list is made up, so both situations can be checked on any machine. The
        // software renderer is given first but must be shown last.
        panel.showRenderers ({"Software Renderer", "Other Renderer"});
        EXPECT_EQ (panel.rendererBox.getNumItems(), 2) << at;
        EXPECT_EQ (panel.rendererBox.getItemText (0), "Other Renderer") << at;
        EXPECT_EQ (panel.rendererBox.getItemText (1), "Software") << at;
        // The selected id follows the stored engine plus one and not the place of the name in the
        // list passed in.
        EXPECT_EQ (panel.rendererBox.getSelectedId(), (int)engine + 1) << at;
        EXPECT_TRUE (panel.rendererBox.isEnabled()) << at;
        for (const auto& name : {"Software:", "Other Renderer:"})
            EXPECT_TRUE (panel.rendererBox.getTooltip().contains (name)) << at;
        // The tooltip describes the renderers on offer, so one that is not in the list must not be
        // mentioned.
        EXPECT_FALSE (panel.rendererBox.getTooltip().contains ("Direct2D")) << at;

        // With a single renderer there is nothing to choose: the box is disabled and shows
        // "Software" even when the stored choice is the default one.
        panel.showRenderers ({"Software Renderer"});
        EXPECT_EQ (panel.rendererBox.getText(), "Software") << at;
        EXPECT_EQ (panel.rendererBox.getNumItems(), 1) << at;
        EXPECT_FALSE (panel.rendererBox.isEnabled()) << at;
        EXPECT_EQ (store.getRenderingEngine(), engine) << at << ": showing changes no setting";
    }
    store.setRenderingEngine (qs::SettingsManager::renderingDefault);
}

TEST (Header, RatioTextsPresetNameAndLearnProgress)
{
    // The slider's value is used as an index into the texts. The fraction is dropped and not
    // rounded, so 3.9 reads like 3, and values beyond the ends take the nearest entry: 9 reads
    // like 7 and -1 like 0.
    const std::pair<double, const char*> ratios[] = {{0, "Off"}, {3, "x1/2"}, {3.9, "x1/2"},
                                                     {7, "x8"},  {9, "x8"},   {-1, "Off"}};
    for (const auto& [value, text] : ratios)
        EXPECT_EQ (qsHeader::ratioText (value), juce::String (text)) << value;

    qsCustomLookAndFeel laf;
    qsHeader header (&laf);
    header.ratioSlider.setValue (3.0);
    EXPECT_EQ (header.ratioSlider.getTextFromValue (3.0), "x1/2");
    header.setPresetName ("Warm");
    EXPECT_EQ (header.loadButton.getButtonText(), "Warm");
    EXPECT_EQ (header.loadButton.getTooltip(),
               "Current preset: Warm  (click to load another; use < > to browse the folder)");
    // An empty name brings back the button's own caption, so the button is not left blank when no
    // preset is named.
    header.setPresetName ({});
    EXPECT_EQ (header.loadButton.getButtonText(), "load");
    // While learning runs, the button doubles as a progress display: 0.42 becomes "42%" and the
    // toggle state is on. Ending it restores the caption.
    header.setLearnProgress (true, 0.42f);
    EXPECT_EQ (header.learnButton.getButtonText(), "42%");
    EXPECT_TRUE (header.learnButton.getToggleState());
    header.setLearnProgress (false, 0.0f);
    EXPECT_EQ (header.learnButton.getButtonText(), "learn");
}

TEST (Header, UiScaleChoiceGoesToTheStoreAndRescalesTheSettingsOverlay)
{
    qsCustomLookAndFeel laf;
    BareProcessor processor;
    // The tree holds the two parameters that the overlay is expected to pick up, so the 440 and
    // 1234 given here must appear in the panel once it is opened.
    juce::AudioProcessorValueTreeState tree (
        processor, nullptr, "Parameters",
        {std::make_unique<juce::AudioParameterFloat> ("tunerBaseFrequency", "Tuner Base", 400.0f, 500.0f,
                                                      440.0f),
         std::make_unique<juce::AudioParameterInt> ("randomSeed", "Seed", 0, 999999, 1234)});
    Editor editor (processor);
    qsHeader header (&laf);
    header.attachToState (tree);
    editor.addAndMakeVisible (header);
    header.setBounds (0, 0, 1400, 40);
    header.showSettings();
    EXPECT_TRUE (header.settingsPanel->getSections().seed);
    EXPECT_EQ (header.settingsPanel->seedValue.getText(), "1234");
    EXPECT_EQ (header.settingsPanel->tunerBaseSlider.getValue(), 440.0);
    ASSERT_NE (header.settingsPanel, nullptr);
    // Id 3 is the choice for factor 1.0, as the last row of the table below also shows.
    EXPECT_EQ (header.settingsPanel->uiScaleBox.getSelectedId(), 3);

    // The choice goes to the settings store (the editor listening there sizes itself); the
    // overlay's content follows at once. A choice picked again is announced again.
    auto& store = qs::SettingsManager::getInstance();
    // The user's scale is kept so that it can be put back into the shared store after the loop.
    const auto previous = store.getUIScaleFactor();
    std::vector<int> heard;
    store.addUIScaleFactorListener (&heard,
                                    [&] (qs::SettingsManager::UIScaleFactor f) { heard.push_back (f); });
    // The columns are the factor, the store's choice, and the width and height of the overlay's
    // content. The content is 300 x 625 times the factor, so 0.5 gives 150 x 312, with the half
    // pixel of 312.5 dropped. The 0.5 row stands twice to check that a repeated choice is
    // announced again.
    const std::tuple<float, int, int, int> cases[] = {
        {2.0f, 6, 600, 1250}, {0.5f, 1, 150, 312}, {0.5f, 1, 150, 312}, {1.0f, 3, 300, 625}};
    for (const auto& [factor, choice, cw, ch] : cases)
    {
        // Cleared in each pass, so the comparison below asks for exactly one announcement and not
        // just at least one.
        heard.clear();
        header.applyUiScale (factor);
        EXPECT_EQ (store.getUIScaleFactor(), choice) << factor;
        EXPECT_EQ (heard, std::vector<int> ({choice})) << factor;
        EXPECT_FLOAT_EQ (laf.uiScale, factor);
        EXPECT_EQ (header.settingsPanel->getWidth(), cw) << factor;
        EXPECT_EQ (header.settingsPanel->getHeight(), ch) << factor;
    }
    store.uiScaleListeners.remove (&heard);
    store.setUIScaleFactor (previous);

    // A factor that matches none of the choices: nothing is selected, which JUCE reports as id 0,
    // and the box shows the factor itself as a percentage.
    laf.uiScale = 1.1f;
    header.showSettings();
    EXPECT_EQ (header.settingsPanel->uiScaleBox.getSelectedId(), 0);
    EXPECT_EQ (header.settingsPanel->uiScaleBox.getText(), "110%");
}

TEST (Header, SettingsChangesReachTheHeadersCallbacks)
{
    qsCustomLookAndFeel laf;
    BareProcessor processor;
    Editor editor (processor);
    qsHeader header (&laf);
    editor.addAndMakeVisible (header);
    // The toggle is tied to this variable through a getter and a setter. It starts as true, so the
    // panel can only show it switched on if the getter was asked.
    bool extra = true;
    header.addSettingsToggle (
        "Suspend Effects On Silence", "tip", [&] { return extra; }, [&] (bool b) { extra = b; });
    // Set before the callback exists and before the panel is opened. The panel must pick up index
    // 3 when it is shown, as id 4.
    header.setOversamplingFactor (3);
    // One list for the three callbacks, so the final comparison checks their order and also that
    // nothing was announced twice or without cause.
    std::vector<juce::String> seen;
    header.onOversamplingChanged = [&] (int i) { seen.push_back ("os " + juce::String (i)); };
    header.onCheckForUpdatesChanged = [&] (bool b) { seen.push_back ("upd " + juce::String ((int)b)); };
    header.onTooltipModeChanged = [&] (int m) { seen.push_back ("tip " + juce::String (m)); };
    header.showSettings();
    auto& p = *header.settingsPanel;
    EXPECT_EQ (p.oversamplingBox.getSelectedId(), 4);
    ASSERT_EQ (p.extraToggles.size(), 1u);
    EXPECT_TRUE (p.extraToggles[0]->getToggleState());

    p.oversamplingBox.setSelectedId (2, juce::sendNotificationSync);
    // The state is changed silently and onClick is then called by hand, so the handler runs
    // exactly once.
    p.checkForUpdatesToggle.setToggleState (false, juce::dontSendNotification);
    p.checkForUpdatesToggle.onClick();
    EXPECT_FALSE (header.checkForUpdatesOnStartup);
    p.extraToggles[0]->setToggleState (false, juce::dontSendNotification);
    p.extraToggles[0]->onClick();
    EXPECT_FALSE (extra);

    auto& store = qs::SettingsManager::getInstance();
    // Picks a mode that differs from the stored one, whatever earlier tests or runs left there.
    // Without a real change the callback would have nothing to report.
    const int other = store.getTooltipMode() == 1 ? 0 : 1;
    p.tooltipsBox.setSelectedId (other + 1, juce::sendNotificationSync);
    EXPECT_EQ (header.tooltipMode, other);
    // Taken after the first change has been written. An equal time after the second, identical
    // choice shows that the file was left alone.
    const auto written = store.getSettingsFile().getLastModificationTime();
    const auto before = seen.size();
    p.tooltipsBox.setSelectedId (other + 1, juce::sendNotificationSync); // unchanged: no listener, no file
    EXPECT_EQ (seen.size(), before);
    EXPECT_EQ (store.getSettingsFile().getLastModificationTime(), written);
    // Id 2 arrives as oversampling index 1. The extra toggle leaves no entry here, since it
    // reports through its own setter, and neither does opening the panel.
    EXPECT_EQ (seen, (std::vector<juce::String>{"os 1", "upd 0", "tip " + juce::String (other)}));
}

TEST (Header, TunerAltClickAsksForTheHostMenu)
{
    qsCustomLookAndFeel laf;
    qsHeader header (&laf);
    header.setBounds (0, 0, 1400, 40);
    juce::String asked;
    // The callback keeps the identifier it was asked about, which must be the tuner's parameter
    // id. The position is ignored.
    header.setHostContextMenuCallback ([&] (juce::String id, juce::Point<int>) { asked = id; });
    int clicks = 0;
    header.onTunerClicked = [&] { ++clicks; };
    // Checked with an assertion because the next line calls it.
    ASSERT_TRUE (header.tunerButton.altClickCallback);
    header.tunerButton.altClickCallback ({10, 10});
    EXPECT_EQ (asked, "tunerEnabled");
    // An alt-click must not count as a normal click as well, or asking for the menu would also
    // trigger the tuner's own action.
    EXPECT_EQ (clicks, 0);
}

TEST (About, UpdateAnswersAreToldInWords)
{
    qs::test::ScriptedDialogs dialogs;
    qsCustomLookAndFeel laf;
    qsAbout about (&laf);
    const auto older = uc::parseManifest (R"({"version": "2.20 build 2026.10.01"})");
    // Each result is paired with the manifest it came with and the full text the user must see.
    // The manifest matters in the second row alone, where its version is quoted next to the
    // installed one.
    const std::tuple<uc::Result, uc::Manifest, const char*> cases[] = {
        {uc::Result::upToDate, {}, "You have the latest version installed (2.21 build 2026.11.18)."},
        {uc::Result::localIsNewer, older,
         "You are living in the future! (2.21 build 2026.11.18 > 2.20 build 2026.10.01)"},
        {uc::Result::couldNotConnect,
         {},
         "Could not connect to the update server.\nPlease check your internet connection."},
    };
    for (const auto& [result, manifest, message] : cases)
    {
        // Puts the button into the state of a running check, so that the result handler has
        // something to undo.
        about.checkButton.setEnabled (false);
        about.onUpdateCheckResult (result, manifest);
        ASSERT_EQ (dialogs.alerts.size(), 1u);
        EXPECT_EQ (dialogs.alerts.front().request.title, "Check for Updates");
        EXPECT_EQ (dialogs.alerts.front().request.message, juce::String (message));
        EXPECT_TRUE (about.checkButton.isEnabled());
        EXPECT_EQ (about.checkButton.getButtonText(), "Check for Updates");
        // Answering takes the alert off the list. That is why each pass can expect exactly one and
        // the list is empty after the loop.
        dialogs.answerAlert (0);
    }
    // A check that never started has no outcome to tell, so no alert may appear.
    about.onUpdateCheckResult (uc::Result::notStarted, {});
    EXPECT_TRUE (dialogs.alerts.empty());
}

#if !defined(_WIN32)
// The loopback server is a POSIX one.
TEST (About, ManualCheckAgainstALoopbackServer)
{
    qs::test::ScriptedDialogs dialogs;
    // Whatever path is asked for, the server answers with the bare version text and not with JSON,
    // so this also covers a plain-text answer. The version equals the installed one, which leads
    // to the "latest version" message.
    qs::test::LoopbackHttpServer server (
        [] (const std::string&)
        { return qs::test::LoopbackHttpServer::answer (200, "2.21 build 2026.11.18", "text/plain"); });
    qsCustomLookAndFeel laf;
    // Held by pointer because the second half of the test destroys the box while a check is under
    // way.
    auto about = std::make_unique<qsAbout> (&laf);
    about->updateAddress = server.address ("/latest");
    // The address and the fetch rules have to be in place before checkForUpdates starts the
    // request.
    about->fetchRules.allowLoopbackHttp = true;
    about->fetchRules.deadlineMs = 3000;
    // The call returns at once with the button disabled. The answer is delivered later through the
    // message loop, hence the pumping before the alert is looked for.
    about->checkForUpdates();
    EXPECT_EQ (about->checkButton.getButtonText(), "Checking...");
    EXPECT_FALSE (about->checkButton.isEnabled());
    qs::test::pumpMessagesUntil ([&] { return !dialogs.alerts.empty(); });
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.message,
               "You have the latest version installed (2.21 build 2026.11.18).");

    // Closed before the answer: nothing is shown.
    about->checkForUpdates();
    // The order matters: destroy the box, wait for the worker to finish, then pump messages so
    // that a result it may have posted is delivered. Without the wait, the count could be taken
    // before the worker had answered. The first alert was never answered, so the count stays at
    // one.
    about.reset();
    uc::joinWorker();
    qs::test::pumpMessagesFor (100);
    EXPECT_EQ (dialogs.alerts.size(), 1u);
}
#endif

TEST (Header, TwoRowsAtScalesOneAndTwoWithRoomForEverySliderText)
{
    // One row per scale, filled in child order. The number of visible children is checked against
    // 32 before anything is stored.
    juce::Rectangle<int> bounds[2][32];
    int count = 0;
    for (int scale = 1; scale <= 2; ++scale)
    {
        qsCustomLookAndFeel laf;
        laf.uiScale = (float)scale;
        qsHeader header (&laf);
        header.setSize (qsHeader::designWidth * scale, qsHeader::barHeight * scale);

        // Hidden children are left out, since their bounds need not be filled or free of overlap.
        std::vector<juce::Component*> children;
        for (auto* child : header.getChildren())
            if (child->isVisible())
                children.push_back (child);
        count = (int)children.size();
        ASSERT_LE (count, 32);
        for (size_t i = 0; i < children.size(); ++i)
        {
            const auto b = children[i]->getBounds();
            bounds[scale - 1][i] = b;
            EXPECT_FALSE (b.isEmpty()) << children[i]->getName() << " x" << scale;
            EXPECT_TRUE (header.getLocalBounds().contains (b)) << children[i]->getName() << " x" << scale;
            // Starting at i + 1 compares each pair once and no child with itself.
            for (size_t j = i + 1; j < children.size(); ++j)
                EXPECT_FALSE (b.intersects (children[j]->getBounds()))
                    << children[i]->getName() << " / " << children[j]->getName() << " x" << scale;
        }

        // The upper row holds the buttons, the lower one the sliders, the meter and the strip.
        EXPECT_EQ (header.loadButton.getBounds(), juce::Rectangle<int> (34, 6, 170, 26) * scale);
        // At scale 1 the upper row spans 6 to 32 and the lower one 38 to 64, with 6 pixels between
        // them. The about button ends at 1338 + 56 = 1394, where the randomisation strip ends too.
        EXPECT_EQ (header.aboutButton.getBounds(), juce::Rectangle<int> (1338, 6, 56, 26) * scale);
        EXPECT_EQ (header.inputGainSlider.getBounds(), juce::Rectangle<int> (6, 38, 230, 26) * scale);
        // The slider ends at 6 + 230 = 236, so the meter starts 4 pixels after it.
        EXPECT_EQ (header.inputMeterBeforeGain.getBounds(), juce::Rectangle<int> (240, 38, 4, 26) * scale);
        EXPECT_EQ (header.randomizationStrip.getRight(), 1394 * scale);
        EXPECT_EQ (header.randomizationStrip.getWidth(), header.randomizationStrip.getPreferredWidth());

        // Every slider's text box holds its name and its widest value; the bar keeps most of it.
        const auto font = laf.getScaledFont();
        for (auto* slider :
             {&header.inputGainSlider, &header.rateSlider, &header.ratioSlider, &header.smoothSlider})
        {
            // Asks the look and feel for the same split into bar and text box that it makes for a
            // slider, so the texts are measured with the scaled font against the box they must
            // fit.
            const auto layout = laf.getSliderLayout (*slider);
            for (const auto& text : {slider->getName(), slider->getTextFromValue (slider->getMinimum()),
                                     slider->getTextFromValue (slider->getMaximum())})
                EXPECT_LE (font.getStringWidthFloat (text), (float)layout.textBoxBounds.getWidth())
                    << text << " x" << scale;
            EXPECT_GE (layout.sliderBounds.getWidth(), 100 * scale) << slider->getName() << " x" << scale;
            EXPECT_FALSE (layout.sliderBounds.intersects (layout.textBoxBounds)) << slider->getName();
        }
    }
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (bounds[1][i], bounds[0][i] * 2) << i;
}

TEST (Header, InputMeterShowsBothSourcesInDecibels)
{
    qsCustomLookAndFeel laf;
    qsHeader header (&laf);
    header.refreshInputMeter(); // no sources yet: nothing shown, nothing fails
    EXPECT_FLOAT_EQ (header.inputMeterBeforeGain.getLevelDb(), -60.0f);

    // The sources capture these by reference, so a new value is seen at the next refresh without
    // setting the callbacks again.
    float before = 0.0f, after = 0.0f;
    header.getInputLevelBeforeGain = [&] { return before; };
    header.getInputLevelAfterGain = [&] { return after; };
    // Rising levels, so the meters' fall smoothing stays out of it.
    const std::tuple<float, float, float, float> cases[] = {
        {0.001f, 0.01f, -60.0f, -40.0f}, {0.1f, 0.5f, -20.0f, -6.0206f}, {0.5f, 2.0f, -6.0206f, 6.0206f}};
    // The expected levels are 20 * log10 of the gain: 0.01 gives -40, 0.1 gives -20, 0.5 gives
    // -6.0206 and 2.0 gives +6.0206. The first 0.001 gives -60, the same level the meter shows
    // without a source.
    for (const auto& [b, a, bDb, aDb] : cases)
    {
        before = b;
        after = a;
        header.refreshInputMeter();
        EXPECT_NEAR (header.inputMeterBeforeGain.getLevelDb(), bDb, 0.001f) << b;
        EXPECT_NEAR (header.inputMeterAfterGain.getLevelDb(), aDb, 0.001f) << a;
    }
    // The last row left 2.0 after the gain, above full scale, and 0.5 before it, so just one of
    // the two meters may report clipping.
    EXPECT_TRUE (header.inputMeterAfterGain.isClipping());
    EXPECT_FALSE (header.inputMeterBeforeGain.isClipping());

    // The header's own tick reads the sources.
    qsHeader ticking (&laf);
    ticking.getInputLevelBeforeGain = [] { return 0.25f; };
    // refreshInputMeter is not called here, so the level can arrive only if the header updates
    // itself while messages are pumped. A gain of 0.25 is -12.0412 dB, hence the added 12.0412.
    EXPECT_TRUE (qs::test::pumpMessagesUntil (
        [&] { return std::abs (ticking.inputMeterBeforeGain.getLevelDb() + 12.0412f) < 0.001f; }));

    // Silence and garbage from a source never leave a non-finite level on the meter.
    for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        // The level may fall gradually, so no exact value is expected, just a finite one below the
        // -6.0206 dB left by the loop above.
        before = bad;
        header.refreshInputMeter();
        EXPECT_TRUE (std::isfinite (header.inputMeterBeforeGain.getLevelDb())) << bad;
        EXPECT_LT (header.inputMeterBeforeGain.getLevelDb(), -6.0206f) << bad;
    }
}

TEST (Header, InputGainSliderMovesTheParameterTheEditorTiesItTo)
{
    qsCustomLookAndFeel laf;
    qsHeader header (&laf);
    EXPECT_EQ (header.inputGainSlider.getTextFromValue (-48.0), "-48.0 dB");
    EXPECT_EQ (header.inputGainSlider.getMinimum(), -48.0);
    EXPECT_EQ (header.inputGainSlider.getMaximum(), 48.0);

    BareProcessor processor;
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState tree (
        processor, &undo, "Parameters",
        {std::make_unique<juce::AudioParameterFloat> ("inputGain", "Input Gain",
                                                      juce::NormalisableRange<float> (-48.0f, 48.0f), 0.0f)});
    header.attachToState (tree);
    EXPECT_EQ (header.inputGainSlider.getParameterId(), "inputGain");
    // attachToState is checked for the identifier, while the link between the slider and the value
    // is made here. The attachment refers to both the parameter and the slider, and as it is
    // declared last of the three it is destroyed first.
    juce::SliderParameterAttachment attachment (*tree.getParameter ("inputGain"), header.inputGainSlider,
                                                &undo);

    header.inputGainSlider.setValue (6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("inputGain")->load(), 6.0f);
    // The other direction, as when a host moves the parameter. Hosts work with values from 0 to 1,
    // so -12 in the range -48 to 48 is sent as 36 / 96 = 0.375.
    tree.getParameter ("inputGain")
        ->setValueNotifyingHost (tree.getParameter ("inputGain")->convertTo0to1 (-12.0f));
    // Gives the attachment time to pass the change on, in case it does so through the message
    // loop.
    qs::test::pumpMessagesFor (50);
    EXPECT_NEAR (header.inputGainSlider.getValue(), -12.0, 0.01);

    // A tree without the parameter leaves the slider without an identifier.
    BareProcessor other;
    juce::AudioProcessorValueTreeState empty (
        other, nullptr, "Parameters",
        {std::make_unique<juce::AudioParameterFloat> ("globalModRate", "Rate", 0.0f, 99.0f, 7.83f)});
    qsHeader bare (&laf);
    bare.attachToState (empty);
    EXPECT_TRUE (bare.inputGainSlider.getParameterId().isEmpty());
}

TEST (Header, RandomisationStripActsOnTheGlobalGroup)
{
    // The manager and the controller come before the header, which is handed their addresses, so
    // they are destroyed after it.
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    qsHeader header (&laf);
    header.attachRandomisation (&controller, &manager);
    EXPECT_EQ (header.randomizationStrip.getController(), &controller);
    for (auto* slider :
         {&header.inputGainSlider, &header.rateSlider, &header.ratioSlider, &header.smoothSlider})
        EXPECT_EQ (slider->randomizationManager, &manager);

    // A control of the global group and one of another group: "i" resets only the first.
    qsRandomizableSlider global, other;
    // The two controls differ in their group alone. Both stand at 7 with a default of 2, so a
    // reset shows as 2 and an untouched control as 7.
    for (const auto& [slider, group] : {std::pair{&global, "global"}, std::pair{&other, "reverb"}})
    {
        slider->setRange (0.0, 10.0);
        slider->defaultValue = 2.0;
        slider->groups = {group};
        slider->setValue (7.0, juce::dontSendNotification);
        controller.registerSlider (slider);
    }
    header.randomizationStrip.initButton.onClick();
    EXPECT_EQ (global.getValue(), 2.0);
    EXPECT_EQ (other.getValue(), 7.0);
}
