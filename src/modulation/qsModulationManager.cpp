/*
 * Keeps modulation setups by parameter id together with their link groups, and passes changes on
 * to the engine, the listeners and the rings on registered controls. An edit goes through
 * setSettings, which stores it, binds the parameter, posts to the engine and notifies, then does
 * the same for linked members. The containers share one lock. XML for each setup is cached,
 * dropped when the setup changes and rebuilt in short slices by a timer, which leaves writeXml
 * less to do. The display timer reads setups and engine values back to work out the rings. Enable
 * switches can be bound only after attach has supplied the tree.
 */
#include "modulation/qsModulationManager.h"

#include "formula/FormulaLibrary.h"
#include "modulation/ModulationMapping.h"
#include "modulation/ModulationRandomizer.h"
#include "modulation/ModulationSettingsXml.h"
#include "modulation/RandomizableControls.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qs::modulation
{
namespace
{
std::atomic<int> managerCounter{0};

constexpr int warmerPeriodMs = 20;
constexpr double warmerBudgetMs = 2.0;
const juce::String groupPrefix ("modGroup ");

// Without a message manager there is no loop to hand work to, so the calling thread counts as the
// right one.
bool isMessageThreadOrNone()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}

namespace mf = qs::dsp::mathformula;
// These bits are tested against a formula program's variableMask to see which sources the formula
// reads.
constexpr std::uint16_t lfoBit = 1u << mf::varLfo, stepBit = 1u << mf::varStep, keyBit = 1u << mf::varKey,
                        envBit = 1u << mf::varEnv;

struct Interval
{
    float lo = 0.0f, hi = 0.0f;
};

// The extremes of a product of two ranges lie among the four corner products, whatever the signs:
// {-1, 0.5} times {-2, 1} gives {-1, 2}.
Interval intervalProduct (Interval a, Interval b)
{
    const float p[] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
    return {*std::min_element (std::begin (p), std::end (p)),
            *std::max_element (std::begin (p), std::end (p))};
}

// Snapping makes movements smaller than a step compare equal later, which saves repaints: with a
// step of 0.01, 0.503 becomes 0.5. A step of 0 leaves x as it is.
float snapToStep (float x, float step)
{
    return step > 0.0f ? (float)std::round (x / step) * step : x;
}

bool isRotaryStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag ||
           style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
}

// One pixel as a share of the length, 0.005 for 200 pixels. A length below 1, as before layout,
// gives 0, which turns snapping off instead of dividing by zero.
float pixelStep (float length)
{
    return length >= 1.0f ? 1.0f / length : 0.0f;
}

// Looks at the parents, not at the control itself. One disabled effect at any level is enough to
// fail, and a control with no EffectEnableView above it passes.
bool passesEnabledEffectTest (juce::Component& control)
{
    for (auto* c = control.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* effect = dynamic_cast<EffectEnableView*> (c))
            if (!effect->isEffectEnabled())
                return false;
    return true;
}

// Erasing invalidates iterators, so this must not run inside a loop over the same list.
void dropDeadEntries (std::vector<juce::WeakReference<juce::Component>>& list)
{
    list.erase (
        std::remove_if (list.begin(), list.end(), [] (const auto& ref) { return ref.get() == nullptr; }),
        list.end());
}

bool isListed (const std::vector<juce::WeakReference<juce::Component>>& list, const juce::Component* c)
{
    return std::any_of (list.begin(), list.end(), [c] (const auto& ref) { return ref.get() == c; });
}

juce::Random& threadRandom()
{
    // One generator per thread needs no lock. The seed of 1 only constructs it; the first call on
    // each thread replaces that with a random seed.
    thread_local juce::Random random (1);
    thread_local bool seeded = false;
    if (!seeded)
    {
        random.setSeedRandomly();
        seeded = true;
    }
    return random;
}
} // namespace

namespace
{
// The ring's values as the sliders' look reads them from their properties.
const juce::Identifier hasModulationKey ("hasModulation"), modulatedKey ("modulationModulatedNorm"),
    reachLowKey ("modulationReachLowNorm"), reachHighKey ("modulationReachHighNorm");

// A value text that ends in anything but a digit already names its unit ("-20.0 dB", "1.50 kHz",
// "1.20 s", "+2.00 st") or is a word ("off"); only a bare number takes the parameter's label.
bool carriesItsOwnUnit (const juce::String& text)
{
    const auto trimmed = text.trimEnd();
    return trimmed.isNotEmpty() && !juce::CharacterFunctions::isDigit (trimmed.getLastCharacter());
}

bool shownByDefault (const juce::Component& control)
{
    for (auto* c = &control; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    // The peer is null while the top-level component has no window, so a control in a detached
    // tree counts as not shown.
    auto* peer = control.getTopLevelComponent()->getPeer();
    return peer != nullptr && !peer->isMinimised();
}
} // namespace

bool qsModulationManager::DisplayClock::isShown (const juce::Component& control)
{
    return shownByDefault (control);
}

// The counter numbers the managers of the process from 1. The posted function captures nothing
// from the manager, so it can still run after the manager is gone.
qsModulationManager::qsModulationManager (juce::AudioProcessor& ownerProcessor)
    : instanceNumber (++managerCounter), owner (ownerProcessor)
{
    // The ready-made formulas and the modulation formula folder, once the message loop runs.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync (
            [] { qs::dsp::mathformula::getFormulaFolder (qs::dsp::mathformula::FormulaKind::Modulation); });
}

