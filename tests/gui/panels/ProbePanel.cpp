/*
 * Builds a small panel over a Wah effect and spoils one chosen aspect of it on request. The
 * constructor describes the controls as rows of a binding, attachToState ties them to the
 * parameter tree, and resized places them. The chosen fault is consulted at construction, at
 * binding, at layout and at destruction, so each fault arises where a real panel would commit it.
 * The table rows at the end lead to a factory that creates the panel, names its group, looks up
 * its effect, binds it and styles it, in that order.
 */
#include "ProbePanel.h"

#include "dsp/modulation_space/Wah.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelLayout.h"
#include "modulation/qsRandomizationController.h"
#include "state/SettingsManager.h"
#include "support/PanelCases.h"

#include <vector>

namespace qs::test
{
// Kept behind a pointer so that a dying panel can hand over the controls and their attachments as
// one piece. Members are destroyed in reverse order, so the binding goes before the controls it
// refers to.
struct ProbePanel::Parts
{
    explicit Parts (qsCustomLookAndFeel* laf) : q (laf) {}

    juce::GroupComponent frame;
    qsRandomizableButton enable, spare;
    qsRandomizableSlider position, mix;
    juce::Slider plainMix;
    qs::gui::VerticalBar q;
    qs::gui::TwoValueRotarySlider range;
    // After the controls: the attachments refer to them.
    qs::gui::ControlBinding binding;
};

namespace
{
std::vector<std::unique_ptr<ProbePanel::Parts>>& leftovers()
{
    // Created at the first call and kept between calls, so the parts outlive the panel that put
    // them here.
    static std::vector<std::unique_ptr<ProbePanel::Parts>> parts;
    return parts;
}
} // namespace

ProbePanel::ProbePanel (qsCustomLookAndFeel* laf, Fault faultToShow)
    : lookAndFeelInUse (laf), fault (faultToShow), parts (std::make_unique<Parts> (laf))
{
    auto& p = *parts;
    p.frame.setText ("probe");
    p.frame.setTextLabelPosition (juce::Justification::centred);
    p.frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (p.frame);
    using qs::gui::ControlRow;
    // With unrandomisedKnob the plain slider takes the Mix row and p.mix stays out of the binding.
    // The cast gives both arms of the conditional the common type Component&.
    p.binding.setRows ({
        ControlRow::enableSwitch (p.enable, "Enable/disable the probe"),
        ControlRow::rotary (p.position, "Position", "Pos", "Pedal position", {60, 20}),
        ControlRow::rotary (fault == Fault::unrandomisedKnob ? (juce::Component&)p.plainMix : p.mix,
                            fault == Fault::misspeltIdentifier ? "Mixx" : "Mix", "Mix", "Dry/wet mix",
                            {60, 20}),
        ControlRow::bar (p.q, "Q", "Q", "Resonance"),
        ControlRow::rangeKnob (p.range, "MinFreq", "MaxFreq", "Freq Range", "Sweep range"),
    });
    p.binding.setUp (this);
    p.spare.setButtonText (fault == Fault::badGeometry ? "a text far wider than its switch" : "");
    p.spare.setVisible (fault == Fault::badGeometry);
    // addChildComponent keeps the visibility set above; addAndMakeVisible would show the spare
    // switch for every fault.
    addChildComponent (p.spare);
    // Comes last because the change of size calls resized(), which lays out the children through
    // parts.
    setSize (qs::gui::Scaled (laf) ((float)designWidth), qs::gui::Scaled (laf) ((float)designHeight));
}

ProbePanel::~ProbePanel()
{
    // After the move the panel's own pointer is null, so destroying the panel no longer destroys
    // the controls and the binding.
    if (fault == Fault::leakedAttachments)
        leftovers().push_back (std::move (parts));
}

void ProbePanel::buryLeftovers()
{
    leftovers().clear();
}

void ProbePanel::attachToState (qs::dsp::Wah* wahToUse, juce::AudioProcessorValueTreeState* tree,
                                const juce::String& newPrefix)
{
    // Stored before the check for a tree, so a panel without one still knows its effect and its
    // groups.
    wah = wahToUse;
    prefix = newPrefix;
    if (tree == nullptr)
        return;
    parts->binding.bind (*tree, prefix);
    // Has to follow bind: the attachment sets the knob's range from the parameter, and an earlier
    // setRange would be overwritten and show no fault.
    if (fault == Fault::rangeAfterBinding)
        parts->position.setRange (0.0, 10.0, 1.0);
}

void ProbePanel::randomise()
{
    if (randomizationController != nullptr)
        randomizationController->randomize ({prefix}, 1.0f);
}

void ProbePanel::refreshFromParameters()
{
    parts->binding.resetToDefaults();
}

juce::StringArray ProbePanel::getRandomisationGroups() const
{
    return withOwnGroup ({"global", prefix});
}

bool ProbePanel::isEffectEnabled() const
{
    return parts->enable.getToggleState();
}

void ProbePanel::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    // The groups are worked out at this moment and contain prefix, so attachToState has to run
    // before attach.
    if (manager != nullptr && controller != nullptr)
        parts->binding.attachRandomisation (*manager, *controller, getRandomisationGroups(),
                                            withOwnGroup ({"global"}));
}

