/*
 * Checks that settings survive the trip to XML and back, and that trees in older layouts or with
 * bad values are converted into usable settings. Writing goes from the record to a ValueTree and
 * then to text; reading goes back the same way, compiles the formula and repairs the nodes. One
 * filled record tests the full trip, while small hand-made trees test single attributes.
 * Attributes that are absent leave their defaults in place, which is why a default record can omit
 * some of them.
 */
#include "modulation/ModulationSettingsXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using qs::modulation::ModulationSettings;
using qs::modulation::readModulationSettings;
using qs::modulation::writeModulationSettings;

namespace
{
// Every kind of field away from its default, with a node curve that already keeps its invariants.
ModulationSettings richSettings()
{
    ModulationSettings s;
    // A fixed seed gives the same record in every run, so a failure can be repeated.
    juce::Random random (7);
    const auto u = [&random] { return random.nextFloat(); };
    s.lfoEnabled = s.envEnabled = s.stepEnabled = s.keyEnvEnabled = s.inputEnabled = s.exprEnabled = true;
    s.modScale = 3;
    s.modSemitoneRange = 24;
    s.modSmoothMs = 12.5f;
    s.lfoDepth = 0.31f;
    s.lfoCombineMode = 4;
    s.envCombineMode = 2;
    s.mappingMode = 1;
    s.smoothing = 0.2f;
    s.waveform = 8;
    s.rate = 0.77f;
    s.noteValueIndex = 11;
    s.tempoSync = true;
    s.phase = 0.25f;
    s.perlinOffset = 3.5f;
    s.envAttackMs = 3.0f;
    s.envSource = 2;
    s.envInvert = true;
    s.envHpFreq = 150.0f;
    s.envLpFreq = 4000.0f;
    s.stepMode = 3;
    s.stepDirection = 2;
    s.stepLength = 13;
    for (auto& step : s.steps)
    {
        step.start = u();
        step.end = u();
        // Maps 0..1 to the signed curve range -1..1.
        step.curve = 2.0f * u() - 1.0f;
        // nextInt (6) gives 0 to 5, so the split covers its full range 1 to 6. All six pieces are
        // filled below whatever the split is, because they are all compared.
        step.split = 1 + random.nextInt (6);
        for (int k = 0; k < 6; ++k)
        {
            step.pieceStart[k] = u();
            step.pieceEnd[k] = u();
            step.pieceCurve[k] = -u();
        }
    }
    for (auto& p : s.stepPencil)
        p = u();
    s.stepNodeCount = 4;
    // Reading normalises the nodes, so these must already be sorted, start at x = 0 and end at x =
    // 1. The last level equals the first, 0.3, because linked nodes would otherwise have it
    // replaced and the comparison would fail.
    s.stepNodes[0] = {0.0f, 0.3f, 0.5f};
    s.stepNodes[1] = {0.25f, 0.9f, -0.5f};
    s.stepNodes[2] = {0.6f, 0.1f, 0.0f};
    s.stepNodes[3] = {1.0f, 0.3f, 0.0f};
    s.stepNodesSnap = true;
    s.stepPolarity = 0;
    s.keyEnvSustain = 0.4f;
    s.keyEnvMode = 2;
    for (auto& p : s.keyEnvPixel)
        p = u();
    for (int i = 0; i < 6; ++i)
    {
        s.keyEnvMsegLength[i] = 100.0f + 1000.0f * u();
        s.keyEnvMsegCurve[i] = u() - 0.5f;
        s.keyEnvMsegEndLevel[i] = u();
    }
    s.keyEnvMsegLevel[6] = 0.8f;
    s.keyEnvMsegConnected = false;
    s.keyEnvLoopEnabled = true;
    s.keyEnvLoopStart = 0.25f;
    s.keyEnvLoopEnd = 0.75f;
    s.inputRandomAmount = -0.4f;
    s.exprKnobs[2] = 0.1f;
    // Goes through the setter so that the program and the range values belong to the text, as they
    // will after reading.
    qs::modulation::setFormulaText (s, "// span: 4\nsin(x * a)");
    qs::modulation::setFormulaFileName (s, "/formulas/wave.txt");
    // Bit 63 is set, so the value is above the signed 64-bit range and shows whether the mask is
    // written and read as unsigned.
    s.nonRandomizableMask = 0xF000000000000001ull;
    s.nonRandomizableMask2 = 17;
    return s;
}

// Builds a tree straight from typed values. A tree that comes from XML text holds its attributes
// as strings, so readers have to cope with both forms.
ModulationSettings readFrom (std::initializer_list<std::pair<const char*, juce::var>> attributes)
{
    juce::ValueTree tree ("ModulationSettings");
    for (const auto& [name, value] : attributes)
        tree.setProperty (name, value, nullptr);
    return readModulationSettings (tree);
}
} // namespace