// Timers and the pending notification are stopped before the containers are emptied, so their
// callbacks do not start work on a manager that is being taken down.
qsModulationManager::~qsModulationManager()
{
    xmlWarmer.stopTimer();
    displayClock.reset(); // stops the tick and removes its tweaks
    notificationTrigger.cancelPending();
    const juce::ScopedLock sl (lock);
    setups.clear();
    xmlCache.clear();
    sliders.clear();
    rotarySliders.clear();
    horizontalSliders.clear();
}

void qsModulationManager::setDisplayClock (std::unique_ptr<DisplayClock> clock)
{
    displayClock = std::move (clock);
}

void qsModulationManager::attach (juce::AudioProcessorValueTreeState& newTree)
{
    // Only the address is kept, so the tree must outlive the manager's use of it.
    tree = &newTree;
    if (displayClock != nullptr)
        displayClock->startDisplayTick();

    const juce::ScopedLock sl (lock);
    // Without a tree bindParameter registers nothing, so setups stored before this call are bound
    // and posted here.
    for (const auto& [id, settings] : setups)
    {
        bindParameter (id);
        engine.postSettings (id, settings);
    }
}

// Pairs each of the processor's parameters with the switch whose prefix matches its id best, and
// hands that switch's raw value to the engine. Switch data is gathered once up front because the
// inner loop runs for each parameter against each switch.
void qsModulationManager::bindEnableParameters (const std::vector<EffectSwitch>& switches)
{
    if (tree == nullptr)
        return;

    // Per switch, once: its enable identifier, prefix length and switch value.
    std::unordered_set<juce::String> enableIds;
    std::vector<int> prefixLengths;
    std::vector<const std::atomic<float>*> values;
    for (const auto& [prefix, enableId] : switches)
    {
        enableIds.insert (enableId);
        prefixLengths.push_back (prefix.length());
        // Null when the tree has no such parameter. The entry is stored all the same, so the three
        // lists keep the same indices as switches; the test further down skips it.
        values.push_back (tree->getRawParameterValue (enableId));
    }

    for (auto* parameter : owner.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const auto id = ranged->getParameterID();
        // Rate and depth parameters and the switches themselves are not tied to a switch.
        if (id.endsWith ("_modRate") || id.endsWith ("_modDepth") || enableIds.count (id) > 0)
            continue;

        // The longest prefix that owns the identifier.
        const auto idLength = id.length();
        const auto first = *id.getCharPointer();
        int chosen = -1;
        for (size_t i = 0; i < switches.size(); ++i)
        {
            const auto& prefix = switches[i].first;
            const int length = prefixLengths[i];
            // The cheap tests on length and first character spare most string comparisons. An id
            // equal to the prefix has nothing left after it and does not match.
            if (length == 0 || idLength <= length || *prefix.getCharPointer() != first ||
                !id.startsWith (prefix))
                continue;
            // A numbered prefix must not claim a longer number: "osc1" matches "osc1_pan" but not
            // "osc12_pan".
            if (juce::CharacterFunctions::isDigit (prefix.getLastCharacter()) &&
                juce::CharacterFunctions::isDigit (id[length]))
                continue;
            // With prefixes "fx" and "fxDelay", "fxDelayTime" goes to the second. On equal lengths
            // the earlier switch stays.
            if (chosen < 0 || length > prefixLengths[(size_t)chosen])
                chosen = (int)i;
        }
        if (chosen < 0)
            continue;
        if (auto* value = values[(size_t)chosen])
        {
            // Remembered as well as handed over, so that bindParameter can pass it to the engine
            // again once the parameter is registered there.
            enableParameters[id] = value;
            engine.setEnableParameter (id, value);
        }
    }
}

// Sets a single pairing by exact id, replacing any pairing stored before. An unknown switch id
// leaves the old one in place.
void qsModulationManager::bindEnableParameter (const juce::String& id, const juce::String& enableId)
{
    if (tree == nullptr)
        return;
    if (auto* value = tree->getRawParameterValue (enableId))
    {
        enableParameters[id] = value;
        engine.setEnableParameter (id, value);
    }
}

void qsModulationManager::bindParameter (const juce::String& id)
{
    // Registration happens once per parameter; later calls go straight on to the switch. An id
    // that the tree does not know gets a plain 0..1 range with no rate or depth value.
    if (!engine.hasParameterState (id) && tree != nullptr)
    {
        if (auto* parameter = tree->getParameter (id))
        {
            const bool semitone = parameter->getLabel().containsIgnoreCase ("semi");
            engine.registerParameter (id, parameter->getNormalisableRange(), semitone,
                                      tree->getRawParameterValue (modRateParameterId (id)),
                                      tree->getRawParameterValue (modDepthParameterId (id)));
        }
        else
        {
            engine.registerParameter (id, juce::NormalisableRange<float> (0.0f, 1.0f), false, nullptr,
                                      nullptr);
        }
    }

    // Comes after registration because the switch may have been bound before the engine had any
    // state for this parameter.
    const auto enable = enableParameters.find (id);
    if (enable != enableParameters.end())
        engine.setEnableParameter (id, enable->second);
}

// Hands out a copy taken under the lock. An unknown id gives the default setup, so hasSettings is
// the way to tell the two apart.
ModulationSettings qsModulationManager::getSettings (const juce::String& id) const
{
    const juce::ScopedLock sl (lock);
    const auto found = setups.find (id);
    return found != setups.end() ? found->second : defaultSettings;
}

bool qsModulationManager::hasSettings (const juce::String& id) const
{
    const juce::ScopedLock sl (lock);
    return setups.count (id) != 0;
}

