#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class qsRandomizationController;
class qsRandomizationManager;

namespace qs::modulation
{
class qsModulationManager;
}

namespace qs::gui::compressor_bands
{
// The four stages in box order (item id = index + 1); the first three are the split bands.
constexpr int numBands = 4;
constexpr int masterBand = 3;
extern const std::array<const char*, numBands> names;
// Band parameters that randomise continuously, then the band's switches.
extern const std::array<const char*, 11> continuousSuffixes;
extern const std::array<const char*, 3> switchSuffixes;

// Stores the "randomizable" flag of sourceId as the flag of effectPrefix + band + suffix for all
// four bands, so that a control keeps one flag whichever band it shows.
void shareRandomizableFlag (qsRandomizationManager& manager, const juce::String& effectPrefix,
                            const juce::String& sourceId, const juce::String& suffix);

// Each continuous parameter of the band moves to old × (1 − a) + u × a (normalised, u uniform in
// [0, 1)); each switch, when a > u, takes a random state. Parameters the manager marks not
// randomizable, or the tree lacks, are skipped without a draw. a is the amount limited to 0..1.
void randomiseBand (juce::AudioProcessorValueTreeState& tree, const qsRandomizationManager* manager,
                    const juce::String& bandPrefix, float amount, juce::Random& random);

// What resetting one parameter needs: the tree, and the managers whose modulation it removes.
struct Resetter
{
    juce::AudioProcessorValueTreeState& tree;
    const qsRandomizationController* controller = nullptr;
    qs::modulation::qsModulationManager* modulation = nullptr;

    // The parameter to its default; its modulation removed (undoably with the tree's undo manager)
    // unless the running batch leaves modulation alone.
    void resetParameter (const juce::String& id) const;
    // The band's eleven continuous parameters and three switches.
    void initialiseBand (const juce::String& bandPrefix) const;
    // Every band, then the split bands' "Output" and "Solo".
    void initialiseAllBands (const juce::String& effectPrefix) const;
};
} // namespace qs::gui::compressor_bands
