#pragma once

#include "gui/art/FlowField.h"

#include <vector>

// After the library headers: they say whether this is a glibc build.
#include "gui/art/ArtVectorForm.h"

namespace qs::gui
{
// One end of a traced line, stepped along the field a step at a time.
struct FlowWalker
{
    juce::Point<float> p;
    std::vector<juce::Point<float>>* out = nullptr;
    FlowNoiseCells* cells = nullptr;
    int stepsLeft = 0, octaves = 1;
    float stepLength = 0;
    bool backward = false, wasInside = false;

    // Takes one step; false once the walker is done.
    bool step (const FlowAngleField& field, const juce::Rectangle<float>& bounds, bool unsnapped)
    {
        if (stepsLeft <= 0)
            return false;
        --stepsLeft;
        float a = field.angleAt (p.x, p.y, octaves, unsnapped, cells);
        if (backward)
            a += juce::MathConstants<float>::pi;
        p.x += fastSin (a + juce::MathConstants<float>::halfPi) * stepLength;
        p.y += fastSin (a) * stepLength;
        out->push_back (p);
        if (isInside (bounds, p))
            wasInside = true;
        else if (wasInside)
            stepsLeft = 0;
        return stepsLeft > 0;
    }

    void begin (const juce::Rectangle<float>& bounds)
    {
        out->reserve ((size_t)stepsLeft + 2);
        out->push_back (p);
        wasInside = isInside (bounds, p);
    }

    static bool isInside (const juce::Rectangle<float>& bounds, juce::Point<float> q) noexcept
    {
        return q.x >= bounds.getX() && q.x <= bounds.getRight() && q.y >= bounds.getY() &&
               q.y <= bounds.getBottom();
    }
};

// Steps every walker on the hashed noise (octaves 1 to FlowAngleField::mostOctaves) in lanes of
// eight, each lane as FlowWalker::step works it out, bit for bit; only where artVectorFormRuns().
void walkHashedInLanesOfEight (const FlowAngleField& field, const juce::Rectangle<float>& bounds,
                               FlowWalker* walkers, int count, bool unsnapped);
} // namespace qs::gui