// The lock is held only around the containers and is released before the listeners run, so a slow
// listener does not hold up other threads waiting for a setup.
void qsModulationManager::setSettings (const juce::String& id, const ModulationSettings& settings)
{
    juce::String group;
    {
        const juce::ScopedLock sl (lock);
        setups[id] = settings;
        // The cached XML describes the old setup; kept, it would be what writeXml saves.
        xmlCache.erase (id);
        const auto found = membership.find (id);
        if (found != membership.end())
            group = found->second;
    }
    bindParameter (id);
    engine.postSettings (id, settings);
    notifyListeners (id);

    // While this flag is set, a setSettings call made by a listener changes only its own
    // parameter. Without it two linked members could keep setting each other off.
    if (!propagating && group.isNotEmpty())
    {
        propagating = true;
        // The member ids are copied first, because a listener called in the loop below may change
        // the groups and invalidate iterators into the set.
        std::vector<juce::String> others;
        {
            const juce::ScopedLock sl (lock);
            const auto found = linkGroups.find (group);
            if (found != linkGroups.end())
                for (const auto& member : found->second)
                    if (member != id)
                        others.push_back (member);
        }
        for (const auto& member : others)
        {
            {
                const juce::ScopedLock sl (lock);
                setups[member] = settings;
                xmlCache.erase (member);
            }
            bindParameter (member);
            engine.postSettings (member, settings);
            notifyListeners (member);
        }
        propagating = false;
    }
    scheduleXmlWarmer();
}

// Removal also ends the link, and the other members keep their setups. Listeners are told even
// when the id had no setup.
void qsModulationManager::removeSettings (const juce::String& id)
{
    {
        const juce::ScopedLock sl (lock);
        setups.erase (id);
        xmlCache.erase (id);
    }
    removeFromLinkGroup (id);
    engine.clearSettings (id);
    notifyListeners (id);
}

// Carries a setup and its group membership over to another id, replacing the setup stored there.
// When the source has no setup nothing happens, not even to its group.
void qsModulationManager::moveSettings (const juce::String& sourceId, const juce::String& targetId)
{
    ModulationSettings moved;
    {
        const juce::ScopedLock sl (lock);
        const auto found = setups.find (sourceId);
        if (found == setups.end())
            return;
        moved = found->second;
        setups.erase (found);
        setups[targetId] = moved;
        xmlCache.erase (sourceId);
        xmlCache.erase (targetId);

        const auto member = membership.find (sourceId);
        if (member != membership.end())
        {
            // A copy, since erasing member on the next line would leave a reference to its name
            // dangling.
            const auto group = member->second;
            membership.erase (member);
            membership[targetId] = group;
            auto& members = linkGroups[group];
            members.erase (sourceId);
            members.insert (targetId);
            engine.setLinkGroups (linkGroups);
        }
    }
    engine.clearSettings (sourceId);
    bindParameter (targetId);
    engine.postSettings (targetId, moved);
    // Both ids are announced because both setups have changed.
    notifyListeners (sourceId);
    notifyListeners (targetId);
    scheduleXmlWarmer();
}

juce::String qsModulationManager::getLinkGroup (const juce::String& id) const
{
    const juce::ScopedLock sl (lock);
    const auto found = membership.find (id);
    return found != membership.end() ? found->second : juce::String();
}

// The caller must hold the lock and pass the changed groups to the engine afterwards. A group that
// loses its last member is erased with its name.
void qsModulationManager::takeOutOfGroupLocked (const juce::String& id)
{
    const auto member = membership.find (id);
    if (member == membership.end())
        return;
    const auto group = linkGroups.find (member->second);
    if (group != linkGroups.end())
    {
        group->second.erase (id);
        if (group->second.empty())
            linkGroups.erase (group);
    }
    membership.erase (member);
}

// A newcomer takes on the setup of the group, not the other way round. Leaving the old group first
// keeps a parameter from being in two groups at once.
void qsModulationManager::setLinkGroup (const juce::String& id, const juce::String& groupName)
{
    bool copyDue = false;
    ModulationSettings copied;
    {
        const juce::ScopedLock sl (lock);
        takeOutOfGroupLocked (id);

        // The lookup has to follow takeOutOfGroupLocked, which may have erased this very group,
        // and precede the insert, after which the first member could be the newcomer itself. A
        // group that is new or still empty copies nothing, so its first member keeps its own
        // setup.
        const auto group = linkGroups.find (groupName);
        if (group != linkGroups.end() && !group->second.empty())
        {
            const auto found = setups.find (*group->second.begin());
            copied = found != setups.end() ? found->second : defaultSettings;
            copyDue = true;
        }
        linkGroups[groupName].insert (id);
        membership[id] = groupName;
    }
    {
        const juce::ScopedLock sl (lock);
        engine.setLinkGroups (linkGroups);
    }
    // Runs outside the lock and with the id already a member, so setSettings also passes the setup
    // to the rest of the group and evens out members that differed.
    if (copyDue)
        setSettings (id, copied);
}

// Only the link ends; the parameter keeps the setup it shared.
void qsModulationManager::removeFromLinkGroup (const juce::String& id)
{
    const juce::ScopedLock sl (lock);
    if (membership.count (id) == 0)
        return;
    takeOutOfGroupLocked (id);
    engine.setLinkGroups (linkGroups);
}

juce::String qsModulationManager::createLinkGroup (const juce::String& requestedName)
{
    const juce::ScopedLock sl (lock);
    auto name = requestedName;
    if (name.isEmpty())
    {
        // Skips numbers in use: with groups 1 and 2 present and the counter at 1, the new name
        // ends in 3 and the counter moves on to 4.
        while (linkGroups.count (groupPrefix + juce::String (nextGroupNumber)) != 0)
            ++nextGroupNumber;
        name = groupPrefix + juce::String (nextGroupNumber);
        ++nextGroupNumber;
    }
    // Leaves a group that already has this name, and its members, as they are.
    linkGroups.try_emplace (name);
    return name;
}

