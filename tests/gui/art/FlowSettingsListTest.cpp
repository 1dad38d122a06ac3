// The flow settings list: only the chosen mode's rows show, the list is laid out anew for each
// mode, and the wheel over it scrolls it without changing any value.
#include "gui/art/FinishEffect.h"
#include "gui/art/FlowSettingsPanel.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qs::gui;

namespace
{
// The panel is built from the modes, settings and finish, so these members stand before it: they
// are made first and destroyed after it.
struct PanelRig
{
    PanelRig() : modes (createArtModes()) {}

    // Every row's control that is showing, top to bottom.
    std::vector<juce::Component*> shownControls()
    {
        // A control's own visible flag is read here, which JUCE keeps whether or not the panel is
        // in a window, so a rig without one works too. An id with no control in the panel is
        // skipped.
        std::vector<juce::Component*> shown;
        for (const auto& list : collectFlowSettingLists (settings, modes))
            for (const auto& entry : list.entries())
                if (auto* c = panel.findControl (entry.id); c != nullptr && c->isVisible())
                    shown.push_back (c);
        ArtParameterList finishList ("finish");
        describeFinishParameters (finish, finishList);
        for (const auto& entry : finishList.entries())
            if (auto* c = panel.findControl (entry.id); c != nullptr && c->isVisible())
                shown.push_back (c);
        // The lists need not come in screen order, so the controls are sorted by their top edge.
        // That edge is relative to the parent, so the order means something as long as the
        // controls share one parent.
        std::sort (shown.begin(), shown.end(),
                   [] (juce::Component* a, juce::Component* b) { return a->getY() < b->getY(); });
        return shown;
    }

    juce::Viewport& list()
    {
        // The viewport is reached by walking up from one known row. That row's control has to
        // exist, shown or hidden, because the result is dereferenced unchecked.
        return *panel.findControl ("audioAnalysis")->findParentComponentOfClass<juce::Viewport>();
    }

    // Item ids start at one, since JUCE takes id 0 as no selection: mode 13 is item 14. The
    // synchronous notification lets a test look at the rows as soon as this returns.
    void choose (int mode) { panel.getModeList().setSelectedId (mode + 1, juce::sendNotificationSync); }

    ArtModeSet modes;
    ArtSettings settings;
    FinishSettings finish;
    FlowSettingsPanel panel{settings, finish, modes};
};
} // namespace

TEST (FlowSettingsList, ShowsTheChosenModesRowsOnly)
{
    struct Case
    {
        int mode;
        const char* id;
        bool shown;
    };
    const Case cases[] = {
        {13, "eyeZoom", true},         {13, "audioAnalysis", true},  {13, "finishVignette", true},
        {13, "lineCount", false},      {13, "isolineCount", false},  {13, "noiseType", false},
        {13, "haloSpacing", false},    {13, "terrain3dZoom", false}, {0, "lineCount", true},
        {0, "noiseType", true},        {0, "isolineCount", false},   {0, "eyeZoom", false},
        {1, "lineMotionAmount", true}, {1, "lineCount", true},       {2, "isolineCount", true},
        {2, "pivotMode", true},        {2, "lineCount", false},      {4, "haloSpacing", true},
        {4, "noiseType", true},        {4, "lineCount", false},      {4, "isolineSmoothing", false},
        {12, "terrain3dZoom", true},   {12, "eyeZoom", false},       {12, "noiseType", false},
    };
    // One panel goes through all the cases, so each choice starts from the rows the mode before it
    // left. lineCount, for one, is hidden in mode 13, shown in 0 and 1, and has to go again in 2.
    PanelRig rig;
    for (const auto& c : cases)
    {
        rig.choose (c.mode);
        auto* control = rig.panel.findControl (c.id);
        ASSERT_NE (control, nullptr) << c.id;
        EXPECT_EQ (control->isVisible(), c.shown) << "mode " << c.mode << ", " << c.id;
        // A shown row is live; a hidden one takes no input.
        EXPECT_EQ (control->isEnabled(), c.shown) << "mode " << c.mode << ", " << c.id;
    }
}

TEST (FlowSettingsList, IsLaidOutAnewForEachModeAndItsHeightFollows)
{
    PanelRig rig;
    rig.panel.setSize (360, 700);
    auto* viewport = &rig.list();
    // Every mode, then back from the longest list to a short one with the list scrolled to its end.
    std::vector<int> order;
    for (int mode = 0; mode < ArtMode::kNumModes; ++mode)
        order.push_back (mode);
    order.push_back (0);
    order.push_back (13);
    for (const int mode : order)
    {
        // The viewport cuts this far too large position down to the end of the list, so each mode
        // is chosen with the old list scrolled as deep as it goes.
        viewport->setViewPosition (0, 1 << 20);
        rig.choose (mode);
        const auto shown = rig.shownControls();
        ASSERT_FALSE (shown.empty()) << mode;
        auto* content = viewport->getViewedComponent();
        EXPECT_EQ (content->getHeight(), rig.panel.getContentHeight()) << mode;
        // A control sits one pixel inside its row, and four pixels of margin close the list. For a
        // single row without a heading the control ends at 27, and 27 + 1 + 4 gives the height of
        // 32.
        EXPECT_EQ (rig.panel.getContentHeight(), shown.back()->getBottom() + 1 + 4) << mode;
        // The first control starts at 5 without a heading above it (margin 4, inset 1), or at 27
        // with one heading of 22.
        EXPECT_LE (shown.front()->getY(), 4 + 22 + 1) << mode;
        // The list holds no dimmed rows of modes or groups not in use.
        for (auto* control : shown)
            EXPECT_TRUE (control->isEnabled()) << mode << " " << control->getName();
        for (size_t i = 1; i < shown.size(); ++i)
        {
            // Rows follow each other without overlap and with no room left for hidden ones.
            const int gap = shown[i]->getY() - shown[i - 1]->getBottom();
            EXPECT_GE (gap, 0) << mode << " row " << i;
            // Two insets of one pixel lie between neighbouring controls, and a heading may add 22,
            // so 24 is the most. The room of one hidden row would already make it 2 + 24 = 26.
            EXPECT_LE (gap, 2 + 22) << mode << " row " << i;
        }
        // A list shorter than the view has its last start at 0, so a position kept from a longer
        // list would fail here.
        const int lastStart = juce::jmax (0, content->getHeight() - viewport->getViewHeight());
        EXPECT_LE (viewport->getViewPositionY(), lastStart) << mode;
    }
}

