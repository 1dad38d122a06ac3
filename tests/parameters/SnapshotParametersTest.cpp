/*
 * Pins the definitions of the "snapshots" parameter group, its order and its place among the
 * neighbouring groups. One table feeds both the per-parameter checks and the expected id list, so
 * a row added or moved there changes both expectations together.
 */
#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterHost.h"

#include <gtest/gtest.h>

using namespace qs::test;

TEST (SnapshotParameters, SlotSwitchesThenTheTwoStepFloats)
{
    const ParameterSpec specs[] = {
        {"selectSlotA", "Select Snapshot A", Kind::toggle, 0.0f, 1.0f, 1.0f},
        {"selectSlotB", "Select Snapshot B", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"selectSlotC", "Select Snapshot C", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"selectSlotD", "Select Snapshot D", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"selectSlotE", "Select Snapshot E", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"selectSlotF", "Select Snapshot F", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"snapshotSlotPrev", "Snapshot Prev", Kind::floating, 0.0f, 1.0f, 0.0f},
        {"snapshotSlotNext", "Snapshot Next", Kind::floating, 0.0f, 1.0f, 0.0f},
    };

    juce::StringArray expectedIds;
    for (const auto& spec : specs)
    {
        expectParameter (spec);
        expectedIds.add (spec.id);
    }
    // The comparison covers order as well as content, so a moved parameter fails here even when
    // its own row still matches.
    EXPECT_EQ (idsOfGroup ("snapshots"), expectedIds);

    expectText ({"snapshotSlotPrev", 0.5f, "0.50"});
    expectText ({"snapshotSlotNext", 0.0f, "0.00"});
    expectText ({"selectSlotA", 1.0f, "On"});
    expectTyped ({"snapshotSlotNext", "0.75", 0.75f});
}

TEST (SnapshotParameters, SitBetweenLimiterAndPeaksGroups)
{
    juce::StringArray groupIds;
    for (const auto* group : sharedParameterHost().getParameterTree().getSubgroups (false))
        groupIds.add (group->getID());
    const auto snapshots = groupIds.indexOf ("snapshots");
    // indexOf gives -1 for a missing group and 0 for the first one; at least 1 is needed for the
    // lookup of the group before it.
    ASSERT_GE (snapshots, 1);
    EXPECT_EQ (groupIds[snapshots - 1], "limiter");
    EXPECT_EQ (groupIds[snapshots + 1], "psPeaks");
}