juce::StringArray qsModulationManager::getLinkGroupNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& group : linkGroups)
        names.add (group.first);
    return names;
}

// Works on a copy and stores it through setSettings, so linked parameters follow the toggle.
// Switching off clears just the four switches; depths and shapes stay in the setup.
void qsModulationManager::toggleRandomModulation (const juce::String& id)
{
    auto settings = getSettings (id);
    const auto anyOn = [&settings]
    { return settings.lfoEnabled || settings.envEnabled || settings.stepEnabled || settings.keyEnvEnabled; };
    if (anyOn())
    {
        settings.lfoEnabled = settings.envEnabled = settings.stepEnabled = settings.keyEnvEnabled = false;
    }
    else
    {
        randomizeModulationSettings (settings, threadRandom(), 1.0f, (int)RandomizeKind::Everything, true);
        // If the draw leaves all four sources off, the LFO is switched on, so that the next toggle
        // finds something to switch off.
        if (!anyOn())
            settings.lfoEnabled = true;
    }
    setSettings (id, settings);
}

// Copying from a parameter without a setup keeps what the clipboard held before.
void qsModulationManager::copyToClipboard (const juce::String& id)
{
    const juce::ScopedLock sl (lock);
    const auto found = setups.find (id);
    if (found == setups.end())
        return;
    clipboard = found->second;
    clipboardFilled = true;
}

ModulationSettings qsModulationManager::getClipboard() const
{
    const juce::ScopedLock sl (lock);
    return clipboard;
}

// Does nothing until a copy has been made. A paste onto a linked parameter reaches its whole
// group.
void qsModulationManager::pasteFromClipboard (const juce::String& id)
{
    if (clipboardFilled)
        setSettings (id, clipboard);
}

void qsModulationManager::addListener (Listener* listener)
{
    listeners.add (listener);
}

void qsModulationManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void qsModulationManager::setOpenModulatorCallback (OpenModulatorCallback callback)
{
    openModulatorCallback = std::move (callback);
}

void qsModulationManager::notifyListeners (const juce::String& id)
{
    // The listeners are message-thread objects; a host thread's change reaches them from there.
    if (isMessageThreadOrNone())
    {
        // GCC 12 takes the framework's list iterator, which unlinks itself, for a dangling one.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
        listeners.call ([&id] (Listener& l) { l.modulationSettingsChanged (id); });
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        return;
    }
    {
        // A separate lock guards the queue, so queueing an id does not wait for work done under
        // the main one. Ids are not merged: two changes to one parameter give two notifications.
        const juce::ScopedLock sl (pendingLock);
        pendingNotifications.add (id);
    }
    notificationTrigger.trigger();
}

// The list is swapped out under the lock and delivered after it is released. Ids queued while
// listeners run wait for the next delivery instead of changing the list being walked.
void qsModulationManager::deliverPendingNotifications()
{
    juce::StringArray ids;
    {
        const juce::ScopedLock sl (pendingLock);
        ids.swapWith (pendingNotifications);
    }
    for (const auto& id : ids)
        listeners.call ([&id] (Listener& l) { l.modulationSettingsChanged (id); });
}

void qsModulationManager::scheduleXmlWarmer()
{
    // A running timer is left alone, since startTimer would restart its interval and a steady
    // stream of edits could keep putting the work off.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && !xmlWarmer.isTimerRunning())
        xmlWarmer.startTimer (warmerPeriodMs);
}

void qsModulationManager::SettingsXmlWarmer::timerCallback()
{
    // Stops once a pass finds nothing left to write; the next stored setup starts the timer again.
    if (!manager.warmSettingsXml())
        stopTimer();
}

// Returns true when the time budget ran out with work left. Time spent waiting for the lock counts
// too, and the budget is tested before each entry, so a single slow one can overrun it. Finished
// entries are passed over, so the next call goes on from there.
bool qsModulationManager::warmSettingsXml()
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const juce::ScopedLock sl (lock);
    for (const auto& [id, settings] : setups)
    {
        if (!settings.hasActiveSource())
            continue;
        // The lookup adds a null entry when there is none. If the budget then runs out the null
        // stays, which hasCachedXml and writeXml both read as not cached.
        auto& entry = xmlCache[id];
        if (entry != nullptr)
            continue;
        if (juce::Time::getMillisecondCounterHiRes() - start > warmerBudgetMs)
            return true;
        entry = writeModulationSettings (settings).createXml();
    }
    return false;
}

bool qsModulationManager::hasCachedXml (const juce::String& id) const
{
    const juce::ScopedLock sl (lock);
    const auto found = xmlCache.find (id);
    return found != xmlCache.end() && found->second != nullptr;
}

// Resets setups, links and group numbering but leaves the global rate, smoothing and ratio and the
// clipboard alone. The ids are gathered before the containers are emptied, as the engine and the
// listeners still have to hear about each one.
void qsModulationManager::clearAll()
{
    std::vector<juce::String> ids;
    {
        const juce::ScopedLock sl (lock);
        for (const auto& entry : setups)
            ids.push_back (entry.first);
        setups.clear();
        xmlCache.clear();
        linkGroups.clear();
        membership.clear();
        nextGroupNumber = 1;
        engine.setLinkGroups (linkGroups);
    }
    for (const auto& id : ids)
    {
        engine.postSettings (id, defaultSettings);
        notifyListeners (id);
    }
}

