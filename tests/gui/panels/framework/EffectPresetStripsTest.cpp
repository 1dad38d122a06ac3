// The preset strips of a page: the strip's layout, opening and closing from the title bar, preset
// files in a temporary settings root, the remembered file in the host state and the shared effect
// clipboard, over a real processor's effect context with stand-in panels.
#include <gtest/gtest.h>

#include "core/LockedPropertySet.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/EffectPresetStrips.h"
#include "processor/EffectContextFromProcessor.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/EffectPreset.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ScriptedDialogs.h"

using qs::gui::EffectPresetStrip;
using qs::gui::EffectPresetStrips;

namespace
{
using Rect = juce::Rectangle<int>;

// A panel as the strips see it: a titled group outline over the whole panel.
class StandInPanel : public juce::Component
{
public:
    explicit StandInPanel (const juce::String& title) : group ("group", title) { addAndMakeVisible (group); }
    // Any size change puts the outline back at the panel's corner. The title bar area is empty
    // when the group sits anywhere else, so a test that moves the group must do so after its last
    // setSize().
    void resized() override { group.setBounds (getLocalBounds()); }
    juce::GroupComponent group;
};

// A page with three panels (pre wah, post wah, tremolo) registered with one strips object.
struct Page
{
    Page (QsEffectAudioProcessor& processor, qsCustomLookAndFeel& laf)
        : strips (&laf, qs::core::makeEffectContext (processor), "tormivex2")
    {
        // The panels inherit this look-and-feel from the window, so their titles are measured with
        // the same one the strips were given.
        window.setLookAndFeel (&laf);
        window.setSize (1000, 700);
        const auto table = qs::core::buildEffectIngredientTable (processor);
        // The positions matter to the tests: the pre wah has room above it for a 30 px strip, the
        // post wah at y = 10 hasn't, and the tremolo overlaps neither.
        const std::tuple<StandInPanel*, const char*, Rect> rows[] = {
            {&preWah, "preWah", {300, 200, 300, 120}},
            {&postWah, "postWah", {0, 10, 300, 120}},
            {&tremolo, "tremolo", {600, 400, 300, 120}}};
        for (const auto& [panel, key, bounds] : rows)
        {
            // The strip is placed in the panel's parent, so a panel needs one before its strip can
            // open.
            window.addAndMakeVisible (*panel);
            panel->setBounds (bounds);
            strips.addPanel (*panel, qs::core::findEffectIngredients (table, key), {}, false);
        }
    }
    ~Page() { window.setLookAndFeel (nullptr); }

    // Dereferences the lookup unchecked, so the panel must have been registered with addPanel().
    EffectPresetStrips::PanelEntry& entry (juce::Component& panel) { return *strips.findEntry (&panel); }

    // Destruction runs from the bottom up: the strips detach from panels that still exist, and the
    // panels leave a window that still exists.
    juce::Component window;
    StandInPanel preWah{"wah"}, postWah{"post wah"}, tremolo{"tremolo"};
    EffectPresetStrips strips;
};

// A press and release on a component through the strips' own listener.
void clickOn (EffectPresetStrips& strips, juce::Component& panel, juce::Point<float> at,
              juce::ModifierKeys mods = qs::test::leftButton, juce::Point<float> release = {-1.0f, -1.0f})
{
    // A negative x stands for "released where it was pressed".
    if (release.x < 0.0f)
        release = at;
    const auto down = qs::test::mouseEventAt (panel, at, mods);
    strips.mouseDown (down);
    // The last argument marks every release as dragged, even one that didn't move. A click that
    // opens a strip therefore shows that the distance from the press decides, not this flag.
    strips.mouseUp (juce::MouseEvent (down.source, release, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &panel,
                                      &panel, down.eventTime, at, down.mouseDownTime, 1, true));
}

// In the panel's own coordinates, as clickOn() expects.
juce::Point<float> titleOf (EffectPresetStrips& strips, juce::Component& panel)
{
    return strips.getTitleBarArea (panel).getCentre().toFloat();
}

class PresetStrips : public ::testing::Test
{
protected:
    // Starts each test with an empty wah folder, because stepping walks through whatever files are
    // there and a leftover preset would change its order.
    void SetUp() override
    {
        folder = qs::core::getEffectPresetFolder ("wah");
        folder.deleteRecursively();
        folder.createDirectory();
    }
    void TearDown() override
    {
        folder.deleteRecursively();
        qs::core::getEffectPresetFolder ("tremolo").deleteRecursively();
    }

    // Values here are normalised, 0 to 1, not in the parameter's own units.
    float valueOf (const juce::String& id) { return processor.parameters.getParameter (id)->getValue(); }
    void setValue (const juce::String& id, float normalised)
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (normalised);
    }
    // A preset file of the kind holding the wah's current settings with one value changed.
    juce::File writePreset (const juce::String& name, float mix, const juce::String& prefix = "wah",
                            const juce::String& key = "preWah")
    {
        // This changes the live processor and leaves it changed, so tests set the mix again after
        // writing their presets to tell a load from a leftover value.
        setValue (prefix + "Mix", mix);
        qs::core::EffectClipboard::Clip clip;
        clip.capture (qs::core::findEffectIngredients (qs::core::buildEffectIngredientTable (processor), key),
                      qs::core::makeEffectContext (processor), "tormivex2");
        // The folder follows the kind of the captured clip, so a flanger preset doesn't land in
        // the wah folder; tests that want it there move it.
        const auto file = qs::core::getEffectPresetFolder (clip.type).getChildFile (name + ".tormivex2fx");
        EXPECT_TRUE (qs::core::writeEffectPresetFile (clip, file));
        return file;
    }

