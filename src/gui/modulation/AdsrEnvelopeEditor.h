/*
 * Holds the editor's links to its owner and the state of the current gesture. The owner attaches
 * the record, the look and feel and the randomization manager as raw pointers, which the editor
 * does not own and which must stay valid while set. Any of them may be null: without a record
 * nothing is drawn or edited, and without the others the scale is 1 or the mark is left out.
 */
#pragma once

#include "modulation/ModulationSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class qsCustomLookAndFeel;
class qsRandomizationManager;

namespace qs::gui
{
// The keyed envelope's graph: the bends of a DAHDSR shape, a freehand curve of 128 levels, or six
// segments between seven levels, with a loop bar under the last two. It edits the record it is
// given in place and calls onChange after every edit.
class AdsrEnvelopeEditor : public juce::Component
{
public:
    // What a press took hold of. Keeping it through the drag stops the edit from jumping to a
    // neighbour as the mouse moves.
    enum DragTarget
    {
        none = 0,
        attackBend = 1,
        decayBend = 2,
        releaseBend = 3,
        msegLevel = 4,
        msegEndLevel = 5,
        msegBend = 6,
        pixelCurve = 7,
        loopStart = 8,
        loopEnd = 9
    };

    AdsrEnvelopeEditor();
    ~AdsrEnvelopeEditor() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;

    void setColours (juce::Colour background, juce::Colour line, juce::Colour area, juce::Colour node,
                     juce::Colour smoothingLine);
    void setCustomLookAndFeel (qsCustomLookAndFeel* lf) noexcept { customLookAndFeel = lf; }
    void setRandomization (qsRandomizationManager* manager) noexcept { randomization = manager; }

    juce::Rectangle<float> plotArea() const;
    juce::Rectangle<float> loopBarArea() const;
    float columnCentreX (int column) const;
    bool usesLoopBar() const;
    int getMode() const;
    bool isShapeRandomizable() const;
    void paintRandomizableMark (juce::Graphics& g);

    int getDragTarget() const noexcept { return dragTarget; }
    int getDragIndex() const noexcept { return dragIndex; }

    std::function<void()> onChange;
    std::function<void (const juce::MouseEvent&)> onAltRightClick;
    // The record edited in place. Assigning it does not repaint, so the owner has to do that after
    // changing it.
    qs::modulation::ModulationSettings* settings = nullptr;
    juce::String randomiseId;

private:
    float uiScale() const;
    float columnX (int i) const;
    float levelToY (float level) const;
    float mouseLevel (float y) const;
    void applyDrag (const juce::MouseEvent& e);
    void pixelStep (const juce::MouseEvent& e);
    void dahdsrStep (const juce::MouseEvent& e);
    void msegStep (const juce::MouseEvent& e);
    float msegEnd (int segment) const;
    void edited();

    void drawDahdsr (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawPixel (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawMseg (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawColumnLines (juce::Graphics& g, juce::Rectangle<float> plot);

    // Stays set after the button is released, until the next press, because there is no mouseUp()
    // to clear it.
    int dragTarget = none;
    // A node or segment number that has meaning just for the three mseg targets; others leave the
    // old value in place.
    int dragIndex = -1;
    // The end of the last freehand step, from which pixelStep() draws its line; -1 marks a new
    // stroke.
    int lastPixelIndex = -1;
    float lastPixelValue = 0.0f;
    qsCustomLookAndFeel* customLookAndFeel = nullptr;
    qsRandomizationManager* randomization = nullptr;
    juce::MouseCursor pencilCursor;
    bool cursorCreated = false;

    juce::Colour backgroundColour{juce::Colours::black.withAlpha ((juce::uint8)0x40)};
    juce::Colour lineColour{0xFF00FFFF};
    juce::Colour areaColour{juce::Colour (0xFF00FFFF).withAlpha ((juce::uint8)0x47)};
    juce::Colour nodeColour{juce::Colours::white.withAlpha ((juce::uint8)0xE6)};
    juce::Colour smoothingColour{0xFF90EE90};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrEnvelopeEditor)
};
} // namespace qs::gui
