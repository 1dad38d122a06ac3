/*
 * Defines the value that carries a parameter's modulation choices between the stored tree and the
 * audio thread. The enums number the choices, while the struct keeps them as plain 32-bit
 * integers, and the tree code writes those same integers, so renumbering an enumerator changes the
 * meaning of stored data. The formula lives in the struct as text, compiled program and derived
 * figures; only its text, file name and knob values go into the tree, and the rest is rebuilt on
 * load through the functions declared at the end.
 */
#pragma once

#include "formula/MathFormula.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <type_traits>

namespace qs::modulation
{
// Loading clamps combine modes to 0 to 4, so a new enumerator also needs those limits raised.
enum class CombineMode : std::int32_t
{
    Add = 0,
    Subtract = 1,
    Multiply = 2,
    Divide = 3,
    Average = 4
};

enum class MappingMode : std::int32_t
{
    Linear = 0,
    Log = 1,
    Prop = 2
};

// Loading an older tree turns random modes 1 to 3 into waveforms 6 to 8 by adding 5, so the order
// of the last four entries matters.
enum class LfoWaveform : std::int32_t
{
    Sine = 0,
    Triangle = 1,
    Saw = 2,
    Ramp = 3,
    Square = 4,
    SampleAndHold = 5,
    SmoothRandom = 6,
    Chaos = 7,
    Perlin = 8
};

// Loading folds 1 into 0, so settings read from a tree hold 0 or 2 here.
enum class EnvelopeSource : std::int32_t
{
    Input = 0,
    Player = 1,
    Sidechain = 2
};

enum class StepMode : std::int32_t
{
    Bar = 0,
    Ramp = 1,
    Pencil = 2,
    Nodes = 3
};

enum class StepDirection : std::int32_t
{
    Forward = 0,
    Reverse = 1,
    PingPong = 2,
    Random = 3,
    Brownian = 4
};

enum class StepPolarity : std::int32_t
{
    Unipolar = 0,
    Bipolar = 1
};

enum class InputRandomScope : std::int32_t
{
    PerNote = 0,
    PerVoice = 1
};

enum class KeyEnvelopeMode : std::int32_t
{
    Dahdsr = 0,
    Pixel = 1,
    Mseg = 2
};

// These sizes fix both the struct layout and the longest lists the tree code accepts. The reader
// also spells out 64 as the limit of stepLength and 6 as the limit of split, so those literals
// must change along with numSteps and numStepPieces.
constexpr int numSteps = 64;
constexpr int numStepPieces = 6;
constexpr int numPencilPoints = 128;
constexpr int maxCurveNodes = 32;
constexpr int numPixelLevels = 128;
constexpr int numMsegSegments = 6;
constexpr int numFormulaKnobs = 4;
// Counts bytes, not characters: with the closing zero byte there is room for 1023 bytes of UTF-8,
// which is fewer characters once some need several bytes.
constexpr int formulaTextBytes = 1024;

// On load, levels are clamped to 0 to 1, curves to -1 to 1 and split to 1 to numStepPieces, the
// length of the piece arrays.
struct ModulationStep
{
    float start = 0.5f;
    float end = 0.5f;
    float curve = 0.0f;
    std::int32_t split = 1;
    float pieceStart[numStepPieces] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float pieceEnd[numStepPieces] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float pieceCurve[numStepPieces] = {};
};

struct CurveNode
{
    float x = 0.0f;
    float y = 0.5f;
    float curve = 0.0f;
};

// One parameter's whole modulation setup: plain data of fixed size, copied as bytes.
struct ModulationSettings
{
    // The pencil, node, pixel and text arrays carry no initialiser below, so their starting values
    // are this constructor's job. The reader leaves those values in place when a pencil, node or
    // pixel list is absent.
    ModulationSettings() noexcept;

    bool lfoEnabled = false;
    bool envEnabled = false;
    std::int32_t modScale = 0;
    std::int32_t modSemitoneRange = 12;
    float modSmoothMs = 0.0f;
    float lfoDepth = 0.5f;
    std::int32_t lfoCombineMode = 0;
    std::int32_t envCombineMode = 0;
    std::int32_t mappingMode = 0;
    // This group, up to smoothing, also describes the older one-source layout. The reader derives
    // the LFO or envelope fields from it when a tree has no lfoEnabled property.
    bool enabled = false;
    std::int32_t sourceType = 0;
    float depth = 0.5f;
    float smoothing = 0.0f;
    bool lfoRetrigger = false;
    bool lfoQuantize = false;
    bool envQuantize = false;
    bool keyEnvQuantize = false;
    std::int32_t waveform = 0;
    float rate = 0.5f;
    std::int32_t noteValueIndex = 7;
    bool tempoSync = false;
    float phase = 0.0f;
    float chaosAmount = 0.5f;
    float perlinOctaves = 0.5f;
    float perlinOffset = 0.0f;

    float envAttackMs = 10.0f;
    float envReleaseMs = 100.0f;
    float envThreshold = 0.0f;
    float envAmount = 1.0f;
    std::int32_t envSource = 0;
    bool envInvert = false;
    float envHpFreq = 20.0f;
    float envLpFreq = 20000.0f;