    // The pages are built inside the tests, so they are gone before the processor and
    // look-and-feel they refer to.
    QsEffectAudioProcessor processor;
    qsCustomLookAndFeel laf;
    // File choosers and alerts wait here until a test answers them, and an answered one leaves the
    // queue. That is why the tests can expect exactly one request at a time.
    qs::test::ScriptedDialogs dialogs;
    juce::File folder;
};
} // namespace

TEST (PresetStrip, MeasuresItsButtonsAndItselfAtEachScale)
{
    qsCustomLookAndFeel laf;
    struct Case
    {
        float scale;
        juce::Point<int> size;
        int button, save, nextEnd, copy, scopeX, scopeWidth;
    };
    // At scale 1 the four file buttons take 4 + 4 * 33 + 3 * 2 = 142, a wider gap of 8 puts copy
    // at 150, and 150 + 2 * (33 + 2) = 220 starts the scope selector. At 1.5 the total is 372, not
    // 246 * 1.5 = 369, because each of the six buttons rounds up by half a pixel. The strip's size
    // must therefore be summed from rounded parts.
    const Case cases[] = {
        {1.0f, {246, 30}, 33, 4, 142, 150, 220, 22},
        {2.0f, {492, 60}, 66, 8, 284, 300, 440, 44},
        {1.5f, {372, 45}, 50, 6, 215, 227, 333, 33}, // 49.5 goes to the even 50
    };
    for (const auto& c : cases)
    {
        laf.uiScale = c.scale;
        laf.invalidateFonts();
        EffectPresetStrip strip (&laf);
        EXPECT_EQ (EffectPresetStrip::getStripSize (&laf), c.size) << c.scale;
        EXPECT_EQ (strip.getWidth(), c.size.x);
        strip.resized();
        EXPECT_EQ (strip.saveButton.getX(), c.save) << c.scale;
        EXPECT_EQ (strip.saveButton.getWidth(), c.button) << c.scale;
        EXPECT_EQ (strip.nextButton.getRight(), c.nextEnd) << c.scale;
        EXPECT_EQ (strip.copyButton.getX(), c.copy) << c.scale;
        EXPECT_EQ (strip.scopeSelector.getBounds(), Rect (c.scopeX, c.save, c.scopeWidth, c.scopeWidth))
            << c.scale;
        // The right margin equals the left one, so the reported strip size agrees with where the
        // last child really ends.
        EXPECT_EQ (strip.scopeSelector.getRight() + c.save, c.size.x) << c.scale;
        for (auto* child : strip.getChildren())
            EXPECT_TRUE (strip.getLocalBounds().contains (child->getBounds())) << c.scale;
    }
}

TEST (PresetStrip, ButtonsCallTheirCallbacksAndTooltipsNameTheKind)
{
    qsCustomLookAndFeel laf;
    EffectPresetStrip strip (&laf);
    EXPECT_EQ (strip.saveButton.getTooltip(), "Save this panel's settings to a file");
    strip.setEffectName ("wah");
    const std::pair<qsTextButton*, juce::String> tooltips[] = {
        {&strip.saveButton, "Save this wah's settings to a file"},
        {&strip.previousButton, "Load the previous wah preset in the folder"},
        {&strip.loadButton, "Load a wah preset"},
        {&strip.nextButton, "Load the next wah preset in the folder"},
        {&strip.copyButton, "Copy this wah's settings"},
        {&strip.pasteButton, "Paste the copied wah settings here"}};
    for (const auto& [button, text] : tooltips)
        EXPECT_EQ (button->getTooltip(), text);
    EXPECT_TRUE (strip.previousButton.hasIcon() && strip.nextButton.hasIcon());

    // The second name must replace the first in the tooltip and not be added to it.
    strip.setCurrentPresetName ("Lead");
    strip.setCurrentPresetName ("Lead 2");
    EXPECT_EQ (strip.loadButton.getTooltip(), "Load a wah preset  (now: Lead 2)");
    strip.setCurrentPresetName ("");
    EXPECT_EQ (strip.loadButton.getTooltip(), "Load a wah preset");

    juce::StringArray calls;
    strip.onSave = [&] { calls.add ("save"); };
    strip.onPrevious = [&] { calls.add ("previous"); };
    strip.onLoad = [&] { calls.add ("load"); };
    strip.onNext = [&] { calls.add ("next"); };
    strip.onCopy = [&] { calls.add ("copy"); };
    strip.onPaste = [&] { calls.add ("paste"); };
    strip.onScopeChanged = [&] (int scope) { calls.add ("scope " + juce::String (scope)); };
    // Sets the starting point for the press below, which moves the scope from 1 to 2.
    strip.setScope (1);
    EXPECT_TRUE (calls.isEmpty()) << "showing a scope reports nothing";
    // triggerClick() only posts the click, so the calls arrive while messages are pumped. A
    // timeout isn't checked here; it would show up as a short list in the comparison below.
    for (auto* b : {&strip.saveButton, &strip.previousButton, &strip.loadButton, &strip.nextButton,
                    &strip.copyButton, &strip.pasteButton})
        b->triggerClick();
    qs::test::pumpMessagesUntil ([&] { return calls.size() >= 6; });
    strip.scopeSelector.mouseDown (
        qs::test::mouseEventAt (strip.scopeSelector, {3.0f, 3.0f}, qs::test::leftButton));
    EXPECT_EQ (calls, juce::StringArray ({"save", "previous", "load", "next", "copy", "paste", "scope 2"}));
    EXPECT_TRUE (
        strip.scopeSelector.getTooltip().startsWith ("Paste, load and the arrows apply: modulation only"));
}

