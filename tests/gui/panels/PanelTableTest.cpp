// The panel table against the chain's table of places.
#include <gtest/gtest.h>

#include "gui/panels/PanelTable.h"
#include "processor/DSPChain.h"

#include <set>
#include <string>

namespace
{
using qs::core::DSPChain;

// An output place is expected to have a row with an empty group, so that case returns "" and not
// null, which EXPECT_STREQ would treat as different. The last return serves values outside the
// enumerators.
const char* stageGroup (qs::core::Stage stage)
{
    switch (stage)
    {
    case qs::core::Stage::input:
        return "input";
    case qs::core::Stage::pre:
        return "pre";
    case qs::core::Stage::tone:
        return "tone";
    case qs::core::Stage::post:
        return "post";
    case qs::core::Stage::output:
        return "";
    }
    return "";
}

TEST (PanelTable, EveryChainPlaceWithAnEffectHasARowWithItsPrefixAndPage)
{
    std::set<std::string> sharing;
    for (const auto& [place, row] : qs::gui::placesSharingAPanel())
    {
        EXPECT_NE (DSPChain::findPlace (place), nullptr) << place << " is no chain place";
        EXPECT_NE (qs::gui::findPanelRow (row), nullptr)
            << place << " shares the panel of " << row << ", no row";
        EXPECT_EQ (qs::gui::findPanelRow (place), nullptr) << place << " shares a panel yet has a row";
        // Added even if an expectation above failed, since EXPECT lets the test go on. The second
        // loop would otherwise demand a row for a place that this loop requires to have none.
        sharing.insert (place);
    }
    for (const auto& place : DSPChain::places())
    {
        if (place.effect == nullptr || sharing.contains (place.name))
            continue;
        const auto* row = qs::gui::findPanelRow (place.name);
        // ASSERT, because the next two lines dereference row; the first effect without a row ends
        // the test.
        ASSERT_NE (row, nullptr) << place.name << " has an effect but no panel row";
        EXPECT_STREQ (row->prefix, place.prefix) << place.name;
        EXPECT_STREQ (row->group, stageGroup (place.stage)) << place.name;
    }
}

TEST (PanelTable, RowsAreUniqueAndThePanelsOfNoPlaceHaveTheirOwn)
{
    std::set<std::string> names;
    for (const auto& row : qs::gui::panelRows())
    {
        // insert reports false for a name the set already holds, so the second of two equal names
        // fails.
        EXPECT_TRUE (names.insert (row.name).second) << row.name << " appears twice";
        EXPECT_NE (row.create, nullptr) << row.name;
    }
    for (const auto* own :
         {"output", "pitchDetection", "tuner", "scaleKeyboard", "testGenerator", "testPlayer",
          "snapshotSelector", "page-input", "page-pre", "page-tone", "page-post", "bottom"})
    {
        // Checked from both sides: the name needs a row here and must be unknown to the chain.
        EXPECT_TRUE (names.contains (own)) << own;
        EXPECT_EQ (DSPChain::findPlace (own), nullptr) << own << " is named like a chain place";
    }
}
} // namespace
