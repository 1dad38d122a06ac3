/*
 * Hosts two inner EQ panels in one slot and shows the one that the mode parameter selects. The
 * constructor builds only the selector's own controls; createEqPanels later makes and binds both
 * panels, and until it has set its created flag the mode box, the refresh and the randomise calls
 * have no effect on panels. Both panels stay alive across mode changes, so switching only flips
 * their visibility. The switch's state reaches them as a component property, and a timer feeds the
 * two meters from the effect of the current mode.
 */
#include "gui/panels/tone/EQSelectorComponent.h"

#include "dsp/core/EffectBase.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelSchemeRules.h"
#include "gui/panels/framework/StandInPanel.h"
#include "gui/panels/tone/ParametricEQComponent.h"
#include "modulation/qsRandomizationController.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
namespace
{
// The item order is the mode number; combo box ids start at 1, so an item's id is its mode + 1.
const juce::StringArray modeItems{"graphic", "parametric"};
const juce::Identifier effectOffProperty{"effectOff"};

// The fallback panel of a mode. The prefix and the effect are accepted only to match the factory's
// arguments; nothing is bound to them.
std::unique_ptr<RandomizableEffectComponent> makeStandIn (int mode, qsCustomLookAndFeel* lookAndFeel,
                                                          const juce::String&, qs::dsp::EffectBase*)
{
    return std::make_unique<StandInPanel> (lookAndFeel, mode == 0 ? "graphic EQ" : "parametric EQ");
}
} // namespace

juce::StringArray makeToneSectionIds (const juce::String& first, const juce::String& identifier)
{
    return {first, identifier, "tone"};
}

EQSelectorComponent::EQSelectorComponent (qsCustomLookAndFeel* lookAndFeelToUse) : laf (lookAndFeelToUse)
{
    setLookAndFeel (laf);
    setOpaque (false);
    frame.setText ("EQ");
    frame.setTextLabelPosition (juce::Justification::centredRight);
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);

    // The mode is how the slot is built, not a sound to roll: never randomised nor reset.
    auto modeRow =
        ControlRow::combo (modeBox, "Mode", modeItems, "Switch between Graphic EQ and Parametric EQ modes");
    modeRow.groups = RowGroups::none;
    binding.setRows ({ControlRow::enableSwitch (enableButton, "Enable/disable EQ processing"), modeRow});
    binding.setUp (this);
    enableButton.setButtonText ("EQ");
    enableButton.setToggleState (false, juce::dontSendNotification);
    // The repaint is for the overlay of paintOverChildren, which depends on the switch.
    enableButton.onClick = [this]
    {
        tellPanelsEffectOff (!enableButton.getToggleState());
        repaint();
    };
    modeBox.setSelectedId (1, juce::dontSendNotification);
    modeBox.defaultValue = 1;
    modeBox.onChange = [this] { modeChanged(); };

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    const Scaled scaled (laf);
    setSize (scaled ((float)designWidth), scaled ((float)designHeight));
    start (33, false);
}

// The timer stops first, so no callback meets half-released controls, and the look and feel, which
// is not owned here, is let go before the component goes.
EQSelectorComponent::~EQSelectorComponent()
{
    stopTimer();
    binding.release();
    setLookAndFeel (nullptr);
}