TEST_F (PresetStrips, TheTitleBarAreaIsTheGroupTitleWidenedAndClipped)
{
    Page page (processor, laf);
    const auto title = laf.getTitleBounds (page.preWah.group);
    // The title is widened by 6 px on both sides and the area always starts at the panel's top
    // edge, 30 px high when the panel allows it.
    EXPECT_EQ (page.strips.getTitleBarArea (page.preWah),
               Rect (title.getX() - 6, 0, title.getWidth() + 12, 30));

    StandInPanel loose ("wah");
    loose.setSize (300, 100);
    EXPECT_TRUE (page.strips.getTitleBarArea (loose).isEmpty()) << "not registered";

    page.preWah.group.setText ("a title far too long for the panel it sits on, so it is cut at the edge");
    EXPECT_TRUE (page.preWah.getLocalBounds().contains (page.strips.getTitleBarArea (page.preWah)));
    // With only 12 px of width, both the widened left edge and the right edge would fall outside
    // the panel.
    page.preWah.setSize (12, 120);
    EXPECT_EQ (page.strips.getTitleBarArea (page.preWah).getX(), 0) << "clipped at the left edge";
    EXPECT_LE (page.strips.getTitleBarArea (page.preWah).getRight(), 12);
    page.preWah.setSize (300, 20);
    EXPECT_EQ (page.strips.getTitleBarArea (page.preWah).getHeight(), 20) << "no taller than the panel";
    // Restores a normal size first, so the empty areas that follow can come only from the title,
    // position or visibility being changed.
    page.preWah.setSize (300, 120);
    page.preWah.group.setText ("");
    EXPECT_TRUE (page.strips.getTitleBarArea (page.preWah).isEmpty()) << "no title";
    page.preWah.group.setText ("wah");
    page.preWah.group.setTopLeftPosition (0, 1);
    EXPECT_TRUE (page.strips.getTitleBarArea (page.preWah).isEmpty()) << "not at the corner";
    page.preWah.group.setTopLeftPosition (0, 0);
    page.preWah.group.setVisible (false);
    EXPECT_TRUE (page.strips.getTitleBarArea (page.preWah).isEmpty()) << "hidden";
}

TEST_F (PresetStrips, AClickOnTheTitleBarOpensTheStripAboveThePanelAndASecondClosesIt)
{
    Page page (processor, laf);
    page.window.addToDesktop (0); // so that hiding a panel changes whether it shows
    page.window.setVisible (true);
    auto& strips = page.strips;
    const auto title = titleOf (strips, page.preWah);

    // Drags, other buttons and modifiers open nothing; 4 px of slip still clicks.
    clickOn (strips, page.preWah, title, qs::test::leftButton, title + juce::Point<float> (5.0f, 0.0f));
    clickOn (strips, page.preWah, title, qs::test::rightButton);
    for (const int modifier : {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                               juce::ModifierKeys::altModifier})
        clickOn (strips, page.preWah, title, qs::test::with (qs::test::leftButton, modifier));
    // y = 60 is inside the panel but below the 30 px title bar area.
    clickOn (strips, page.preWah, {title.x, 60.0f});
    EXPECT_EQ (strips.getOpenStrip(), nullptr);
    // Together with the 5 px slip above, this fixes the limit between a click and a drag.
    clickOn (strips, page.preWah, title, qs::test::leftButton, title + juce::Point<float> (4.0f, 0.0f));
    auto* strip = strips.getOpenStrip();
    ASSERT_NE (strip, nullptr);

    EXPECT_EQ (strip->getParentComponent(), &page.window);
    // The panel spans x 300 to 600 with its top at 200, so the strip ends at 600 and its bottom
    // edge touches the panel.
    EXPECT_EQ (strip->getBounds(), Rect (600 - 246, 200 - 30, 246, 30))
        << "right-aligned, on the panel's top";
    EXPECT_EQ (strip->saveButton.getTooltip(), "Save this wah's settings to a file");
    EXPECT_EQ (strip->getScope(), 1);
    // Nothing has been copied yet, so there is no wah clip to paste.
    EXPECT_FALSE (strip->pasteButton.isEnabled());
    ASSERT_NE (strips.getSpotlight(), nullptr);
    // One hole for the panel and one for the strip; the rest of the window is covered.
    EXPECT_EQ (strips.getSpotlight()->getHoleAreas().size(), 2u);
    const auto order = page.window.getChildren();
    // Later children are drawn in front and get the mouse first, so the strip must come after the
    // spotlight to stay usable.
    EXPECT_GT (order.indexOf (strip), order.indexOf (strips.getSpotlight()));

    // The strip follows its panel.
    page.preWah.setTopLeftPosition (320, 250);
    EXPECT_EQ (strip->getBounds(), Rect (620 - 246, 250 - 30, 246, 30));

    // The scope lives in the registration, not in the strip.
    strip->scopeSelector.mouseDown (
        qs::test::mouseEventAt (strip->scopeSelector, {3, 3}, qs::test::leftButton));
    // The press moved the scope from 1 to 2, and the entry must hold it because the strip is
    // deleted on closing.
    EXPECT_EQ (page.entry (page.preWah).scope, 2);

    clickOn (strips, page.preWah, titleOf (strips, page.preWah));
    // The strip stops counting as open at once, while its component stays in the window until the
    // fade ends. Three children means that only the panels are left.
    EXPECT_EQ (strips.getOpenStrip(), nullptr) << "the second click closes";
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return page.window.getNumChildComponents() == 3; }))
        << "faded out and deleted";

    // Edges: the strip stays inside the window.
    clickOn (strips, page.postWah, titleOf (strips, page.postWah));
    ASSERT_NE (strips.getOpenStrip(), nullptr);
    // The right edge lines up with the panel's at 300, but 10 - 30 = -20 would be above the
    // window, so y is held at 0 and the strip covers part of the panel.
    EXPECT_EQ (strips.getOpenStrip()->getPosition(), juce::Point<int> (300 - 246, 0));
    page.postWah.setBounds (-100, 10, 200, 120);
    // The panel's right edge is now at 100, and 100 - 246 would be negative, so x is held at 0.
    EXPECT_EQ (strips.getOpenStrip()->getX(), 0);
    EXPECT_EQ (strips.getOpenEntry()->scope, 1);
    EXPECT_EQ (strips.getOpenStrip()->getScope(), 1) << "each registration keeps its own scope";

    // Hiding the panel (another page shown) closes at once.
    page.postWah.setVisible (false);
    // The close arrives through the message loop. The child count after it is read without more
    // pumping, so here the strip must already be deleted and not fading.
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return strips.getOpenStrip() == nullptr; }));
    EXPECT_EQ (page.window.getNumChildComponents(), 3);
}

