/*
 * Ties MIDI controllers to processor parameters, in the standalone wrapper only. The MIDI callback
 * runs on another thread and touches just atomics: it takes the learn target, updates the
 * controller map, leaves a value with a flag and triggers an update. Parameters are set and
 * mappings saved later, by serveControllers. The map holds positions in learnList, so that list
 * must be collected before mappings are loaded or learned and must keep its order afterwards.
 */
#include "state/MidiLearn.h"

#include "core/BoundedRead.h"
#include "core/SettingsFolders.h"

#include <cmath>
#include <limits>

namespace qs
{
namespace
{

// The two arrays run in parallel: the same index names a processor and its learner. Add, remove
// and search under the lock, and always change both.
struct Registry
{
    juce::CriticalSection lock;
    juce::Array<juce::AudioProcessor*> processors;
    juce::Array<MidiLearn*> learners;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Differences too small for a normal float count as equal, which covers values around 0; otherwise
// the allowed gap grows with the larger value, about 1.2e-7 near 1.
bool nearlyEqual (float a, float b)
{
    const auto difference = std::abs (a - b);
    if (difference <= std::numeric_limits<float>::min())
        return true;
    return difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace

// Outside the standalone wrapper the object stays idle: it is not registered, so findForProcessor
// returns null, and no timer starts that would open devices.
MidiLearn::MidiLearn (juce::AudioProcessor& owner) : processor (&owner)
{
    for (int i = 0; i < numControllers; ++i)
    {
        // -1 means that no parameter is mapped, since 0 is a valid position in learnList.
        controllerMap[(size_t)i].store (-1);
        pendingValues[(size_t)i].store (0.0f);
        pendingFlags[(size_t)i].store (false);
    }

    if (owner.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    {
        auto& reg = registry();
        const juce::ScopedLock guard (reg.lock);
        reg.processors.add (processor);
        reg.learners.add (this);
    }
    // The first tick does the setup, so parameters, mappings and devices are not touched during
    // construction.
    startTimer (16);
}

// The order matters: with the timer stopped no tick can reopen a device, and with the inputs
// stopped no message can trigger the update again after it is cancelled.
MidiLearn::~MidiLearn()
{
    stopTimer();
    for (auto& input : openInputs)
        input->stop();
    openInputs.clear();
    controllersArrived.cancelPending();

    auto& reg = registry();
    const juce::ScopedLock guard (reg.lock);
    const auto index = reg.learners.indexOf (this);
    if (index >= 0)
    {
        reg.learners.remove (index);
        reg.processors.remove (index);
    }
}

MidiLearn* MidiLearn::findForProcessor (juce::AudioProcessor& owner)
{
    auto& reg = registry();
    const juce::ScopedLock guard (reg.lock);
    const auto index = reg.processors.indexOf (&owner);
    return index >= 0 ? reg.learners[index] : nullptr;
}

// Fills the list once; later calls return early, which keeps the indices in controllerMap valid.
void MidiLearn::collectParameters()
{
    if (!learnList.isEmpty())
        return;
    for (auto* parameter : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            learnList.add (withId);
}

int MidiLearn::findMapping (const juce::String& parameterId) const
{
    for (int i = 0; i < learnList.size(); ++i)
        if (learnList.getUnchecked (i)->paramID == parameterId)
            return i;
    return -1;
}

// Returns the lowest controller number mapped to the parameter, or -1 for none.
int MidiLearn::getControllerFor (const juce::String& parameterId) const
{
    const auto index = findMapping (parameterId);
    if (index < 0)
        return -1;
    for (int cc = 0; cc < numControllers; ++cc)
        if (controllerMap[(size_t)cc].load() == index)
            return cc;
    return -1;
}

bool MidiLearn::isLearning (const juce::String& parameterId) const
{
    const auto index = findMapping (parameterId);
    return index >= 0 && learnTarget.load() == index;
}

void MidiLearn::startLearning (const juce::String& parameterId)
{
    collectParameters();
    // An unknown id gives -1, which also means that nothing is being learned.
    learnTarget.store (findMapping (parameterId));
    // A controller plugged in since the last look is heard at once.
    if (started)
        lookForNewDevices();
}

void MidiLearn::lookForNewDevices()
{
    if (juce::MidiInput::getAvailableDevices() != knownDevices)
        refreshInputs();
}

void MidiLearn::cancelLearning()
{
    learnTarget.store (-1);
}

void MidiLearn::forgetParameter (const juce::String& parameterId)
{
    const auto index = findMapping (parameterId);
    if (index < 0)
        return;
    for (auto& entry : controllerMap)
    {
        // Reset on each pass, because a failed exchange overwrites it with the entry's value. The
        // exchange clears an entry only if it still holds this parameter, so a mapping made
        // meanwhile by the MIDI thread is not lost.
        auto expected = index;
        entry.compare_exchange_strong (expected, -1);
    }
    saveMappings();
}

void MidiLearn::forgetAll()
{
    // Learning ends first, so that a controller moved during the clearing does not bring a mapping
    // back.
    cancelLearning();
    for (auto& entry : controllerMap)
        entry.store (-1);
    saveMappings();
}

// The item ids 1 to 4 must match the cases in handleMenuResult.
void MidiLearn::addMenuItems (juce::PopupMenu& menu, const juce::String& parameterId) const
{
    const auto controller = getControllerFor (parameterId);
    if (isLearning (parameterId))
        menu.addItem (2, "Learning: move a controller (click to cancel)");
    else if (controller >= 0)
        menu.addItem (1, "MIDI learn (replace CC " + juce::String (controller) + ")");
    else
        menu.addItem (1, "MIDI learn");
    if (controller >= 0)
        menu.addItem (3, "Forget CC " + juce::String (controller));
    menu.addSeparator();
    menu.addItem (4, "Forget all MIDI mappings");
}

bool MidiLearn::handleMenuResult (int itemId, const juce::String& parameterId)
{
    switch (itemId)
    {
    case 1:
        startLearning (parameterId);
        return true;
    case 2:
        cancelLearning();
        return true;
    case 3:
        forgetParameter (parameterId);
        return true;
    case 4:
        forgetAll();
        return true;
    // Includes 0, which JUCE returns for a menu closed without a choice.
    default:
        return false;
    }
}

juce::File MidiLearn::getMappingFile()
{
    return getSettingsFolder().getChildFile ("midi_learn.xml");
}

void MidiLearn::saveMappings()
{
    juce::XmlElement root ("MidiLearn");
    for (int cc = 0; cc < numControllers; ++cc)
    {
        const auto index = controllerMap[(size_t)cc].load();
        if (index < 0 || index >= learnList.size())
            continue;
        auto* map = root.createNewChildElement ("Map");
        map->setAttribute ("cc", cc);
        // The file stores the parameter's id and not its position, so mappings survive a change in
        // the order of parameters.
        map->setAttribute ("param", learnList.getUnchecked (index)->paramID);
    }

    const auto file = getMappingFile();
    if (file == juce::File())
        return;
    file.getParentDirectory().createDirectory();
    root.writeTo (file); // through a temporary file; failures stay silent
}

void MidiLearn::loadMappings()
{
    // 128 controllers at most: a file of a megabyte is no mapping.
    const auto root = core::readXmlFile (getMappingFile(), 1024 * 1024);
    if (root == nullptr)
        return;
    for (auto* map : root->getChildWithTagNameIterator ("Map"))
    {
        const auto cc = map->getIntAttribute ("cc", -1);
        const auto index = findMapping (map->getStringAttribute ("param"));
        // A controller out of range or a parameter that no longer exists is skipped, and the other
        // mappings still load.
        if (cc >= 0 && cc < numControllers && index >= 0)
            controllerMap[(size_t)cc].store (index);
    }
}

// Closes inputs whose device has gone and opens those not open yet, leaving the rest running. A
// device that cannot be opened is passed over until the device list changes again.
void MidiLearn::refreshInputs()
{
    const auto available = juce::MidiInput::getAvailableDevices();
    knownDevices = available;

    const auto isListed = [&available] (const juce::String& identifier)
    {
        for (const auto& device : available)
            if (device.identifier == identifier)
                return true;
        return false;
    };
    for (auto it = openInputs.begin(); it != openInputs.end();)
    {
        if (isListed ((*it)->getIdentifier()))
            ++it;
        else
        {
            (*it)->stop();
            it = openInputs.erase (it);
        }
    }

    for (const auto& device : available)
    {
        const auto alreadyOpen = std::any_of (openInputs.begin(), openInputs.end(),
                                              [&device] (const auto& input)
                                              { return input->getIdentifier() == device.identifier; });
        if (alreadyOpen)
            continue;
        if (auto input = juce::MidiInput::openDevice (device.identifier, this))
        {
            input->start();
            openInputs.push_back (std::move (input));
        }
    }
}

void MidiLearn::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    // Only control change messages pass. The mask drops the channel, so CC 7 on channel 1 and on
    // channel 5 are the same controller.
    if (message.getRawDataSize() < 3 || (data[0] & 0xf0) != 0xb0)
        return;
    const int controller = data[1];
    if (controller >= numControllers)
        return;

    // Taking the target and clearing it is one atomic step, so with several inputs open only one
    // message can complete the learning.
    const auto target = learnTarget.exchange (-1);
    if (target >= 0)
    {
        // Learning gives a parameter a single controller. If position 5 belonged to CC 7 and CC 20
        // is moved, entry 7 becomes -1 and entry 20 becomes 5, replacing whatever CC 20
        // controlled.
        for (auto& entry : controllerMap)
        {
            auto expected = target;
            entry.compare_exchange_strong (expected, -1);
        }
        controllerMap[(size_t)controller].store (target);
        // Saving means file work, which does not belong on the MIDI thread; the counter asks
        // serveControllers to do it.
        ++changeCount;
    }

    if (controllerMap[(size_t)controller].load() < 0)
        return;
    // The value goes in before its flag, so whoever sees the flag finds the value. A data byte of
    // 64 gives about 0.504, and quick messages overwrite each other so that the latest counts.
    pendingValues[(size_t)controller].store ((float)data[2] / 127.0f);
    pendingFlags[(size_t)controller].store (true);
    controllersArrived.trigger();
}

void MidiLearn::timerCallback()
{
    if (!started)
    {
        started = true;
        // Loading needs the collected list to find its parameters, and inputs open last so that
        // their first messages meet the loaded mappings.
        collectParameters();
        loadMappings();
        refreshInputs();
        // From now on the timer only looks for new devices.
        startTimer (devicePollMs);
    }
    else
        lookForNewDevices();
    serveControllers();
}

void MidiLearn::serveArrivedControllers()
{
    // Messages that came before the first tick wait for the parameters it collects.
    if (started)
        serveControllers();
}

void MidiLearn::serveControllers()
{
    for (int cc = 0; cc < numControllers; ++cc)
    {
        // The flag is cleared before the value is read; a message arriving in between sets it
        // again and is served on the next pass.
        if (!pendingFlags[(size_t)cc].exchange (false))
            continue;
        const auto index = controllerMap[(size_t)cc].load();
        if (index < 0 || index >= learnList.size())
            continue;
        auto* parameter = learnList.getUnchecked (index);
        const auto value = pendingValues[(size_t)cc].load();
        // An unchanged value is not sent, which spares the host needless notifications.
        if (!nearlyEqual (value, parameter->getValue()))
            parameter->setValueNotifyingHost (value);
    }

    // The counter is read once. A mapping learned during the save raises it beyond savedCount, so
    // the next pass saves again.
    const auto count = changeCount.load();
    if (count != savedCount)
    {
        savedCount = count;
        saveMappings();
    }
}
} // namespace qs
