/*
 * Builds the processor's parameter layout from one table. createParameterLayout walks the rows in
 * order: a row first registers its group at the current end of a shared list, then its builder
 * appends parameters there, and finally the register moves the whole list into the layout. The
 * table order therefore sets both the group order and the position of each parameter. A builder
 * that takes a prefix can serve several rows, as the filter does for flt0 to flt4, but the
 * resulting parameter identifiers must be unique across the layout.
 */
#include "parameters/ParameterLayout.h"

#include "parameters/AdvancedLooperParameters.h"
#include "parameters/AirParameters.h"
#include "parameters/AmpAutoGainParameter.h"
#include "parameters/AmpFormulaParameters.h"
#include "parameters/AmpParameters.h"
#include "parameters/BreathParameters.h"
#include "parameters/CabParameters.h"
#include "parameters/CompressorParameters.h"
#include "parameters/DeEsserParameters.h"
#include "parameters/DelayParameters.h"
#include "parameters/DenoiseParameters.h"
#include "parameters/DoublerParameters.h"
#include "parameters/EqModeParameters.h"
#include "parameters/FilterParameters.h"
#include "parameters/FlangerParameters.h"
#include "parameters/FormantShifterParameters.h"
#include "parameters/GlobalModulationParameters.h"
#include "parameters/GlobalParameters.h"
#include "parameters/GraphicEqParameters.h"
#include "parameters/HarmonizerParameters.h"
#include "parameters/HostTriggerParameters.h"
#include "parameters/IrLoaderParameters.h"
#include "parameters/LimiterParameters.h"
#include "parameters/LooperParameters.h"
#include "parameters/MultibandCompressorParameters.h"
#include "parameters/OutputHighPassParameter.h"
#include "parameters/PanelModulationParameters.h"
#include "parameters/ParameterGroupRegister.h"
#include "parameters/ParametricEqParameters.h"
#include "parameters/PeaksShifterParameters.h"
#include "parameters/PhaserParameters.h"
#include "parameters/PitchCorrectionCaptureParameters.h"
#include "parameters/PitchCorrectionParameters.h"
#include "parameters/PitchCorrectionVoiceParameters.h"
#include "parameters/PitchDetectionParameters.h"
#include "parameters/PitchShifterParameters.h"
#include "parameters/ReverbParameters.h"
#include "parameters/SeedParameter.h"
#include "parameters/SnapshotParameters.h"
#include "parameters/TestGeneratorParameters.h"
#include "parameters/TestPlayerParameters.h"
#include "parameters/TremoloParameters.h"
#include "parameters/VocoderParameters.h"
#include "parameters/WahParameters.h"

