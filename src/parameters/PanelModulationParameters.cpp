/*
 * Walks the parameters already in the list and appends a rate and a depth companion for each
 * qualifying float. It must therefore run after the groups whose parameters need companions.
 */
#include "parameters/PanelModulationParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

#include <unordered_set>

namespace qs::core
{
namespace
{
// The lookup in the excluded identifiers is case-sensitive, since its second argument turns off
// ignoring case.
bool needsCompanions (const juce::String& id, const juce::StringArray& excludedIds)
{
    return !(id.endsWith ("_modRate") || id.endsWith ("_modDepth") || id.startsWith ("selectSlot") ||
             id.startsWith ("snapshotSlot") || excludedIds.contains (id, false));
}
} // namespace

void addPanelModulationParameters (ParameterList& list, const juce::StringArray& excludedIds)
{
    // Taken before anything is appended, so the loop never visits its own companions.
    const auto sourceCount = list.size();

    // Only an identifier ending in "_modRate" can be a rate companion that already exists.
    std::unordered_set<juce::String> existingRateIds;
    for (const auto& parameter : list)
        if (const auto& id = parameter->paramID; id.endsWith ("_modRate"))
            existingRateIds.insert (id);

    const auto companionAttributes =
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatTwoDecimals);

    for (size_t i = 0; i < sourceCount; ++i)
    {
        // Bools, ints and choices fail this cast and get no companions. The pointer refers to the
        // parameter itself, not its list slot, so it stays valid when the list grows.
        const auto* source = dynamic_cast<const juce::AudioParameterFloat*> (list[i].get());
        if (source == nullptr)
            continue;

        const auto id = source->getParameterID();
        if (!needsCompanions (id, excludedIds))
            continue;
        const auto rateId = id + "_modRate";
        // An existing rate companion skips the depth as well, so a second run adds no duplicates.
        if (!existingRateIds.empty() && existingRateIds.count (rateId) > 0)
            continue;

        const auto name = source->getName (64);
        // A source that cannot be automated passes that on to both companions.
        const auto attributes = companionAttributes.withAutomatable (source->isAutomatable());
        appendFloat (list, rateId, name + " Mod Rate", makeRange (0.0f, 1.0f), 1.0f, attributes);
        appendFloat (list, id + "_modDepth", name + " Mod Depth", makeRange (0.0f, 1.0f), 1.0f, attributes);
    }
}
} // namespace qs::core
