// What each panel of the panel table may do that the generic panel checks count as faults
// elsewhere: its size, the controls it lets overlap, the saved identifiers it does not show.
#include "support/PanelCases.h"

namespace qs::test
{
const std::vector<PanelCase>& panelCases()
{
    static const std::vector<PanelCase> cases = {};
    return cases;
}

const PanelCase* findPanelCase (const juce::String& row)
{
    for (const auto& c : panelCases())
        if (row == c.row)
            return &c;
    return nullptr;
}
} // namespace qs::test