// Setups without an active source and groups without members are left out, so neither comes back
// when the XML is read.
std::unique_ptr<juce::XmlElement> qsModulationManager::writeXml()
{
    auto element = std::make_unique<juce::XmlElement> ("Modulation");
    auto* global = element->createNewChildElement ("Global");
    global->setAttribute ("rate", (double)engine.globalRate.load (std::memory_order_relaxed));
    global->setAttribute ("smoothing", (double)engine.globalSmoothing.load (std::memory_order_relaxed));
    global->setAttribute ("ratio", engine.globalRatioIndex.load (std::memory_order_relaxed));

    const juce::ScopedLock sl (lock);
    if (!linkGroups.empty())
    {
        auto* groups = element->createNewChildElement ("LinkGroups");
        for (const auto& [name, members] : linkGroups)
        {
            if (members.empty())
                continue;
            auto* group = groups->createNewChildElement ("Group");
            group->setAttribute ("name", name);
            for (const auto& member : members)
                group->createNewChildElement ("Member")->setAttribute ("id", member);
        }
    }
    for (const auto& [id, settings] : setups)
    {
        if (!settings.hasActiveSource())
            continue;
        auto* parameter = element->createNewChildElement ("Parameter");
        parameter->setAttribute ("id", id);
        auto& cached = xmlCache[id];
        if (cached == nullptr)
            cached = writeModulationSettings (settings).createXml();
        // addChildElement takes ownership, so the result gets a copy and the cached element stays
        // with the cache.
        if (cached != nullptr)
            parameter->addChildElement (new juce::XmlElement (*cached));
    }
    return element;
}

// Replaces the whole state, unless the element is null or has another tag, which changes nothing.
// The order counts: with the groups cleared first, setSettings has no members to pass a setup on
// to, so each parameter keeps its own until the links are rebuilt at the end.
void qsModulationManager::readXml (const juce::XmlElement* element)
{
    if (element == nullptr || element->getTagName() != "Modulation")
        return;

    for (auto* child : element->getChildIterator())
    {
        if (!child->getTagName().equalsIgnoreCase ("Global"))
            continue;
        // Only the first Global element is used. Attributes it lacks fall back to the values given
        // here; with no such element the current globals stay.
        engine.setGlobalRate ((float)child->getDoubleAttribute ("rate", 1.0));
        engine.setGlobalSmoothing ((float)child->getDoubleAttribute ("smoothing", 1.0));
        engine.setGlobalRatio (child->getIntAttribute ("ratio", 4));
        break;
    }

    clearAll();

    for (auto* child : element->getChildWithTagNameIterator ("Parameter"))
    {
        const auto id = child->getStringAttribute ("id");
        auto* settingsElement = child->getFirstChildElement();
        if (id.isEmpty() || settingsElement == nullptr)
            continue;
        setSettings (id, readModulationSettings (juce::ValueTree::fromXml (*settingsElement)));
    }

    const juce::XmlElement* groups = nullptr;
    for (auto* child : element->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("LinkGroups"))
        {
            groups = child;
            break;
        }
    if (groups == nullptr)
        return;

    // The groups are filled directly, because setLinkGroup would copy one member's setup over the
    // others.
    const juce::ScopedLock sl (lock);
    for (auto* group : groups->getChildWithTagNameIterator ("Group"))
    {
        const auto name = group->getStringAttribute ("name");
        if (name.isEmpty())
            continue;
        linkGroups.try_emplace (name);
        for (auto* member : group->getChildWithTagNameIterator ("Member"))
        {
            const auto id = member->getStringAttribute ("id");
            if (id.isEmpty())
                continue;
            // An identifier listed in two groups stays in the later one only.
            const auto earlier = membership.find (id);
            if (earlier != membership.end() && earlier->second != name)
                linkGroups[earlier->second].erase (id);
            linkGroups[name].insert (id);
            membership[id] = name;
        }
        if (name.startsWith (groupPrefix))
        {
            // Moves the counter past loaded names: after "modGroup 7" the next generated name ends
            // in 8 unless the counter is already higher.
            const int number = name.getTrailingIntValue();
            if (number >= nextGroupNumber)
                nextGroupNumber = number + 1;
        }
    }
    engine.setLinkGroups (linkGroups);
}

// ---- display on controls

void qsModulationManager::registerIn (std::vector<juce::WeakReference<juce::Component>>& registry,
                                      juce::Component* control)
{
    if (control == nullptr)
        return;
    // Registering a control again adds no second entry but does renew its gestures.
    if (!isListed (registry, control))
        registry.emplace_back (control);
    // The callback is looked up when the gesture fires, so it can be set after the controls are
    // registered. Both functions hold a pointer to this manager and must not be called once it is
    // gone.
    if (auto* target = dynamic_cast<ModulationDisplayTarget*> (control))
        target->setModulationGestures (
            [this] (juce::String id, juce::String name, juce::Rectangle<int> bounds)
            {
                if (openModulatorCallback)
                    openModulatorCallback (id, name, bounds);
            },
            [this] (juce::String id) { toggleRandomModulation (id); });
}

void qsModulationManager::registerSlider (juce::Component* slider)
{
    registerIn (sliders, slider);
}

void qsModulationManager::registerRotaryTwoValueSlider (juce::Component* slider)
{
    registerIn (rotarySliders, slider);
}

void qsModulationManager::registerHorizontalTwoValueSlider (juce::Component* slider)
{
    registerIn (horizontalSliders, slider);
}

// An inactive parameter or a disabled effect gives a default ring, which shows nothing. When no
// reach can be worked out, both of its ends collapse onto the modulated position.
RingValues qsModulationManager::computeRing (const juce::String& id, float step, bool mayShow) const
{
    RingValues ring;
    if (!mayShow || !isModulationActive (id))
        return ring;
    ring.hasModulation = true;
    ring.modulated = snapToStep (getModulatedNormValue (id), step);
    float low = 0.0f, high = 0.0f;
    if (getModulationReach (id, low, high))
    {
        ring.reachLow = snapToStep (low, step);
        ring.reachHigh = snapToStep (high, step);
    }
    else
    {
        ring.reachLow = ring.reachHigh = ring.modulated;
    }
    return ring;
}

