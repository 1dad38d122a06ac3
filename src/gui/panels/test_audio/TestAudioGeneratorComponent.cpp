/*
 * Connects the panel's controls to the signal generator by two routes. The rows given to the
 * binding are tied to parameters by attachToState(), while the sweep direction, the impulse and
 * the DC step are also, or only, written straight into the generator's atomics. The chosen type is
 * kept in selectedType, and updateControlVisibility() derives from it which of the type's own
 * controls show. The generator and the tree are borrowed and may be null. Call attachToState()
 * before attach(), which connects the controls to randomisation only once a tree is there.
 */
#include "gui/panels/test_audio/TestAudioGeneratorComponent.h"

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/PanelTable.h"
#include "modulation/qsRandomizationController.h"
#include "test_audio/TestSignalGenerator.h"

namespace qs::gui
{
namespace
{
const juce::String ownKey = "audioGenerator";

// A range test that leans on the order of the generator's types: whatever is numbered from sine to
// square counts as a tone and gets the frequency knob.
bool isTone (int type)
{
    return type >= TestSignalGenerator::sine && type <= TestSignalGenerator::square;
}
bool isSweep (int type)
{
    return type == TestSignalGenerator::sweepLinear || type == TestSignalGenerator::sweepLog;
}
} // namespace

TestAudioGeneratorComponent::TestAudioGeneratorComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : laf (lookAndFeelToUse)
{
    frame.setText ("test signal gen");
    frame.setTextLabelPosition (juce::Justification::centred);
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);

    const TextBox box{50, 18};
    // The second argument of a row is the suffix that follows "testGen" in attachToState(), so
    // "Type" is bound as "testGenType". Renaming a suffix breaks that tie.
    binding.setRows ({
        ControlRow::enableSwitch (
            enableButton,
            "Enable the test signal generator.\nProduces noise, tones, sweeps and test signals to "
            "test the plugin (handy for hearing exactly what the processing does). Other "
            "creative uses welcome."),
        ControlRow::combo (typeBox, "Type", TestSignalGenerator::getTypeNames(),
                           "Select generator type: Noise, Tone, Sweep, or Test Signal"),
        ControlRow::combo (directionBox, "SweepDir", TestSignalGenerator::getSweepDirectionNames(),
                           "Sweep direction: Up, Down, or Ping-Pong"),
        ControlRow::rotary (gainKnob, "Gain", "Gain", "Output gain (-48 to +12 dB)", box),
        ControlRow::rotary (frequencyKnob, "Frequency", "Freq", "Tone frequency (20 Hz - 20 kHz)", box),
        ControlRow::rotary (sweepTimeKnob, "SweepTime", "Time", "Sweep duration (0.1 to 30 seconds)", box),
        ControlRow::rotary (wearKnob, "VinylWear", "Wear",
                            "Vinyl wear amount (0% = pristine, 100% = heavily worn)", box),
    });
    binding.setUp (this);
    // The dimming drawn in paintOverChildren() depends on the switch, so the whole panel is
    // repainted and not just the button.
    enableButton.onClick = [this] { repaint(); };

    addAndMakeVisible (strip);
    strip.setCustomLookAndFeel (laf);
    strip.groupKeys = {ownKey};
    strip.refreshScope();

    typeBox.addListener (this);
    directionBox.onChange = [this]
    {
        // Item ids start at 1 and 0 means nothing is selected, while the generator counts from 0.
        // Choosing the third item, id 3, stores 2.
        if (generator != nullptr && directionBox.getSelectedId() > 0)
            generator->sweepDirection.store (directionBox.getSelectedId() - 1);
    };

