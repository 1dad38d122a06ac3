// What each panel of the panel table may do that the generic panel checks count as faults
// elsewhere: its size, the controls it lets overlap, the saved identifiers it does not show.
#include "support/PanelCases.h"

#include "parameters/ParameterLayout.h"
#include "support/ParameterTreeHolder.h"

namespace qs::test
{
namespace
{
// The identifiers of the product layout that start with one of the prefixes.
juce::StringArray idsStartingWith (const juce::StringArray& prefixes)
{
    ParameterTreeHolder holder{qs::core::createParameterLayout()};
    juce::StringArray ids;
    for (auto* parameter : holder.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            for (const auto& prefix : prefixes)
                if (ranged->getParameterID().startsWith (prefix))
                    ids.add (ranged->getParameterID());
    return ids;
}

// An EQ position's selector: the graphic and parametric identifiers are bound by its inner panels,
// whose bindings their own tests check, not by the selector; the inner panel lies under the
// switch, the mode box and the meters; "graphic" and "parametric" shorten the mode choices; an
// Initialize keeps the mode.
PanelCase eqSelectorCase (const char* row, const juce::String& eq)
{
    PanelCase c;
    c.row = row;
    c.width = 1162;
    c.height = 140;
    for (const auto* inner : {"graphic EQ", "parametric EQ"})
        for (const auto* above : {"Enabled", "Mode", "qs::qsLevelMeter"})
            c.overlaps.emplace_back (inner, above);
    c.notShown = idsStartingWith ({"g" + eq, "p" + eq, eq + "FFTMode"});
    c.abbreviatedItems = {"Mode"};
    c.textSized = {"Mode"};
    c.states = {{"parametric", {{eq + "Mode", 1.0f}}}};
    c.keptOnReset = {"Mode"};
    return c;
}

// A high-pass/low-pass filter: the range dial, the Q and mid-gain bars and two meters; the input
// meter stands over the empty left edge of the dial's area.
PanelCase filterCase (const char* row, int height = 135)
{
    PanelCase c;
    c.row = row;
    c.width = 163;
    c.height = height;
    c.overlaps = {{"filter section", "qs::qsLevelMeter"}};
    return c;
}

// The impulse-response loader: its file label and buttons, two knobs and two meters.
PanelCase irLoaderCase()
{
    PanelCase c;
    c.row = "irLoader";
    c.width = 372;
    c.height = 105;
    return c;
}

// The Tone page and the bottom section host other rows' panels: the Tone page's routing overlay
// lies over all of it; the bottom section's meters stand on its looper panels.
PanelCase tonePageCase()
{
    PanelCase c;
    c.row = "page-tone";
    c.width = 1400;
    c.height = 570;
    for (const auto* row :
         {"eq1Graphic", "toneFilter1", "eq2Graphic", "toneFilter2", "saturator", "cabinet", "irLoader"})
        c.overlaps.emplace_back ("routing", row);
    c.hasEnableSwitch = false;
    c.hostsPanels = true;
    return c;
}

PanelCase bottomSectionCase()
{
    PanelCase c;
    c.row = "bottom";
    c.width = 1453;
    c.height = 250;
    for (const auto* looper : {"looper", "advancedLooper"})
        for (const auto* meter : {"looper input meter", "looper output meter"})
            c.overlaps.emplace_back (looper, meter);
    c.hasEnableSwitch = false;
    c.states = {{"swapped", {{"looperLimiterSwapped", 1.0f}}}};
    // The visualiser's row of boxes is laid out for the narrowest editor; its boxes narrow
    // their texts.
    c.narrowedTexts = {"waveform", "2048 smp", "FFT 4096"};
    c.hostsPanels = true;
    return c;
}

// The pitch panels.
// The pitch shifter shows the engines' settings in its advanced panel, and the octaver's own dry
// mix and delay belong to no algorithm it offers; a state per algorithm.
PanelCase pitchShifterCase()
{
    PanelCase c;
    c.row = "pitchShifter";
    c.width = 335;
    c.height = 135;
    c.notShown = {"psResampleCrossfadeMs",
                  "psSmoothBlockSamples",
                  "psSmoothIntervalSamples",
                  "psSmoothTonalityLimit",
                  "psSmoothFormantFactor",
                  "psSmoothFormantBase",
                  "psSmoothSplitComputation",
                  "psSmoothFormantCompensate",
                  "psPeaksLatencyMs",
                  "psPeaksTimbre",
                  "psPeaksTonalityLimit",
                  "psPeaksTransientReset",
                  "psOctaverDry",
                  "psOctaverDelayDry"};
    c.states = {{"smooth", {{"Algorithm", 1.0f}}}, {"peaks", {{"Algorithm", 2.0f}}}};
    return c;
}

// The detection panel has no effect and no switch; "learn", the Key and Scale boxes and the piano
// over them follow their texts.
PanelCase pitchDetectionCase()
{
    PanelCase c;
    c.row = "pitchDetection";
    c.width = 311;
    c.height = 135;
    c.hasEnableSwitch = false;
    c.textSized = {"learn", "Key", "Scale", "piano"};
    c.states = {{"d-major", {{"Key", 2.0f}, {"Scale", 1.0f}}}};
    return c;
}

// The pitch correction on the Input page shares the detection panel's Key, Scale, Range, Detector
// and notes; Mono and Poly show different controls in the same cells.
PanelCase pitchCorrectionCase()
{
    PanelCase c;
    c.row = "pitchCorrection";
    c.width = 490;
    c.height = 135;
    c.overlaps = {{"Preserve", "Harmonics"}, {"Nat Vib", "Low Limit"}};
    c.states = {{"poly", {{"Voice", 1.0f}}}};
    return c;
}

// The keyboard alone with its Key and Scale boxes; no switch.
PanelCase scaleKeyboardCase()
{
    PanelCase c;
    c.row = "scaleKeyboard";
    c.width = 190;
    c.height = 100;
    c.hasEnableSwitch = false;
    c.states = {{"d-major", {{"Key", 2.0f}, {"Scale", 1.0f}}}};
    return c;
}

// The vocoder, harmonizer and formant shifter of the Input page.
PanelCase vocoderCase()
{
    PanelCase c;
    c.row = "vocoder";
    c.width = 605;
    c.height = 135;
    c.states = {{"robot", {{"Mode", 2.0f}}}, {"noise-carrier", {{"Carrier", 3.0f}}}};
    return c;
}

PanelCase harmonizerCase()
{
    PanelCase c;
    c.row = "harmonizer";
    c.width = 764;
    c.height = 135;
    // The interval mode changes only the unit of the values, which the bars show while hovered.
    return c;
}

PanelCase formantShifterCase()
{
    PanelCase c;
    c.row = "formantShifter";
    c.width = 205;
    c.height = 135;
    // The switch is as wide as its text.
    c.textSized = {"Link"};
    c.states = {{"linked", {{"Link", 1.0f}}}};
    return c;
}

// The saturator: the input meter stands at the crossover knob's left edge; "auto gain" is as wide
// as its text and tick box.
PanelCase saturatorCase()
{
    PanelCase c;
    c.row = "saturator";
    c.width = 1300;
    c.height = 135;
    c.overlaps = {{"Crossover", "qs::qsLevelMeter"}};
    c.textSized = {"auto gain"};
    // The shaper's knee is set by presets only.
    c.notShown = {"ampB"};
    c.states = {{"formula", {{"Formula", 0.6f}}}};
    return c;
}

// The test-audio panels of the Input page and the snapshot row. The generator's type decides
// which knob or button shares the place right of the gain knob; its type list names the types in
// full.
PanelCase testGeneratorCase()
{
    PanelCase c;
    c.row = "testGenerator";
    c.width = 265;
    c.height = 135;
    c.states = {{"tone", {{"Type", 12.0f}}},
                {"sweep", {{"Type", 17.0f}}},
                {"vinyl", {{"Type", 11.0f}}},
                {"impulse", {{"Type", 18.0f}}},
                {"step", {{"Type", 19.0f}}}};
    c.spelledOutItems = {"Type"};
    return c;
}

PanelCase testPlayerCase()
{
    PanelCase c;
    c.row = "testPlayer";
    c.width = 440;
    c.height = 135;
    return c;
}

PanelCase snapshotSelectorCase()
{
    PanelCase c;
    c.row = "snapshotSelector";
    c.width = 244;
    c.height = 24;
    c.hasEnableSwitch = false;
    c.bindsNoSettings = true;
    return c;
}
} // namespace

const std::vector<PanelCase>& panelCases()
{
    // The wah's range knob overlaps the position bar on its left and the resonance bar on its right.
    const std::vector<std::pair<juce::String, juce::String>> wahOverlaps{{"Pos", "Freq Range"},
                                                                         {"Freq Range", "Q"}};
    // The phaser's waveform box is 60 units wide: "Sin" to "Rmp".
    const juce::StringArray phaserShortItems{"Waveform"};
    const std::vector<PanelState> phaserStates{{"barberpole", {{"Mode", 1.0f}}},
                                               {"synced", {{"TempoSync", 1.0f}}}};
    // The breath control's "Target" knob takes the place of "Reduce", one of them shown by mode.
    const std::vector<std::pair<juce::String, juce::String>> breathOverlaps{{"Reduce", "Target"}};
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
    // The flangers' waveform box is 70 units wide, and "Barberpole Dn" shortens the mode.
    const juce::StringArray flangerShortItems{"Waveform", "Mode"};
    const std::vector<PanelState> flangerStates{{"barberpole", {{"Mode", 1.0f}}},
                                                {"synced", {{"TempoSync", 1.0f}}}};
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
        {"cabinet", 515, 105, {}, cabinetHidden(), {}, true, {}, {}},
        {"postCompressor", 570, 135, {}, compressorHidden ("comp2"), {}, true, {}, compressorStates},
        {"breathControl", 370, 135, breathOverlaps, {}, {}, true, {}, {{"gain-mode", {{"Mode", 1.0f}}}}},
        // The denoiser's settings are in the advanced panel.
        {"noiseGate",
         185,
         135,
         {},
         {"denoiseFilterBandThreshold", "denoiseRatio", "denoiseAttack", "denoiseRelease"},
         {},
         true,
         {},
         {}},
        // The tuning and capo boxes stand right of the mode buttons, whose width follows their text.
        {"tuner", 600, 400, {}, {}, {"mono", "poly", "tuning", "capo"}, false, {}, {}},
        {"deEsser", 495, 135, {}, {}, {}, true, {}, {{"uniform", {{"Mode", 2.0f}}}}},
        {"air", 570, 135, {}, {}, {}, true, {}, {}},
        {"doubler", 475, 135, {}, {}, {"Mono-safe"}, true, {}, {{"tape", {{"Style", 2.0f}}}}},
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
         {},
         true},
        {"prePhaser", 375, 135, {}, {}, {}, true, phaserShortItems, phaserStates},
        {"preWah", 190, 135, wahOverlaps, {}, {}, true, {}, {}},
        eqSelectorCase ("eq1Graphic", "eq1"),
        eqSelectorCase ("eq2Graphic", "eq2"),
        {"advancedLooper",
         625,
         110,
         {{"Slot", "qs::qsLevelMeter"}},
         {},
         {"qs::gui::SvgIconButton"},
         false,
         {},
         {}},
        {"preFlanger", 370, 135, {}, {}, {}, true, flangerShortItems, flangerStates},
        {"postFlanger", 370, 135, {}, {}, {}, true, flangerShortItems, flangerStates},
        {"delay", 440, 135, {}, {}, {}, true, {}, {{"synced", {{"TempoSync", 1.0f}}}}},
        {"postPhaser", 375, 135, {}, {}, {}, true, phaserShortItems, phaserStates},
        {"postWah", 190, 135, wahOverlaps, {}, {}, true, {}, {}},
        // "hp filter" is as wide as its text, and "invert R" ends where it begins; "Delay R" sits
        // two and a half gaps right of "Pan", which truncates to two units at scale 1.
        // "Release" sits two and a half gaps right of "Thresh", two units at scale 1.
        {"limiter", 205, 135, {}, {}, {"Release"}, true, {}, {}},
        // The looper's commands are buttons that pulse, not saved settings.
        {"looper", 520, 110, {}, {}, {}, false, {}, {}},
        {"output", 205, 135, {}, {}, {"hp filter", "invert R", "Delay R"}, false, {}, {}},
        {"reverb", 433, 135, {}, {}, {}, true, {}, {}},
        {"tremolo", 210, 135, {}, {}, {}, true, {}, {{"synced", {{"TempoSync", 1.0f}}}}},
        filterCase ("inputFilter"),
        filterCase ("preFilter"),
        // The Tone page's filter slots are taller.
        filterCase ("toneFilter1", 140),
        filterCase ("toneFilter2", 140),
        filterCase ("postFilter"),
        irLoaderCase(),
        vocoderCase(),
        harmonizerCase(),
        formantShifterCase(),
        saturatorCase(),
        // The pitch panels.
        pitchShifterCase(),
        pitchDetectionCase(),
        pitchCorrectionCase(),
        scaleKeyboardCase(),
        testGeneratorCase(),
        testPlayerCase(),
        snapshotSelectorCase(),
        tonePageCase(),
        bottomSectionCase(),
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
