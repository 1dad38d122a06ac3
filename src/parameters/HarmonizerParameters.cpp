/*
 * Appends the harmonizer's switch and mode, then three parameters for each of four voices, then
 * the settings common to all voices. The voices differ only in their defaults, which come from a
 * small table.
 */
#include "parameters/HarmonizerParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

#include <array>

namespace qs::core
{
namespace
{
// One voice's starting values; the ranges are the same for all voices and are set in the loop.
struct VoiceDefaults
{
    int interval;
    float level;
    float pan;
};

// Voices 3 and 4 start at level 0, so only the first two are heard until the others are raised.
constexpr std::array<VoiceDefaults, 4> voiceDefaults{
    {{2, 0.7f, -0.4f}, {4, 0.6f, 0.4f}, {-3, 0.0f, -0.7f}, {7, 0.0f, 0.7f}}};
} // namespace

void addHarmonizerParameters (ParameterList& list, const juce::String& prefix)
{
    const juce::String head ("Harmony ");
    const GroupFloatAppender addFloat{list, prefix, head};

    appendBool (list, prefix + "Enabled", head + "Enabled", false);
    appendChoice (list, prefix + "Mode", head + "Mode", {"Scale", "Semitones"}, 0);

    // Voices count from 1 in identifiers and names, while the table counts from 0. For n = 3 the
    // row is index 2, giving the suffix "Voice3Interval", the name "Harmony V3 Interval" and the
    // default -3. The loop must not run past the table's four rows.
    for (int n = 1; n <= 4; ++n)
    {
        const auto& defaults = voiceDefaults[(size_t)n - 1];
        const auto idPart = "Voice" + juce::String (n);
        const auto namePart = "V" + juce::String (n) + " ";
        appendInt (list, prefix + idPart + "Interval", head + namePart + "Interval", -24, 24,
                   defaults.interval);
        addFloat (idPart + "Level", namePart + "Level", makeRange (0.0f, 1.0f), defaults.level,
                  twoDecimalAttributes());
        addFloat (idPart + "Pan", namePart + "Pan", makeRange (-1.0f, 1.0f), defaults.pan,
                  twoDecimalAttributes());
    }

    addFloat ("Correction", "Pitch Correction", makeRange (0.0f, 1.0f), 0.6f, twoDecimalAttributes());
    addFloat ("Glide", "Glide", makeRange (0.0f, 200.0f), 40.0f, millisecondAttributes());
    addFloat ("Humanize", "Humanize", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    addFloat ("Formant", "Formant Variation", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    addFloat ("Width", "Width", makeRange (0.0f, 1.5f), 1.0f, twoDecimalAttributes());
    addFloat ("Dry", "Dry", makeRange (0.0f, 1.0f), 1.0f, twoDecimalAttributes());
    addFloat ("Wet", "Wet", makeRange (0.0f, 1.0f), 0.8f, twoDecimalAttributes());
}
} // namespace qs::core