TEST_F (PresetStrips, APanelDeletedWhileItsStripIsOpenTakesTheStripWithIt)
{
    auto page = std::make_unique<Page> (processor, laf);
    // Owned outside the page so that it can be destroyed while the strips object still has it
    // registered.
    auto panel = std::make_unique<StandInPanel> ("wah");
    page->window.addAndMakeVisible (*panel);
    panel->setBounds (100, 300, 300, 120);
    const auto table = qs::core::buildEffectIngredientTable (processor);
    page->strips.addPanel (*panel, qs::core::findEffectIngredients (table, "preWah"), {}, true);
    clickOn (page->strips, *panel, titleOf (page->strips, *panel));
    ASSERT_NE (page->strips.getOpenStrip(), nullptr);
    // No messages are pumped before the checks: the strip and spotlight must go during the panel's
    // destruction, or the strips would hold a pointer to a dead component.
    panel.reset();
    EXPECT_EQ (page->strips.getOpenStrip(), nullptr);
    EXPECT_EQ (page->strips.getSpotlight(), nullptr);
    page.reset(); // detaches only from the panels still alive
}

TEST_F (PresetStrips, SaveWritesAPresetThatLoadsBackAndAsksBeforeReplacingACompletedName)
{
    Page page (processor, laf);
    auto& entry = page.entry (page.preWah);
    page.strips.openStrip (entry);
    setValue ("wahMix", 0.25f);
    page.strips.getOpenStrip()->saveButton.triggerClick();
    // The click is delivered through the message loop, so the chooser appears only after pumping.
    // The settings must be captured by then, since the mix changes again while the dialog is open.
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !dialogs.choosers.empty(); }));
    // This refers into the queue, so everything is read from it before the chooser is answered.
    const auto& request = dialogs.choosers.front().request;
    EXPECT_EQ (request.title, "Save wah preset");
    EXPECT_EQ (request.patterns, "*.tormivex2fx");
    // With no remembered file, the dialog proposes the kind's name in the kind's folder.
    EXPECT_EQ (request.initialFileOrFolder, folder.getChildFile ("wah.tormivex2fx"));
    EXPECT_NE (request.flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    setValue ("wahMix", 0.9f); // after the click: not saved
    dialogs.answerChooser (folder.getChildFile ("Lead"));

    const auto lead = folder.getChildFile ("Lead.tormivex2fx");
    ASSERT_TRUE (lead.existsAsFile()) << "the extension is added";
    const auto xml = juce::XmlDocument::parse (lead);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QsEffectSettings");
    // A successful save is recorded in three places that must agree: the registration, the
    // property kept with the host state and the load button's tooltip.
    EXPECT_EQ (entry.currentPresetFile, lead.getFullPathName());
    EXPECT_EQ (processor.editorViewProperties.get ("panelPresetFile_wah_wah").toString(),
               lead.getFullPathName());
    EXPECT_EQ (page.strips.getOpenStrip()->loadButton.getTooltip(), "Load a wah preset  (now: Lead)");

    // Load through the dialog brings the saved value back.
    page.strips.showLoadChooser (entry);
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Load wah preset");
    EXPECT_EQ (dialogs.choosers.front().request.initialFileOrFolder, folder);
    dialogs.answerChooser (lead);
    EXPECT_NEAR (valueOf ("wahMix"), 0.25f, 1.0e-6f);
    // Loading is a named undo step, like pasting.
    EXPECT_EQ (processor.parameters.undoManager->getUndoDescription(), "Load wah preset");

    // Typing "Lead" again would complete to the existing file, which the dialog never asked about.
    const auto before = lead.loadFileAsString();
    setValue ("wahMix", 0.75f);
    // Alert answer 1 is Cancel and 0 is Replace. Cancel goes first because both rounds compare
    // against the same earlier file text.
    for (const int answer : {1, 0})
    {
        page.strips.showSaveChooser (entry);
        EXPECT_EQ (dialogs.choosers.front().request.initialFileOrFolder, lead)
            << "proposes the remembered file";
        dialogs.answerChooser (folder.getChildFile ("Lead"));
        ASSERT_EQ (dialogs.alerts.size(), 1u);
        EXPECT_EQ (dialogs.alerts.front().request.title, "Replace?");
        EXPECT_EQ (dialogs.alerts.front().request.message,
                   "Lead.tormivex2fx already exists.\nDo you want to replace it?");
        dialogs.answerAlert (answer);
        if (answer == 1)
            EXPECT_EQ (lead.loadFileAsString(), before) << "Cancel keeps the old preset";
        else
            EXPECT_NE (lead.loadFileAsString(), before) << "Replace writes";
    }

    // The name the dialog returned with the extension is not asked again; another case is kept.
    page.strips.showSaveChooser (entry);
    // The file exists, but its full name went through the dialog, which was opened with the
    // overwrite warning. The second question is needed only when the extension is added
    // afterwards.
    dialogs.answerChooser (lead);
    EXPECT_TRUE (dialogs.alerts.empty());
    page.strips.showSaveChooser (entry);
    // The extension is compared without regard to case, so nothing is appended and the file keeps
    // the name as typed.
    dialogs.answerChooser (folder.getChildFile ("Upper.TORMIVEX2FX"));
    EXPECT_TRUE (folder.getChildFile ("Upper.TORMIVEX2FX").existsAsFile());
    EXPECT_EQ (entry.currentPresetFile, folder.getChildFile ("Upper.TORMIVEX2FX").getFullPathName());

    // Cancelled dialogs do nothing.
    page.strips.showSaveChooser (entry);
    // An empty file stands for a cancelled dialog.
    dialogs.answerChooser ({});
    page.strips.showLoadChooser (entry);
    dialogs.answerChooser ({});
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_EQ (entry.currentPresetFile, folder.getChildFile ("Upper.TORMIVEX2FX").getFullPathName());
}

