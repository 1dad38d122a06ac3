// The checks every row of the panel table joins, over the product layout and a real chain, and a
// probe panel that passes them when sound and fails them on the faults they name.
#include <gtest/gtest.h>

#include "PanelCheckRig.h"
#include "ProbePanel.h"

#include <memory>
#include <tuple>

namespace
{
using qs::test::Faults;
using qs::test::PanelCheckRig;
using qs::test::ProbePanel;

// Each fault becomes its own non-fatal failure, so one failing check does not stop the checks
// after it, and an empty list adds nothing. The failures carry the location of this helper, so the
// check number in the text is what tells them apart.
void report (int check, const Faults& faults)
{
    for (const auto& fault : faults)
        ADD_FAILURE() << "check " << check << ": " << fault;
}

// Each row on a prepared processor and on one that was never prepared, as a host opens the editor
// before it starts audio.
using RowAndPreparation = std::tuple<const char*, qs::test::Preparation>;

// Both rigs are built once for the suite and shared by its tests, so parameter values that one
// test leaves changed are still there for the next test on the same rig. They exist only between
// SetUpTestSuite and TearDownTestSuite.
class PanelChecks : public ::testing::TestWithParam<RowAndPreparation>
{
public:
    static void SetUpTestSuite()
    {
        prepared = std::make_unique<PanelCheckRig> (qs::test::Preparation::prepared);
        neverPrepared = std::make_unique<PanelCheckRig> (qs::test::Preparation::neverPrepared);
    }
    static void TearDownTestSuite()
    {
        prepared.reset();
        neverPrepared.reset();
    }

protected:
    static PanelCheckRig& rigFor (qs::test::Preparation preparation)
    {
        // Dereferences without a null check, so it may be called only while the suite's rigs
        // exist, as they do inside a test body.
        return preparation == qs::test::Preparation::prepared ? *prepared : *neverPrepared;
    }
    static std::unique_ptr<PanelCheckRig> prepared, neverPrepared;
};

std::unique_ptr<PanelCheckRig> PanelChecks::prepared, PanelChecks::neverPrepared;

// The vector holds pointers, not copies of the texts, so the names must live as long as the tests
// that take them as parameters.
std::vector<const char*> rowNames()
{
    std::vector<const char*> names;
    for (const auto& row : qs::gui::panelRows())
        names.push_back (row.name);
    return names;
}

TEST_P (PanelChecks, PassesEveryCheck)
{
    // The parameter carries only the row's name, so the row is looked up again here and must be
    // found before anything dereferences it.
    const auto* row = qs::gui::findPanelRow (std::get<0> (GetParam()));
    ASSERT_NE (row, nullptr);
    auto* rig = &rigFor (std::get<1> (GetParam()));
    auto panel = rig->build (*row);
    ASSERT_NE (panel, nullptr) << "the row's factory built nothing";
    // Read now because the panel is destroyed before the flag is used for the last time, at the
    // end of the test.
    const bool standIn = panel->isStandIn();
    const auto panelCase = qs::test::caseFor (*row, standIn);
    if (!standIn)
    {
        // A real panel without a case of its own ends the test here, before any check runs with
        // settings that nobody wrote for it.
        ASSERT_NE (qs::test::findPanelCase (row->name), nullptr) << "the panel has no case in PanelCases.cpp";
    }
    if (!standIn && !panelCase.hostsPanels && !panelCase.bindsNoSettings)
    {
        report (1, qs::test::checkBinding (*rig, *panel));
        report (2, qs::test::checkRanges (*rig, *panel, &panelCase));
        report (3, qs::test::checkPresetCoverage (*rig, *panel, *row, panelCase));
        report (4, qs::test::checkReset (*rig, *panel, &panelCase));
        report (5, qs::test::checkRandomisationReach (*rig, *panel));
        // Metering needs audio, which only a prepared processor gets.
        if (rig->isPrepared())
            report (6, qs::test::checkMeteringOff (*rig, *panel, *row));
        // Check 9 compares the effect on with the effect off, so it needs a panel with an enable
        // switch.
        if (panelCase.hasEnableSwitch)
            report (9, qs::test::checkOffImage (*rig, *panel));
    }
    // The panel goes through destroy, which clears its look and feel before deleting it, and it is
    // gone before the checks that work from the row.
    PanelCheckRig::destroy (panel);
    report (7, qs::test::checkGeometry (*rig, *row, panelCase));
    // The audio thread runs only on a prepared processor.
    if (rig->isPrepared())
        report (8, qs::test::checkNoListenerLeft (*rig, *row));
    report (10, qs::test::checkEffectFollowsParameters (*rig, *row));
    if (standIn)
        GTEST_SKIP() << row->name << " is a stand-in panel: checks 1 to 6 and 9 need the real panel";
}

// Combine makes two tests of each row, one per preparation. The first argument is left empty, so
// the test names get no instance prefix.
INSTANTIATE_TEST_SUITE_P (
    , PanelChecks,
    ::testing::Combine (::testing::ValuesIn (rowNames()),
                        ::testing::Values (qs::test::Preparation::prepared,
                                           qs::test::Preparation::neverPrepared)),
    [] (const ::testing::TestParamInfo<RowAndPreparation>& instance)
    {
        // GoogleTest accepts only letters, digits and underscores here, so a row called a-b
        // becomes a_b, followed by an underscore and the preparation's name. Two rows that differ
        // only in - and _ would clash.
        return juce::String (std::get<0> (instance.param)).replaceCharacter ('-', '_').toStdString() + "_" +
               qs::test::preparationName (std::get<1> (instance.param));
    });

// The probe: sound, it passes; with each fault, the check that names it fails.
class PanelCheckProbe : public ::testing::Test
{
public:
    // The default rig is a prepared one, so checks 6 and 8 can run on the probe without asking
    // first.
    static void SetUpTestSuite() { rig = std::make_unique<PanelCheckRig>(); }
    static void TearDownTestSuite()
    {
        rig.reset();
        ProbePanel::buryLeftovers();
    }

protected:
    static std::unique_ptr<PanelCheckRig> rig;