    // Both start hidden, and updateControlVisibility() shows one when its type is chosen.
    for (auto* button : {&triggerButton, &stepButton})
        addChildComponent (*button);
    triggerButton.setTooltip ("Trigger a single impulse");
    stepButton.setTooltip ("Toggle DC step on/off");
    triggerButton.onClick = [this]
    {
        if (generator != nullptr)
            generator->impulsePending.store (true);
    };
    stepButton.onClick = [this]
    {
        // Each click flips the step, whereas Trigger above only ever raises its flag.
        if (generator != nullptr)
            generator->stepOn.store (!generator->stepOn.load());
    };
    addAndMakeVisible (meter);

    // With no state attached yet this shows the controls of type 0, the initial value of
    // selectedType.
    updateControlVisibility();
    const Scaled scaled (laf);
    setSize (scaled ((float)designWidth), scaled ((float)designHeight));
    start (33, false);
}

TestAudioGeneratorComponent::~TestAudioGeneratorComponent()
{
    // The clock and the binding are let go while the controls they reach still exist. The listener
    // and the look and feel follow for the same reason.
    stopTimer();
    binding.release();
    typeBox.removeListener (this);
    clearLookAndFeelRecursively (this);
}

juce::StringArray TestAudioGeneratorComponent::attachToState (qs::TestSignalGenerator* generatorToUse,
                                                              juce::AudioProcessorValueTreeState* state,
                                                              const juce::String&)
{
    // An earlier binding is released before the pointers change, so the panel can be attached
    // again. A null state leaves it unbound and reports nothing missing.
    binding.release();
    generator = generatorToUse;
    tree = state;
    if (tree == nullptr)
        return {};
    auto missing = binding.bind (*tree, "testGen");
    // The type is read from the parameter itself, so the right controls show at once and do not
    // depend on the box sending a change message.
    if (const auto* type = tree->getRawParameterValue ("testGenType"))
        selectedType = (int)type->load();
    updateControlVisibility();
    return missing;
}

void TestAudioGeneratorComponent::comboBoxChanged (juce::ComboBox* box)
{
    // An empty selection has id 0 and would become type -1, so the last valid type is kept
    // instead.
    if (box != &typeBox || typeBox.getSelectedId() <= 0)
        return;
    selectedType = typeBox.getSelectedId() - 1;
    updateControlVisibility();
}

// The three knobs share one place in resized() and the two buttons share another, so a type should
// show no more than one of them. The direction box has a place of its own and appears together
// with the sweep time.
void TestAudioGeneratorComponent::updateControlVisibility()
{
    frequencyKnob.setVisible (isTone (selectedType));
    sweepTimeKnob.setVisible (isSweep (selectedType));
    directionBox.setVisible (isSweep (selectedType));
    wearKnob.setVisible (selectedType == TestSignalGenerator::vinyl);
    triggerButton.setVisible (selectedType == TestSignalGenerator::impulse);
    stepButton.setVisible (selectedType == TestSignalGenerator::step);
}

void TestAudioGeneratorComponent::randomise()
{
    if (randomizationController != nullptr)
        randomizationController->randomize ({ownKey}, 1.0f);
}

void TestAudioGeneratorComponent::refreshFromParameters()
{
    if (tree != nullptr)
    {
        // With a tree the parameters' own defaults apply. The fixed values below serve an unbound
        // panel, and they notify so that the change handlers run as they do after a user's choice.
        binding.resetToDefaults();
        return;
    }
    enableButton.setToggleState (false, juce::sendNotification);
    typeBox.setSelectedId (1, juce::sendNotification);
    directionBox.setSelectedId (1, juce::sendNotification);
    gainKnob.setValue (0.0, juce::sendNotification);
    frequencyKnob.setValue (440.0, juce::sendNotification);
    sweepTimeKnob.setValue (1.0, juce::sendNotification);
    wearKnob.setValue (50.0, juce::sendNotification);
}

juce::StringArray TestAudioGeneratorComponent::getRandomisationGroups() const
{
    return withOwnGroup ({"global", ownKey});
}

