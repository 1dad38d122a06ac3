#include "processor/QsEffectAudioProcessor.h"

#include "parameters/AdvancedLooperParameters.h"
#include "parameters/CompressorParameters.h"
#include "parameters/DelayParameters.h"
#include "parameters/DenoiseParameters.h"
#include "parameters/EqModeParameters.h"
#include "parameters/GlobalModulationParameters.h"
#include "parameters/GlobalParameters.h"
#include "parameters/GraphicEqParameters.h"
#include "parameters/HostTriggerParameters.h"
#include "parameters/IrLoaderParameters.h"
#include "parameters/LimiterParameters.h"
#include "parameters/LooperParameters.h"
#include "parameters/MultibandCompressorParameters.h"
#include "parameters/PanelModulationParameters.h"
#include "parameters/ParameterGroupRegister.h"
#include "parameters/PeaksShifterParameters.h"
#include "parameters/PitchShifterParameters.h"
#include "parameters/ReverbParameters.h"
#include "parameters/SeedParameter.h"
#include "parameters/TestGeneratorParameters.h"
#include "parameters/TestPlayerParameters.h"
#include "state/SnapshotParameters.h"

namespace
{
using qs::core::ParameterList;

struct GroupRow
{
    const char* displayName;
    const char* identifier;
    // Appends the group's parameters; a group without builders stays empty and is left out of the layout.
    void (*build) (ParameterList&);
};

// The rows in host order; saved host projects depend on it.
// The companions of "Modulation Rate and Depth" cover every float parameter added before that row.
const GroupRow groupRows[] = {
    {"Global", "global", [] (ParameterList& l) { qs::core::addGlobalParameters (l); }},
    {"Pre Filter", "flt0", nullptr},
    {"Noise Gate", "denoise", [] (ParameterList& l) { qs::core::addDenoiseParameters (l); }},
    {"Pre Compressor", "comp",
     [] (ParameterList& l)
     {
         qs::core::addCompressorParameters (l, "comp");
         qs::core::addMultibandCompressorParameters (l, "comp");
     }},
    {"Pre Flanger", "flanger", nullptr},
    {"Pre Phaser", "phaser", nullptr},
    {"Pre Wah", "wah", nullptr},
    {"Tremolo", "tremolo", nullptr},
    {"Post Compressor", "comp2",
     [] (ParameterList& l)
     {
         qs::core::addCompressorParameters (l, "comp2");
         qs::core::addMultibandCompressorParameters (l, "comp2");
     }},
    {"Post Flanger", "flanger2", nullptr},
    {"Post Phaser", "phaser2", nullptr},
    {"Post Wah", "wah2", nullptr},
    {"Pitch Shifter", "ps", [] (ParameterList& l) { qs::core::addPitchShifterParameters (l, "ps"); }},
    {"Tone Filter 1", "flt1", nullptr},
    {"EQ 1", "eq1",
     [] (ParameterList& l)
     {
         qs::core::addEqModeParameters (l, "eq1");
         qs::core::addGraphicEqParameters (l, "geq1");
         // the parametric EQ "peq1" comes third
     }},
    {"Amp", "amp", nullptr},
    {"Tone Filter 2", "flt2", nullptr},
    {"EQ 2 Parametric", "peq2", nullptr},
    {"Cab Sim", "cab", nullptr},
    {"IR Loader", "ir", [] (ParameterList& l) { qs::core::addIrLoaderParameters (l); }},
    {"EQ 2", "eq2",
     [] (ParameterList& l)
     {
         qs::core::addEqModeParameters (l, "eq2");
         qs::core::addGraphicEqParameters (l, "geq2");
     }},
    {"Test Audio", "testAudio",
     [] (ParameterList& l)
     {
         qs::core::addTestPlayerParameters (l);
         qs::core::addTestGeneratorParameters (l);
     }},
    {"Reverb", "reverb", [] (ParameterList& l) { qs::core::addReverbParameters (l); }},
    {"Delay", "delay", [] (ParameterList& l) { qs::core::addDelayParameters (l); }},
    {"Looper", "looper",
     [] (ParameterList& l)
     {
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
    {"Pitch Correction", "atune", nullptr},
    {"Breath Control", "breath", nullptr},
    {"Formant Shifter", "throat", nullptr},
    {"Harmonizer", "harm", nullptr},
    {"De-Esser", "deess", nullptr},
    {"Air", "air", nullptr},
    {"Doubler", "dbl", nullptr},
    {"Vocoder", "voc", nullptr},
    {"Input Filter", "flt3", nullptr},
    {"Pitch Detection", "pitchDetection", nullptr},
    {"Post Filter", "flt4", nullptr},
    {"Amp Formula", "ampFormula", nullptr},
    {"Pitch Correction Voice and Capture", "atuneVoice", nullptr},
    {"Amp Auto Gain", "ampAutoGain", nullptr},
    {"Output High-Pass", "outputHP", nullptr},
    {"Modulation Rate and Depth", "panelModulation",
     [] (ParameterList& l) { qs::core::addPanelModulationParameters (l, {}); }},
    {"Host Triggers", "host", [] (ParameterList& l) { qs::core::addHostTriggerParameters (l); }},
    {"Seed", "seed", [] (ParameterList& l) { l.push_back (qs::core::makeSeedParameter()); }},
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout QsEffectAudioProcessor::createParameterLayout()
{
    ParameterList parameters;
    qs::core::ParameterGroupRegister groups (parameters);

    for (const auto& row : groupRows)
    {
        groups.addGroup (row.identifier, row.displayName);
        if (row.build != nullptr)
            row.build (parameters);
    }

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    groups.buildLayout (layout, parameters);
    return layout;
}
