// The Input, Pre and Post pages over a real processor: layout in the chain's order, order changes
// with their undo steps, dragging a title bar on the desktop, the audio following the order, the
// level providers and the shared effect clipboard.
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/pages/ReorderablePage.h"
#include "gui/panels/PanelCheckRig.h"
#include "gui/panels/framework/MeteredEffectPanel.h"
#include "modulation/qsRandomizationController.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include <cmath>
#include <functional>
#include <map>

namespace
{
using qs::gui::ReorderablePage;

// Fixture whose tests share one rig, so the processor, its chain orders, parameters and undo
// history carry over from test to test. TearDown puts these back; any other global state a test
// changes, such as the signal level setting, has to be restored by that test itself.
class ReorderablePages : public ::testing::Test
{
public:
    // Building the rig once per suite keeps a single processor alive for all the tests;
    // TearDownTestSuite destroys it explicitly instead of leaving it to static destruction at
    // exit.
    static void SetUpTestSuite() { rig = std::make_unique<qs::test::PanelCheckRig>(); }
    static void TearDownTestSuite() { rig.reset(); }

protected:
    void TearDown() override
    {
        // The order words are written straight into the chain, with no undo step and no relayout.
        // That is enough here, because the pages a test built are locals of its body and are gone
        // by now.
        auto& chain = rig->processor().dspChain;
        chain.inputChainOrder = qs::core::PackedChainOrders::defaultInput;
        chain.preChainOrder = qs::core::PackedChainOrders::defaultPre;
        chain.postChainOrder = qs::core::PackedChainOrders::defaultPost;
        rig->processor().undoManager.clearUndoHistory();
        rig->resetParameters();
    }

    // Owns a built page and hands it to the rig's destroy when it leaves scope. The destructor and
    // the move constructor are declared together: a move empties the source's owner, so a page is
    // not destroyed twice, and copying is ruled out.
    struct Built
    {
        std::unique_ptr<qs::gui::RandomizableEffectComponent> owner;
        // Points into owner, so it is valid only as long as owner holds the page. It is null when
        // the built component is not a ReorderablePage.
        ReorderablePage* page = nullptr;
        Built() = default;
        Built (Built&&) = default;
        ~Built() { qs::test::PanelCheckRig::destroy (owner); }
    };

    static Built build (const char* row, float scale = 1.0f)
    {
        Built built;
        // The row name must exist in the panel table, since the lookup result is dereferenced
        // unchecked.
        built.owner = rig->build (*qs::gui::findPanelRow (row), scale);
        built.page = dynamic_cast<ReorderablePage*> (built.owner.get());
        return built;
    }

    // Keys each panel's bounds by its component ID. Tests read the map with operator[], so a panel
    // that is absent shows up as an empty rectangle and fails the comparison instead of crashing.
    static std::map<juce::String, juce::Rectangle<int>> boundsByRow (ReorderablePage& page)
    {
        std::map<juce::String, juce::Rectangle<int>> bounds;
        for (auto* panel : page.getAllPanels())
            bounds[panel->getComponentID()] = panel->getBounds();
        return bounds;
    }

