#include "modulation/qsRandomizationController.h"

#include "modulation/qsModulationManager.h"

#include <algorithm>

namespace
{
using qs::modulation::ModulationDisplayTarget;

bool hasAnyParameter (const ModulationDisplayTarget& control)
{
    for (int value = 0; value < control.getNumModulatedValues(); ++value)
        if (control.getModulatedParameterId (value).isNotEmpty())
            return true;
    return false;
}

void addParameterIds (const ModulationDisplayTarget& control, juce::StringArray& ids)
{
    for (int value = 0; value < control.getNumModulatedValues(); ++value)
        if (const auto id = control.getModulatedParameterId (value); id.isNotEmpty())
            ids.addIfNotAlreadyThere (id);
}

// A two-value control is left out only when its own manager marks its switch as not randomizable.
bool twoValueRandomizable (const ModulationDisplayTarget& control)
{
    auto* manager = control.getRandomizationManager();
    const auto flagId = control.getRandomizationFlagId();
    return manager == nullptr || flagId.isEmpty() || manager->getFlags (flagId).randomizable;
}
} // namespace

bool qsRandomizationController::addOnce (Registry& registry, ModulationDisplayTarget& control)
{
    auto* component = &control.getTargetComponent();
    if (std::any_of (registry.begin(), registry.end(),
                     [component] (const auto& ref) { return ref.get() == component; }))
        return false;
    registry.emplace_back (component);
    return true;
}

void qsRandomizationController::registerSlider (ModulationDisplayTarget* slider)
{
    if (slider == nullptr || !addOnce (sliders, *slider))
        return;
    if (modulationManager != nullptr && slider->isModulationSupported() && hasAnyParameter (*slider))
        modulationManager->registerSlider (slider);
}

void qsRandomizationController::registerRotaryTwoValueSlider (ModulationDisplayTarget* slider)
{
    if (slider == nullptr || !addOnce (rotarySliders, *slider))
        return;
    if (modulationManager != nullptr && hasAnyParameter (*slider))
        modulationManager->registerRotaryTwoValueSlider (slider);
}

void qsRandomizationController::registerHorizontalTwoValueSlider (ModulationDisplayTarget* slider)
{
    if (slider == nullptr || !addOnce (horizontalSliders, *slider))
        return;
    if (modulationManager != nullptr && hasAnyParameter (*slider))
        modulationManager->registerHorizontalTwoValueSlider (slider);
}

void qsRandomizationController::setModulationManager (qs::modulation::qsModulationManager* newManager)
{
    modulationManager = newManager;
    if (modulationManager == nullptr)
        return;
    const auto each = [] (const Registry& registry, auto&& visit)
    {
        for (const auto& ref : registry)
            if (auto* control = dynamic_cast<ModulationDisplayTarget*> (ref.get());
                control != nullptr && hasAnyParameter (*control))
                visit (control);
    };
    each (sliders,
          [this] (ModulationDisplayTarget* c)
          {
              if (c->isModulationSupported())
                  modulationManager->registerSlider (c);
          });
    each (rotarySliders,
          [this] (ModulationDisplayTarget* c) { modulationManager->registerRotaryTwoValueSlider (c); });
    each (horizontalSliders,
          [this] (ModulationDisplayTarget* c) { modulationManager->registerHorizontalTwoValueSlider (c); });
}

juce::StringArray qsRandomizationController::collectRandomizableParameterIds() const
{
    juce::StringArray ids;
    const auto each = [] (const Registry& registry, auto&& visit)
    {
        for (const auto& ref : registry)
            if (auto* control = dynamic_cast<ModulationDisplayTarget*> (ref.get()))
                visit (*control);
    };

    each (sliders,
          [&ids] (const ModulationDisplayTarget& slider)
          {
              const auto id = slider.getModulatedParameterId (0);
              auto* manager = slider.getRandomizationManager();
              if (slider.isRandomizationSupported() && id.isNotEmpty() &&
                  (manager == nullptr || manager->getFlags (id).randomizable))
                  ids.addIfNotAlreadyThere (id);
          });
    each (rotarySliders,
          [&ids] (const ModulationDisplayTarget& slider)
          {
              if (twoValueRandomizable (slider))
                  addParameterIds (slider, ids);
          });
    each (horizontalSliders,
          [&ids] (const ModulationDisplayTarget& slider)
          {
              if (twoValueRandomizable (slider))
                  addParameterIds (slider, ids);
          });
    for (const auto& id : extraParameterIds)
        if (id.isNotEmpty() && manager.getFlags (id).randomizable)
            ids.addIfNotAlreadyThere (id);
    return ids;
}
