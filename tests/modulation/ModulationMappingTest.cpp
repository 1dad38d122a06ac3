#include <gtest/gtest.h>

#include "modulation/ModulationMapping.h"

using qs::modulation::applySemitoneMapping;
using qs::modulation::ModulationMapping;

TEST (ModulationMapping, MapsOffsetByModeAndLimitsToTheRange)
{
    struct Case
    {
        const char* what;
        ModulationMapping mapping;
        float value;
        float expected;
    };
    const Case cases[] = {
        {"linear adds the offset", {0.25f, 0, 0.0f, 1.0f, false, false}, 0.5f, 0.75f},
        {"linear is limited", {0.75f, 0, 0.0f, 1.0f, false, false}, 0.5f, 1.0f},
        {"tiny span leaves value unchanged", {100.0f, 0, 0.0f, 0.00005f, false, false}, 3.0f, 3.0f},
        {"log: one sixth span is one octave", {1000.0f, 1, 20.0f, 6020.0f, false, false}, 520.0f, 1020.0f},
        {"prop vanishes at range start", {0.5f, 2, 0.0f, 1.0f, false, false}, 0.0f, 0.0f},
        {"prop grows with the value", {0.5f, 2, 0.0f, 1.0f, false, false}, 0.5f, 0.75f},
        {"semitone units: span is 72 semitones", {48.0f, 0, -24.0f, 24.0f, true, true}, -24.0f, 24.0f},
        {"semitone units before clamp", {1.0f, 0, -100.0f, 100.0f, true, true}, 0.0f, 0.36f},
        {"twelve semitones double a frequency",
         {1000.0f / 6.0f, 0, 0.0f, 1000.0f, true, false},
         100.0f,
         200.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (applySemitoneMapping (c.value, c.mapping), c.expected, 1e-3f) << c.what;
}

TEST (ModulationMapping, SemitonePathIsLimitedTo1440Semitones)
{
    const ModulationMapping mapping{25.0f * 2000.0f, 0, -1000.0f, 1000.0f, true, true};
    EXPECT_NEAR (applySemitoneMapping (0.0f, mapping), 1000.0f, 1e-3f);
    const ModulationMapping wide{25.0f * 4000.0f, 0, -2000.0f, 2000.0f, true, true};
    EXPECT_NEAR (applySemitoneMapping (0.0f, wide), 1440.0f, 1e-3f);
}
