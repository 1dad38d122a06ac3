// What each panel of the panel table may do that the generic panel checks count as faults
// elsewhere: its size, the controls it lets overlap, the saved identifiers it does not show.
#include "support/PanelCases.h"

namespace qs::test
{
const std::vector<PanelCase>& panelCases()
{
    // The wah's range knob overlaps the position bar on its left and the resonance bar on its right.
    const std::vector<std::pair<juce::String, juce::String>> wahOverlaps{{"Pos", "Freq Range"},
                                                                         {"Freq Range", "Q"}};
    // The phaser's waveform box is 60 units wide: "Sin" to "Rmp".
    const juce::StringArray phaserShortItems{"Waveform"};
    const std::vector<PanelState> phaserStates{{"barberpole", {{"Mode", 1.0f}}},
                                               {"synced", {{"TempoSync", 1.0f}}}};
    // A page's routing overlay lies over all of it; its children are the panels by row and the
    // two order buttons.
    const auto pageOverlaps = [] (std::initializer_list<const char*> rows)
    {
        std::vector<std::pair<juce::String, juce::String>> pairs;
        for (const auto* row : rows)
            pairs.emplace_back ("routing", row);
        pairs.emplace_back ("routing", "reorder effects");
        pairs.emplace_back ("routing", "i");
        return pairs;
    };
    // A compressor shows the Master band of its whole set; the other bands (and the split bands'
    // output and solo) are shown by switching bands, the advanced six in the advanced panel.
    const auto compressorHidden = [] (const juce::String& prefix)
    {
        const char* const band[] = {"Threshold", "Ratio",      "Attack",         "Release",
                                    "Makeup",    "AutoMakeup", "ProgramRelease", "AutoAttack"};
        const char* const advanced[] = {"Knee", "FeedforwardBackward", "PeakRms", "ParallelMix", "Hold",
                                        "Width"};
        juce::StringArray ids;
        for (const juce::String name : {"Low", "Mid", "High"})
        {
            for (const auto* suffix : band)
                ids.add (prefix + name + suffix);
            for (const auto* suffix : advanced)
                ids.add (prefix + name + suffix);
            ids.add (prefix + name + "Output");
            ids.add (prefix + name + "Solo");
        }
        for (const auto* suffix : advanced)
            ids.add (prefix + "Master" + suffix);
        // The layout's own set under the bare prefix and the stages' "Enabled", which no stage
        // reads (the stages follow prefix + "Enabled").
        for (const auto* suffix : band)
            ids.add (prefix + suffix);
        for (const auto* suffix : advanced)
            ids.add (prefix + suffix);
        for (const juce::String name : {"Low", "Mid", "High", "Master"})
            ids.add (prefix + name + "Enabled");
        return ids;
    };
    const std::vector<PanelState> compressorStates{{"multiband", {{"Mode", 1.0f}}}};
    // The cabinet's advanced EQ lives in its advanced panel.
    const auto cabinetHidden = []
    {
        juce::StringArray ids{"cabLowShelfFreq", "cabLowShelfGain", "cabLowShelfQ"};
        for (int n = 1; n <= 9; ++n)
            for (const auto* suffix : {"Freq", "Gain", "Q"})
                ids.add ("cabPeak" + juce::String (n) + suffix);
        ids.addArray ({"cabHighShelfFreq", "cabHighShelfGain", "cabHighShelfQ"});
        return ids;
    };
    static const std::vector<PanelCase> cases = {
        {"preCompressor", 570, 135, {}, compressorHidden ("comp"), {}, true, {}, compressorStates},
        {"cabinet", 480, 135, {}, cabinetHidden(), {}, true, {}, {}},
        {"postCompressor", 570, 135, {}, compressorHidden ("comp2"), {}, true, {}, compressorStates},
        {"page-input",
         1400,
         624,
         pageOverlaps ({"pitchDetection", "inputFilter", "noiseGate", "breathControl", "pitchCorrection",
                        "formantShifter", "harmonizer", "vocoder", "deEsser", "testPlayer", "testGenerator"}),
         {},
         {},
         false,
         {},
         {},
         true},
        {"page-pre",
         1400,
         300,
         pageOverlaps ({"preFilter", "preCompressor", "pitchShifter", "preFlanger", "prePhaser", "preWah"}),
         {},
         {},
         false,
         {},
         {},
         true},
        {"page-post",
         1400,
         590,
         pageOverlaps ({"postCompressor", "postFlanger", "postPhaser", "postWah", "tremolo", "reverb",
                        "delay", "air", "doubler", "postFilter", "output"}),
         {},
         {},
         false,
         {},
         {},
         true},
        {"prePhaser", 375, 135, {}, {}, {}, true, phaserShortItems, phaserStates},
        {"preWah", 190, 135, wahOverlaps, {}, {}, true, {}, {}},
        {"postPhaser", 375, 135, {}, {}, {}, true, phaserShortItems, phaserStates},
        {"postWah", 190, 135, wahOverlaps, {}, {}, true, {}, {}},
        {"tremolo", 210, 135, {}, {}, {}, true, {}, {{"synced", {{"TempoSync", 1.0f}}}}},
    };
    return cases;
}

const PanelCase* findPanelCase (const juce::String& row)
{
    for (const auto& c : panelCases())
        if (row == c.row)
            return &c;
    return nullptr;
}
} // namespace qs::test
