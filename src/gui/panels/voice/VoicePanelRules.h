#pragma once

#include <juce_core/juce_core.h>

namespace qs::gui::voice
{
// Display values move only by more than this many dB, so that a steady reading repaints nothing.
constexpr float displayStep = 0.05f;
// A full breath-control bar, in dB of gain change.
constexpr float breathBarRangeDb = 40.0f;
// The largest recovery of the breath-control display per tick, in dB.
constexpr float breathRecoveryPerTick = 1.5f;

bool movedBeyondStep (float shown, float value) noexcept;

// The de-esser's reduction text: "-3.3 dB" from 0.05 dB on, "0 dB" below.
juce::String reductionText (float reductionDb);
// The bar's fill for a reduction against its scale, 0..1 (0 for a scale of 0 or less).
float reductionFraction (float reductionDb, float rangeDb) noexcept;

// The breath control's next shown gain change (0 or less): deeper at once, back by at most
// 1.5 dB per tick.
float nextShownGainChange (float shownDb, float valueDb) noexcept;
// "-12.3 dB" below -0.05 dB, "0 dB" otherwise.
juce::String gainChangeText (float gainChangeDb);

// The air panel's readout: "-" while the effect is off, else "+4.5 dB" (never below +0.0 dB).
juce::String airBoostText (bool effectOn, float boostDb);

// The noise-gate learn button while learning: the nearest whole percent of the clamped
// fraction (halves to even) followed by "%".
juce::String learnProgressText (float fraction);

// The harmonizer's interval sliders: "+3 st", "0 st", "-2 deg" (nearest whole value).
juce::String intervalText (double value, const juce::String& unitSuffix);
// Only "+-0123456789." are kept; a leading sign and the number up to the first other character,
// to the nearest whole value (halves to even); 0 when there is none.
int parseInterval (const juce::String& text);

// The pitch correction's "Preserve" knob is active for the engines that keep formants: item 1
// ("Peaks") and item 4 ("Smooth").
bool engineKeepsFormant (int engineItemId) noexcept;
} // namespace qs::gui::voice
