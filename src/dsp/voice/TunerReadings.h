#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace qs::dsp
{
// The tuner's readings, copied by value from the processor's analysis to the tuner display.
struct TunerReading
{
    juce::String noteName; // "C" .. "B", sharps only, without octave
    int octave = 0;
    float cents = 0.0f;
    float frequency = 0.0f;
    float confidence = 0.0f;
    bool valid = false;
};

struct PolyTunerReading
{
    struct StringReading
    {
        int note = 0;
        juce::uint8 detected = 0;
        float cents = 0.0f;
    };
    std::array<StringReading, 8> strings{};
    int stringCount = 0;
    juce::uint8 anyDetected = 0;
};
} // namespace qs::dsp
