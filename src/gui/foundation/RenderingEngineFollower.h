#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
// Keeps the window of a watched component on the renderer chosen in the settings, also when the
// component moves to another window. The owner destroys it before the watched component.
class RenderingEngineFollower : public juce::ComponentMovementWatcher
{
public:
    explicit RenderingEngineFollower (juce::Component& watched);
    ~RenderingEngineFollower() override;

    void apply();
    // The framework's name of its own renderer, which every window offers.
    static constexpr const char* softwareRendererName = "Software Renderer";
    // What a choice of renderers shows for one: "Software" for the framework's own, else its name.
    static juce::String itemNameOf (const juce::String& renderer)
    {
        return renderer == softwareRendererName ? juce::String ("Software") : renderer;
    }
    // The renderer index to use among the names, or -1 to keep the current one.
    static int chooseRenderer (const juce::StringArray& renderers, bool software);

    void componentPeerChanged() override { apply(); }
    void componentMovedOrResized (bool, bool) override {}
    void componentVisibilityChanged() override {}
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    juce::Component& component;
};
} // namespace qs::gui
