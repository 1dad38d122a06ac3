// What each effect of the chain must do to a test signal in the generic effect checks.
#include "support/EffectTestRegistry.h"
#include "support/WavFiles.h"

namespace qs::test
{
namespace
{
// Graphic EQ seeds (no parameters): -1 on the bands from the first at or above `fromHz`.
EffectSetup graphicCurveFrom (float fromHz)
{
    // The curve is built only when the returned function runs, long after this call has ended, so
    // fromHz is captured by value. ChainPlaceHarness runs it at the end of its constructor, once
    // the effect is bound and its parameters are set.
    return [fromHz] (qs::dsp::EffectBase& effect)
    {
        // The cast is unchecked, so this setup may only be given to cases whose place holds a
        // GraphicEQ; with another effect the calls below would be undefined behaviour.
        auto& eq = static_cast<qs::dsp::GraphicEQ&> (effect);
        // One seed per band, sized from the effect itself; bands below fromHz keep this 0.
        std::vector<float> seeds ((size_t)eq.getBandCount(), 0.0f);
        // The comparison includes the edge: with 3000 a band at exactly 3000 Hz is seeded with -1
        // and one at 2999 Hz stays at 0, which gives GraphicEQ2 its loss of highs. With 0 all
        // bands get -1, so GraphicEQ1 can be checked as a plain drop in level of a sine.
        for (size_t i = 0; i < seeds.size(); ++i)
            if (eq.getBandFrequencies()[i] >= fromHz)
                seeds[i] = -1.0f;
        // The pointer is into a local vector and is valid only for the duration of this call.
        eq.copyBandSeedsFrom (seeds.data(), (int)seeds.size());
    };
}

// A single-sample impulse response, written into the test process's own home folder.
void loadUnitImpulse (qs::dsp::EffectBase& effect)
{
    // The name is fixed, so each harness built for the IRLoader case writes to the same path.
    const auto file =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("unit-impulse.wav");
    juce::AudioBuffer<float> impulse (1, 1);
    // A JUCE buffer created with a size does not clear its samples, but this buffer has just one,
    // and it is set here.
    impulse.setSample (0, 0, 1.0f);
    writeWav (file, impulse, 48000.0, 32);
    // The file has to be written before this call, which gets only its path. The response is one
    // sample, so convolving scales the signal without smearing it: a gain of 0.125 is 20 x log10
    // (0.125) = -18.06 dB, inside the 17.5 to 18.5 dB the case allows. The cast needs the effect
    // to be an IRLoader.
    static_cast<qs::dsp::IRLoader&> (effect).loadIrFile (file.getFullPathName());
}
} // namespace

// Each entry gives the case's name, its place in the chain, the parameter settings, the
// expectation and, where needed, a setup function. effectRegistry() looks the place up by its
// string and skips an entry whose place isn't found, so a misspelt place gives no harness. Several
// cases may share a place to cover different modes, as the pitchShifter ones do, and each is run
// on a harness of its own. Settings use full parameter identifiers and are applied in the order
// written; whatever isn't listed keeps the layout's default.
const std::vector<ChainEffectCase>& chainEffectCases()
{
    using E = Expectation;
    // Expectations are filled by position: kind, level, minDropDb, maxDropDb, frequency,
    // echoSamples, recordPress, playPress, frequencyRatio. To reach a late field the earlier ones
    // must be spelt out, and left-out ones take their defaults, so {E::cutsLows} means 3 to 60 dB.
    // For delays, minDropDb is a count of samples. Sample counts assume 48 kHz: a 10 ms delay is
    // 10 x 48 = 480 and a 5 ms one 240. Pitch ratios are 2^(semitones / 12): 7 gives 1.4983071, so
    // 440 Hz should peak near 659.3 Hz, and -5 gives 0.7491535. Changing a time or an interval
    // means changing its number here too.
    static const std::vector<ChainEffectCase> cases = {
        {"InputFilter", "inputFilter", {{"flt3HPFFreq", 2000.0f}}, {E::cutsLows}},
        {"NoiseGate", "noiseGate", {}, {E::reduces, 0.0002f, 12.0, 400.0}}, // far below its floors
        {"BreathControl",
         "breathControl",
         {{"breathMode", 1.0f}, {"breathReduction", -12.0f}},
         {E::quietensBreath, 0.3f, 9.0, 15.0}},
        {"PitchCorrectionDryDelay", "pitchCorrection", {{"atuneMix", 0.0f}}, {E::delays, 0.5f, 480.0}},
        {"PitchCorrectionPsolaDryDelay",
         "pitchCorrection",
         {{"atuneEngine", 1.0f}, {"atuneMix", 0.0f}},
         {E::delays, 0.5f, 1920.0}},
        {"VocoderRobotDryDelay",
         "vocoder",
         {{"vocMode", 2.0f}, {"vocMix", 0.0f}, {"pitchRange", 2.0f}},
         {E::delays, 0.5f, 960.0}},
        {"Vocoder", "vocoder", {{"vocCarrier", 2.0f}}, {E::changes, 0.5f, -6.0, 20.0}},
        {"DeEsserLookAhead",
         "deEsser",
         {{"deessLookahead", 10.0f}, {"deessMix", 0.0f}, {"deessReduction", 1.0f}},
         {E::delays, 0.5f, 480.0}},
        {"DeEsser",
         "deEsser",
         {{"deessMode", 1.0f}, {"deessThreshold", -30.0f}, {"deessRange", 12.0f}, {"deessReduction", 1.0f}},
         {E::reduces, 0.5f, 10.0, 14.0, 7000.0}},
        {"PreFilter", "preFilter", {{"flt0LPFFreq", 1000.0f}}, {E::cutsHighs}},
        {"CompressorSingleBand",
         "preCompressor",
         {{"compThreshold", -30.0f},
          {"compRatio", 8.0f},
          {"compMasterThreshold", -30.0f},
          {"compMasterRatio", 8.0f}},
         {E::reduces, 0.9f, 6.0, 40.0}},
        {"ParametricEQ1",
         "eq1Parametric",
         {{"peq1NumBands", 1.0f}, {"peq1Type0", 11.0f}, {"peq1Freq0", 1000.0f}, {"peq1Q0", 0.7f}},
         {E::cutsHighs}},
        {"ToneFilter1", "toneFilter1", {{"flt1LPFFreq", 1000.0f}}, {E::cutsHighs}},
        {"Saturator",
         "saturator",
         {{"ampLowSaturation", 24.0f}, {"ampMidSaturation", 24.0f}},
         {E::distorts, 0.5f, 0.0, 20.0}},
        {"ToneFilter2", "toneFilter2", {{"flt2HPFFreq", 2000.0f}}, {E::cutsLows}},
        {"ParametricEQ2",
         "eq2Parametric",
         {{"peq2NumBands", 2.0f},
          {"peq2Type0", 1.0f},
          {"peq2Freq0", 2000.0f},
          {"peq2Q0", 0.7f},
          {"peq2Type1", 2.0f},
          {"peq2Freq1", 1000.0f}},
         {E::cutsLows}},
        {"GraphicEQ2",
         "eq2Graphic",
         {{"geq2Strength", 24.0f}, {"geq2Q", 2.0f}},
         {E::cutsHighs},
         graphicCurveFrom (3000.0f)},
        {"GraphicEQ1", "eq1Graphic", {}, {E::reduces, 0.5f, 3.0, 30.0}, graphicCurveFrom (0.0f)},
        {"Cabinet",
         "cabinet",
         {{"cabLPFreq", 3000.0f}, {"cabLPCascade", 3.0f}, {"cabLowShelfGain", 0.0f}},
         {E::cutsHighs}},
        // A unit impulse, normalised by the convolution to 0.125: all wet, 18 dB down.
        {"IRLoader",
         "irLoader",
         {{"irMix", 1.0f}, {"irOutputGain", 0.0f}},
         {E::reduces, 0.5f, 17.5, 18.5},
         loadUnitImpulse},
        {"CompressorThreeBand",
         "postCompressor",
         {{"comp2Mode", 1.0f},
          {"comp2LowThreshold", -30.0f},
          {"comp2MidThreshold", -30.0f},
          {"comp2HighThreshold", -30.0f},
          {"comp2LowRatio", 8.0f},
          {"comp2MidRatio", 8.0f},
          {"comp2HighRatio", 8.0f},
          {"comp2MasterThreshold", -30.0f},
          {"comp2MasterRatio", 8.0f}},
         {E::reduces, 0.9f, 6.0, 40.0}},
        {"PitchShifterSplice",
         "pitchShifter",
         {{"psAlgorithm", 0.0f}, {"psSemitones", 12.0f}, {"psOctBase", 1.0f}},
         {E::shiftsPitch, 0.5f, 0.0, 0.0, 440.0, 0, nullptr, nullptr, 2.0}},
        {"PitchShifterSmooth",
         "pitchShifter",
         {{"psAlgorithm", 1.0f}, {"psSemitones", -5.0f}, {"psOctBase", 1.0f}},
         {E::shiftsPitch, 0.5f, 0.0, 0.0, 440.0, 0, nullptr, nullptr, 0.7491535}},
        {"PitchShifterPeaks",
         "pitchShifter",
         {{"psAlgorithm", 2.0f}, {"psSemitones", 3.0f}, {"psOctBase", 1.0f}},
         {E::shiftsPitch, 0.5f, 0.0, 0.0, 440.0, 0, nullptr, nullptr, 1.1892071}},
        {"PitchShifterOctaveUp",
         "pitchShifter",
         {{"psOctBase", 0.0f}, {"psOctPlus1", 1.0f}},
         {E::shiftsPitch, 0.5f, 0.0, 0.0, 440.0, 0, nullptr, nullptr, 2.0}},
        {"FormantShifter",
         "formantShifter",
         {{"throatPitch", 7.0f}},
         {E::shiftsPitch, 0.5f, 0.0, 0.0, 440.0, 0, nullptr, nullptr, 1.4983071}},
        {"Harmonizer",
         "harmonizer",
         {{"harmMode", 1.0f},
          {"harmVoice1Interval", 7.0f},
          {"harmVoice1Level", 1.0f},
          {"harmVoice2Level", 0.0f},
          {"harmHumanize", 0.0f},
          {"harmDry", 0.0f},
          {"harmWet", 1.0f}},
         {E::shiftsPitch, 0.5f, 0.0, 0.0, 440.0, 0, nullptr, nullptr, 1.4983071}},
        {"PitchShifterSpliceUnison", "pitchShifter", {{"psOctBase", 1.0f}}, {E::delays, 0.5f, 960.0}},
        {"FormantShifterDelayedDry", "formantShifter", {{"throatMix", 0.0f}}, {E::delays, 0.5f, 1920.0}},
        {"Air",
         "air",
         {{"airAirGain", 12.0f}, {"airAirFreq", 4000.0f}, {"airDynamics", 0.0f}, {"airHarmonics", -60.0f}},
         {E::liftsHighs, 0.5f, 9.0}},
        {"Doubler", "doubler", {{"dblVoices", 4.0f}}, {E::changes, 0.5f, 0.0, 20.0}},
        {"PostFilter", "postFilter", {{"flt4LPFFreq", 1000.0f}}, {E::cutsHighs}},
        {"PreFlanger",
         "preFlanger",
         {{"flangerMinDelay", 5.0f},
          {"flangerMaxDelay", 5.0f},
          {"flangerMix", 1.0f},
          {"flangerFeedback", 0.0f}},
         {E::echoes, 0.5f, 0.0, 0.0, 440.0, 240}},
        {"PostFlangerBarberpole",
         "postFlanger",
         {{"flanger2Mode", 1.0f}, {"flanger2RateLinked", 0.0f}, {"flanger2Feedback", 0.95f}},
         {E::alters}},
        {"PrePhaser", "prePhaser", {{"phaserFeedback", 0.95f}, {"phaserStages", 12.0f}}, {E::alters}},
        {"PostPhaserBarberpole",
         "postPhaser",
         {{"phaser2Mode", 2.0f}, {"phaser2RateLinked", 0.0f}, {"phaser2Feedback", -0.9f}},
         {E::alters}},
        {"PreWah", "preWah", {{"wahPosition", 0.0f}, {"wahMinFreq", 150.0f}, {"wahQ", 1.0f}}, {E::cutsHighs}},
        {"PostWah",
         "postWah",
         {{"wah2Position", 1.0f}, {"wah2MaxFreq", 9000.0f}, {"wah2Q", 1.0f}},
         {E::cutsLows}},
        // A full-depth square halves the signal's energy.
        {"Tremolo",
         "tremolo",
         {{"tremoloDepth", 1.0f}, {"tremoloWaveform", 2.0f}},
         {E::reduces, 0.5f, 2.0, 4.5}},
        {"Reverb", "reverb", {{"reverbMix", 0.5f}, {"reverbHPFFreq", 200.0f}}, {E::alters}},
        {"Delay",
         "delay",
         {{"delayLeftTime", 10.0f}, {"delayRightTime", 10.0f}, {"delayFeedback", 0.0f}, {"delayMix", 1.0f}},
         {E::echoes, 0.5f, 0.0, 0.0, 440.0, 480}},
        {"DelayWithFeedback",
         "delay",
         {{"delayLeftTime", 30.0f}, {"delayRightTime", 45.0f}, {"delayFeedback", 0.9f}},
         {E::alters}},
        {"Looper", "looper", {}, {E::replays, 0.5f, 0.0, 0.0, 440.0, 0, "looperRecord", "looperPlay"}},
        // The slot's gain halves what comes back.
        {"AdvancedLooper",
         "advancedLooper",
         {{"advLoopGain0", -6.0f}},
         {E::replays, 0.25f, 0.0, 0.0, 440.0, 0, "advLoopRecord", "advLoopPlay"}},
        {"Limiter", "limiter", {{"limiterThreshold", -12.0f}}, {E::reduces, 0.9f, 6.0, 20.0}},
    };
    // Callers share this one table, built on the first call. Being local to the function, it is
    // also ready when a registration in another source file asks for it during static
    // initialisation.
    return cases;
}
} // namespace qs::test
