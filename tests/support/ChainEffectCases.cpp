// What each effect of the chain must do to a test signal in the generic effect checks.
#include "support/EffectTestRegistry.h"

namespace qs::test
{
const std::vector<ChainEffectCase>& chainEffectCases()
{
    using E = Expectation;
    static const std::vector<ChainEffectCase> cases = {
        { "InputFilter", "inputFilter", { { "flt3HPFFreq", 2000.0f } }, { E::cutsLows } },
        { "NoiseGate", "noiseGate", {}, { E::reduces, 0.0002f, 12.0, 400.0 } }, // far below its floors
        { "PreFilter", "preFilter", { { "flt0LPFFreq", 1000.0f } }, { E::cutsHighs } },
        { "CompressorSingleBand", "preCompressor",
          { { "compThreshold", -30.0f }, { "compRatio", 8.0f }, { "compMasterThreshold", -30.0f }, { "compMasterRatio", 8.0f } },
          { E::reduces, 0.9f, 6.0, 40.0 } },
        { "ToneFilter1", "toneFilter1", { { "flt1LPFFreq", 1000.0f } }, { E::cutsHighs } },
        { "ToneFilter2", "toneFilter2", { { "flt2HPFFreq", 2000.0f } }, { E::cutsLows } },
        { "CompressorThreeBand", "postCompressor",
          { { "comp2Mode", 1.0f }, { "comp2LowThreshold", -30.0f }, { "comp2MidThreshold", -30.0f },
            { "comp2HighThreshold", -30.0f }, { "comp2LowRatio", 8.0f }, { "comp2MidRatio", 8.0f },
            { "comp2HighRatio", 8.0f }, { "comp2MasterThreshold", -30.0f }, { "comp2MasterRatio", 8.0f } },
          { E::reduces, 0.9f, 6.0, 40.0 } },
        { "PostFilter", "postFilter", { { "flt4LPFFreq", 1000.0f } }, { E::cutsHighs } },
        { "PreFlanger", "preFlanger",
          { { "flangerMinDelay", 5.0f }, { "flangerMaxDelay", 5.0f }, { "flangerMix", 1.0f }, { "flangerFeedback", 0.0f } },
          { E::delays, 0.5f, 0.0, 0.0, 240 } },
        { "PostFlangerBarberpole", "postFlanger",
          { { "flanger2Mode", 1.0f }, { "flanger2RateLinked", 0.0f }, { "flanger2Feedback", 0.95f } },
          { E::changes } },
        { "PrePhaser", "prePhaser", { { "phaserFeedback", 0.95f }, { "phaserStages", 12.0f } }, { E::changes } },
        { "PostPhaserBarberpole", "postPhaser",
          { { "phaser2Mode", 2.0f }, { "phaser2RateLinked", 0.0f }, { "phaser2Feedback", -0.9f } },
          { E::changes } },
        { "PreWah", "preWah", { { "wahPosition", 0.0f }, { "wahMinFreq", 150.0f }, { "wahQ", 1.0f } }, { E::cutsHighs } },
        { "PostWah", "postWah", { { "wah2Position", 1.0f }, { "wah2MaxFreq", 9000.0f }, { "wah2Q", 1.0f } }, { E::cutsLows } },
        // A full-depth square halves the signal's energy.
        { "Tremolo", "tremolo", { { "tremoloDepth", 1.0f }, { "tremoloWaveform", 2.0f } }, { E::reduces, 0.5f, 2.0, 4.5 } },
        { "Reverb", "reverb", { { "reverbMix", 0.5f }, { "reverbHPFFreq", 200.0f } }, { E::changes } },
        { "Delay", "delay",
          { { "delayLeftTime", 10.0f }, { "delayRightTime", 10.0f }, { "delayFeedback", 0.0f }, { "delayMix", 1.0f } },
          { E::delays, 0.5f, 0.0, 0.0, 480 } },
        { "DelayWithFeedback", "delay",
          { { "delayLeftTime", 30.0f }, { "delayRightTime", 45.0f }, { "delayFeedback", 0.9f } },
          { E::changes } },
        { "Limiter", "limiter", { { "limiterThreshold", -12.0f } }, { E::reduces, 0.9f, 6.0, 20.0 } },
    };
    return cases;
}
} // namespace qs::test