void TestAudioGeneratorComponent::attach (qsRandomizationManager* manager,
                                          qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (manager == nullptr || controller == nullptr)
        return;
    strip.groupKeys = {ownKey};
    strip.setController (controller);
    strip.refreshScope();
    // Without a tree there are no bound controls to hand over, so only the strip gets the
    // controller.
    if (tree != nullptr)
        binding.attachRandomisation (*manager, *controller, getRandomisationGroups(),
                                     withOwnGroup ({"global"}));
}

void TestAudioGeneratorComponent::applyTextBoxStyle()
{
    binding.applyTextBoxStyle (Scaled (laf).scale());
}

void TestAudioGeneratorComponent::setModulationManager (qs::modulation::qsModulationManager* manager)
{
    RandomizableEffectComponent::setModulationManager (manager);
    // The strip keeps its own pointer, which the base class call does not set.
    strip.modulationManager = manager;
}

void TestAudioGeneratorComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so that the dimming covers the controls as well.
    if (laf != nullptr && !enableButton.getToggleState())
        laf->drawDisabledOverlay (g, getLocalBounds());
}

// Computes all bounds without touching a component. Each distance is scaled and rounded on its own
// and then added, so sums must keep their terms. At scale 1 the type box spans 5 to 135 and the
// direction box 140 to 225, inside the design width of 265.
NamedBounds TestAudioGeneratorComponent::layout (Scaled s, juce::Rectangle<int> panel,
                                                 juce::Point<int> stripSize)
{
    const int W = panel.getWidth(), H = panel.getHeight(), B = s.toggle(), K = s.knob();
    NamedBounds b;
    b.add ("frame", {0, 0, W, H});
    b.add ("enable", {s (4.0f), s (4.0f), B, B});
    b.add ("strip", {B + s (4.0f) + s (4.0f), s (4.0f), stripSize.x, stripSize.y});
    b.add ("type", {s (5.0f), s (40.0f), s (130.0f), s (22.0f)});
    b.add ("direction", {s (5.0f) + s (135.0f), s (40.0f), s (85.0f), s (22.0f)});
    b.add ("gain", {s (5.0f), s (70.0f), K, K});
    b.add ("typeKnob", {K + s (5.0f), s (70.0f), K, K});
    // The button starts 10 lower than the knob whose place it takes.
    b.add ("typeButton", {K + s (5.0f), s (70.0f) + s (10.0f), s (60.0f), s (22.0f)});
    b.add ("meter", SourceLevelMeter::boundsIn (s, panel));
    return b;
}

void TestAudioGeneratorComponent::resized()
{
    // The names looked up here must match those added in layout().
    const auto b =
        layout (Scaled (laf), getLocalBounds(), {strip.getPreferredWidth(), strip.getPreferredHeight()});
    frame.setBounds (b["frame"]);
    enableButton.setBounds (b["enable"]);
    strip.setBounds (b["strip"]);
    typeBox.setBounds (b["type"]);
    directionBox.setBounds (b["direction"]);
    gainKnob.setBounds (b["gain"]);
    for (auto* knob : {&frequencyKnob, &sweepTimeKnob, &wearKnob})
        knob->setBounds (b["typeKnob"]);
    triggerButton.setBounds (b["typeButton"]);
    stepButton.setBounds (b["typeButton"]);
    meter.setBounds (b["meter"]);
}

void TestAudioGeneratorComponent::timerCallback()
{
    if (generator == nullptr)
        return;
    meter.tick (*generator);
}

std::unique_ptr<RandomizableEffectComponent> makeTestGeneratorPanel (const PanelContext& context,
                                                                     const PanelRow& row)
{
    auto panel = std::make_unique<TestAudioGeneratorComponent> (context.lookAndFeel);
    panel->setGroupName (row.group);
    // Without parameters the generator is not handed over either, so the buttons and the meter
    // stay idle.
    if (context.services.parameters != nullptr)
        panel->attachToState (context.services.testGenerator, context.services.parameters);
    panel->applyTextBoxStyle();
    return panel;
}
} // namespace qs::gui
