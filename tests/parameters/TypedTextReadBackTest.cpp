#include "parameters/ParameterHost.h"

#include <gtest/gtest.h>

using namespace qs::test;

// A host that shows a parameter's text and lets the user type it back must land on the value shown,
// up to the precision of the text.
TEST (ParameterTexts, EveryParameterReadsBackTheTextItShows)
{
    for (auto* parameter : sharedParameterHost().getParameters())
    {
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
        const auto& range = ranged.getNormalisableRange();

        for (const auto position : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f})
        {
            const auto value = ranged.convertFrom0to1 (position);
            const auto shown = ranged.getText (ranged.convertTo0to1 (value), 1024);
            const auto readBack = ranged.convertFrom0to1 (ranged.getValueForText (shown));
            // Texts round (to whole milliseconds, hundredths of a kHz, ...); a stepped range may then snap
            // once more.
            const auto tolerance =
                0.005f * (range.end - range.start) + 0.01f * std::abs (value) + range.interval;

            // A text rounded to whole units (12 c at 12.5) reads back as the value it names.
            const auto shownAgain = ranged.getText (ranged.convertTo0to1 (readBack), 1024);
            if (shownAgain == shown)
                continue;

            EXPECT_NEAR (readBack, value, tolerance) << ranged.paramID << " shows \"" << shown << "\" at "
                                                     << value << " but reads it back as " << readBack;
        }
    }
}