namespace
{
using qs::core::ParameterList;

// One group of the layout. Builders are plain function pointers, so a row's lambda cannot capture
// anything; whatever it needs, such as a prefix, is written into its body.
struct GroupRow
{
    // Comes first here but second in addGroup. Both are text, so a swapped pair would still
    // compile.
    const char* displayName;
    // Names the group, not its parameters: the psPeaks row passes the prefix ps, and the
    // atuneVoice row passes atune. Changing an identifier here leaves the parameter identifiers
    // alone.
    const char* identifier;
    // Appends the group's parameters; a group without builders stays empty and is left out of the layout.
    void (*build) (ParameterList&);
};

// The rows in host order; saved host projects depend on it.
// The companions of "Modulation Rate and Depth" cover every float parameter added before that row.
const GroupRow groupRows[] = {
    {"Global", "global", [] (ParameterList& l) { qs::core::addGlobalParameters (l); }},
    {"Pre Filter", "flt0", [] (ParameterList& l) { qs::core::addFilterParameters (l, "flt0"); }},
    {"Noise Gate", "denoise", [] (ParameterList& l) { qs::core::addDenoiseParameters (l); }},
    {"Pre Compressor", "comp",
     [] (ParameterList& l)
     {
         // Both builders get the same prefix, so the suffixes they add must not overlap.
         qs::core::addCompressorParameters (l, "comp");
         qs::core::addMultibandCompressorParameters (l, "comp");
     }},
    {"Pre Flanger", "flanger", [] (ParameterList& l) { qs::core::addFlangerParameters (l, "flanger"); }},
    {"Pre Phaser", "phaser", [] (ParameterList& l) { qs::core::addPhaserParameters (l, "phaser"); }},
    {"Pre Wah", "wah", [] (ParameterList& l) { qs::core::addWahParameters (l, "wah"); }},
    {"Tremolo", "tremolo", [] (ParameterList& l) { qs::core::addTremoloParameters (l); }},
    {"Post Compressor", "comp2",
     [] (ParameterList& l)
     {
         // The same pair as for comp, in the same order; the prefix is what tells the two calls
         // apart.
         qs::core::addCompressorParameters (l, "comp2");
         qs::core::addMultibandCompressorParameters (l, "comp2");
     }},
    {"Post Flanger", "flanger2", [] (ParameterList& l) { qs::core::addFlangerParameters (l, "flanger2"); }},
    {"Post Phaser", "phaser2", [] (ParameterList& l) { qs::core::addPhaserParameters (l, "phaser2"); }},
    {"Post Wah", "wah2", [] (ParameterList& l) { qs::core::addWahParameters (l, "wah2"); }},
    {"Pitch Shifter", "ps", [] (ParameterList& l) { qs::core::addPitchShifterParameters (l, "ps"); }},
    {"Tone Filter 1", "flt1", [] (ParameterList& l) { qs::core::addFilterParameters (l, "flt1"); }},
    {"EQ 1", "eq1",
     [] (ParameterList& l)
     {
         // Three prefixes in one group: the mode uses the group's own identifier, while the
         // graphic and parametric parts have theirs, so a suffix used by both cannot clash.
         qs::core::addEqModeParameters (l, "eq1");
         qs::core::addGraphicEqParameters (l, "geq1");
         qs::core::addParametricEqParameters (l, "peq1");
     }},
    {"Amp", "amp", [] (ParameterList& l) { qs::core::addAmpParameters (l); }},
    {"Tone Filter 2", "flt2", [] (ParameterList& l) { qs::core::addFilterParameters (l, "flt2"); }},
    {"EQ 2 Parametric", "peq2", [] (ParameterList& l) { qs::core::addParametricEqParameters (l, "peq2"); }},
    {"Cab Sim", "cab", [] (ParameterList& l) { qs::core::addCabParameters (l); }},
    {"IR Loader", "ir", [] (ParameterList& l) { qs::core::addIrLoaderParameters (l); }},
    {"EQ 2", "eq2",
     [] (ParameterList& l)
     {
         // The parametric part of this EQ has its own row further up, under peq2. Moving it here
         // to mirror EQ 1 would shift the parameters of the rows between.
         qs::core::addEqModeParameters (l, "eq2");
         qs::core::addGraphicEqParameters (l, "geq2");
     }},
    {"Test Audio", "testAudio",
     [] (ParameterList& l)
     {
         // Neither builder takes a prefix. The generator writes fixed identifiers such as
         // testGenType, so a second row calling it would create duplicates.
         qs::core::addTestPlayerParameters (l);
         qs::core::addTestGeneratorParameters (l);
     }},
    {"Reverb", "reverb", [] (ParameterList& l) { qs::core::addReverbParameters (l); }},
    {"Delay", "delay", [] (ParameterList& l) { qs::core::addDelayParameters (l); }},
    {"Looper", "looper",
     [] (ParameterList& l)
     {
         // The order of the two calls is part of the host order, so the advanced parameters have
         // to stay behind the basic ones.
         qs::core::addLooperParameters (l);
         qs::core::addAdvancedLooperParameters (l);
     }},
    {"Randomization", "randomization", nullptr},
    {"Global Modulation", "globalModulation",
     [] (ParameterList& l) { qs::core::addGlobalModulationParameters (l); }},
    {"Limiter", "limiter", [] (ParameterList& l) { qs::core::addLimiterParameters (l); }},
    {"Snapshots", "snapshots", [] (ParameterList& l) { qs::core::addSnapshotParameters (l); }},
    {"Pitch Shifter Peaks", "psPeaks",
     [] (ParameterList& l) { qs::core::addPeaksShifterParameters (l, "ps"); }},
    {"Pitch Correction", "atune",
     [] (ParameterList& l) { qs::core::addPitchCorrectionParameters (l, "atune"); }},
    {"Breath Control", "breath", [] (ParameterList& l) { qs::core::addBreathParameters (l, "breath"); }},
    {"Formant Shifter", "throat",
     [] (ParameterList& l) { qs::core::addFormantShifterParameters (l, "throat"); }},
    {"Harmonizer", "harm", [] (ParameterList& l) { qs::core::addHarmonizerParameters (l, "harm"); }},
    {"De-Esser", "deess", [] (ParameterList& l) { qs::core::addDeEsserParameters (l, "deess"); }},
    {"Air", "air", [] (ParameterList& l) { qs::core::addAirParameters (l, "air"); }},
    {"Doubler", "dbl", [] (ParameterList& l) { qs::core::addDoublerParameters (l, "dbl"); }},
    {"Vocoder", "voc", [] (ParameterList& l) { qs::core::addVocoderParameters (l, "voc"); }},
    {"Input Filter", "flt3", [] (ParameterList& l) { qs::core::addFilterParameters (l, "flt3"); }},
    {"Pitch Detection", "pitchDetection",
     [] (ParameterList& l) { qs::core::addPitchDetectionParameters (l); }},
    {"Post Filter", "flt4", [] (ParameterList& l) { qs::core::addFilterParameters (l, "flt4"); }},
    {"Amp Formula", "ampFormula", [] (ParameterList& l) { qs::core::addAmpFormulaParameters (l); }},
    {"Pitch Correction Voice and Capture", "atuneVoice",
     [] (ParameterList& l)
     {
         // The prefix is that of the earlier Pitch Correction row, so these identifiers continue
         // its set, for example atuneMix and atuneCaptureFlat, although the group sits much later
         // in the order. Their suffixes must stay distinct from those in
         // addPitchCorrectionParameters.
         qs::core::addPitchCorrectionVoiceParameters (l, "atune");
         qs::core::addPitchCorrectionCaptureParameters (l, "atune");
     }},
    {"Amp Auto Gain", "ampAutoGain", [] (ParameterList& l) { qs::core::addAmpAutoGainParameter (l); }},
    {"Output High-Pass", "outputHP", [] (ParameterList& l) { qs::core::addOutputHighPassParameter (l); }},
    {"Modulation Rate and Depth", "panelModulation",
     [] (ParameterList& l) { qs::core::addPanelModulationParameters (l, {}); }},
    {"Host Triggers", "host", [] (ParameterList& l) { qs::core::addHostTriggerParameters (l); }},
    {"Seed", "seed", [] (ParameterList& l) { l.push_back (qs::core::makeSeedParameter()); }},
};
} // namespace

// Starts from an empty list at each call, so the returned layout shares no parameter object with
// an earlier one.
juce::AudioProcessorValueTreeState::ParameterLayout qs::core::createParameterLayout()
{
    // Declared ahead of the register, which keeps a reference to it and reads its size in
    // addGroup.
    ParameterList parameters;
    qs::core::ParameterGroupRegister groups (parameters);

    for (const auto& row : groupRows)
    {
        // Must come before the builder, because the register takes the list's present size as the
        // group's first index. Called afterwards, the group would start behind its own parameters,
        // and they would fall into the preceding group.
        groups.addGroup (row.identifier, row.displayName);
        // Randomization has no builder. Its group starts at the same index as Global Modulation,
        // covers nothing and does not reach the layout.
        if (row.build != nullptr)
            row.build (parameters);
    }

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Runs once the rows are done, since the last group ends at the final list size. From here on
    // the layout owns the parameters.
    groups.buildLayout (layout, parameters);
    return layout;
}
