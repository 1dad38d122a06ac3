/*
 * Holds the band names and parameter suffixes and the operations that work on a whole compressor
 * band. A parameter id is effect prefix + band name + suffix, so every function here finds its
 * parameters by joining strings from these tables. Randomising and resetting write normalised
 * values through the host, and share no state beyond the tree and managers passed in.
 */
#include "gui/panels/dynamics_eq/CompressorBands.h"

#include "modulation/ModulationUndoActions.h"
#include "modulation/qsModulationManager.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"

namespace qs::gui::compressor_bands
{
const std::array<const char*, numBands> names{"Low", "Mid", "High", "Master"};
const std::array<const char*, 11> continuousSuffixes{
    "Threshold",           "Ratio",   "Attack",      "Release", "Makeup", "Knee",
    "FeedforwardBackward", "PeakRms", "ParallelMix", "Hold",    "Width"};
const std::array<const char*, 3> switchSuffixes{"AutoMakeup", "ProgramRelease", "AutoAttack"};

void shareRandomizableFlag (qsRandomizationManager& manager, const juce::String& effectPrefix,
                            const juce::String& sourceId, const juce::String& suffix)
{
    // Read once before the loop, since the source id is normally one of the four ids written
    // below.
    const bool randomizable = manager.getFlags (sourceId).randomizable;
    for (const auto* band : names)
        manager.setRandomizable (effectPrefix + band + suffix, randomizable);
}

void randomiseBand (juce::AudioProcessorValueTreeState& tree, const qsRandomizationManager* manager,
                    const juce::String& bandPrefix, float amount, juce::Random& random)
{
    const float a = juce::jlimit (0.0f, 1.0f, amount);
    const auto parameterFor = [&] (const char* suffix) -> juce::RangedAudioParameter*
    {
        const auto id = bandPrefix + suffix;
        if (manager != nullptr && !manager->getFlags (id).randomizable)
            return nullptr;
        return tree.getParameter (id);
    };
    // The cap keeps u below 1, so at amount 1 the test a > u passes for every switch; at amount 0
    // it never passes.
    const auto draw = [&random] { return juce::jmin (random.nextFloat(), 0.9999999f); };
    for (const auto* suffix : continuousSuffixes)
        if (auto* parameter = parameterFor (suffix))
        {
            const float u = draw();
            // A blend of old and random: old 0.2, u 0.8 and a 0.25 give 0.2 × 0.75 + 0.8 × 0.25 =
            // 0.35.
            parameter->setValueNotifyingHost (parameter->getValue() * (1.0f - a) + u * a);
        }
    for (const auto* suffix : switchSuffixes)
        if (auto* parameter = parameterFor (suffix))
            if (a > draw())
                parameter->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
}

void Resetter::resetParameter (const juce::String& id) const
{
    if (auto* parameter = tree.getParameter (id))
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    // Modulation stays only while a transaction is open that excludes it; with no controller or no
    // open transaction the removal goes ahead.
    if (controller != nullptr && controller->getTransactionDepth() > 0 &&
        !controller->transactionIncludesModulation())
        return;
    if (modulation == nullptr || !modulation->hasSettings (id))
        return;
    // The undo manager takes ownership of the action, hence the bare new.
    if (tree.undoManager != nullptr)
        tree.undoManager->perform (new qs::modulation::ModulationRemoveAction (modulation, id));
    else
        modulation->removeSettings (id);
}

void Resetter::initialiseBand (const juce::String& bandPrefix) const
{
    for (const auto* suffix : continuousSuffixes)
        resetParameter (bandPrefix + suffix);
    for (const auto* suffix : switchSuffixes)
        resetParameter (bandPrefix + suffix);
}

void Resetter::initialiseAllBands (const juce::String& effectPrefix) const
{
    for (const auto* band : names)
        initialiseBand (effectPrefix + band);
    // Stops before masterBand, so only Low, Mid and High are addressed.
    for (int b = 0; b < masterBand; ++b)
    {
        resetParameter (effectPrefix + names[(size_t)b] + "Output");
        resetParameter (effectPrefix + names[(size_t)b] + "Solo");
    }
}
} // namespace qs::gui::compressor_bands
