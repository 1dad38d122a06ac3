#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs
{
// A thin vertical level bar in dB: an instant rise, a smoothed fall, red above 0 dB.
class qsLevelMeter : public juce::Component
{
public:
    qsLevelMeter();

    void setLevelDb (float levelDb);
    void paint (juce::Graphics& g) override;

    float getLevelDb() const noexcept { return level; }
    float getPosition() const noexcept { return position; }
    bool isClipping() const noexcept { return clipping; }
    void setBackgroundColour (juce::Colour colour) { backgroundColour = colour; }

    float minimum = -60.0f, maximum = 6.0f, release = 0.15f;

private:
    float level = -60.0f;
    float position = 0.0f;
    bool clipping = false;
    juce::Colour backgroundColour{0x00000000};
};
} // namespace qs
