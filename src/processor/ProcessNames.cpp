/*
 * Defines the shared name constants that the header declares extern. That header must be included
 * here, because a const object at namespace scope would otherwise be local to this file and the
 * other users would not link. The objects are built during static initialisation, whose order
 * between source files is not fixed, so another file's static initialiser must not read them.
 */
#include "processor/ProcessNames.h"

namespace qs::core::names
{
const juce::Identifier param{"Param"};
const juce::Identifier extra{"Extra"};
const juce::Identifier effectSettings{"QsEffectSettings"};

const juce::String randomizeScopes{"RandomizeScopes"};
const juce::String comparisonSlotsState{"ComparisonSlots"};
// Holds the same text as comparisonSlotsState, so a change to one of the two leaves the other
// behind.
const juce::String comparisonSlotsSnapshot{"ComparisonSlots"};
const juce::String uiScale{"UIScale"};
const juce::String selectedTab{"SelectedTab"};
// Comparison is case-sensitive, so the lower-case first letter is part of the name.
const juce::String currentSlot{"currentSlot"};
const juce::String slot{"Slot"};
const juce::String randomizableStates{"RandomizableStates"};
const juce::String modulation{"Modulation"};
const juce::String slotModulation{"SlotModulation"};
const juce::Identifier slotState{"SlotState"};
const juce::Identifier soundState{"SoundState"};

// Indexed by position, with Master at index 3 after the three bands.
const juce::String compressorBandNames[4]{"Low", "Mid", "High", "Master"};

const juce::Identifier mathFormula{"MathFormula"};
const juce::Identifier prefix{"prefix"};
const juce::Identifier text{"text"};
const juce::Identifier file{"file"};

const juce::String presetPrev{"presetPrev"};
const juce::String presetNext{"presetNext"};
const juce::String presetSelect{"presetSelect"};
const juce::String init{"init"};
const juce::String undo{"undo"};
const juce::String redo{"redo"};

const juce::Identifier tunerPolyphonic{"tunerPolyphonic"};
const juce::Identifier tunerTuning{"tunerTuning"};
const juce::Identifier tunerCapo{"tunerCapo"};
const juce::Identifier tunerCustomStrings{"tunerCustomStrings"};

const juce::String irFile{"irFile"};
// A semicolon-separated wildcard list, the form JUCE's file choosers and filters take.
const juce::String irFilePattern{"*.wav;*.aiff;*.aif"};

const juce::Identifier graphicEqSeeds{"GraphicEQSeeds"};
const juce::Identifier seeds{"seeds"};
const juce::Identifier seeds1{"seeds_1"};
const juce::Identifier graphicEq2SeedsKey{"_graphicEQ2Seeds"};
const juce::Identifier graphicEq1SeedsKey{"_graphicEQ1Seeds"};
const juce::Identifier waveshaperCurve{"WaveshaperCurve"};
const juce::Identifier curve{"curve"};
const juce::Identifier editMode{"editMode"};
const juce::Identifier preset{"preset"};
// The leading underscore and small letter keep this text apart from WaveshaperCurve.
const juce::Identifier waveshaperCurveKey{"_waveshaperCurve"};
const juce::Identifier chainOrderInputKey{"_chainOrderInput"};
const juce::Identifier chainOrderPreKey{"_chainOrderPre"};
const juce::Identifier chainOrderPostKey{"_chainOrderPost"};
const juce::Identifier irFileIngredient{"IRFile"};
const juce::Identifier irFileIngredientElement{"IRFile"};
const juce::Identifier path{"path"};
const juce::Identifier irFileKey{"_irFile"};
const juce::Identifier chainOrder{"ChainOrder"};
const juce::Identifier input{"input"};
const juce::Identifier pre{"pre"};
const juce::Identifier post{"post"};

const juce::Identifier tooltipsEnabled{"tooltipsEnabled"};
} // namespace qs::core::names
