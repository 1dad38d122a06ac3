/*
 * Moves a complete sound between the running parameters, ingredients and managers, a detached
 * Sound value, and two XML forms. capture and makeDefault fill a Sound from a definition, and
 * applyTo is the step that writes one back. Parameter values are held normalised, and ingredient
 * states are matched to definition.ingredients by position, so the order of that list must stay
 * the same between filling and using a Sound. The full form made by toXml stores plain values,
 * while the slot form made by toSlotXml stores the normalised ones as they are.
 */
#include "state/Sound.h"

#include "modulation/qsModulationManager.h"
#include "modulation/qsRandomizationManager.h"

namespace qs::core
{
namespace
{
// The copy has no parent, so it can be kept after the wrapper is gone and appended to another tree
// later; without the child the result is an invalid tree.
juce::ValueTree takeRandomizableStates (const juce::ValueTree& wrapper)
{
    auto states = wrapper.getChildWithName ("RandomizableStates");
    if (!states.isValid())
        return {};
    return states.createCopy();
}
} // namespace

// The modulation XML is cloned because its pointer has a single owner. The value trees are only
// shared by this copy, since copying a juce::ValueTree copies a reference; changing one in place
// would show in both sounds.
Sound::Sound (const Sound& other)
    : parameters (other.parameters), ingredientStates (other.ingredientStates),
      modulation (other.modulation != nullptr ? std::make_unique<juce::XmlElement> (*other.modulation)
                                              : nullptr),
      randomizableStates (other.randomizableStates)
{
}

Sound& Sound::operator= (const Sound& other)
{
    if (this != &other)
    {
        // Copying first leaves this sound untouched if the copy throws; the move then takes over
        // the finished members.
        Sound copy (other);
        *this = std::move (copy);
    }
    return *this;
}

Sound Sound::capture (const SoundDefinition& definition)
{
    Sound sound;
    for (auto* parameter : definition.getRangedParameters())
        if (definition.isSoundParameter (parameter->getParameterID()))
            sound.parameters.emplace_back (parameter->getParameterID(),
                                           toNearestNormalisedValue (*parameter, getPlainValue (*parameter)));
    for (const auto& ingredient : definition.ingredients)
        sound.ingredientStates.push_back (ingredient->capture());
    if (definition.modulationManager != nullptr)
        sound.modulation = definition.modulationManager->writeXml();
    if (definition.randomizationManager != nullptr)
    {
        juce::ValueTree wrapper ("SoundState");
        definition.randomizationManager->writeRandomizableStates (wrapper);
        sound.randomizableStates = takeRandomizableStates (wrapper);
    }
    return sound;
}

// Randomizable states stay invalid here, so applyTo passes them to the manager only when
// resetRandomizableStates is 1.
Sound Sound::makeDefault (const SoundDefinition& definition)
{
    Sound sound;
    for (auto* parameter : definition.getRangedParameters())
        if (definition.isSoundParameter (parameter->getParameterID()))
            sound.parameters.emplace_back (parameter->getParameterID(),
                                           definition.getDefaultValue (*parameter));
    for (const auto& ingredient : definition.ingredients)
        sound.ingredientStates.push_back (ingredient->makeDefault());
    // An empty element, not null: applyTo skips a null modulation and would leave the current one
    // in place.
    if (definition.modulationManager != nullptr)
        sound.modulation = std::make_unique<juce::XmlElement> ("Modulation");
    return sound;
}

// Load modes other than preset and fullState keep the default options apart from the mode itself.
SoundApplyOptions Sound::makeApplyOptions (const SoundDefinition& definition, int loadMode)
{
    SoundApplyOptions options;
    options.loadMode = loadMode;
    if (loadMode == SoundApplyOptions::preset)
        options.soloListenMode = definition.getLoadSoloListenMode();
    else if (loadMode == SoundApplyOptions::fullState)
    {
        // 2 makes applyTo set solo and listen parameters from the sound like the others.
        options.soloListenMode = 2;
        options.resetRandomizableStates = 1;
    }
    return options;
}

std::unique_ptr<juce::XmlElement> Sound::toXml (const SoundDefinition& definition) const
{
    if (definition.parameterTree == nullptr)
        return nullptr;
    auto& tree = *definition.parameterTree;
    auto element = std::make_unique<juce::XmlElement> (tree.state.getType());
    for (const auto& [id, value] : parameters)
    {
        auto* parameter = tree.getParameter (id);
        if (parameter == nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        // Clamped first, since the conversion expects 0 to 1, then snapped to the range's step. In
        // a linear range of 0 to 10 with step 1, 0.44 becomes 4.4 and is written as 4, and 1.2 is
        // written as 10.
        const auto plain = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value)));
        auto* child = element->createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", (double)plain);
    }
    if (randomizableStates.isValid())
        if (auto xml = randomizableStates.createXml())
            element->addChildElement (xml.release());
    for (size_t i = 0; i < definition.ingredients.size() && i < ingredientStates.size(); ++i)
        if (ingredientStates[i].isValid())
            definition.ingredients[i]->writeXml (ingredientStates[i], *element);
    if (modulation != nullptr)
        element->addChildElement (new juce::XmlElement (*modulation));
    return element;
}