TEST (ModulationSettingsXml, WrittenSettingsReadBackEquivalentThroughXmlText)
{
    const auto written = richSettings();
    const auto xml = writeModulationSettings (written).toXmlString();
    // Going through real text, and not just the tree, turns the values into strings and so tests
    // their parsing too.
    const auto tree = juce::ValueTree::fromXml (xml);
    ASSERT_TRUE (tree.isValid());
    const auto read = readModulationSettings (tree);
    // Compared with tolerances, since list items written with four decimals come back rounded, for
    // example 0.12346 as 0.1235.
    EXPECT_TRUE (read.isEquivalentTo (written));
    EXPECT_EQ (read.formulaProgram.valid, 1) << "the formula is compiled on reading";
    EXPECT_EQ (read.nonRandomizableMask, written.nonRandomizableMask);
    // The first trip did all the rounding, so saving again must give the same text; otherwise
    // settings would drift with each save.
    EXPECT_EQ (writeModulationSettings (read).toXmlString(), xml) << "a second trip changes nothing";

    const ModulationSettings defaults;
    EXPECT_TRUE (readModulationSettings (writeModulationSettings (defaults)).isEquivalentTo (defaults));
    // An invalid tree reads as plain defaults, so callers need no check of their own.
    EXPECT_TRUE (readModulationSettings (juce::ValueTree()).isEquivalentTo (defaults));
}

TEST (ModulationSettingsXml, DefaultRecordOmitsTheOptionalAttributes)
{
    const auto tree = writeModulationSettings (ModulationSettings{});
    // These are left out while they hold their defaults, which keeps the text of an untouched
    // record short.
    for (const auto* name : {"stepPencil", "stepNodes", "stepNodesLinked", "stepNodesSnap", "keyEnvPixel",
                             "nonRandomizableMask", "nonRandomizableMask2"})
        EXPECT_FALSE (tree.hasProperty (name)) << name;
    EXPECT_TRUE (tree.hasProperty ("stepPieceCurve5"));
    // Pins the whole set of attributes. One that is added and always written must raise this
    // number.
    EXPECT_EQ (tree.getNumProperties(), 113);
}

TEST (ModulationSettingsXml, FixedFourDecimalListItems)
{
    // The sign stays even when the digits round to zero, so the text differs from that of a plain
    // 0.
    EXPECT_EQ (qs::modulation::formatFixed4 (-0.00004f), "-0.0000");
    EXPECT_EQ (qs::modulation::formatFixed4 (0.5f), "0.5000");
    EXPECT_EQ (qs::modulation::formatFixed4 (1.0f), "1.0000");
    EXPECT_EQ (qs::modulation::formatFixed4 (-0.25f), "-0.2500");
    EXPECT_EQ (qs::modulation::formatFixed4 (12.34567f), "12.3457");
}

