/*
 * Turns the voice panel's values into what it shows: text, bar fills, the next position of a
 * falling display and the number typed into an interval field. The functions keep no state, so the
 * caller passes in the value shown last where the result depends on it. Several comparisons are
 * negated, as in !(x > 0), so that NaN takes the resting branch.
 */
#include "gui/panels/voice/VoicePanelRules.h"

#include <cmath>

namespace qs::gui::voice
{
bool movedBeyondStep (float shown, float value) noexcept
{
    return std::abs (value - shown) > displayStep;
}

juce::String reductionText (float reductionDb)
{
    if (!(reductionDb >= displayStep))
        return "0 dB";
    return "-" + juce::String (reductionDb, 1) + " dB";
}

float reductionFraction (float reductionDb, float rangeDb) noexcept
{
    if (!(rangeDb > 0.0f))
        return 0.0f;
    const float f = reductionDb / rangeDb;
    if (!(f > 0.0f))
        return 0.0f;
    return std::min (f, 1.0f);
}

float nextShownGainChange (float shownDb, float valueDb) noexcept
{
    if (!std::isfinite (valueDb))
        valueDb = 0.0f;
    // From -10 dB shown, a new value of 0 gives -8.5 and a new value of -20 gives -20 at once,
    // because the lower of the two wins.
    return std::min (shownDb + breathRecoveryPerTick, std::min (valueDb, 0.0f));
}

juce::String gainChangeText (float gainChangeDb)
{
    if (!(gainChangeDb < -displayStep))
        return "0 dB";
    return juce::String (gainChangeDb, 1) + " dB";
}

juce::String airBoostText (bool effectOn, float boostDb)
{
    if (!effectOn)
        return "-";
    const float shown = std::isfinite (boostDb) ? std::max (boostDb, 0.0f) : 0.0f;
    return "+" + juce::String (shown, 1) + " dB";
}

juce::String learnProgressText (float fraction)
{
    const float clamped = std::isfinite (fraction) ? juce::jlimit (0.0f, 1.0f, fraction) : 0.0f;
    return juce::String ((int)std::nearbyint (clamped * 100.0f)) + "%";
}

juce::String intervalText (double value, const juce::String& unitSuffix)
{
    // Rounding comes before the sign is chosen, so 0.4 reads "0" and not "+0".
    const auto n = (int)std::nearbyint (value);
    return (n > 0 ? "+" : "") + juce::String (n) + unitSuffix;
}

int parseInterval (const juce::String& text)
{
    // The decimal point is kept as well, so that "4.6" reads 5 rather than 46.
    const auto kept = text.retainCharacters ("+-0123456789.");
    int i = 0;
    bool negative = false;
    if (i < kept.length() && (kept[i] == '+' || kept[i] == '-'))
        negative = kept[i++] == '-';
    double value = 0.0;
    // The cap at 1.0e6 keeps a long run of digits inside the range of int for the cast at the end.
    for (; i < kept.length() && juce::CharacterFunctions::isDigit (kept[i]); ++i)
        value = std::min (value * 10.0 + (kept[i] - '0'), 1.0e6);
    if (i < kept.length() && kept[i] == '.')
    {
        double place = 0.1;
        for (++i; i < kept.length() && juce::CharacterFunctions::isDigit (kept[i]); ++i, place *= 0.1)
            value += (kept[i] - '0') * place;
    }
    return (int)std::nearbyint (negative ? -value : value);
}

bool engineKeepsFormant (int engineItemId) noexcept
{
    return engineItemId == 1 || engineItemId == 4;
}
} // namespace qs::gui::voice
