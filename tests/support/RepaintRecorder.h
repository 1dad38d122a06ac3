#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qs::test
{
// Put on a component in place of a cached image: records every repaint that reaches it (its own
// and its children's, in its coordinates) and counts how often it is drawn, drawing it as usual.
// The component owns it; keep the pointer that attach returns while the component lives.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& c) : owner (c) {}

    static RepaintRecorder& attach (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder (component);
        component.setCachedComponentImage (recorder);
        return *recorder;
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        owner.paintEntireComponent (g, false);
    }
    bool invalidateAll() override
    {
        areas.push_back (owner.getLocalBounds());
        ++wholeRepaints;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    void clear()
    {
        areas.clear();
        paints = 0;
        wholeRepaints = 0;
    }

    juce::Component& owner;
    std::vector<juce::Rectangle<int>> areas;
    int paints = 0, wholeRepaints = 0;
};

// A software context that counts the transparency layers opened on it.
class LayerCountingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit LayerCountingContext (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image)
    {
    }
    void beginTransparencyLayer (float opacity) override
    {
        ++layers;
        juce::LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
    }
    int layers = 0;
};
} // namespace qs::test