    // Builds the probe at scale 1; the caller hands the panel to PanelCheckRig::destroy when done.
    std::unique_ptr<qs::gui::RandomizableEffectComponent> build (ProbePanel::Fault fault)
    {
        return rig->build (qs::test::probeRow (fault));
    }
};

std::unique_ptr<PanelCheckRig> PanelCheckProbe::rig;

TEST_F (PanelCheckProbe, SoundProbePassesEveryCheck)
{
    const auto& row = qs::test::probeRow (ProbePanel::Fault::none);
    auto panel = build (ProbePanel::Fault::none);
    ASSERT_NE (panel, nullptr);
    const auto& probeCase = qs::test::probeCase();
    report (1, qs::test::checkBinding (*rig, *panel));
    // Without a case there is no list of boxes that may abbreviate, so the probe's combo items
    // have to match their choices in full.
    report (2, qs::test::checkRanges (*rig, *panel));
    report (3, qs::test::checkPresetCoverage (*rig, *panel, row, probeCase));
    report (4, qs::test::checkReset (*rig, *panel));
    report (5, qs::test::checkRandomisationReach (*rig, *panel));
    report (6, qs::test::checkMeteringOff (*rig, *panel, row));
    report (9, qs::test::checkOffImage (*rig, *panel));
    PanelCheckRig::destroy (panel);
    report (7, qs::test::checkGeometry (*rig, row, probeCase));
    report (8, qs::test::checkNoListenerLeft (*rig, row));
}

// Looks for the word as a case-sensitive part of a fault, so a fault may say more around it. An
// empty list gives false.
bool mentions (const Faults& faults, const std::string& word)
{
    for (const auto& fault : faults)
        if (fault.find (word) != std::string::npos)
            return true;
    return false;
}

// Each block uses a probe with one fault and asks only that the expected text is among the faults,
// so further faults do not fail the test.
TEST_F (PanelCheckProbe, EachCheckFailsOnTheFaultItNames)
{
    {
        auto panel = build (ProbePanel::Fault::misspeltIdentifier);
        const auto faults = qs::test::checkBinding (*rig, *panel);
        EXPECT_TRUE (mentions (faults, "unbound control: the tree has no parameter wahMixx"))
            << faults.size();
        PanelCheckRig::destroy (panel);
    }
    {
        auto panel = build (ProbePanel::Fault::rangeAfterBinding);
        const auto faults = qs::test::checkRanges (*rig, *panel);
        EXPECT_TRUE (mentions (faults, "slider range differs from its parameter: wahPosition"));
        EXPECT_TRUE (mentions (faults, "slider interval differs from its parameter: wahPosition"));
        PanelCheckRig::destroy (panel);
    }
    {
        // No panel is built here, since checkGeometry takes the row. The last text expected below
        // shows that scale 2 is checked as well as scale 1.
        const auto faults = qs::test::checkGeometry (
            *rig, qs::test::probeRow (ProbePanel::Fault::badGeometry), qs::test::probeCase());
        for (const auto* fault :
             {"child outside the panel at scale 1: Mix", "controls overlap at scale 1: Mix",
              "text wider than its area at scale 1: \"a text far wider than its switch\"",
              "child outside the panel at scale 2: Mix"})
            EXPECT_TRUE (mentions (faults, fault)) << fault;
    }
    {
        auto panel = build (ProbePanel::Fault::unrandomisedKnob);
        const auto faults = qs::test::checkRandomisationReach (*rig, *panel);
        // The list may be empty when this fails, and front() on an empty vector is undefined,
        // hence the test before it.
        EXPECT_TRUE (mentions (faults, "Randomize misses a control: wahMix never left its default"))
            << (faults.empty() ? "none" : faults.front());
        PanelCheckRig::destroy (panel);
    }
    {
        const auto faults =
            qs::test::checkNoListenerLeft (*rig, qs::test::probeRow (ProbePanel::Fault::leakedAttachments));
        // The count is part of the expected text, so it has to change together with the number of
        // attachments this probe leaves behind.
        EXPECT_TRUE (mentions (faults, "listener left behind: 5 attachments outlive the destroyed panel"))
            << (faults.empty() ? "none" : faults.front());
        ProbePanel::buryLeftovers();
    }
}
} // namespace