bool qsModulationManager::anySourceActive() const
{
    const juce::ScopedLock sl (lock);
    return std::any_of (setups.begin(), setups.end(),
                        [] (const auto& entry) { return entry.second.hasActiveSource(); });
}

// ringsLeftShowing keeps the ticks working after the last source goes off, so that the rings
// already drawn still get cleared.
bool qsModulationManager::isDisplayIdle()
{
    // Nothing modulated and no ring left on any control: there is nothing to look at.
    if (ringsLeftShowing || anySourceActive())
        return false;
    // The idle path returns before the clean-up at the end of timerCallback, so deleted controls
    // are dropped here.
    dropDeadEntries (sliders);
    dropDeadEntries (rotarySliders);
    dropDeadEntries (horizontalSliders);
    return true;
}

// Recomputes the rings of the controls that are shown and stores what changed. Along the way it
// notes whether a ring is still up anywhere, which decides if the next tick may be skipped.
void qsModulationManager::timerCallback()
{
    if (isDisplayIdle())
        return;
    const auto shown = [this] (const juce::Component& c)
    { return displayClock != nullptr ? displayClock->isShown (c) : shownByDefault (c); };
    bool deadSeen = false;
    // Whether a control, looked at or not this tick, still shows a ring.
    bool ringShowing = false;

    // Only records that a control has died, since erasing here would break the loops that use it.
    const auto live = [&deadSeen] (const juce::WeakReference<juce::Component>& ref)
    {
        auto* component = ref.get();
        deadSeen = deadSeen || component == nullptr;
        return component;
    };

    for (const auto& ref : sliders)
    {
        auto* component = live (ref);
        if (component == nullptr)
            continue;
        auto& properties = component->getProperties();
        // Read before the visibility test, so that a hidden control with a ring still stored keeps
        // the ticks going until it is shown and can be brought up to date.
        const bool storedHas = (bool)properties.getWithDefault (hasModulationKey, false);
        ringShowing = ringShowing || storedHas;
        if (!shown (*component))
            continue;
        auto* control = dynamic_cast<qs::RandomizableSliderControl*> (component);
        if (control == nullptr)
            continue;
        const auto id = control->getRandomizationId();
        if (id.isEmpty())
            continue;

        float length = (float)std::max (component->getWidth(), component->getHeight());
        if (auto* slider = dynamic_cast<juce::Slider*> (component);
            slider != nullptr && isRotaryStyle (slider->getSliderStyle()))
        {
            // For a rotary slider the travel is an arc, radius times angle: 100 by 100 pixels with
            // a sweep of 4.7 radians gives 50 * 4.7 = 235 pixels. Other styles use the longer
            // side.
            const auto rotary = slider->getRotaryParameters();
            length = (float)std::min (component->getWidth(), component->getHeight()) * 0.5f *
                     std::abs (rotary.endAngleRadians - rotary.startAngleRadians);
        }
        const auto ring = computeRing (id, pixelStep (length), passesEnabledEffectTest (*component));

        ringShowing = ringShowing || ring.hasModulation;
        const auto stored = [&properties] (const juce::Identifier& name)
        { return (float)(double)properties.getWithDefault (name, 0.0); };
        // Exact comparison works here because both sides were snapped to pixels and a float passes
        // through the property's double unchanged. Positions are compared only while a ring is
        // shown.
        const bool changed = ring.hasModulation != storedHas ||
                             (ring.hasModulation && (ring.modulated != stored (modulatedKey) ||
                                                     ring.reachLow != stored (reachLowKey) ||
                                                     ring.reachHigh != stored (reachHighKey)));
        if (!changed)
            continue;
        properties.set (hasModulationKey, ring.hasModulation);
        properties.set (modulatedKey, ring.modulated);
        properties.set (reachLowKey, ring.reachLow);
        properties.set (reachHighKey, ring.reachHigh);
        component->repaint();
    }

    // The same work for controls with several values. The kind of control and the ring storage are
    // separate interfaces, and a component that lacks either is passed over.
    const auto twoValuePass = [&] (std::vector<juce::WeakReference<juce::Component>>& registry, bool rotary)
    {
        for (const auto& ref : registry)
        {
            auto* component = live (ref);
            if (component == nullptr)
                continue;
            auto* range = dynamic_cast<qs::RandomizableRangeControl*> (component);
            auto* target = dynamic_cast<ModulationDisplayTarget*> (component);
            if (range == nullptr || target == nullptr)
                continue;
            if (!shown (*component))
            {
                // A hidden control is only read: a ring left in any of its three slots stops the
                // display from going idle.
                for (int value = 0; value < 3; ++value)
                    ringShowing = ringShowing || target->getModulationRing (value).hasModulation;
                continue;
            }
            // One id per ring slot. The third stays empty unless the control is a rotary range,
            // and empty ids are skipped below.
            juce::String ids[] = {range->getLowId(), range->getHighId(), {}};
            if (auto* rotaryRange = dynamic_cast<qs::RandomizableRotaryRangeControl*> (component);
                rotary && rotaryRange)
                ids[ModulationDisplayTarget::middle] = rotaryRange->getMidId();
            const bool mayShow = passesEnabledEffectTest (*component);
            // The factor 4.68 stands where the slider pass uses the sweep angle, so a control of
            // 100 by 100 pixels gives 234.
            const float length =
                rotary ? (float)std::min (component->getWidth(), component->getHeight()) * 0.5f * 4.68f
                       : (float)std::max (component->getWidth(), component->getHeight());
            const float step = pixelStep (length);
            bool repaintNeeded = false;
            for (int value = 0; value < (int)std::size (ids); ++value)
            {
                const auto& id = ids[value];
                if (id.isEmpty())
                    continue;
                const auto ring = computeRing (id, step, mayShow);
                ringShowing = ringShowing || ring.hasModulation;
                // A rotary control is handed its ring on each tick and is not repainted from here.
                // A horizontal one gets it only on a change, with one repaint for all of its
                // values.
                if (rotary)
                {
                    target->setModulationRing (value, ring);
                }
                else if (!(target->getModulationRing (value) == ring))
                {
                    target->setModulationRing (value, ring);
                    repaintNeeded = true;
                }
            }
            if (repaintNeeded)
                component->repaint();
        }
    };
    twoValuePass (rotarySliders, true);
    twoValuePass (horizontalSliders, false);
    // Carried over to the next tick, where isDisplayIdle reads it.
    ringsLeftShowing = ringShowing;

    if (deadSeen)
    {
        dropDeadEntries (sliders);
        dropDeadEntries (rotarySliders);
        dropDeadEntries (horizontalSliders);
    }
}