void EQSelectorComponent::createEqPanels (const qs::core::EffectContext& context,
                                          const juce::String& eqPrefix, const juce::String& graphicPrefix,
                                          const juce::String& parametricPrefix,
                                          qs::dsp::EffectBase* graphicEffectToShow,
                                          qs::dsp::EffectBase* parametricEffectToShow,
                                          InnerPanelFactory factory)
{
    if (created || context.parameters == nullptr)
        return;
    tree = context.parameters;
    prefix = eqPrefix;
    graphicEffect = graphicEffectToShow;
    parametricEffect = parametricEffectToShow;
    if (!factory)
        factory = [this] (int innerMode, qsCustomLookAndFeel* innerLookAndFeel,
                          const juce::String& innerPrefix,
                          qs::dsp::EffectBase* innerEffect) -> std::unique_ptr<RandomizableEffectComponent>
        {
            if (innerMode == 1)
                return makeParametricEQPanel (innerLookAndFeel, tree, innerPrefix, prefix, innerEffect);
            return makeStandIn (innerMode, innerLookAndFeel, innerPrefix, innerEffect);
        };

    const auto makeInner =
        [&] (int innerMode, const juce::String& innerPrefix, qs::dsp::EffectBase* innerEffect)
    {
        auto panel = factory (innerMode, laf, innerPrefix, innerEffect);
        if (panel == nullptr)
            panel = makeStandIn (innerMode, laf, innerPrefix, innerEffect);
        panel->setName (innerMode == 0 ? "graphic EQ" : "parametric EQ");
        panel->setGroupName ("tone");
        addChildComponent (*panel);
        panel->applyTextBoxStyle();
        panel->attach (context.randomizationManager, context.randomizationController);
        panel->setModulationManager (context.modulationManager);
        return panel;
    };
    graphicPanel = makeInner (0, graphicPrefix, graphicEffect);
    parametricPanel = makeInner (1, parametricPrefix, parametricEffect);

    // created is still false here, so modeChanged drops whatever the mode box reports during the
    // binding; the mode is read from the parameter itself further down.
    binding.bind (*tree, prefix);
    if (auto* manager = context.randomizationManager)
    {
        enableButton.randomizationManager = manager;
        enableButton.setParameterId (prefix + "Enabled");
        enableButton.updateRandomizableProperty();
    }
    enableButton.groups = {"global", "tone"};
    enableButton.defaultValue = false;

    // Rounded and then clamped: 0.7 gives 1, and 3 also gives 1. A missing parameter leaves the
    // mode at 0.
    if (auto* value = tree->getRawParameterValue (prefix + "Mode"))
        mode = juce::jlimit (0, 1, juce::roundToInt (value->load()));
    if (auto* value = tree->getRawParameterValue (prefix + "Enabled"))
        tellPanelsEffectOff (!(value->load() > 0.5f));

    created = true;
    showPanelOfMode();
    // The inner panels were added last and would lie over the box and the switch, so both are
    // raised again to stay clickable.
    modeBox.toFront (false);
    enableButton.toFront (false);
    modeBox.toFront (false);
    resized();
}

RandomizableEffectComponent* EQSelectorComponent::getShownPanel() const noexcept
{
    if (!created)
        return nullptr;
    return mode == 0 ? graphicPanel.get() : parametricPanel.get();
}

// A panel that was never marked has no such property; the empty value converts to false and reads
// as on.
bool EQSelectorComponent::isMarkedOff (const juce::Component& innerPanel)
{
    return (bool)innerPanel.getProperties()[effectOffProperty];
}

// Marks the hidden panel as well, so it is already right when the mode changes. The null test
// matters because the switch can be clicked before the panels exist.
void EQSelectorComponent::tellPanelsEffectOff (bool off)
{
    for (auto* panel : {graphicPanel.get(), parametricPanel.get()})
        if (panel != nullptr)
        {
            panel->getProperties().set (effectOffProperty, off);
            panel->repaint();
        }
}

// Id 0 means no selection, and id == mode + 1 is the mode already shown; both are ignored.
// Otherwise id 2, for instance, selects mode 1.
void EQSelectorComponent::modeChanged()
{
    const int id = modeBox.getSelectedId();
    if (id < 1 || id == mode + 1 || !created)
        return;
    mode = juce::jlimit (0, 1, id - 1);
    showPanelOfMode();
    modeBox.toFront (false);
    resized();
}

void EQSelectorComponent::showPanelOfMode()
{
    if (graphicPanel != nullptr)
        graphicPanel->setVisible (mode == 0);
    if (parametricPanel != nullptr)
        parametricPanel->setVisible (mode == 1);
}

// Rolls the shown panel only; the hidden mode keeps its values.
void EQSelectorComponent::randomise()
{
    if (auto* shown = getShownPanel())
        shown->randomise();
}

void EQSelectorComponent::refreshFromParameters()
{
    if (!created)
        return;
    // An Initialize switches the EQ off; the mode stays.
    enableButton.setToggleState (false, juce::sendNotificationSync);
    // A switch that was already off sends no notification, so the marks and the overlay are
    // brought up to date here in either case.
    tellPanelsEffectOff (true);
    repaint();
    if (auto* shown = getShownPanel())
        shown->refreshFromParameters();
}

juce::StringArray EQSelectorComponent::getRandomisationGroups() const
{
    return {prefix, "tone"};
}

