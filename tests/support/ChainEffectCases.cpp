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
        { "BreathControl", "breathControl", { { "breathMode", 1.0f }, { "breathReduction", -12.0f } },
          { E::quietensBreath, 0.3f, 9.0, 15.0 } },
        { "PitchCorrectionDryDelay", "pitchCorrection", { { "atuneMix", 0.0f } }, { E::delays, 0.5f, 480.0 } },
        { "PitchCorrectionPsolaDryDelay", "pitchCorrection", { { "atuneEngine", 1.0f }, { "atuneMix", 0.0f } },
          { E::delays, 0.5f, 1920.0 } },
        { "VocoderRobotDryDelay", "vocoder", { { "vocMode", 2.0f }, { "vocMix", 0.0f }, { "pitchRange", 2.0f } },
          { E::delays, 0.5f, 960.0 } },
        { "Vocoder", "vocoder", { { "vocCarrier", 2.0f } }, { E::changes, 0.5f, -6.0, 20.0 } },
        { "DeEsserLookAhead", "deEsser", { { "deessLookahead", 10.0f }, { "deessMix", 0.0f }, { "deessReduction", 1.0f } },
          { E::delays, 0.5f, 480.0 } },
        { "DeEsser", "deEsser",
          { { "deessMode", 1.0f }, { "deessThreshold", -30.0f }, { "deessRange", 12.0f }, { "deessReduction", 1.0f } },
          { E::reduces, 0.5f, 10.0, 14.0, 7000.0 } },
        { "Air", "air", { { "airAirGain", 12.0f }, { "airAirFreq", 4000.0f }, { "airDynamics", 0.0f }, { "airHarmonics", -60.0f } },
          { E::liftsHighs, 0.5f, 9.0 } },
        { "Doubler", "doubler", { { "dblVoices", 4.0f } }, { E::changes, 0.5f, 0.0, 20.0 } },
        { "Limiter", "limiter", { { "limiterThreshold", -12.0f } }, { E::reduces, 0.9f, 6.0, 20.0 } },
    };
    return cases;
}
} // namespace qs::test