TEST (FlowSettingsList, TheWheelOverTheListScrollsItAndChangesNoValue)
{
    for (int mode = 0; mode < ArtMode::kNumModes; ++mode)
    {
        PanelRig rig;
        rig.settings.mode = mode;
        rig.panel.refreshFromSettings();
        rig.panel.setSize (360, 320);
        qs::test::OnDesktop shown (rig.panel);
        auto& list = rig.list();
        // The values are written out after the refresh, so whatever the refresh itself does to the
        // settings does not count as a change by the wheel. The finish's values are kept apart, as
        // they are no part of these settings.
        const auto before = writeFlowSettings (rig.settings, rig.modes);
        const auto finishBefore =
            std::vector<float>{rig.finish.aberration, rig.finish.vignette, rig.finish.glitch};
        int changes = 0;
        rig.panel.onChange = [&changes] { ++changes; };
        // The pointer rests in the middle of the list while the rows pass under it.
        const auto point = shown.window.getLocalArea (&list, list.getLocalBounds()).getCentre().toFloat();
        // The list ends at the top again, so its final position cannot tell whether it ever moved;
        // the deepest position on the way down can.
        int deepest = 0;
        for (int turn = 0; turn < 40; ++turn)
        {
            qs::test::wheelAt (shown.window, point, -0.4f);
            deepest = juce::jmax (deepest, list.getViewPositionY());
        }
        for (int turn = 0; turn < 40; ++turn)
            qs::test::wheelAt (shown.window, point, 0.4f);
        EXPECT_EQ (writeFlowSettings (rig.settings, rig.modes), before) << mode;
        EXPECT_EQ ((std::vector<float>{rig.finish.aberration, rig.finish.vignette, rig.finish.glitch}),
                   finishBefore)
            << mode;
        EXPECT_EQ (changes, 0) << mode;
        // A list that fits its view has nowhere to scroll to, so movement is asked of the longer
        // ones alone.
        if (rig.panel.getContentHeight() > list.getViewHeight())
        {
            EXPECT_GT (deepest, 0) << mode << ": the list did not scroll";
        }
        EXPECT_EQ (list.getViewPositionY(), 0) << mode;
    }
}

TEST (FlowSettingsList, RowsStackWithoutRoomForHiddenOnesAtTheUiScale)
{
    struct Case
    {
        const char* what;
        // In these rows the first flag shows the row and the second puts a heading above it; the
        // third makes no difference to the heights here.
        std::vector<FlowRowShape> rows;
        float scale;
        int height;
        int lastControlY; // of the last row
    };
    // Heights add a margin of 4 at both ends, 24 a row and 22 a heading. With a heading and two
    // rows that is 78, and the second control starts at 4 + 22 + 24 + 1 = 51; scale 2 gives 156
    // and 102. A hidden row drops its heading too, so nothing shown leaves the two margins, 8.
    const Case cases[] = {
        {"nothing shown", {{false, true, true}}, 1.0f, 8, 0},
        {"one labelled row", {{true, false, true}}, 1.0f, 4 + 24 + 4, 5},
        {"a hidden row takes no room", {{false, true, true}, {true, false, true}}, 1.0f, 4 + 24 + 4, 5},
        {"a heading comes first",
         {{true, true, true}, {true, false, false}},
         1.0f,
         4 + 22 + 24 + 24 + 4,
         4 + 22 + 24 + 1},
        {"twice the size at scale 2",
         {{true, true, true}, {true, false, false}},
         2.0f,
         2 * (4 + 22 + 24 + 24 + 4),
         2 * (4 + 22 + 24 + 1)},
    };
    for (const auto& c : cases)
    {
        std::vector<FlowRowBounds> bounds;
        EXPECT_EQ (layoutFlowRows (c.rows, 300, c.scale, bounds), c.height) << c.what;
        // Hidden rows keep an entry, an empty one, so that bounds and rows share their indices and
        // the last entry belongs to the last row.
        ASSERT_EQ (bounds.size(), c.rows.size()) << c.what;
        EXPECT_EQ (bounds.back().control.getY(), c.lastControlY) << c.what;
        if (c.rows.back().shown)
        {
            EXPECT_EQ (bounds.back().control.getHeight(), juce::roundToInt (22 * c.scale)) << c.what;
        }
        else
        {
            EXPECT_TRUE (bounds.back().control.isEmpty()) << c.what;
        }
    }
}