bool qsModulationManager::isModulationActive (const juce::String& id) const
{
    const juce::ScopedLock sl (lock);
    const auto found = setups.find (id);
    return found != setups.end() && found->second.hasActiveSource();
}

// Puts the engine's current offset on top of the parameter's base value and returns the result in
// normalised form. The middle position, 0.5, stands in when there is no tree, no parameter or no
// usable number.
float qsModulationManager::getModulatedNormValue (const juce::String& id) const
{
    if (tree == nullptr)
        return 0.5f;
    auto* parameter = tree->getParameter (id);
    if (parameter == nullptr)
        return 0.5f;
    // Without an offset the base stands as it is: a parameter with no engine state has no range
    // to map through.
    const auto mapping = engine.getMapping (id);
    if (mapping.offset == 0.0f)
        return parameter->getValue();
    const float value = parameter->convertFrom0to1 (parameter->getValue());
    // A NaN differs even from itself, so in a ring it would look like a change on each tick.
    if (std::isnan (value) || std::isnan (mapping.offset))
        return 0.5f;
    return parameter->getNormalisableRange().convertTo0to1 (applySemitoneMapping (value, mapping));
}

// Works out how far modulation can move the parameter by interval arithmetic over the active
// sources, without running them. m collects the continuous offsets and q the quantised ones; their
// ends are then mapped like a live value. On false, low and high are left untouched.
bool qsModulationManager::getModulationReach (const juce::String& id, float& low, float& high) const
{
    if (tree == nullptr)
        return false;
    auto* parameter = tree->getParameter (id);
    if (parameter == nullptr)
        return false;

    // Without engine state there is no depth factor to ask for, so full depth is assumed.
    const float depth = engine.hasParameterState (id) ? engine.getDepthFactor (id) : 1.0f;

    Interval m, q;
    bool quantized = false, unbounded = false;
    {
        const juce::ScopedLock sl (lock);
        const auto found = setups.find (id);
        if (found == setups.end() || !found->second.hasActiveSource())
            return false;
        const auto& s = found->second;

        const bool formulaOn = s.exprEnabled && s.exprDepth > 0.001f && s.formulaProgram.valid != 0;
        // A source that the running formula reads acts through the formula's result; adding it
        // separately would count it twice.
        const auto consumed = [&] (std::uint16_t bit)
        { return formulaOn && (s.formulaProgram.variableMask & bit) != 0; };

        struct Source
        {
            Interval interval;
            int combine;
            bool quantize, enabled, consumed, switchedOn;
        };
        // A source with its switch on and enough depth contributes unless the formula reads it.
        const auto source = [&] (float lo, float hi, int combine, bool quantize, bool on, std::uint16_t bit,
                                 bool allowed = true) {
            return Source{{lo, hi}, combine, quantize, allowed && on, bit != 0 && consumed (bit), on};
        };
        // Polarity 1 swings both ways, so an amount of 0.3 gives -0.3 to 0.3; otherwise the steps
        // run from 0 to 0.3.
        const float stepLo = s.stepPolarity == 1 ? -s.stepAmount : 0.0f;
        // The order matters twice: a multiplying or dividing source acts on what the entries
        // before it built up, and the loop recognises the formula by its last place.
        const Source sources[] = {
            source (-s.lfoDepth, s.lfoDepth, s.lfoCombineMode, s.lfoQuantize,
                    s.lfoEnabled && s.lfoDepth > 0.001f, lfoBit),
            source (std::min (0.0f, s.envAmount), std::max (0.0f, s.envAmount), s.envCombineMode,
                    s.envQuantize, s.envEnabled && s.envAmount > 0.001f, envBit),
            source (stepLo, s.stepAmount, s.stepCombineMode, s.stepQuantize,
                    s.stepEnabled && s.stepAmount > 0.001f, stepBit),
            source (std::min (0.0f, s.keyEnvAmount), std::max (0.0f, s.keyEnvAmount), s.keyEnvCombineMode,
                    s.keyEnvQuantize, s.keyEnvEnabled && s.keyEnvAmount > 0.001f, keyBit,
                    engine.keySourcesEnabled),
            {{-s.exprDepth, s.exprDepth}, s.exprCombineMode, s.exprQuantize, formulaOn, false, false},
        };

        int n = 0;
        bool averaging = false;
        for (size_t i = 0; i < std::size (sources); ++i)
        {
            const auto& src = sources[i];
            const bool isFormula = i == std::size (sources) - 1;
            const bool formulaCounts = s.exprEnabled && s.formulaProgram.valid != 0 && !src.quantize;
            // One source in mode 4 averages the whole result. The key envelope is judged by its
            // own switch and amount, so it can ask for this even when keySourcesEnabled keeps it
            // from contributing. The formula is judged without regard to its depth.
            if (src.combine == 4 && (isFormula ? formulaCounts : (src.switchedOn && !src.consumed)))
                averaging = true;
            if (!src.enabled || src.consumed)
                continue;
            const auto [lo, hi] = src.interval;
            // Quantised sources are simply added up, whatever their combine mode, and do not count
            // towards n.
            if (src.quantize)
            {
                q.lo += lo;
                q.hi += hi;
                quantized = true;
                continue;
            }
            switch (src.combine)
            {
            case 1:
                // Subtraction crosses the ends: {0, 1} minus {-0.5, 0.25} gives {-0.25, 1.5}.
                m = {m.lo - hi, m.hi - lo};
                break;
            case 2:
                // The first source sets the interval, since multiplying the initial {0, 0} would
                // leave it at zero.
                m = n == 0 ? Interval{lo, hi} : intervalProduct (m, {lo, hi});
                break;
            case 3:
            {
                // A divisor that can come near zero has no bounded quotient, so the reach becomes
                // the full travel. Otherwise dividing means multiplying by the reciprocal range:
                // {2, 4} becomes {0.25, 0.5}. As first source the interval is taken as it is,
                // widened to include 0 if it spans zero.
                const bool spansZero = lo < 0.0001f && hi > -0.0001f;
                if (n == 0)
                    m = spansZero ? Interval{std::min (0.0f, lo), std::max (0.0f, hi)} : Interval{lo, hi};
                else if (spansZero)
                    unbounded = true;
                else
                    m = intervalProduct (m,
                                         {std::min (1.0f / hi, 1.0f / lo), std::max (1.0f / hi, 1.0f / lo)});
                break;
            }
            default:
                m = {m.lo + lo, m.hi + hi};
                break;
            }
            ++n;
        }
        // Two sources adding up to {-0.4, 1.0} average to {-0.2, 0.5}. A single source is left
        // undivided.
        if (n >= 2 && averaging)
            m = {std::min (m.lo / (float)n, m.hi / (float)n), std::max (m.lo / (float)n, m.hi / (float)n)};

        // Added after the averaging, so the input amounts are not divided by n. Note and velocity
        // push one way according to their sign while random goes both ways: amounts of 0.2, -0.1
        // and 0.05 give -0.15 to 0.25.
        if (engine.keySourcesEnabled && s.isInputSourceActive())
        {
            const float lo = std::min (0.0f, s.inputNoteAmount) + std::min (0.0f, s.inputVelocityAmount) -
                             std::abs (s.inputRandomAmount);
            const float hi = std::max (0.0f, s.inputNoteAmount) + std::max (0.0f, s.inputVelocityAmount) +
                             std::abs (s.inputRandomAmount);
            auto& target = s.inputQuantize ? q : m;
            target.lo += lo;
            target.hi += hi;
            quantized = quantized || s.inputQuantize;
        }
        if (quantized)
        {
            // Depth goes in before the rounding to the scale, so q must not be multiplied by it
            // again below, whereas m still is.
            q.lo = (float)quantizeToScale ((float)s.modSemitoneRange * q.lo * depth, s.modScale) / 72.0f;
            q.hi = (float)quantizeToScale ((float)s.modSemitoneRange * q.hi * depth, s.modScale) / 72.0f;
        }
    }

    if (unbounded)
    {
        // The base value plays no part here: an unbounded quotient can reach either end.
        low = 0.0f;
        high = 1.0f;
        return true;
    }

    const float value = parameter->convertFrom0to1 (parameter->getValue());
    if (std::isnan (value))
        return false;
    auto mapping = engine.getMapping (id);
    const float span = mapping.rangeEnd - mapping.rangeStart;
    const auto& range = parameter->getNormalisableRange();
    // The offset is a share of the range turned into parameter units: a share of 0.25 on a range
    // from 20 to 220 is 50. Replacing it in the engine's own mapping sends both ends through the
    // same conversion as the live value.
    mapping.offset = (depth * m.lo + (quantized ? q.lo : 0.0f)) * span;
    const float a = range.convertTo0to1 (applySemitoneMapping (value, mapping));
    mapping.offset = (depth * m.hi + (quantized ? q.hi : 0.0f)) * span;
    const float b = range.convertTo0to1 (applySemitoneMapping (value, mapping));
    if (std::isnan (a) || std::isnan (b))
        return false;
    // The two results are sorted in case the mapped ends come out reversed, and limited to the
    // travel that a ring can show.
    low = juce::jlimit (0.0f, 1.0f, std::min (a, b));
    high = juce::jlimit (0.0f, 1.0f, std::max (a, b));
    return true;
}

// Describes the reach in the parameter's own text form. It is empty when there is no reach and a
// single value when both ends read the same.
juce::String qsModulationManager::getRangeText (const juce::String& id) const
{
    if (tree == nullptr)
        return {};
    auto* parameter = tree->getParameter (id);
    float low = 0.0f, high = 0.0f;
    if (parameter == nullptr || !getModulationReach (id, low, high))
        return {};
    const auto label = parameter->getLabel();
    const auto text = [&] (float v)
    {
        // With the label "Hz", "440" becomes "440 Hz" while "1.50 kHz" stays as it is.
        auto t = parameter->getText (v, 64);
        return label.isNotEmpty() && !carriesItsOwnUnit (t) ? t + " " + label : t;
    };
    const auto lowText = text (low), highText = text (high);
    return lowText == highText ? lowText : lowText + " to " + highText;
}
} // namespace qs::modulation
