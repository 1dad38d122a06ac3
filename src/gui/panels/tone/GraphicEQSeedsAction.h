#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace qs::dsp
{
class GraphicEQ;
}

namespace qs::gui
{
// One undoable change of a graphic EQ's curve: the seeds before (taken at construction) and after
// (captureAfter). Perform and undo write as many values as both the list and the EQ's current band
// count allow, then call the refresh callback.
class GraphicEQSeedsAction : public juce::UndoableAction
{
public:
    GraphicEQSeedsAction (qs::dsp::GraphicEQ& eq, const juce::String& name, std::function<void()> refresh);

    void captureAfter();
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    const juce::String& getName() const noexcept { return name; }
    const std::vector<float>& getBefore() const noexcept { return before; }
    const std::vector<float>& getAfter() const noexcept { return after; }

private:
    void apply (const std::vector<float>& seeds);

    qs::dsp::GraphicEQ& eq;
    juce::String name;
    std::vector<float> before, after;
    std::function<void()> refresh;
};
} // namespace qs::gui
