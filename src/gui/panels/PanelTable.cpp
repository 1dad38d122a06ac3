/*
 * Maps a panel's name to its group, parameter prefix and maker function, and defines the makers
 * that need more than a shared template gives. A caller finds a row by name and calls its create
 * with a context and that same row, so one maker can serve several rows and read from the row what
 * differs between them. The new panel belongs to the caller. Whole pages are rows too, and a page
 * can come back to the table for its own panels, as the Tone page does for its seven. The table is
 * constant, so lookups hand out pointers and views into it, not copies.
 */
#include "gui/panels/PanelTable.h"

#include "dsp/dynamics_eq/HpLpFilter.h"
#include "dsp/dynamics_eq/Limiter.h"
#include "dsp/dynamics_eq/MultibandCompressor.h"
#include "dsp/dynamics_eq/NoiseGate.h"
#include "dsp/modulation_space/AdvancedLooper.h"
#include "dsp/modulation_space/CabSimulator2.h"
#include "dsp/modulation_space/Flanger.h"
#include "dsp/modulation_space/IRLoader.h"
#include "dsp/modulation_space/Looper.h"
#include "dsp/modulation_space/Phaser.h"
#include "dsp/modulation_space/Reverb.h"
#include "dsp/modulation_space/StereoDelay.h"
#include "dsp/modulation_space/Tremolo.h"
#include "dsp/modulation_space/Wah.h"
#include "dsp/voice/Air.h"
#include "dsp/voice/BreathControl.h"
#include "dsp/voice/DeEsser.h"
#include "dsp/voice/Doubler.h"
#include "dsp/voice/Harmonizer.h"
#include "dsp/voice/Throat.h"
#include "dsp/voice/Vocoder.h"
#include "gui/panels/dynamics_eq/CompressorComponent.h"
#include "gui/panels/dynamics_eq/LimiterComponent.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/StandInPanel.h"
#include "gui/panels/looper/AdvancedLooperComponent.h"
#include "gui/panels/looper/LooperComponent.h"
#include "gui/panels/modulation_space/CabSimulator2Component.h"
#include "gui/panels/modulation_space/DelayComponent.h"
#include "gui/panels/modulation_space/FlangerComponent.h"
#include "gui/panels/modulation_space/PhaserComponent.h"
#include "gui/panels/modulation_space/ReverbComponent.h"
#include "gui/panels/modulation_space/TremoloComponent.h"
#include "gui/panels/modulation_space/WahComponent.h"
#include "gui/panels/output/OutputComponent.h"
#include "gui/panels/pitch/PitchCorrectionComponent.h"
#include "gui/panels/pitch/PitchDetectionComponent.h"
#include "gui/panels/pitch/PitchShifterComponent.h"
#include "gui/panels/pitch/ScaleKeyboardPanel.h"
#include "gui/panels/test_audio/SnapshotSelector.h"
#include "gui/panels/test_audio/TestAudioGeneratorComponent.h"
#include "gui/panels/test_audio/TestAudioPlayerComponent.h"
#include "gui/panels/tone/EQSelectorComponent.h"
#include "gui/panels/tone/HpLpComponent.h"
#include "gui/panels/tone/IRLoaderComponent.h"
#include "gui/panels/tone/MultibandSaturatorComponent.h"
#include "gui/panels/voice/AirComponent.h"
#include "gui/panels/voice/BreathControlComponent.h"
#include "gui/panels/voice/DeEsserComponent.h"
#include "gui/panels/voice/DoublerComponent.h"
#include "gui/panels/voice/HarmonizerComponent.h"
#include "gui/panels/voice/NoiseGateComponent.h"
#include "gui/panels/voice/SharedDetectionPanel.h"
#include "gui/panels/voice/ThroatComponent.h"
#include "gui/panels/voice/TunerComponent.h"
#include "gui/panels/voice/VocoderComponent.h"

#include <array>

