#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class qsCustomLookAndFeel;
class qsRandomizationController;

// A press turns its position into an amount from 0 (left end) to 1 (right end) for the owner; the
// chosen amount shows as a bar while the button is held, a guide line marks the pointer's amount.
class qsGradientButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit qsGradientButton (const juce::String& text);
    ~qsGradientButton() override;

    void setOnClick (std::function<void (float)> callback) { onAmount = std::move (callback); }
    // The amount of a press at the integer x position on a button of width w (w > 0).
    static float amountAt (int x, int width) { return juce::jlimit (0.0f, 1.0f, (float)x / (float)width); }

    void mouseMove (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override { repaint(); }
    void paint (juce::Graphics&) override;

    qsCustomLookAndFeel* lookAndFeel = nullptr;
    juce::String text;
    juce::Colour bodyColour{0xFF424242}, textColour{0xFFFFFFFF}, fillColour{0xFFFF7F00};
    float lastAmount = 0.0f;

private:
    std::function<void (float)> onAmount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsGradientButton)
};

// A text button that randomises its groups fully when clicked; right-clicks do nothing.
class qsRandomizationButton : public juce::TextButton
{
public:
    explicit qsRandomizationButton (const juce::String& name);
    ~qsRandomizationButton() override;

    void perform();
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::StringArray groups;
    qsRandomizationController* controller = nullptr;

private:
    bool rightClickInProgress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsRandomizationButton)
};
