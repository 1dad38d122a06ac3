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
    // The breath control's "Target" knob takes the place of "Reduce", one of them shown by mode.
    const std::vector<std::pair<juce::String, juce::String>> breathOverlaps{{"Reduce", "Target"}};
    static const std::vector<PanelCase> cases = {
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
        {"prePhaser", 375, 135, {}, {}, {}, true, phaserShortItems, phaserStates},
        {"preWah", 190, 135, wahOverlaps},
        {"postPhaser", 375, 135, {}, {}, {}, true, phaserShortItems, phaserStates},
        {"postWah", 190, 135, wahOverlaps},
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