// The selector's own controls are attached only when the tree is known, so this has to follow
// createEqPanels, which attaches the inner panels but not those controls.
void EQSelectorComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (manager != nullptr && controller != nullptr && tree != nullptr)
        binding.attachRandomisation (*manager, *controller, getRandomisationGroups(), {"global", "tone"});
    for (auto* panel : {graphicPanel.get(), parametricPanel.get()})
        if (panel != nullptr)
            panel->attach (manager, controller);
}

void EQSelectorComponent::setModulationManager (qs::modulation::qsModulationManager* manager)
{
    RandomizableEffectComponent::setModulationManager (manager);
    for (auto* panel : {graphicPanel.get(), parametricPanel.get()})
        if (panel != nullptr)
            panel->setModulationManager (manager);
}

// Drawn after the children, so the overlay also covers the inner panel.
void EQSelectorComponent::paintOverChildren (juce::Graphics& g)
{
    if (laf != nullptr && !enableButton.getToggleState())
        laf->drawDisabledOverlay (g, getLocalBounds());
}

// The text width is rounded up before the margin is added: a widest item of 61.3 at a scale of 1
// gives 62 + 44 = 106.
int EQSelectorComponent::modeBoxWidth (qsCustomLookAndFeel* lookAndFeel, const juce::StringArray& items)
{
    const Scaled u (lookAndFeel);
    const auto font = lookAndFeel != nullptr ? lookAndFeel->getScaledFont() : juce::Font ((float)u (14.0f));
    float widest = 0.0f;
    for (const auto& item : items)
        widest = std::max (widest, font.getStringWidthFloat (item));
    return (int)std::ceil (widest) + u (44.0f);
}

void EQSelectorComponent::resized()
{
    const Scaled u (laf);
    const int w = getWidth(), h = getHeight();
    const int T = u.toggle();
    frame.setBounds (0, 0, w, h);
    enableButton.setBounds (u (4.0f), u (4.0f), T, T);

    const int B = modeBoxWidth (laf, modeItems);
    const auto title = laf != nullptr ? laf->getTitleBounds (frame) : juce::Rectangle<int>();
    // Centres the box on the frame's title. With a title at y 6 and 20 high, T = 20 and a scale of
    // 1: 6 + 10 - 8 - 4 = 4. A result above the top edge is clamped to 0 below.
    const int y = title.getWidth() > 0 && title.getHeight() > 0
                      ? title.getY() + title.getHeight() / 2 - (T - u (4.0f)) / 2 - u (4.0f)
                      : u (4.0f);
    modeBox.setBounds (title.getX() - u (6.0f) - B, std::max (0, y), B, T);

    // At the design width of 1162 this spans x 5 to 1152, short of the output meter, which starts
    // at 1154.
    if (graphicPanel != nullptr)
        graphicPanel->setBounds (u (5.0f), 0, std::max (0, std::max (0, w - u (5.0f)) - 2 * u (5.0f)), h);
    if (parametricPanel != nullptr)
        parametricPanel->setBounds (0, 0, w, h);

    inputMeter.setBounds (u (5.0f), u (40.0f), u (3.0f), u.knob());
    outputMeter.setBounds (w - u (3.0f) - u (5.0f), u (40.0f), u (3.0f), u.knob());
    // The inner panels overlap the meters' places, so the meters go on top.
    inputMeter.toFront (false);
    outputMeter.toFront (false);
}

void EQSelectorComponent::timerCallback()
{
    const bool shown = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    inputMeter.setVisible (shown);
    outputMeter.setVisible (shown);
    // Both effects get the flag, the hidden one too, so neither keeps metering after the display
    // is turned off. Relaxed order is enough for a lone flag that guards no other data.
    for (auto* eq : {graphicEffect, parametricEffect})
        if (eq != nullptr)
            eq->meteringEnabled.store (shown, std::memory_order_relaxed);
    if (!shown)
        return;
    auto* shownEq = mode == 0 ? graphicEffect : parametricEffect;
    const bool on = shownEq != nullptr && shownEq->enableFade.enabled.load (std::memory_order_relaxed);
    // A mode without an effect rests its meters at -60 dB.
    inputMeter.setLevelDb (shownEq != nullptr ? scheme::meterLevelDb (shownEq->inputPeak, on) : -60.0f);
    outputMeter.setLevelDb (shownEq != nullptr ? scheme::meterLevelDb (shownEq->outputPeak, on) : -60.0f);
}
} // namespace qs::gui
