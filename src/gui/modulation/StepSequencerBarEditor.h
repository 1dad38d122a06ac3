/*
 * Declares a JUCE component that holds a step array, a pencil array and a node list side by side,
 * with an integer mode next to them. The owner fills these through the setters and reads them back
 * through the getters, while the mouse overrides are the way in for user edits. What a gesture
 * needs between mouse events is kept in members such as dragKind, the anchors and heldNode. None
 * of this state is atomic or locked, so calls belong on JUCE's message thread, where mouse and
 * paint callbacks run.
 */
#pragma once

#include "modulation/ModulationSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// Declared at global scope on purpose: inside qs::gui these lines would name two different types.
// The header only uses pointers to them, so it needs no full definitions.
class qsCustomLookAndFeel;
class qsRandomizationManager;

namespace qs::gui
{
// The step sequencer's pattern graph: flat bars, sloped ramps, a freehand pencil curve or a node
// curve, drawn and edited with the mouse. It keeps its own copy of the pattern; the owner copies
// it in and out and hears of every edit through onChange.
class StepSequencerBarEditor : public juce::Component
{
public:
    // Unscoped, so its values convert to int without a cast; setMode, getMode and the mode member
    // all use plain int.
    enum Mode
    {
        Bar = 0,
        Ramp = 1,
        Pencil = 2,
        Nodes = 3
    };

    enum class DragKind
    {
        none,
        paintSteps,
        rampStart,
        rampEnd,
        curve,
        pencil,
        paintPieces,
        pieceStart,
        pieceEnd,
        moveNode,
        bendSegment
    };

    StepSequencerBarEditor();
    ~StepSequencerBarEditor() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    void setMode (int newMode);
    int getMode() const noexcept { return mode; }
    void setNumSteps (int steps);
    int getNumSteps() const noexcept { return numSteps; }
    void setPencilGrid (int divisions);
    int getPencilGrid() const noexcept { return pencilGrid; }
    void setBrush (int newBrush);
    int getBrush() const noexcept { return brush; }
    void setPolarity (int newPolarity);
    // Only the value 1 counts as bipolar; any other polarity reads as false. The member starts at
    // 1, so the default is bipolar.
    bool isBipolar() const noexcept { return polarity == 1; }
    void setSmoothing (float amount);
    void setQuantize (bool enabled, int scale, int range);
    void setColours (juce::Colour background, juce::Colour line, juce::Colour fill,
                     juce::Colour smoothingLine, juce::Colour guide, juce::Colour playhead);
    void setPlayhead (float position);
    float getPlayhead() const noexcept { return playhead; }
    void setValueFormatter (std::function<juce::String (int, float)> formatter);
    // Stores the pointer and nothing else: no repaint, and no call to Component::setLookAndFeel.
    // The editor takes no ownership.
    void setCustomLookAndFeel (qsCustomLookAndFeel* lf) noexcept { customLookAndFeel = lf; }
    void setRandomization (qsRandomizationManager* manager, const juce::String& identifier);

    qs::modulation::ModulationStep getStep (int index) const;
    void setStep (int index, const qs::modulation::ModulationStep& step);

    float getPencilValue (int index) const;
    void setPencilValue (int index, float value);
    void smoothPencil (int passes);

    // The array is taken by reference with its size in the type, so a pointer or a shorter array
    // will not compile. Callers pass the full maxCurveNodes array and give the number in use as
    // count.
    void setNodes (const qs::modulation::CurveNode (&newNodes)[qs::modulation::maxCurveNodes], int count,
                   bool linkEnds);
    void setLinkEnds (bool link);
    // Sets the flag only: nodes already placed stay where they are and onChange is not called.
    void setSnapNodes (bool snap) noexcept { snapNodes = snap; }
    const qs::modulation::CurveNode& getNode (int index) const
    {
        // Clamps to the slots 0..31, not to nodeCount: -1 gives slot 0 and 40 gives slot 31. With
        // two nodes, index 5 still returns slot 5, so callers check getNodeCount first. The
        // reference points into the editor's own array, so copy the node if it must survive later
        // edits.
        return nodes[(size_t)juce::jlimit (0, 31, index)];
    }
    int getNodeCount() const noexcept { return nodeCount; }
    bool getLinkEnds() const noexcept { return linkEnds; }

    // The plot rectangle all drawing and hit-testing use.
    juce::Rectangle<float> getPlotArea() const;
    // A level with note snapping applied (unchanged while snapping is off).
    float snapValue (float v) const;
    // The level of a step at u (0..1) across it, in Bar or Ramp mode.
    float valueAt (int step, float u) const;
    // The split menu's items: (result id, text, ticked), after its "Step n" header.
    struct MenuItem
    {
        int id;
        juce::String text;
        bool ticked;
    };
    std::vector<MenuItem> splitMenuItems (int step) const;
    DragKind getDragKind() const noexcept { return dragKind; }
    int getHeldNode() const noexcept { return heldNode; }
    int hitTestNode (juce::Point<float> position) const;