TEST_F (PresetStrips, FailuresAreToldInAlertsAndChangeNothing)
{
    Page page (processor, laf);
    auto& entry = page.entry (page.preWah);
    // A readable preset of the wrong kind; it gets its own message, unlike the file below that
    // can't be parsed at all.
    const auto flanger = writePreset ("Sweep", 0.5f, "flanger", "preFlanger");
    const auto junk = folder.getChildFile ("Junk.tormivex2fx");
    junk.replaceWithText ("<QsEffectSettings");
    const auto blocker = folder.getChildFile ("not a folder");
    blocker.replaceWithText ("x");
    // Its parent is an ordinary file, so the preset can't be written there whatever the access
    // rights.
    const auto unwritable = blocker.getChildFile ("Lead.tormivex2fx");

    setValue ("wahMix", 0.3f);
    struct Case
    {
        juce::File file;
        juce::String message;
    };
    const Case cases[] = {{flanger, "This file holds a flanger preset, not a wah one."},
                          {junk, "This file is not a preset this panel can read."}};
    for (const auto& c : cases)
    {
        page.strips.showLoadChooser (entry);
        dialogs.answerChooser (c.file);
        ASSERT_EQ (dialogs.alerts.size(), 1u) << c.message;
        EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed");
        EXPECT_EQ (dialogs.alerts.front().request.message, c.message);
        EXPECT_EQ (dialogs.alerts.front().request.icon, juce::MessageBoxIconType::WarningIcon);
        dialogs.answerAlert (0);
        // A refused file must leave both the parameters and the remembered file alone; a partly
        // applied preset would show here.
        EXPECT_FLOAT_EQ (valueOf ("wahMix"), 0.3f);
        EXPECT_TRUE (entry.currentPresetFile.isEmpty());
    }
    // The last argument turns alerts off: the same junk file still fails, but the caller learns it
    // only from the return value.
    EXPECT_FALSE (page.strips.loadPresetFile (entry, junk, false));
    EXPECT_TRUE (dialogs.alerts.empty()) << "stepping never shows an alert";

    page.strips.showSaveChooser (entry);
    dialogs.answerChooser (unwritable);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Save Failed");
    // The message says why after the path ("a folder on its path is a file" here).
    const auto& written = dialogs.alerts.front().request.message;
    EXPECT_TRUE (written.startsWith ("Could not write " + unwritable.getFullPathName() + ": ")) << written;
    // Checks only that some reason follows the colon, not its wording.
    EXPECT_GT (written.length(), ("Could not write " + unwritable.getFullPathName() + ": ").length())
        << written;
    EXPECT_TRUE (entry.currentPresetFile.isEmpty());
    // A failed save mustn't leave a path in the host state either, or the next session would
    // propose it.
    EXPECT_FALSE (processor.editorViewProperties.get ("panelPresetFile_wah_wah").isString());
    // This file lies in the flanger's own folder, which the fixture's teardown doesn't remove.
    flanger.deleteFile();
}

