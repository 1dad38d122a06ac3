#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace qs::gui
{
// The noise-field block at the head of the Ridgelines, Halftone and Lattice settings.
struct ArtFieldSettings
{
    float noiseScale = 0.003f;
    int octaves = 3;
    float widthMin = 0.6f, widthMax = 1.6f;
    float opacityMin = 0.25f, opacityMax = 0.9f;
    float morphSpeed = 0.3f, moveSpeed = 0.0f, rotateSpeed = 0.0f;
    float audioAmount = 0.5f, audioMorph = 0.3f, audioMove = 0.2f, audioRotate = 0.2f;
    float audioBreathing = 0.4f, audioPulse = 0.4f, audioThickness = 0.4f;
};

// A mode's audio-motion block, applied by the art worker to the whole frame.
struct ArtMotion
{
    float amount = 0.5f, scale = 0.0f, rotate = 0.0f, move = 0.0f, pulse = 0.0f, thickness = 0.0f;
};

// One tunable value, bound to exactly one field of the live art settings.
struct ArtParameter
{
    juce::String id, name, section, description;
    int page = 0;
    double min = 0.0, max = 1.0, step = 0.01;
    float* floatTarget = nullptr;
    int* intTarget = nullptr;
    bool* boolTarget = nullptr;
    juce::StringArray choices;

    double getValue() const noexcept;
    // Clamped to the range; integers round half to even; switches turn on at 0.5.
    void setValue (double value) noexcept;

    ArtParameter& bind (float& target)
    {
        floatTarget = &target;
        return *this;
    }
    ArtParameter& bind (int& target)
    {
        intTarget = &target;
        return *this;
    }
    ArtParameter& bind (bool& target)
    {
        boolTarget = &target;
        return *this;
    }
    ArtParameter& range (double newMin, double newMax, double newStep)
    {
        min = newMin;
        max = newMax;
        step = newStep;
        return *this;
    }
};

class ArtParameterList
{
public:
    explicit ArtParameterList (juce::String idPrefix = {}) : prefix (std::move (idPrefix)) {}

    ArtParameter& add (int page, const char* section, const juce::String& name, const juce::String& id);

    void addFieldShape (ArtFieldSettings& field);
    void addFieldAnimation (ArtFieldSettings& field);
    void addAudioReactivity (ArtFieldSettings& field);
    void addAudioMotion (ArtMotion& motion, bool withPulse, const juce::String& idPrefix);

    const juce::String& getPrefix() const noexcept { return prefix; }
    std::vector<ArtParameter>& entries() noexcept { return list; }
    const std::vector<ArtParameter>& entries() const noexcept { return list; }
    ArtParameter* find (const juce::String& id);

private:
    juce::String prefix;
    std::vector<ArtParameter> list;
};
} // namespace qs::gui