    // An empty std::function throws std::bad_function_call when called, so these three callbacks
    // need a test before each call.
    std::function<void()> onChange;
    std::function<void()> onRandomisePattern;
    std::function<void (int, int)> onSplitStep;

private:
    float mouseValue (float y) const;
    int stepAt (float x) const;
    // Where a step lies across the plot, and how far into it (0..0.99999) an x is.
    struct StepSpan
    {
        float left = 0.0f, width = 0.0f;
        float fractionAt (float x) const
        {
            // With left 100 and width 50, x 125 gives 0.5 and x 150 gives 0.99999 instead of 1.
            // Staying below 1 means that scaling by a small piece count and truncating cannot run
            // past the last piece: 0.99999 * 4 truncates to 3. A zero width returns 0 and avoids
            // the division.
            return width > 0.0f ? juce::jlimit (0.0f, 0.99999f, (x - left) / width) : 0.0f;
        }
    };
    StepSpan stepSpan (int step) const;
    float levelToY (float v) const;
    float nodeHitRadius() const;
    float lineScale() const;
    void applyStepDrag (const juce::MouseEvent& e, bool begin);
    void showSplitMenu (int step, juce::Point<int> screenPosition);
    bool stampBrush (float x, float v);
    void pencilDown (const juce::MouseEvent& e);
    void pencilDrag (const juce::MouseEvent& e);
    int pencilCell (float x) const;
    int segmentAt (float x) const;
    void nodesDown (const juce::MouseEvent& e);
    void dragNode (const juce::MouseEvent& e);
    void bendSegment (const juce::MouseEvent& e);
    void addOrRemoveNode (const juce::MouseEvent& e);
    float snapToStepLines (float u, const juce::MouseEvent& e) const;
    bool insidePlot (juce::Point<float> p, float grow) const;
    void changed();

    void drawBars (juce::Graphics& g, juce::Rectangle<float> plot, float zeroY);
    void drawPencil (juce::Graphics& g, juce::Rectangle<float> plot, float zeroY);
    void drawNodes (juce::Graphics& g, juce::Rectangle<float> plot, float zeroY);
    void drawSmoothingPreview (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawValueLabels (juce::Graphics& g, juce::Rectangle<float> plot);
    float previewSample (int j, int perStep, int total) const;

    // The qualified name is the constant capacity; plain numSteps inside this class means the
    // member below, which can change at run time and cannot size an array.
    std::array<qs::modulation::ModulationStep, qs::modulation::numSteps> steps{};
    std::array<float, qs::modulation::numPencilPoints> pencil{};
    qs::modulation::CurveNode nodes[qs::modulation::maxCurveNodes];
    int nodeCount = 2;
    bool linkEnds = true;
    bool snapNodes = false;

    int mode = Bar;
    int numSteps = 8;
    int pencilGrid = 8;
    int brush = 0;
    int polarity = 1;
    float smoothing = 0.0f;
    float playhead = -1.0f;
    bool quantizeEnabled = false;
    int quantizeScale = 0;
    int quantizeRange = 12;
    std::function<juce::String (int, float)> valueFormatter;
    // Starts false to match the empty valueFormatter; code that changes one has to keep the other
    // in step.
    bool hasFormatter = false;
    // Both raw pointers are non-owning and may be null, so test them before use. The objects must
    // outlive their use here or be replaced with nullptr first.
    qsCustomLookAndFeel* customLookAndFeel = nullptr;
    qsRandomizationManager* randomization = nullptr;
    juce::String randomizeId;

    // The cast picks withAlpha's 0..255 overload; the other one takes a float from 0 to 1, and a
    // bare int literal would be ambiguous. 0x40 is 64 of 255, about 25% opaque.
    juce::Colour backgroundColour{juce::Colours::black.withAlpha ((juce::uint8)0x40)};
    // The value is ARGB with alpha first, so this is fully opaque cyan. The fill below uses the
    // same cyan at 0x47, 71 of 255 or about 28%.
    juce::Colour lineColour{0xFF00FFFF};
    juce::Colour fillColour{juce::Colour (0xFF00FFFF).withAlpha ((juce::uint8)0x47)};
    juce::Colour smoothingColour{juce::Colours::white.withAlpha ((juce::uint8)0xD9)};
    juce::Colour guideColour{juce::Colours::white.withAlpha ((juce::uint8)0x59)};
    juce::Colour playheadColour{juce::Colours::yellow.withAlpha ((juce::uint8)0x99)};

    DragKind dragKind = DragKind::none;
    // The -1 here, in heldNode and in lastPencilCell is not a valid index, so check for it before
    // using any of them to index an array.
    int anchorStep = -1;
    float anchorValue = 0.5f;
    int pieceIndex = 0;
    int heldNode = -1;
    float pressCurve = 0.0f;
    float pressY = 0.0f;
    int lastPencilCell = -1;
    float lastPencilValue = 0.5f;
    bool pencilCursorMade = false;
    juce::MouseCursor pencilCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencerBarEditor)
};
} // namespace qs::gui