// Gives nullopt without a parameter tree or when the tag differs from the tree's type. Single
// unreadable values do not fail the load; they are listed in unread, which may be null.
std::optional<Sound> Sound::fromXml (const juce::XmlElement& element, const SoundDefinition& definition,
                                     juce::StringArray* unread)
{
    if (definition.parameterTree == nullptr)
        return std::nullopt;
    auto& tree = *definition.parameterTree;
    if (!element.hasTagName (tree.state.getType().toString()))
        return std::nullopt;

    auto soundTree = juce::ValueTree::fromXml (element);
    if (!soundTree.isValid())
        return std::nullopt;
    // Must come before the reads below. It works on a tree built from the element, so the caller's
    // XML is not changed.
    definition.upgradeSoundTree (soundTree);

    Sound sound;
    const auto soundParameter = [&] (const juce::String& id)
    { return definition.isSoundParameter (id) ? tree.getParameter (id) : nullptr; };
    definition.forEachStoredParameter (
        soundTree,
        [&] (const juce::String& id, float value)
        {
            if (auto* parameter = soundParameter (id))
                sound.parameters.emplace_back (id, toNearestNormalisedValue (*parameter, value));
        },
        [&] (const juce::String& id, const juce::String& text)
        {
            if (auto* parameter = soundParameter (id))
            {
                // The default stands in for the unreadable text, so applying the sound still sets
                // this parameter instead of keeping its previous value.
                sound.parameters.emplace_back (id, definition.getDefaultValue (*parameter));
                if (unread != nullptr)
                    unread->addIfNotAlreadyThere (describeUnreadValue (id, text));
            }
        });
    sound.randomizableStates = takeRandomizableStates (soundTree);
    for (const auto& ingredient : definition.ingredients)
        sound.ingredientStates.push_back (ingredient->readFromSoundTree (soundTree));
    // Looked up in the element as passed in, not in the upgraded tree.
    if (auto* found = definition.findModulationElement (element))
        sound.modulation = std::make_unique<juce::XmlElement> (*found);
    return sound;
}

