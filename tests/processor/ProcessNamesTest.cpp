/*
 * Pins the exact spelling of names used as keys and tags, written here as separate literals so
 * that a changed constant fails the test.
 */
#include <gtest/gtest.h>

#include "processor/ProcessNames.h"

TEST (ProcessNames, AreSpelledAsTheFilesUseThem)
{
    using namespace qs::core::names;
    // Spelling is compared by case and underscore: graphicEq1SeedsKey, for example, must read
    // "_graphicEQ1Seeds". Some constants share one text on purpose of the table, such as
    // comparisonSlotsState and comparisonSlotsSnapshot, so changing one of such a pair breaks
    // their match.
    const std::pair<juce::String, const char*> expected[] = {
        {param.toString(), "Param"},
        {effectSettings.toString(), "QsEffectSettings"},
        {comparisonSlotsState, "ComparisonSlots"},
        {comparisonSlotsSnapshot, "ComparisonSlots"},
        {slotModulation, "SlotModulation"},
        {soundState.toString(), "SoundState"},
        {compressorBandNames[3], "Master"},
        {mathFormula.toString(), "MathFormula"},
        {presetSelect, "presetSelect"},
        {tunerCustomStrings.toString(), "tunerCustomStrings"},
        {irFilePattern, "*.wav;*.aiff;*.aif"},
        {seeds1.toString(), "seeds_1"},
        {graphicEq1SeedsKey.toString(), "_graphicEQ1Seeds"},
        {chainOrderPostKey.toString(), "_chainOrderPost"},
        {irFileIngredient.toString(), "IRFile"},
        {irFileIngredientElement.toString(), "IRFile"},
        {irFileKey.toString(), "_irFile"},
        {chainOrder.toString(), "ChainOrder"},
        {tooltipsEnabled.toString(), "tooltipsEnabled"},
    };
    for (const auto& [actual, text] : expected)
        EXPECT_EQ (actual, juce::String (text));
    EXPECT_EQ (irFileIngredient, juce::Identifier ("IRFile")); // pooled: same identity
}