TEST_F (PresetStrips, PreviousAndNextStepInNaturalOrderWrapAndSkipOtherKinds)
{
    Page page (processor, laf);
    auto& entry = page.entry (page.preWah);
    // Each preset has its own mix value, so the parameter tells which file was really loaded,
    // apart from which one is remembered.
    const float mixA2 = 0.1f, mixA10 = 0.3f, mixB1 = 0.4f;
    // Plain text order without case would put "a 10" before "A 2", since 1 comes before 2. Natural
    // order compares the numbers 2 and 10 and gives A 2, a 10, b 1.
    const auto a2 = writePreset ("A 2", mixA2), a10 = writePreset ("a 10", mixA10),
               b1 = writePreset ("b 1", mixB1);
    // A flanger preset between them in the wah folder, and a file of another pattern.
    const auto other = writePreset ("x", 0.5f, "flanger", "preFlanger");
    ASSERT_TRUE (other.moveFileTo (folder.getChildFile ("a 5.tormivex2fx")));
    folder.getChildFile ("a 3.txt").replaceWithText ("not a preset");
    // Matches none of the presets, so a step that loads nothing can't look like a success.
    setValue ("wahMix", 0.9f);

    const auto mixFor = [&] (const juce::File& f) {
        return f == a2 ? mixA2 : f == a10 ? mixA10 : f == b1 ? mixB1 : -1.0f;
    };
    struct Case
    {
        const char* what;
        juce::File from; // none: no remembered file
        int direction;
        juce::File expected;
    };
    const Case cases[] = {
        {"next without a file starts at the first", {}, 1, a2},
        {"previous without a file starts at the last", {}, -1, b1},
        {"next from A 2 skips the flanger preset a 5", a2, 1, a10},
        {"next from b 1 wraps", b1, 1, a2},
        {"previous from A 2 wraps", a2, -1, b1},
        {"previous from a 10 skips a 5", a10, -1, a2},
    };
    for (const auto& c : cases)
    {
        // Set directly on the entry, so that every case starts from a known file and not from the
        // one before it.
        entry.currentPresetFile = c.from.getFullPathName();
        // Runs synchronously, so the results can be checked without pumping messages.
        page.strips.stepPreset (entry, c.direction);
        EXPECT_EQ (entry.currentPresetFile, c.expected.getFullPathName()) << c.what;
        EXPECT_NEAR (valueOf ("wahMix"), mixFor (c.expected), 1.0e-6f) << c.what;
    }
    EXPECT_TRUE (dialogs.alerts.empty());

    // A folder of one preset reloads it; a folder with none loads nothing.
    a10.deleteFile();
    b1.deleteFile();
    entry.currentPresetFile = a2.getFullPathName();
    setValue ("wahMix", 0.9f);
    // The step wraps round to the same file and loads it again, which brings back 0.1 over the 0.9
    // just set.
    page.strips.stepPreset (entry, 1);
    EXPECT_NEAR (valueOf ("wahMix"), mixA2, 1.0e-6f);
    a2.deleteFile();
    setValue ("wahMix", 0.9f);
    // The flanger preset and the text file are still in the folder, but neither counts for a wah,
    // so the parameter keeps its value.
    page.strips.stepPreset (entry, -1);
    EXPECT_FLOAT_EQ (valueOf ("wahMix"), 0.9f);
    // The comparison ignores both case and extension order here: 2 sorts before 10 although one
    // name starts with a capital.
    EXPECT_TRUE (EffectPresetStrips::compareFileNames (juce::File ("/p/A 2.x"), juce::File ("/p/a 10.x")));
    EXPECT_FALSE (EffectPresetStrips::compareFileNames (juce::File ("/p/b 1.x"), juce::File ("/p/a 10.x")));
}

TEST_F (PresetStrips, OnlyALocalPresetFileIsTakenBackFromTheHostState)
{
    const auto lead = writePreset ("Lead", 0.2f);
    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("x");
    // The key is built from the effect's ingredients, so the pre and post wah remember their files
    // separately though both use the same folder.
    const auto key = EffectPresetStrips::makePresetFileKey (
        qs::core::findEffectIngredients (qs::core::buildEffectIngredientTable (processor), "preWah"));
    EXPECT_EQ (key, "panelPresetFile_wah_wah");
    struct Case
    {
        const char* what;
        juce::String stored;
        bool taken;
    };
    const Case cases[] = {
        {"an existing preset file", lead.getFullPathName(), true},
        {"a relative path", "Lead.tormivex2fx", false},
        {"a missing file", folder.getChildFile ("Gone.tormivex2fx").getFullPathName(), false},
        {"another extension", text.getFullPathName(), false},
        {"a folder", folder.getFullPathName(), false},
        {"a network share", "//server/share/Lead.tormivex2fx", false},
        {"a web address", "http://example.invalid/Lead.tormivex2fx", false},
    };
    for (const auto& c : cases)
    {
        // Must be stored before the page is built, because the registration picks up the
        // remembered file when the panel is added.
        processor.editorViewProperties.setString (key, c.stored);
        Page page (processor, laf);
        const auto& entry = page.entry (page.preWah);
        EXPECT_EQ (entry.currentPresetFile, c.taken ? c.stored : juce::String()) << c.what;
        // Without an accepted file the dialogs fall back to the kind's own folder.
        EXPECT_EQ (page.strips.getInitialFolder (entry), c.taken ? lead.getParentDirectory() : folder)
            << c.what;
    }
    // Only the last extension is dropped, so "a.b.c" becomes "a.b". A name that is nothing but an
    // extension is kept whole, as ".hidden" would otherwise become empty.
    EXPECT_EQ (EffectPresetStrips::getPresetDisplayName (lead.getFullPathName()), "Lead");
    EXPECT_EQ (EffectPresetStrips::getPresetDisplayName (folder.getChildFile (".hidden").getFullPathName()),
               ".hidden");
    EXPECT_EQ (EffectPresetStrips::getPresetDisplayName (folder.getChildFile ("a.b.c").getFullPathName()),
               "a.b");
}

TEST_F (PresetStrips, TheRememberedFileSurvivesTheHostState)
{
    const auto lead = writePreset ("Lead", 0.2f);
    {
        // The page is gone before the state is read, so the path must come from the processor's
        // properties and not from a live strip.
        Page page (processor, laf);
        ASSERT_TRUE (page.strips.loadPresetFile (page.entry (page.preWah), lead, true));
    }
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // A second processor that has only the saved bytes to go by, so nothing can carry over in
    // memory.
    QsEffectAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_EQ (restored.editorViewProperties.get ("panelPresetFile_wah_wah").toString(),
               lead.getFullPathName());
    Page page (restored, laf);
    EXPECT_EQ (page.entry (page.preWah).currentPresetFile, lead.getFullPathName());
    EXPECT_TRUE (page.entry (page.postWah).currentPresetFile.isEmpty()) << "the post wah keeps its own";
}