    static std::unique_ptr<qs::test::PanelCheckRig> rig;
};

std::unique_ptr<qs::test::PanelCheckRig> ReorderablePages::rig;

TEST_F (ReorderablePages, PrePageLaysOutTheWorkedExampleAndFollowsTheOrderWord)
{
    for (const float scale : {1.0f, 2.0f})
    {
        auto built = build ("page-pre", scale);
        ASSERT_NE (built.page, nullptr);
        auto& page = *built.page;
        ASSERT_TRUE (page.arePanelsBuilt());
        page.setSize ((int)(1400 * scale), page.getHeight());
        const auto s = (int)scale;
        // Every panel in this row layout is 135 units high, so an expectation needs only x, y and
        // width, given at scale 1.
        const auto at = [s] (int x, int y, int w)
        { return juce::Rectangle<int> (x * s, y * s, w * s, 135 * s); };
        auto bounds = boundsByRow (page);
        // Panels start at x 30 with 20 between them: the filter ends at 30 + 163 = 193, so the
        // compressor starts at 213, ends at 778, and the pitch shifter starts at 798 and ends at
        // 1133. The flanger would then reach 1153 + 370 = 1523, past the 1400 width, so it wraps
        // to y = 10 + 135 + 10 = 155.
        EXPECT_EQ (bounds["preFilter"], at (30, 10, 163));
        EXPECT_EQ (bounds["preCompressor"], at (213, 10, 565));
        EXPECT_EQ (bounds["pitchShifter"], at (798, 10, 335));
        EXPECT_EQ (bounds["preFlanger"], at (30, 155, 370));
        EXPECT_EQ (bounds["prePhaser"], at (420, 155, 375));
        EXPECT_EQ (bounds["preWah"], at (815, 155, 190));
        // Two rows end at 155 + 135 = 290, and a margin of 10 below gives 300.
        EXPECT_EQ (page.getHeight(), 300 * s);
        EXPECT_EQ (page.getRoutingOverlay()->getBounds(), page.getLocalBounds());
        EXPECT_EQ (page.routingNodes().size(), 6u);

        // Reversed order: the wah leads; a slot number the page lacks is left out.
        rig->processor().dspChain.preChainOrder = 0x012345;
        // Writing the order word does not move anything by itself; the page reads it again in
        // relayout.
        page.relayout();
        bounds = boundsByRow (page);
        // The lowest hex digit is the first position. In 0x012345 that is 5, the wah, followed by
        // 4, the phaser, which starts at 30 + 190 + 20 = 240.
        EXPECT_EQ (bounds["preWah"], at (30, 10, 190));
        EXPECT_EQ (bounds["prePhaser"], at (240, 10, 375));
        rig->processor().dspChain.preChainOrder = 0xF43210;
        page.relayout();
        // The digit F in the last position names no panel of this page, so the wah drops out and
        // the other five keep their places.
        EXPECT_EQ (page.orderedBounds().size(), 5u);
        EXPECT_EQ (boundsByRow (page)["prePhaser"], at (420, 155, 375));

        // Narrower than 600 units the rows stay 600 units wide; a taller minimum is kept.
        rig->processor().dspChain.preChainOrder = qs::core::PackedChainOrders::defaultPre;
        page.setSize (300 * s, page.getHeight());
        // With rows of 600 units the compressor would run from 213 to 778 and not fit after the
        // filter. On its own row it ends at 30 + 565 = 595, which does.
        EXPECT_EQ (boundsByRow (page)["preCompressor"], at (30, 155, 565)) << "the filter and then a wrap";
        page.minimumHeight = 900 * s;
        page.relayout();
        EXPECT_EQ (page.getHeight(), 900 * s);
        EXPECT_EQ (page.getRoutingOverlay()->getHeight(), 900 * s);
    }
}

TEST_F (ReorderablePages, OrderChangesAreUndoStepsWithTheirNames)
{
    auto built = build ("page-pre");
    auto& page = *built.page;
    auto& processor = rig->processor();
    auto& undo = processor.undoManager;
    // Starts from an empty history, so that the three undos below meet just the steps made here.
    undo.clearUndoHistory();
    int relayouts = 0;
    page.onLayoutChanged = [&] { ++relayouts; };

    // The second argument is the position after the move: 0,1,2,3,4,5 becomes 1,2,0,3,4,5, which
    // reads 0x543021 with the first effect in the lowest digit.
    page.moveEffect (0, 2);
    EXPECT_EQ (processor.dspChain.preChainOrder, 0x543021u);
    EXPECT_EQ (undo.getUndoDescription(), "Move effect");
    EXPECT_EQ (relayouts, 1);
    EXPECT_EQ (boundsByRow (page)["preCompressor"].getX(), 30) << "laid out again at once";

    page.reorderRandomly();
    EXPECT_NE (processor.dspChain.preChainOrder, 0x543021u) << "never the current order";
    EXPECT_EQ (undo.getUndoDescription(), "Reorder effects");

    page.getInitButton().triggerClick(); // the click arrives through the message loop
    EXPECT_TRUE (qs::test::pumpMessagesUntil (
        [&] { return processor.dspChain.preChainOrder == qs::core::PackedChainOrders::defaultPre; }));
    EXPECT_EQ (undo.getUndoDescription(), "Initialize order");
    // The order is already the default at this point, so a reset has nothing to change and the
    // count must stay as it is.
    const auto steps = undo.getUndoDescriptions().size();
    page.resetOrder();
    EXPECT_EQ (undo.getUndoDescriptions().size(), steps) << "\"i\" on the default order adds no step";

    // The steps come back in reverse: undoing "Initialize order" returns the random order, undoing
    // "Reorder effects" returns 0x543021, and undoing "Move effect" returns the default.
    ASSERT_TRUE (undo.undo());
    EXPECT_NE (processor.dspChain.preChainOrder, qs::core::PackedChainOrders::defaultPre);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (processor.dspChain.preChainOrder, 0x543021u);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (processor.dspChain.preChainOrder, qs::core::PackedChainOrders::defaultPre);

    // The Post page's "i" restores its own default, not the ascending order.
    auto post = build ("page-post");
    // Set directly, so this adds no undo step. The reset that follows records the ascending order
    // as its earlier state, which the last undo of this test brings back.
    processor.dspChain.postChainOrder = 0x9876543210;
    post.page->resetOrder();
    EXPECT_EQ (processor.dspChain.postChainOrder, 0x9658432170u);

    // An undo after the page is gone still changes the chain's order.
    built.owner.reset();
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (processor.dspChain.postChainOrder, 0x9876543210u);
}

TEST_F (ReorderablePages, TheLockStopsRandomizeButNotTheButtons)
{
    auto built = build ("page-pre");
    auto& page = *built.page;
    auto& processor = rig->processor();
    EXPECT_FALSE (page.isOrderLocked());
    // The lock is visible from outside through this property on the reorder button: true while the
    // order may be randomized, false while it is locked.
    EXPECT_TRUE ((bool)page.getReorderButton().getProperties()["randomizable"]);
    page.toggleOrderLock();
    EXPECT_TRUE (page.isOrderLocked());
    EXPECT_FALSE ((bool)page.getReorderButton().getProperties()["randomizable"]);
    // Repeated because a single Randomize may leave the order alone by chance, which would hide a
    // lock that does not work.
    for (int i = 0; i < 5; ++i)
        processor.randomizationController.randomize ({"pre"}, 1.0f);
    EXPECT_EQ (processor.dspChain.preChainOrder, qs::core::PackedChainOrders::defaultPre);
    page.getReorderButton().triggerClick();
    // A triggered click is delivered through the message loop, so the order changes only while
    // messages are pumped. The order is the default before the click, and a random reorder avoids
    // the current one, hence the check for a different word.
    qs::test::pumpMessagesFor (20);
    EXPECT_NE (processor.dspChain.preChainOrder, qs::core::PackedChainOrders::defaultPre);
    processor.randomizationController.initialize ({"pre"});
    EXPECT_EQ (processor.dspChain.preChainOrder, qs::core::PackedChainOrders::defaultPre)
        << "Initialize does not ask the lock";
    page.toggleOrderLock();

    // Unlocked, some Randomize of the page's group changes the order within its own step.
    bool changed = false;
    // One Randomize need not touch the order, so up to ten are tried and the loop stops at the
    // first change.
    for (int i = 0; i < 10 && !changed; ++i)
    {
        processor.randomizationController.randomize ({"pre"}, 1.0f);
        changed = processor.dspChain.preChainOrder != qs::core::PackedChainOrders::defaultPre;
    }
    EXPECT_TRUE (changed);
    // A different word alone could still repeat or lose an effect; this checks that the digits are
    // 0 to 5, each once.
    EXPECT_TRUE (qs::gui::PackedOrderWords::isPermutation (processor.dspChain.preChainOrder, 6));
}

// Sends one mouse event to the page's window at a point of the page.
void send (juce::ComponentPeer& peer, juce::Point<float> at, juce::ModifierKeys mods)
{
    // The position is relative to the window, which is the page itself here. The kind of event
    // follows from the buttons: a button newly held is a press, a held one with a new position a
    // drag, and none after a press the release.
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                           juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    qs::test::pumpMessagesFor (10);
}

TEST_F (ReorderablePages, DraggingATitleBarOnTheDesktopMovesTheEffectInTheChain)
{
    const juce::Point<float> away (2.0f, 2.0f);
    // Parks the real pointer near the screen's corner, above the page that is placed at y = 100,
    // so that it does not hover over the page while events are sent by hand.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (away);
    qs::test::pumpMessagesUntil (
        [&] { return juce::Desktop::getMousePosition().toFloat().getDistanceFrom (away) < 1.0f; });
    auto built = build ("page-pre");
    auto& page = *built.page;
    page.setTopLeftPosition (0, 100);
    page.addToDesktop (0);
    page.setVisible (true);
    // A component has a peer only once it is on the desktop, so this has to come after
    // addToDesktop.
    auto* peer = page.getPeer();
    ASSERT_NE (peer, nullptr);
    qs::test::pumpMessagesUntil ([&] { return page.isShowing(); });

    // The filter's title bar right of its strip (a third of the bar's height clear of it), then
    // past the compressor's middle: the filter goes after it.
    juce::Point<float> handle (60.0f, 20.0f);
    for (auto* panel : page.getAllPanels())
        if (auto* filter = dynamic_cast<qs::gui::MeteredEffectPanel*> (panel);
            filter != nullptr && panel->getComponentID() == "preFilter")
            handle = {(float)(panel->getX() + filter->strip.getRight() + 14), 20.0f};
    // A move without buttons first puts the pointer over the title bar; then come the press at the
    // same point and a shift of 8 pixels, which is enough to start the drag.
    send (*peer, handle, {});
    send (*peer, handle, qs::test::leftButton);
    send (*peer, handle + juce::Point<float> (8.0f, 0.0f), qs::test::leftButton);
    EXPECT_TRUE (page.isDragAndDropActive());
    // Moves in steps of 40 along y = 80, inside the first row, to x = 600. The compressor spans
    // 213 to 778, so its middle is near 495 and the pointer ends beyond it.
    for (float x = 80.0f; x <= 600.0f; x += 40.0f)
        send (*peer, {x, 80.0f}, qs::test::leftButton);
    send (*peer, {600.0f, 80.0f}, qs::test::leftButton);
    EXPECT_TRUE (page.getDragHelper().getDropIndicator().isVisible());
    // The gap runs from 778 to 798; an indicator 12 wide at 782 leaves 4 free on each side.
    EXPECT_EQ (page.getDragHelper().getDropIndicator().getBounds(), juce::Rectangle<int> (782, 10, 12, 135))
        << "in the gap between the compressor and the pitch shifter";
    send (*peer, {600.0f, 80.0f}, {});
    // The drop is completed through the message loop, so the order is read only after the drag has
    // ended. Filter and compressor have then changed places: 1,0,2,3,4,5, or 0x543201.
    qs::test::pumpMessagesUntil ([&] { return !page.isDragAndDropActive(); });
    EXPECT_EQ (rig->processor().dspChain.preChainOrder, 0x543201u);
    EXPECT_EQ (rig->processor().undoManager.getUndoDescription(), "Move effect");
    EXPECT_EQ (boundsByRow (page)["preCompressor"].getX(), 30);
    EXPECT_FALSE (page.getDragHelper().getDropIndicator().isVisible());
    page.removeFromDesktop();
    // Lets running desktop animations finish before the page is destroyed at the end of the test.
    EXPECT_TRUE (qs::test::pumpMessagesUntil (
        [] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
}

// The 100 Hz part of the second half of a render of a loud 5 kHz tone over a quiet 100 Hz one.
double lowToneLevel (QsEffectAudioProcessor& processor)
{
    const double rate = 48000.0;
    // A block of 480 samples at 48 kHz lasts 10 ms: exactly one period of 100 Hz and 50 of 5 kHz.
    // Over whole blocks the 5 kHz tone therefore cancels out of the sums below. Changing the block
    // size or a frequency can break this.
    const int blocks = 120, n = 480;
    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;
    double re = 0.0, im = 0.0;
    int64_t t = 0;
    // Clears filter and envelope state left by an earlier render, so that two calls can be
    // compared.
    processor.reset();
    for (int b = 0; b < blocks; ++b)
    {
        // processBlock overwrites the buffer with its output, so the input is written anew for
        // each block.
        for (int i = 0; i < n; ++i)
        {
            const auto phase = (double)(t + i) / rate;
            const auto v = (float)(0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 5000.0 * phase) +
                                   0.02 * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * phase));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        processor.processBlock (buffer, midi);
        // The first 60 blocks give the effects time to settle and are not measured.
        if (b >= blocks / 2)
            for (int i = 0; i < n; ++i)
            {
                const auto w = 2.0 * juce::MathConstants<double>::pi * 100.0 * (double)(t + i) / rate;
                re += buffer.getSample (0, i) * std::cos (w);
                im += buffer.getSample (0, i) * std::sin (w);
            }
        // Advanced only after the analysis, so that the input and the reference sine and cosine
        // use the same sample times.
        t += n;
    }
    // Combining both sums makes the result independent of phase delay. The level is not
    // normalised, so only differences between two calls mean something; the small constant keeps
    // silence at -240 dB instead of minus infinity.
    return 20.0 * std::log10 (std::hypot (re, im) + 1.0e-12);
}

TEST_F (ReorderablePages, TheAudioFollowsTheOrderADragMade)
{
    // A low-pass filter and a hard compressor: with the filter first the compressor hears only the
    // quiet low tone and leaves it; compressing first, the loud high tone pulls the low one down.
    auto built = build ("page-pre");
    auto& page = *built.page;
    // Values are in each parameter's own units and are converted to the 0 to 1 range below. As
    // peaks, the 5 kHz tone at 0.5 is about -6 dB, 34 dB over the threshold, and the 100 Hz tone
    // at 0.02 about -34 dB, just 6 dB over.
    const std::pair<const char*, float> settings[] = {
        {"flt0Enabled", 1.0f},           {"flt0LPFFreq", 300.0f},    {"compEnabled", 1.0f},
        {"compMasterThreshold", -40.0f}, {"compMasterRatio", 20.0f}, {"compMasterMakeup", 0.0f},
        {"compMasterKnee", 0.0f},
    };
    for (const auto& [id, value] : settings)
    {
        auto* parameter = rig->parameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    const auto filterFirst = lowToneLevel (rig->processor());
    page.moveEffect (0, 1); // as the drag above: the compressor, then the filter
    EXPECT_EQ (rig->processor().dspChain.preChainOrder, 0x543201u);
    const auto compressorFirst = lowToneLevel (rig->processor());
    EXPECT_GT (filterFirst - compressorFirst, 10.0)
        << filterFirst << " dB against " << compressorFirst << " dB";
}

TEST_F (ReorderablePages, LevelProvidersGiveOneValueMoreThanNodesOnlyWhileLevelsAreShown)
{
    auto& settings = qs::SettingsManager::getInstance();
    // The setting belongs to a singleton that outlives the test, so its value is kept here and put
    // back after the last use.
    const auto shown = settings.getDisplaySignalLevels();
    struct Case
    {
        const char* row;
        // A chain of n nodes has n + 1 levels: the one going in and one after each node.
        size_t nodes, levels;
    };
    for (const auto& c : {Case{"page-pre", 6, 7}, Case{"page-input", 10, 11}, Case{"page-post", 11, 12}})
    {
        auto built = build (c.row);
        auto& page = *built.page;
        EXPECT_EQ (page.routingNodes().size(), c.nodes) << c.row;
        settings.setDisplaySignalLevels (true);
        const auto levels = page.routingLevels();
        EXPECT_EQ (levels.size(), c.levels) << c.row;
        // Every effect is off by default: each passes the level before it on.
        for (size_t i = 1; i + 1 < levels.size(); ++i)
        {
            if (juce::String (c.row) != "page-input" || i >= 3)
            {
                EXPECT_EQ (levels[i], levels[i - 1]) << c.row << " " << i;
            }
        }
        settings.setDisplaySignalLevels (false);
        EXPECT_TRUE (page.routingLevels().empty()) << c.row;
    }
    auto& preWah = rig->processor().dspChain.preWah;
    auto built = build ("page-pre");
    settings.setDisplaySignalLevels (true);
    // Called for its side effect: asking for levels also passes the setting on to the effects'
    // metering flags, so the flag is checked after the call and not straight after the setting
    // changes.
    built.page->routingLevels();
    EXPECT_TRUE (preWah.meteringWanted.load());
    settings.setDisplaySignalLevels (false);
    built.page->routingLevels();
    EXPECT_FALSE (preWah.meteringWanted.load()) << "metering follows the switch";
    settings.setDisplaySignalLevels (shown);

    // The Post page draws nothing unless all eleven panels are there.
    auto post = build ("page-post");
    // The default Post order with its last digit, 9, replaced by F, which names no panel; one
    // effect is therefore missing from the layout.
    rig->processor().dspChain.postChainOrder = 0xF658432170;
    // The icons follow the panels as laid out: the page lays itself out in the word first.
    post.page->resized();
    EXPECT_TRUE (post.page->routingNodes().empty());
}

TEST_F (ReorderablePages, PagesShareOneClipboardAndRegisterTheirOrderedPanels)
{
    auto pre = build ("page-pre");
    auto post = build ("page-post");
    ASSERT_NE (pre.page->getPresetStrips(), nullptr);
    // Compares pointers: both pages must hold the same clipboard object, not two with equal
    // contents.
    EXPECT_EQ (pre.page->getPresetStrips()->getClipboard(), post.page->getPresetStrips()->getClipboard());
    EXPECT_EQ (pre.page->getPresetStrips()->getEntries().size(), 6u);
    EXPECT_EQ (post.page->getPresetStrips()->getEntries().size(), 10u) << "the output panel gets no strip";
    for (auto* panel : post.page->getAllPanels())
        EXPECT_EQ (panel->getGroupName(), "post");
}

// A page's panels wear the page's look and feel, as a panel built alone does: their sliders' value
// boxes are the product's, made after the look and feel reached them.
TEST_F (ReorderablePages, HostedPanelsWearThePagesLookAndFeel)
{
    for (const auto* row : {"page-input", "page-pre", "page-post"})
    {
        auto built = build (row);
        ASSERT_NE (built.page, nullptr) << row;
        // Counts the value boxes found, so that the check further down fails if the search meets
        // none and the expectations inside it never ran.
        int sliders = 0;
        for (auto* panel : built.page->getAllPanels())
        {
            EXPECT_EQ (&panel->getLookAndFeel(), &built.page->getLookAndFeel()) << row;
            // A std::function, because the lambda has to call itself to reach sliders nested at
            // any depth.
            std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
            {
                for (auto* child : parent.getChildren())
                {
                    // A slider without a value box (a bar drawing its own labels) is left out.
                    if (auto* slider = dynamic_cast<juce::Slider*> (child);
                        slider != nullptr && slider->getTextBoxPosition() != juce::Slider::NoTextBox)
                        for (auto* inner : slider->getChildren())
                            if (auto* label = dynamic_cast<juce::Label*> (inner))
                            {
                                ++sliders;
                                // A slider's value box is a label created by the look and feel in
                                // force at that moment, so a box of another type shows that the
                                // slider was set up with a different one.
                                EXPECT_NE (dynamic_cast<SliderTextBoxLabel*> (label), nullptr)
                                    << row << ": " << slider->getName() << " of " << panel->getComponentID()
                                    << " keeps the default value box";
                            }
                    visit (*child);
                }
            };
            visit (*panel);
        }
        // The Input page may have no such value boxes, so the count is not required there.
        if (juce::String (row) != "page-input")
        {
            EXPECT_GT (sliders, 0) << row;
        }
    }
}
} // namespace