    bool stepEnabled = false;
    std::int32_t stepMode = 0;
    std::int32_t stepDirection = 0;
    std::int32_t stepCombineMode = 0;
    std::int32_t stepLength = 8;
    ModulationStep steps[numSteps];
    std::int32_t pencilGridX = 8;
    std::int32_t pencilBrush = 0;
    float stepPencil[numPencilPoints];
    // Stays between 2 and maxCurveNodes: the reader ignores a list of fewer than two nodes, and
    // the writer clamps the count before it indexes stepNodes.
    std::int32_t stepNodeCount = 2;
    CurveNode stepNodes[maxCurveNodes];
    bool stepNodesLinked = true;
    bool stepNodesSnap = false;
    float stepRate = 0.5f;
    std::int32_t stepNoteValueIndex = 13;
    bool stepTempoSync = false;
    float stepSmoothing = 0.0f;
    float stepAmount = 1.0f;
    std::int32_t stepPolarity = 1;
    bool stepRetrigger = false;
    bool stepQuantize = false;

    bool keyEnvEnabled = false;
    float keyEnvDelayMs = 0.0f;
    float keyEnvAttackMs = 5.0f;
    float keyEnvHoldMs = 0.0f;
    float keyEnvDecayMs = 100.0f;
    float keyEnvSustain = 0.7f;
    float keyEnvReleaseMs = 200.0f;
    float keyEnvAmount = 1.0f;
    std::int32_t keyEnvCombineMode = 0;

    bool inputEnabled = false;
    float inputNoteAmount = 0.0f;
    float inputVelocityAmount = 0.0f;
    float inputRandomAmount = 0.0f;
    std::int32_t inputRandomScope = 0;
    bool inputQuantize = false;
    float inputSmoothMs = 0.0f;

    bool exprEnabled = false;
    float exprDepth = 0.5f;
    std::int32_t exprCombineMode = 0;
    bool exprQuantize = false;
    char formulaText[formulaTextBytes];
    qs::dsp::mathformula::CompiledFormula formulaProgram;
    float exprKnobs[numFormulaKnobs] = {0.5f, 0.5f, 0.5f, 0.5f};
    // Derived figures that the tree does not hold; the reader refreshes them after restoring text
    // and knobs.
    double formulaSpan = 0.0;
    double formulaCentre = 0.0;
    double formulaScale = 1.0;
    bool formulaNormalised = false;
    char formulaFile[formulaTextBytes];

    float keyEnvAttackCurve = 0.0f;
    float keyEnvDecayCurve = 0.0f;
    float keyEnvReleaseCurve = 0.0f;
    std::int32_t keyEnvMode = 0;
    float keyEnvPixel[numPixelLevels];
    float keyEnvLengthMs = 1000.0f;
    // One entry more than there are segments, because six segments joined end to end have seven
    // end points.
    float keyEnvMsegLevel[numMsegSegments + 1] = {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float keyEnvMsegCurve[numMsegSegments] = {};
    float keyEnvMsegLength[numMsegSegments] = {200.0f, 200.0f, 200.0f, 200.0f, 200.0f, 200.0f};
    bool keyEnvMsegConnected = true;
    float keyEnvMsegEndLevel[numMsegSegments] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float keyEnvMsegSmoothing = 0.0f;
    bool keyEnvLoopEnabled = false;
    float keyEnvLoopStart = 0.0f;
    float keyEnvLoopEnd = 1.0f;

    std::int32_t randomMode = 0;
    float randomRate = 0.5f;
    float randomSmoothness = 0.5f;
    // Two 64-bit masks, stored as unsigned decimal text so that the highest bit survives.
    std::uint64_t nonRandomizableMask = 0;
    std::uint64_t nonRandomizableMask2 = 0;

    // True when the two setups would modulate alike.
    bool isEquivalentTo (const ModulationSettings& other) const noexcept;

    bool hasActiveSource() const noexcept;
    // A quantising source makes the offset a number of semitones.
    bool readsInSemitones() const noexcept;
    bool isFormulaSourceActive() const noexcept;
    bool isInputSourceActive() const noexcept;
};

// A member that owns memory, such as juce::String, would fail this check, which is why the formula
// text and file name are char arrays.
static_assert (std::is_trivially_copyable_v<ModulationSettings>, "handed to the audio thread as bytes");

// Taking the array by reference keeps its length in the type, so an array of another size does not
// compile.
void initStepValues (ModulationStep (&steps)[numSteps]) noexcept;
void initCurveNodes (CurveNode (&nodes)[maxCurveNodes]) noexcept;
void normalizeStepNodes (ModulationSettings& settings) noexcept;
bool msegPointsEqual (const CurveNode& a, const CurveNode& b) noexcept;

// Formula slot; message thread only.
void storeFormulaText (ModulationSettings& settings, const juce::String& text);
void setFormulaFileName (ModulationSettings& settings, const juce::String& name);
qs::dsp::mathformula::CheckResult setFormulaText (ModulationSettings& settings, const juce::String& text);
qs::dsp::mathformula::CheckResult compileFormula (ModulationSettings& settings, const juce::String& text);
void updateFormulaAnnotations (ModulationSettings& settings);

juce::String modRateParameterId (const juce::String& parameterId);
juce::String modDepthParameterId (const juce::String& parameterId);
} // namespace qs::modulation