TEST_F (PresetStrips, ThePasteButtonFollowsTheSharedClipboardAcrossPages)
{
    auto first = std::make_unique<Page> (processor, laf);
    auto second = std::make_unique<Page> (processor, laf);
    // Both pages hold the same clipboard object, not equal copies; that is how a copy on one
    // reaches the other.
    EXPECT_EQ (first->strips.getClipboard(), second->strips.getClipboard());

    second->strips.openStrip (second->entry (second->postWah));
    // Belongs to the strip open now. Opening another strip on this page replaces it, so the
    // pointer isn't used after that.
    auto* paste = &second->strips.getOpenStrip()->pasteButton;
    EXPECT_FALSE (paste->isEnabled());

    setValue ("wahMix", 0.15f);
    first->strips.openStrip (first->entry (first->preWah));
    first->strips.getOpenStrip()->copyButton.triggerClick();
    // The news of a copy travels through the message loop, so the already open strip needs pumping
    // before its button changes.
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return paste->isEnabled(); }))
        << "the other page's strip";
    EXPECT_TRUE (first->strips.getOpenStrip()->pasteButton.isEnabled()) << "and the copying strip's own";

    // Opening a strip while another is open swaps them, and the new one reads the clipboard at
    // once: it holds a wah clip, which doesn't suit the tremolo.
    second->strips.openStrip (second->entry (second->tremolo));
    EXPECT_FALSE (second->strips.getOpenStrip()->pasteButton.isEnabled()) << "another kind";
    second->strips.openStrip (second->entry (second->postWah));
    ASSERT_TRUE (second->strips.getOpenStrip()->pasteButton.isEnabled());

    // Moves the post wah away from the copied 0.15, so that both the paste and its undo make a
    // visible change.
    setValue ("wah2Mix", 0.8f);
    second->strips.getOpenStrip()->pasteButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return std::abs (valueOf ("wah2Mix") - 0.15f) < 1.0e-6f; });
    EXPECT_NEAR (valueOf ("wah2Mix"), 0.15f, 1.0e-6f) << "the pre wah's settings on the post wah";
    EXPECT_EQ (processor.parameters.undoManager->getUndoDescription(), "Paste wah");
    // A single undo must bring back the value from before the paste, however many parameters the
    // paste wrote.
    processor.parameters.undoManager->undo();
    EXPECT_NEAR (valueOf ("wah2Mix"), 0.8f, 1.0e-6f) << "one undo step";

    // Once every strips object is gone the clipboard goes too.
    std::weak_ptr<qs::core::EffectClipboard> clipboard = first->strips.getClipboard();
    first.reset();
    second.reset();
    EXPECT_TRUE (clipboard.expired());
    // With the old clipboard gone, a new page starts with an empty one instead of finding the
    // earlier wah clip.
    Page fresh (processor, laf);
    EXPECT_FALSE (fresh.strips.getClipboard()->getClipFor ("wah", "tormivex2").has_value());
}

// Real presses through the window: the spotlight takes presses outside the lit panel and strip, and
// the outside-click watcher closes the strip.
TEST_F (PresetStrips, APressOutsideClosesTheStripAndOnlyAFurtherClickOpensAnother)
{
    Page page (processor, laf);
    // Only a component on the desktop has a peer, and these presses enter through the peer.
    page.window.addToDesktop (0);
    page.window.setVisible (true);
    auto* peer = page.window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The display server maps the window before it reports presses inside it.
    ASSERT_TRUE (qs::test::pumpMessagesUntil (
        [&] { return page.window.contains (juce::Point<float> (500.0f, 350.0f)); }));
    // Sends a move, a press and a release through the window, so JUCE decides which component
    // receives them. clickOn() calls the strips' listener directly and would bypass the spotlight.
    const auto press = [peer] (juce::Point<int> at)
    {
        // Static, so the time keeps growing over all presses; the 2 s added each time keeps two
        // presses on the same title from merging into a double-click.
        static juce::int64 time = juce::Time::currentTimeMillis();
        time += 2000; // never a double-click
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        const auto p = at.toFloat();
        peer->handleMouseEvent (mouse, p, {}, juce::MouseInputSource::defaultPressure, 0.0f, time);
        peer->handleMouseEvent (mouse, p, qs::test::leftButton, juce::MouseInputSource::defaultPressure, 0.0f,
                                time + 10);
        peer->handleMouseEvent (mouse, p, {}, juce::MouseInputSource::defaultPressure, 0.0f, time + 20);
    };
    auto& strips = page.strips;
    // The title area is relative to the panel, while the peer takes window positions, so the
    // panel's position is added.
    const auto titleInWindow = [&] (juce::Component& panel)
    { return panel.getPosition() + strips.getTitleBarArea (panel).getCentre(); };

    press (titleInWindow (page.preWah));
    ASSERT_NE (strips.getOpenStrip(), nullptr);
    EXPECT_EQ (strips.getOpenEntry(), &page.entry (page.preWah));

    // A press on the strip's own button keeps it open.
    auto* strip = strips.getOpenStrip();
    press (strip->getPosition() + strip->copyButton.getBounds().getCentre());
    EXPECT_EQ (strips.getOpenStrip(), strip);

    // Inside the 1000 by 700 window but clear of every panel and of the strip.
    press ({950, 650});
    EXPECT_EQ (strips.getOpenStrip(), nullptr) << "a press outside closes";

    press (titleInWindow (page.preWah));
    ASSERT_NE (strips.getOpenStrip(), nullptr);
    // The spotlight takes this press, so the tremolo never sees it and the same press can't both
    // close one strip and open another.
    press (titleInWindow (page.tremolo));
    EXPECT_EQ (strips.getOpenStrip(), nullptr) << "another panel's title bar only closes the open strip";
    press (titleInWindow (page.tremolo));
    ASSERT_NE (strips.getOpenStrip(), nullptr) << "a further click opens it";
    EXPECT_EQ (strips.getOpenEntry(), &page.entry (page.tremolo));

    press (titleInWindow (page.tremolo));
    EXPECT_EQ (strips.getOpenStrip(), nullptr) << "its own title bar closes it and does not reopen it";
    // A reopening could arrive late through the message loop, so the test waits before checking
    // again.
    qs::test::pumpMessagesFor (200);
    EXPECT_EQ (strips.getOpenStrip(), nullptr);
    page.window.removeFromDesktop();
}