void Sound::applyTo (SoundDefinition& definition, const SoundApplyOptions& options) const
{
    if (definition.parameterTree == nullptr)
        return;
    auto& tree = *definition.parameterTree;

    definition.beginApply (options);
    // Its destructor pairs endApply with beginApply however the function is left, after the
    // modulation has been read.
    struct EndApply
    {
        SoundDefinition& definition;
        ~EndApply() { definition.endApply(); }
    } endApply{definition};

    for (const auto& [id, value] : parameters)
    {
        // With mode 2 solo and listen come from the sound. Otherwise they are skipped here: mode 1
        // sets them to 0 below, and other modes leave them as they are.
        if (options.soloListenMode != 2 && definition.isSoloOrListen (id))
            continue;
        if (auto* parameter = tree.getParameter (id))
            parameter->setValueNotifyingHost (value);
    }
    if (options.soloListenMode == 1)
        for (auto* parameter : definition.getRangedParameters())
            if (definition.isSoloOrListen (parameter->getParameterID()))
                parameter->setValueNotifyingHost (0.0f);

    if (definition.randomizationManager != nullptr)
    {
        juce::ValueTree wrapper ("SoundState");
        if (randomizableStates.isValid())
        {
            wrapper.appendChild (randomizableStates.createCopy(), nullptr);
            definition.randomizationManager->readRandomizableStates (wrapper);
        }
        else if (options.resetRandomizableStates == 1)
            definition.randomizationManager->readRandomizableStates (wrapper);
    }

    // Runs over the definition's ingredients, so one without a stored state still gets apply, with
    // an invalid tree.
    for (size_t i = 0; i < definition.ingredients.size(); ++i)
        definition.ingredients[i]->apply (
            i < ingredientStates.size() ? ingredientStates[i] : juce::ValueTree(), options);

    if (definition.modulationManager != nullptr && modulation != nullptr)
        definition.modulationManager->readXml (modulation.get());
}

// Parameter ids become attribute names on one element, which takes tagName in place of the tree's
// type. Returns null if no XML could be made.
std::unique_ptr<juce::XmlElement> Sound::toSlotXml (const juce::String& tagName,
                                                    const SoundDefinition& definition) const
{
    juce::ValueTree slot ("SlotState");
    for (const auto& [id, value] : parameters)
        slot.setProperty (id, (double)value, nullptr);
    for (size_t i = 0; i < definition.ingredients.size() && i < ingredientStates.size(); ++i)
        if (ingredientStates[i].isValid())
            definition.ingredients[i]->writeToSlotState (ingredientStates[i], slot);
    if (randomizableStates.isValid())
        slot.appendChild (randomizableStates.createCopy(), nullptr);

    auto element = slot.createXml();
    if (element == nullptr)
        return nullptr;
    element->setTagName (tagName);
    if (modulation != nullptr)
    {
        // A copy, so that renaming it leaves the sound's own element alone; the new parent takes
        // ownership. fromSlotXml finds it by this name and turns it back into Modulation.
        auto* copy = new juce::XmlElement (*modulation);
        copy->setTagName ("SlotModulation");
        element->addChildElement (copy);
    }
    return element;
}

// The tag is not checked and nothing fails as a whole: what is absent simply stays out of the
// sound.
Sound Sound::fromSlotXml (const juce::XmlElement& element, const SoundDefinition& definition)
{
    Sound sound;
    if (auto* stored = element.getChildByName ("SlotModulation"))
    {
        sound.modulation = std::make_unique<juce::XmlElement> (*stored);
        sound.modulation->setTagName ("Modulation");
    }
    const auto slot = juce::ValueTree::fromXml (element);
    for (int i = 0; i < slot.getNumProperties(); ++i)
    {
        const auto name = slot.getPropertyName (i).toString();
        if (name.startsWith ("_") || !definition.isSoundParameter (name))
            continue;
        // Unlike in fromXml, an unreadable value gets no default. The parameter is left out, and
        // applyTo then does not set it.
        if (const auto value = readStoredValue (slot[slot.getPropertyName (i)]))
            sound.parameters.emplace_back (name, *value);
    }
    for (const auto& ingredient : definition.ingredients)
        sound.ingredientStates.push_back (ingredient->readFromSlotState (slot));
    sound.randomizableStates = takeRandomizableStates (slot);
    return sound;
}
} // namespace qs::core