namespace qs::gui
{
namespace
{
constexpr auto standIn = &makeStandInPanel;
// Each alias of this kind fixes a panel class and the effect class it edits, leaving a plain
// function pointer that fits a row's create. One alias can stand in several rows: phaser makes
// both "prePhaser" and "postPhaser", which differ only in the row passed to it.
constexpr auto phaser = &makeEffectPanel<PhaserComponent, qs::dsp::Phaser>;
constexpr auto tremolo = &makeEffectPanel<TremoloComponent, qs::dsp::Tremolo>;
constexpr auto limiter = &makeEffectPanel<LimiterComponent, qs::dsp::Limiter>;
constexpr auto reverb = &makeEffectPanel<ReverbComponent, qs::dsp::Reverb>;
constexpr auto wah = &makeEffectPanel<WahComponent, qs::dsp::Wah>;
constexpr auto looper = &makeEffectPanel<LooperComponent, qs::dsp::Looper>;
constexpr auto air = &makeEffectPanel<AirComponent, qs::dsp::Air>;
constexpr auto deEsser = &makeEffectPanel<DeEsserComponent, qs::dsp::DeEsser>;
constexpr auto doubler = &makeEffectPanel<DoublerComponent, qs::dsp::Doubler>;
constexpr auto noiseGate = &makeEffectPanel<NoiseGateComponent, qs::dsp::NoiseGate>;
constexpr auto hpLpFilter = &makeEffectPanel<HpLpComponent, qs::dsp::HpLpFilter>;
// Only the two Tone page filters use this maker; the input, pre and post filters share hpLpFilter.
constexpr auto toneFilter = &makeToneFilterPanel;
constexpr auto irLoader = &makeEffectPanel<IRLoaderComponent, qs::dsp::IRLoader>;
constexpr auto saturator = &makeSaturatorPanel;
// Row, prefix and class names need not agree: the row "formantShifter" has the prefix "throat" and
// is made from the Throat classes.
constexpr auto formantShifter = &makeSharedDetectionPanel<ThroatComponent, qs::dsp::Throat>;
constexpr auto harmonizer = &makeSharedDetectionPanel<HarmonizerComponent, qs::dsp::Harmonizer>;
constexpr auto vocoder = &makeSharedDetectionPanel<VocoderComponent, qs::dsp::Vocoder>;

// The tuner window's content, at the size the editor gives it.
std::unique_ptr<RandomizableEffectComponent> tuner (const PanelContext& context, const PanelRow& row)
{
    auto panel = std::make_unique<TunerComponent> (context.lookAndFeel);
    panel->setGroupName (row.group);
    // This maker sets the panel's size itself, as 600 by 400 design units put through Scaled. No
    // effect is looked up and the row's prefix is empty, so the panel is bound to the parameters
    // alone.
    const Scaled scaled (context.lookAndFeel);
    panel->setSize (scaled (600.0f), scaled (400.0f));
    panel->attachToState (context.services.parameters);
    return panel;
}

// The Input page's breath control leaves its detection settings to the pitch detection panel.
std::unique_ptr<RandomizableEffectComponent> breathControl (const PanelContext& context, const PanelRow& row)
{
    auto panel = std::make_unique<BreathControlComponent> (context.lookAndFeel);
    // Called before attachToState, so the panel already leaves out its own detection settings when
    // it is bound.
    panel->useSharedDetection();
    panel->setGroupName (row.group);
    // effect is null when the context has no effectAt function, and also when the effect found is
    // not a BreathControl. The panel is still attached to its parameters in both cases.
    auto* effect = context.services.effectAt
                       ? dynamic_cast<qs::dsp::BreathControl*> (context.services.effectAt (row.name))
                       : nullptr;
    // Without parameters the panel is still made and returned, but stays unattached.
    if (context.services.parameters != nullptr)
        panel->attachToState (effect, context.services.parameters, juce::String (row.prefix));
    panel->applyTextBoxStyle();
    return panel;
}
constexpr auto advancedLooper = &makeEffectPanel<AdvancedLooperComponent, qs::dsp::AdvancedLooper>;
constexpr auto delay = &makeEffectPanel<DelayComponent, qs::dsp::StereoDelay>;
constexpr auto cabinet = &makeEffectPanel<CabSimulator2Component, qs::dsp::CabSimulator2>;

// The pages title the two compressors by their page ("pre compressor", "post compressor").
std::unique_ptr<RandomizableEffectComponent> compressor (const PanelContext& context, const PanelRow& row)
{
    auto panel = makeEffectPanel<CompressorComponent, qs::dsp::MultibandCompressor> (context, row);
    // The cast is unchecked, so it relies on makeEffectPanel returning a panel of the class named
    // in its first template argument. The title is built from the group, so a row in a new group
    // would get that group's name in its title.
    static_cast<CompressorComponent&> (*panel).frame.setText (juce::String (row.group) + " compressor");
    return panel;
}

// The output stage has fixed identifiers and meters fed by the processor's levels.
std::unique_ptr<RandomizableEffectComponent> output (const PanelContext& context, const PanelRow& row)
{
    auto panel = std::make_unique<OutputComponent> (context.lookAndFeel);
    panel->setGroupName (row.group);
    // Only the parameters are passed: the row's prefix is empty and plays no part in the
    // identifiers.
    if (context.services.parameters != nullptr)
        panel->attachToState (context.services.parameters);
    // Set outside the test above, so the meters get their sources even when there are no
    // parameters to attach.
    panel->setLevelSources (context.services.chainOutputLevel, context.services.outputLevel);
    panel->applyTextBoxStyle();
    return panel;
}

// The pages title the two flangers by their page.
std::unique_ptr<RandomizableEffectComponent> flanger (const PanelContext& context, const PanelRow& row)
{
    auto panel = makeEffectPanel<FlangerComponent, qs::dsp::Flanger> (context, row);
    // The group is compared as text, and any group other than "post" gives the "pre flanger"
    // title. A third flanger in another group would need its own case here.
    if (auto* own = dynamic_cast<FlangerComponent*> (panel.get()))
        own->frame.setText (juce::String (row.group) == "post" ? "post flanger" : "pre flanger");
    return panel;
}

// An EQ position's selector ("eq1Graphic" edits "eq1": "geq1" and "peq1").
std::unique_ptr<RandomizableEffectComponent> eqSelector (const PanelContext& context, const PanelRow& row)
{
    auto panel = std::make_unique<EQSelectorComponent> (context.lookAndFeel);
    panel->setGroupName (row.group);
    // Exactly one leading letter is cut off, so a row using this maker needs a prefix of one
    // letter followed by the EQ's name. The rest is the stem for both prefixes and both effect
    // places.
    const juce::String eq = juce::String (row.prefix).substring (1); // "geq1" -> "eq1"
    const auto& services = context.services;
    // Gives null when the context has no effectAt function. The lambda holds services by
    // reference, which is fine because it is used only within this call.
    const auto effectOf = [&services] (const juce::String& place)
    { return services.effectAt ? services.effectAt (place.toStdString()) : nullptr; };
    // For "eq1" the prefixes are "geq1" and "peq1" and the effects come from the places
    // "eq1Graphic" and "eq1Parametric". The second place has no row of its own, which is why the
    // sharing list below names it.
    panel->createEqPanels (services, eq, "g" + eq, "p" + eq, effectOf (eq + "Graphic"),
                           effectOf (eq + "Parametric"));
    // Comes after createEqPanels, so the inner panels exist when the style is applied.
    panel->applyTextBoxStyle();
    return panel;
}

// Each row gives name, group, prefix, ingredient table key (null where there is none) and maker.
// Names must be unique, because findPanelRow stops at the first match; prefixes may repeat, as
// "pitch" does for the pitch detection and the scale keyboard. The array's size is deduced from
// the list, so a new row needs no count changed. The Tone page looks its rows up by name, so their
// order here does not decide its layout: the saturator stands before "eq2Graphic" here but after
// it in the Member enum.
const std::array rows{
    // Input page.
    PanelRow{"inputFilter", "input", "flt3", "inputFilter", hpLpFilter},
    PanelRow{"noiseGate", "input", "denoise", "noiseGate", noiseGate},
    PanelRow{"breathControl", "input", "breath", "breathControl", breathControl},
    PanelRow{"pitchCorrection", "input", "atune", "autotune", &makePitchCorrectionPanel},
    PanelRow{"formantShifter", "input", "throat", "throat", formantShifter},
    PanelRow{"harmonizer", "input", "harm", "harmonizer", harmonizer},
    PanelRow{"vocoder", "input", "voc", "vocoder", vocoder},
    PanelRow{"deEsser", "input", "deess", "deEsser", deEsser},
    PanelRow{"pitchDetection", "input", "pitch", nullptr, &makePitchDetectionPanel},
    PanelRow{"scaleKeyboard", "input", "pitch", nullptr, &makeScaleKeyboardPanel},
    // Pre page.
    PanelRow{"preFilter", "pre", "flt0", "preFilter", hpLpFilter},
    PanelRow{"preCompressor", "pre", "comp", "preCompressor", compressor},
    PanelRow{"pitchShifter", "pre", "ps", "pitchShifter", &makePitchShifterPanel},
    PanelRow{"preFlanger", "pre", "flanger", "preFlanger", flanger},
    PanelRow{"prePhaser", "pre", "phaser", "prePhaser", phaser},
    PanelRow{"preWah", "pre", "wah", "preWah", wah},
    // Tone page; each EQ slot's selector edits its graphic and its parametric EQ.
    PanelRow{"eq1Graphic", "tone", "geq1", "eq1", eqSelector},
    PanelRow{"toneFilter1", "tone", "flt1", "toneFilter1", toneFilter},
    PanelRow{"saturator", "tone", "amp", "saturator", saturator},
    PanelRow{"toneFilter2", "tone", "flt2", "toneFilter2", toneFilter},
    PanelRow{"eq2Graphic", "tone", "geq2", "eq2", eqSelector},
    PanelRow{"cabinet", "tone", "cab", "cabSimulator", cabinet},
    PanelRow{"irLoader", "tone", "ir", "irLoader", irLoader},
    // Post page.
    PanelRow{"postCompressor", "post", "comp2", "postCompressor", compressor},
    PanelRow{"postFlanger", "post", "flanger2", "postFlanger", flanger},
    PanelRow{"postPhaser", "post", "phaser2", "postPhaser", phaser},
    PanelRow{"postWah", "post", "wah2", "postWah", wah},
    PanelRow{"tremolo", "post", "tremolo", "tremolo", tremolo},
    PanelRow{"reverb", "post", "reverb", "reverb", reverb},
    PanelRow{"delay", "post", "delay", "delay", delay},
    PanelRow{"air", "post", "air", "air", air},
    PanelRow{"doubler", "post", "dbl", "doubler", doubler},
    PanelRow{"postFilter", "post", "flt4", "postFilter", hpLpFilter},
    PanelRow{"output", "post", "", nullptr, output},
    // Output places, the bottom section and the panels of no page.
    PanelRow{"looper", "", "looper", nullptr, looper},
    PanelRow{"advancedLooper", "", "advLoop", nullptr, advancedLooper},
    PanelRow{"limiter", "", "limiter", nullptr, limiter},
    PanelRow{"tuner", "", "", nullptr, tuner},
    PanelRow{"testGenerator", "input", "testGen", nullptr, &makeTestGeneratorPanel},
    PanelRow{"testPlayer", "input", "testPlayer", nullptr, &makeTestPlayerPanel},
    PanelRow{"snapshotSelector", "", "", nullptr, &makeSnapshotSelector},
    // The pages and the bottom section as wholes.
    PanelRow{"page-input", "input", "", nullptr, &makeInputPage},
    PanelRow{"page-pre", "pre", "", nullptr, &makePrePage},
    PanelRow{"page-tone", "tone", "", nullptr, &makeTonePage},
    PanelRow{"page-post", "post", "", nullptr, &makePostPage},
    PanelRow{"bottom", "", "", nullptr, &makeBottomSection},
};

// The first name is an effect place without a row, the second the row whose panel edits it.
// Looking up "eq1Parametric" with findPanelRow gives null, so code that starts from a place has to
// go through this list to reach "eq1Graphic".
const std::array<std::pair<const char*, const char*>, 2> sharing{{
    {"eq1Parametric", "eq1Graphic"},
    {"eq2Parametric", "eq2Graphic"},
}};
} // namespace

std::span<const PanelRow> panelRows()
{
    // A view of the constant array, which lives as long as the program, so a caller may keep the
    // span or pointers to its rows.
    return rows;
}

// Scans the table from the top and compares whole names, case included. The pointer returned
// belongs to the table and must not be deleted.
const PanelRow* findPanelRow (std::string_view name)
{
    // name is a string_view, so this compares characters and not the addresses of the two strings.
    for (const auto& row : rows)
        if (name == row.name)
            return &row;
    // An unknown or empty name ends here, so callers must test for null before using create; the
    // Tone page skips such a member.
    return nullptr;
}

std::span<const std::pair<const char*, const char*>> placesSharingAPanel()
{
    return sharing;
}

// Has the same signature as the other makers, so a row can name it as its create until a real
// panel takes its place. It uses only the look-and-feel from the context and binds no effect or
// parameters, so it works without any services. The row's name is handed to the panel and its
// group is set as on a real one. Code that casts to a specific panel class gets null for it, as
// the Tone page does for an EQ slot.
std::unique_ptr<RandomizableEffectComponent> makeStandInPanel (const PanelContext& context,
                                                               const PanelRow& row)
{
    auto panel = std::make_unique<StandInPanel> (context.lookAndFeel, juce::String (row.name));
    panel->setGroupName (row.group);
    return panel;
}
} // namespace qs::gui