// Before, the arrows passed over presets that could not be read without a word.
TEST_F (PresetStrips, TheArrowsNameThePresetsTheyPassOverAndSayWhy)
{
    Page page (processor, laf);
    auto& entry = page.entry (page.preWah);
    const float mixA = 0.1f, mixE = 0.4f;
    const auto a = writePreset ("a", mixA);
    const auto e = writePreset ("e", mixE);
    // The three broken files fail in different ways: no content, XML cut off in the middle, and
    // valid XML with the wrong root element. Each has its own reason in the message.
    ASSERT_TRUE (folder.getChildFile ("b empty.tormivex2fx").create());
    ASSERT_TRUE (
        folder.getChildFile ("c cut.tormivex2fx").replaceWithText ("<QsEffectSettings type=\"wah\""));
    ASSERT_TRUE (folder.getChildFile ("d other.tormivex2fx").replaceWithText ("<Other/>"));
    // A flanger preset belongs to another panel: passed over without a word.
    ASSERT_TRUE (
        writePreset ("x", 0.5f, "flanger", "preFlanger").moveFileTo (folder.getChildFile ("d2.tormivex2fx")));

    struct Case
    {
        const char* what;
        juce::File from;
        bool next;
        juce::File expected;
        float mix;
        const char* message; // empty: none
    };
    // The files are named in the order they were passed, so stepping back lists them reversed.
    // Starting at "c cut" passes only "d other" and the silent flanger preset, which gives the
    // singular "skipped it".
    const Case cases[] = {
        {"next from a passes over three", a, true, e, mixE,
         "Could not load b empty.tormivex2fx (it is empty), c cut.tormivex2fx (it is not XML that can be "
         "read), "
         "d other.tormivex2fx (it holds no effect's settings); skipped them."},
        {"previous from e passes over them too", e, false, a, mixA,
         "Could not load d other.tormivex2fx (it holds no effect's settings), c cut.tormivex2fx (it is not "
         "XML "
         "that can be read), b empty.tormivex2fx (it is empty); skipped them."},
        {"the flanger preset is passed over without a word", folder.getChildFile ("c cut.tormivex2fx"), true,
         e, mixE, "Could not load d other.tormivex2fx (it holds no effect's settings); skipped it."},
        {"next from e wraps to a without a word", e, true, a, mixA, ""},
    };
    page.strips.openStrip (entry);
    auto* strip = page.strips.getOpenStrip();
    ASSERT_NE (strip, nullptr);
    for (const auto& c : cases)
    {
        // The alerts of earlier cases are never answered here, so they are dropped to let the
        // count below speak for this case alone.
        dialogs.alerts.clear();
        page.strips.setCurrentPresetFile (entry, c.from.getFullPathName());
        // Differs from both presets' mix values, so the check below proves that the expected file
        // was loaded.
        setValue ("wahMix", 0.9f);
        (c.next ? strip->nextButton : strip->previousButton).triggerClick();
        // The click is posted, so the step happens while pumping. A timeout goes unchecked because
        // the comparison after it would fail anyway.
        qs::test::pumpMessagesUntil ([&] { return entry.currentPresetFile == c.expected.getFullPathName(); });
        EXPECT_EQ (entry.currentPresetFile, c.expected.getFullPathName()) << c.what;
        EXPECT_NEAR (valueOf ("wahMix"), c.mix, 1.0e-6f) << c.what;
        if (*c.message == 0)
        {
            EXPECT_TRUE (dialogs.alerts.empty()) << c.what;
            continue;
        }
        ASSERT_EQ (dialogs.alerts.size(), 1u) << c.what;
        EXPECT_EQ (dialogs.alerts.front().request.title, "Preset") << c.what;
        EXPECT_EQ (dialogs.alerts.front().request.message, c.message) << c.what;
    }

    // When none can be loaded, the message says so and still names them.
    a.deleteFile();
    e.deleteFile();
    dialogs.alerts.clear();
    // Clears the path of a file that has just been deleted, so the step starts from the first
    // file.
    page.strips.setCurrentPresetFile (entry, {});
    strip->nextButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return !dialogs.alerts.empty(); });
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    // This wording has no "skipped", since nothing was loaded in place of the broken files. The
    // flanger preset is still in the folder but goes unmentioned here too.
    EXPECT_EQ (
        dialogs.alerts.front().request.message,
        "No preset in " + folder.getFullPathName() +
            " could be loaded: b empty.tormivex2fx (it is empty), c cut.tormivex2fx (it is not XML that "
            "can be read), d other.tormivex2fx (it holds no effect's settings).");
    // A step that loads nothing must not leave one of the broken files remembered.
    EXPECT_TRUE (entry.currentPresetFile.isEmpty());
    page.strips.closeStrip (false);
}
