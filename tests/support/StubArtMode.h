#pragma once

#include "gui/art/ArtMode.h"

namespace qs::test
{
// A test's own art mode: known by the names given, with no parameters of its own; a test adds the
// render and whatever else it looks at.
class StubArtMode : public qs::gui::ArtMode
{
public:
    StubArtMode (juce::String modeId, juce::String name)
        : id (std::move (modeId)), displayName (std::move (name))
    {
    }

    int getIndex() const override { return 0; }
    juce::String getId() const override { return id; }
    juce::String getDisplayName() const override { return displayName; }
    juce::String getParameterPrefix() const override { return id; }
    void describeParameters (qs::gui::ArtSettings&, qs::gui::ArtParameterList&) override {}

private:
    juce::String id, displayName;
};
} // namespace qs::test