TEST (ModulationSettingsXml, OlderGenerationsAndClampsAreConverted)
{
    // The rows named "oldest" carry enabled and sourceType but no lfoEnabled; the others carry
    // lfoEnabled, even if it is 0. A single old source is turned into the matching new one, and
    // nothing is taken over if it was switched off. For rateHz the results fit a division by 20
    // with an upper limit of 1: 5 gives 0.25 and 30 gives 1. A direct rate takes precedence and
    // may exceed 1.
    struct Case
    {
        const char* what;
        ModulationSettings read;
        // A predicate instead of an expected record, so a row names just the fields it is about.
        std::function<bool (const ModulationSettings&)> holds;
    };
    // Bad values are handled in two ways: an unknown waveform or the retired source falls back to
    // 0, while ranges such as combine mode or step length are limited to the nearest end. Nodes
    // are read in threes: 5 numbers are too few for two nodes and leave the defaults, 7 give two
    // nodes and drop the rest, and 120 give 40 nodes, cut to 32. The row with 7 turns linking off,
    // or the last level would become 0.1.
    const Case cases[] = {
        {"oldest envelope", readFrom ({{"enabled", 1}, {"sourceType", 1}, {"depth", 0.5}}),
         [] (const ModulationSettings& s) { return s.envEnabled && s.envAmount == 4.5f && !s.lfoEnabled; }},
        {"oldest random chaos",
         readFrom (
             {{"enabled", 1}, {"sourceType", 2}, {"randomMode", 2}, {"randomRate", 0.3}, {"waveform", 1}}),
         [] (const ModulationSettings& s) { return s.lfoEnabled && s.waveform == 7 && s.rate == 0.3f; }},
        {"oldest random, unknown mode", readFrom ({{"enabled", 1}, {"sourceType", 2}, {"randomMode", 9}}),
         [] (const ModulationSettings& s) { return s.waveform == 5; }},
        {"oldest, switched off", readFrom ({{"enabled", 0}, {"sourceType", 2}, {"waveform", 3}}),
         [] (const ModulationSettings& s) { return !s.lfoEnabled && s.waveform == 0; }},
        {"oldest LFO", readFrom ({{"enabled", 1}, {"sourceType", 0}, {"depth", 0.2}, {"waveform", 4}}),
         [] (const ModulationSettings& s) { return s.lfoEnabled && s.lfoDepth == 0.2f && s.waveform == 4; }},
        {"rateHz 30", readFrom ({{"lfoEnabled", 1}, {"rateHz", 30.0}}),
         [] (const ModulationSettings& s) { return s.rate == 1.0f; }},
        {"rateHz 5", readFrom ({{"lfoEnabled", 1}, {"rateHz", 5.0}}),
         [] (const ModulationSettings& s) { return s.rate == 0.25f; }},
        {"rate wins over rateHz", readFrom ({{"lfoEnabled", 1}, {"rateHz", 5.0}, {"rate", 1.5}}),
         [] (const ModulationSettings& s) { return s.rate == 1.5f; }},
        {"retired player source", readFrom ({{"lfoEnabled", 1}, {"envSource", 1}}),
         [] (const ModulationSettings& s) { return s.envSource == 0; }},
        {"older pre switch off", readFrom ({{"lfoEnabled", 1}, {"envSourcePre", 0}}),
         [] (const ModulationSettings& s) { return s.envSource == 0; }},
        {"sidechain stays", readFrom ({{"lfoEnabled", 1}, {"envSource", 2}}),
         [] (const ModulationSettings& s) { return s.envSource == 2; }},
        {"waveform 9", readFrom ({{"lfoEnabled", 1}, {"waveform", 9}}),
         [] (const ModulationSettings& s) { return s.waveform == 0; }},
        {"waveform -1", readFrom ({{"lfoEnabled", 1}, {"waveform", -1}}),
         [] (const ModulationSettings& s) { return s.waveform == 0; }},
        {"step length limits", readFrom ({{"lfoEnabled", 1}, {"stepLength", 0}, {"modSemitoneRange", 0}}),
         [] (const ModulationSettings& s) { return s.stepLength == 1 && s.modSemitoneRange == 1; }},
        {"step length 100", readFrom ({{"lfoEnabled", 1}, {"stepLength", 100}}),
         [] (const ModulationSettings& s) { return s.stepLength == 64; }},
        {"combine mode clamp", readFrom ({{"lfoEnabled", 1}, {"lfoCombineMode", 7}, {"mappingMode", -3}}),
         [] (const ModulationSettings& s) { return s.lfoCombineMode == 4 && s.mappingMode == 0; }},
        {"text that is not a number",
         readFrom ({{"lfoEnabled", 1}, {"lfoDepth", "deep"}, {"keyEnvSustain", 7}}),
         [] (const ModulationSettings& s) { return s.lfoDepth == 0.0f && s.keyEnvSustain == 1.0f; }},
        {"scale of the step group",
         readFrom ({{"lfoEnabled", 1}, {"stepQuantize", 1}, {"stepScale", 3}, {"inputScale", 5}}),
         [] (const ModulationSettings& s) { return s.modScale == 3; }},
        {"scale of the input group",
         readFrom ({{"lfoEnabled", 1}, {"stepQuantize", 0}, {"stepScale", 3}, {"inputScale", 5}}),
         [] (const ModulationSettings& s) { return s.modScale == 5; }},
        {"glide as smoothing", readFrom ({{"lfoEnabled", 1}, {"stepGlide", 0.4}}),
         [] (const ModulationSettings& s) { return s.stepSmoothing == 0.4f; }},
        {"splits", readFrom ({{"lfoEnabled", 1}, {"stepSplit", "0,7,3"}}),
         [] (const ModulationSettings& s) {
             // The values are limited to 1..6, so 0 becomes 1 and 7 becomes 6. Step 3 has no item
             // and keeps its default of 1.
             return s.steps[0].split == 1 && s.steps[1].split == 6 && s.steps[2].split == 3 &&
                    s.steps[3].split == 1;
         }},
        {"list with gaps keeps the rest", readFrom ({{"lfoEnabled", 1}, {"stepStart", "0.1,,x,2"}}),
         [] (const ModulationSettings& s)
         {
             // Items count by position: the empty one and "x" read as 0 without shifting the rest,
             // 2 is limited to 1, and step 4 lies past the end of the list and keeps 0.5.
             return s.steps[0].start == 0.1f && s.steps[1].start == 0.0f && s.steps[2].start == 0.0f &&
                    s.steps[3].start == 1.0f && s.steps[4].start == 0.5f;
         }},
        {"5 node numbers", readFrom ({{"lfoEnabled", 1}, {"stepNodes", "0,0.1,0,1,0.9"}}),
         [] (const ModulationSettings& s) { return s.stepNodeCount == 2 && s.stepNodes[0].y == 0.5f; }},
        {"7 node numbers",
         readFrom ({{"lfoEnabled", 1}, {"stepNodesLinked", 0}, {"stepNodes", "0,0.1,0,1,0.9,0,5"}}),
         [] (const ModulationSettings& s) { return s.stepNodeCount == 2 && s.stepNodes[1].y == 0.9f; }},
        {"120 node numbers",
         readFrom ({{"lfoEnabled", 1}, {"stepNodes", juce::String::repeatedString ("0.5,", 120)}}),
         [] (const ModulationSettings& s) { return s.stepNodeCount == 32 && s.stepNodes[31].x == 1.0f; }},
        {"mask text",
         readFrom ({{"lfoEnabled", 1},
                    {"nonRandomizableMask", "18446744073709551615"},
                    {"nonRandomizableMask2", "12abc"}}),
         [] (const ModulationSettings& s)
         { return s.nonRandomizableMask == ~0ull && s.nonRandomizableMask2 == 12u; }},
        {"formula that does not compile",
         readFrom ({{"exprEnabled", 1}, {"lfoEnabled", 0}, {"exprSource", "sin("}}),
         [] (const ModulationSettings& s) {
             // The broken text is kept, so the user's formula is not lost, but without a valid
             // program the enabled source does not count as active.
             return std::strcmp (s.formulaText, "sin(") == 0 && s.formulaProgram.valid == 0 &&
                    !s.hasActiveSource();
         }},
        {"long file name",
         readFrom ({{"lfoEnabled", 1}, {"exprFile", juce::String::repeatedString ("f", 1024)}}),
         [] (const ModulationSettings& s) { return s.formulaFile[0] == 0; }},
    };
    // The trees were already read while the table was built, so only the predicates run here.
    for (const auto& c : cases)
        EXPECT_TRUE (c.holds (c.read)) << c.what;
}