void ProbePanel::applyTextBoxStyle()
{
    parts->binding.applyTextBoxStyle (lookAndFeelInUse != nullptr ? lookAndFeelInUse->uiScale : 1.0f);
}

const qs::gui::ControlBinding* ProbePanel::getControlBinding() const
{
    return &parts->binding;
}

void ProbePanel::timerCallback()
{
    // Passes the display setting on to the effect at each tick. Relaxed order is enough for a flag
    // that publishes no other data.
    if (wah != nullptr)
        wah->meteringEnabled.store (qs::SettingsManager::getInstance().getDisplaySignalLevels(),
                                    std::memory_order_relaxed);
}

void ProbePanel::resized()
{
    const qs::gui::Scaled s (lookAndFeelInUse);
    auto& p = *parts;
    p.frame.setBounds (getLocalBounds());
    p.enable.setBounds (s (4), s (4), s.toggle(), s.toggle());
    p.position.setBounds (s (10), s (40), s.knob(), s.knob());
    // At scale 1 the fault moves the left edge from 75 to 260 in a panel 300 wide, so a knob wider
    // than 40 crosses the right edge.
    p.mix.setBounds (fault == Fault::badGeometry ? s (260) : s (75), s (40), s.knob(), s.knob());
    p.plainMix.setBounds (p.mix.getBounds());
    p.q.setBounds (s (140), s (40), s (29), s (87));
    p.range.setBounds (s (175), s (35), s.rangeKnobWidth(), s.rangeKnobHeight());
    p.spare.setBounds (s (40), s (4), s (80), s.toggle());
}

void ProbePanel::paintOverChildren (juce::Graphics& g)
{
    if (!parts->enable.getToggleState() && lookAndFeelInUse != nullptr)
        lookAndFeelInUse->drawDisabledOverlay (g, getLocalBounds());
}

namespace
{
// The fault is a template argument because the factory is handed only a context and a row, and
// these are alike for every fault.
template <ProbePanel::Fault fault>
std::unique_ptr<qs::gui::RandomizableEffectComponent> makeProbe (const qs::gui::PanelContext& context,
                                                                 const qs::gui::PanelRow& row)
{
    auto panel = std::make_unique<ProbePanel> (context.lookAndFeel, fault);
    panel->setGroupName (row.group);
    // The effect ends up null if there is no lookup, no effect or one of another type;
    // timerCallback checks for that.
    auto* effect = context.services.effectAt
                       ? dynamic_cast<qs::dsp::Wah*> (context.services.effectAt (row.name))
                       : nullptr;
    panel->attachToState (effect, context.services.parameters, row.prefix);
    panel->applyTextBoxStyle();
    return panel;
}
} // namespace

const qs::gui::PanelRow& probeRow (ProbePanel::Fault fault)
{
    using F = ProbePanel::Fault;
    static const qs::gui::PanelRow rows[] = {
        {"preWah", "pre", "wah", "preWah", &makeProbe<F::none>},
        {"preWah", "pre", "wah", "preWah", &makeProbe<F::misspeltIdentifier>},
        {"preWah", "pre", "wah", "preWah", &makeProbe<F::rangeAfterBinding>},
        {"preWah", "pre", "wah", "preWah", &makeProbe<F::badGeometry>},
        {"preWah", "pre", "wah", "preWah", &makeProbe<F::leakedAttachments>},
        {"preWah", "pre", "wah", "preWah", &makeProbe<F::unrandomisedKnob>},
    };
    // Indexed by the enumerator's number, so the rows must keep the order of Fault: badGeometry is
    // 3 and picks the fourth row.
    return rows[(int)fault];
}

const PanelCase& probeCase()
{
    static const PanelCase probe{
        "probe", ProbePanel::designWidth, ProbePanel::designHeight, {}, {}, {}, true, {}, {}};
    return probe;
}
} // namespace qs::test
