/*
 * Owns the parameter tree, the effect chain, modulation, snapshots and state handling, and runs
 * the audio through them. Construction wires everything to the parameters; prepareToPlay then
 * redoes what depends on the rate and block size. processBlock deals with latency, pending resets
 * and host triggers, then has the block driver cut the block into pieces for processSubBlock,
 * which goes from input gain through modulation and the chain to the output stage. Meters, level
 * learning and reset requests pass between threads as single values, while a state restore
 * suspends processing.
 */
#include "processor/QsEffectAudioProcessor.h"

#include "core/LevelConversions.h"
#include "core/ModulationEngineTable.h"
#include "core/SettingsFolders.h"
#include "core/TextDrawing.h"
#include "gui/foundation/ModulationRingClock.h"
#include "gui/foundation/RandomSeed.h"
#include "gui/foundation/Theme.h"
#include "modulation/ModulationEngine.h"
#include "parameters/DefaultRandomization.h"
#include "parameters/ParameterLayout.h"
#include "processor/CrashLog.h"
#include "state/SettingsManager.h"
#include "state/TormivexSound.h"

#include <cmath>
#include <cstring>

namespace
{
// XORed with the instance seed to make the engine's seed. XOR is reversible, so different instance
// seeds give different engine seeds.
constexpr std::int64_t engineSeedMask = 0x1a2b3c4d5e6f7788ll;

// Jumps to a higher peak at once and otherwise falls by 5% of the distance per call: silence after
// 1.0 gives 0.95, then 0.9025. The fall thus depends on the number of sub-blocks, not on time.
// Reading and writing are separate steps, so each meter needs a single writer.
void followPeak (qs::core::RelaxedAtomic<float>& meter, float p)
{
    const float m = meter;
    meter = p > m ? p : 0.95f * m + 0.05f * p;
}

// Which switch parameter governs the parameters of each prefix, for the modulation manager.
std::vector<qs::modulation::qsModulationManager::EffectSwitch> effectSwitches()
{
    // Several prefixes can share one switch: eq1, geq1 and peq1 all follow eq1Enabled.
    return {{"altar", "altarEnabled"},
            {"amp", "ampEnabled"},
            {"atune", "atuneEnabled"},
            {"air", "airEnabled"},
            {"breath", "breathEnabled"},
            {"dbl", "dblEnabled"},
            {"deess", "deessEnabled"},
            {"harm", "harmEnabled"},
            {"throat", "throatEnabled"},
            {"voc", "vocEnabled"},
            {"cab", "cabEnabled"},
            {"cabb", "cabbEnabled"},
            {"comp", "compEnabled"},
            {"comp2", "comp2Enabled"},
            {"delay", "delayEnabled"},
            {"denoise", "denoiseEnabled"},
            {"eq1", "eq1Enabled"},
            {"geq1", "eq1Enabled"},
            {"peq1", "eq1Enabled"},
            {"eq2", "eq2Enabled"},
            {"geq2", "eq2Enabled"},
            {"peq2", "eq2Enabled"},
            {"flanger", "flangerEnabled"},
            {"flanger2", "flanger2Enabled"},
            {"flt0", "flt0Enabled"},
            {"flt1", "flt1Enabled"},
            {"flt2", "flt2Enabled"},
            {"flt3", "flt3Enabled"},
            {"flt4", "flt4Enabled"},
            {"ir", "irEnabled"},
            {"limiter", "limiterEnabled"},
            {"math", "mathEnabled"},
            {"phaser", "phaserEnabled"},
            {"phaser2", "phaser2Enabled"},
            {"ps", "psEnabled"},
            {"reverb", "reverbEnabled"},
            {"satTester", "satTesterEnabled"},
            {"testGen", "testGenEnabled"},
            {"testPlayer", "testPlayerEnabled"},
            {"tremolo", "tremoloEnabled"},
            {"tuner", "tunerEnabled"},
            {"wah", "wahEnabled"},
            {"wah2", "wah2Enabled"}};
}

} // namespace

// Builds the sound definition from the chain's live objects before the snapshot manager and the
// serializer are given it, and connects the parameters last. The sidechain input stays disabled
// until the host enables it.
QsEffectAudioProcessor::QsEffectAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, qs::core::productStateRoot, createParameterLayout()),
      randomizationController (randomizationManager), modulationManager (*this), midiLearn (*this),
      hostRequests ([this] (int index, bool direct) { return loadProgram (index, direct); },
                    [this] { return isNonRealtime(); }, undoManager)
{
    qs::gui::Theme::current().applyBuiltInUnlessUserTheme();
    modulationManager.setDisplayClock (std::make_unique<qs::gui::ModulationRingClock> (modulationManager));

    // Fetched here and not only in prepareToPlay, so that analyseTuner has both values before the
    // first preparation.
    tunerEnabled = parameters.getRawParameterValue ("tunerEnabled");
    tunerBaseFrequency = parameters.getRawParameterValue ("tunerBaseFrequency");
    // Allocated cleared: a large block then comes zeroed from the system, untouched until written.
    sampleHistory.buffer.setSize (2, qs::core::SampleHistory::length, false, true);

    auto sound = std::make_unique<qs::core::TormivexSound> (
        parameters, randomizationManager, modulationManager,
        qs::core::SoundLiveObjects{[this] { dspChain.pitchShifter.readAllParameters(); }, dspChain.eq2Graphic,
                                   dspChain.eq1Graphic, dspChain.saturator.getCurve(),
                                   dspChain.inputChainOrder, dspChain.preChainOrder, dspChain.postChainOrder,
                                   dspChain.irLoader});
    snapshotManager.bindParameters (*sound, dspChain);
    snapshotManager.setAudioActivity (&audioActivity);

    stateSerializer.parameterTree = &parameters;
    stateSerializer.snapshotManager = &snapshotManager;
    stateSerializer.setSound (sound.get());
    // Moving the unique_ptr leaves the object where it is, so the addresses handed out above stay
    // valid.
    soundDefinition = std::move (sound);

    randomizationManager.resetFlagsToDefaults (qs::core::getDefaultExcludedIds(), {});
    qs::core::applyDefaultRandomizationRules (randomizationManager);

    randomizationController.undoManager = &undoManager;
    // Flushes the parameter values into the tree's state, as copyState does.
    randomizationController.onActionBoundary = [this] { juce::ignoreUnused (parameters.copyState()); };
    randomizationController.firstPassIds = qs::core::getModeChoiceIds();

    chainEntryFade.setAudioThreadAction ([this] { dspChain.reset(); });

    qs::core::CrashLog::registerTree (&parameters);
    qs::core::CrashLog::prepare();
    qs::core::CrashLog::installHandler();

    hostRequests.bind (parameters);
    hostRequests.setUndoGuard (&snapshotManager.getUndoGuard());

    // The callback is bound before the first seed is set, so that it is in place when that seed
    // arrives.
    instanceSeed.bind (parameters.getParameter ("randomSeed"), [this] (int seed)
                       { modulationManager.getEngine().seed = (std::int64_t)seed ^ engineSeedMask; });
    instanceSeed.setSeed (qs::core::makeRandomSeed());

    instanceSettings.bind (stateSerializer, {[this] { updateLatency(); },
                                             [this] (juce::uint64 seed) { setRandomSeed64 (seed); },
                                             [this] { updateHostDisplay(); }});

    // The effects, the graphic EQs' band layouts and the modulation manager follow the parameters
    // from here on: an editor opened before the first preparation shows and edits the sound. The
    // tree flushes on the message thread only once they are wired.
    attachToParameters();
    treeFlushPause.resume();
}

// Called once, at the end of construction. The two band listeners and the latency listener capture
// this processor and are taken off again in the destructor.
void QsEffectAudioProcessor::attachToParameters()
{
    parameters.addParameterListener ("geq1Bands", this);
    parameters.addParameterListener ("geq2Bands", this);

    dspChain.attachParameters (&parameters);
    // Only marks the latency as changed; the next block or preparation works out the new value and
    // tells the host.
    dspChain.setLatencyListener ([this] { latencyDirty = true; });
    instanceSettings.applyToSaturator();
    // Listeners hear only later changes, so the present band counts are applied here.
    graphicEqBandCounts.applyCurrent (parameters);

    modulationManager.attach (parameters);
    modulationManager.bindEnableParameters (effectSwitches());
    randomizationController.setModulationManager (&modulationManager);
}

// Stops the tree's flushing and pending updates first, then detaches the callbacks and
// registrations that point at this object, all before the members themselves are destroyed.
QsEffectAudioProcessor::~QsEffectAudioProcessor()
{
    treeFlushPause.stop();
    cancelPendingUpdate();
    snapshotManager.setAudioActivity (nullptr);
    dspChain.setLatencyListener ({});
    parameters.removeParameterListener ("geq1Bands", this);
    parameters.removeParameterListener ("geq2Bands", this);
    qs::core::releaseModulationEngine (&parameters);
    qs::core::CrashLog::unregisterTree (&parameters);
    qs::core::CrashLog::removeHandler();

    // A process that draws no text has no typefaces to release; the caches are not made for it.
    if (qs::core::processDrawsText.load (std::memory_order_relaxed))
    {
        juce::Typeface::clearTypefaceCache();
        juce::Font font (14.0f);
        font.setTypefaceStyle ("Regular");
        juce::ignoreUnused (font.getTypefacePtr());
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout QsEffectAudioProcessor::createParameterLayout()
{
    return qs::core::createParameterLayout();
}

//==============================================================================
void QsEffectAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    maximumBlockSize = std::max (1, maximumBlockSize);
    currentSampleRate = sampleRate;
    cpuMeter.prepare (sampleRate, maximumBlockSize);

    // feedModulation copies no more samples than this buffer holds. The floor of 1024 equals the
    // block length the engine is prepared with.
    monoMixBuffer.assign ((size_t)std::max (1024, maximumBlockSize), 0.0f);

    // The tree was wired at construction; a preparation, on whatever thread the host calls it,
    // redoes only what depends on the rate and the block size.
    instanceSettings.applyToSaturator();
    dspChain.prepare (sampleRate);

    // The engine's entry for this tree is withdrawn while it is being prepared and made again once
    // the chain has its pointer too.
    qs::core::releaseModulationEngine (&parameters);
    modulationEngine = &modulationManager.getEngine();
    modulationEngine->prepare (sampleRate, 1024);
    modulationEngine->keySourcesEnabled = false; // no note reaches the key sources once prepared
    dspChain.modulationEngine = modulationEngine;
    qs::core::claimModulationEngine (&parameters, modulationEngine);

    inputGain = parameters.getRawParameterValue ("inputGain");
    inputGainReader.attach (&parameters, "inputGain");
    tunerBaseFrequency = parameters.getRawParameterValue ("tunerBaseFrequency");
    learnNoise = parameters.getRawParameterValue ("learnNoise");
    silenceDetector.prepare (sampleRate);
    globalModRate = parameters.getRawParameterValue ("globalModRate");
    globalModSmoothing = parameters.getRawParameterValue ("globalModSmoothing");
    globalModRatio = parameters.getRawParameterValue ("globalModRatio");
    globalModRateReader.attach (&parameters, "globalModRate");
    globalModSmoothingReader.attach (&parameters, "globalModSmoothing");

    outputStage.bind (parameters);
    outputStage.prepare (sampleRate, maximumBlockSize);
    prepareTunerAnalysis (sampleRate);
    keyDetector.prepare (sampleRate);

    // The readers get the current values as targets before they are prepared, so an older target
    // does not carry over into the new run.
    if (globalModRate != nullptr)
        globalModRateReader.target = globalModRate->load();
    if (globalModSmoothing != nullptr)
        globalModSmoothingReader.target = globalModSmoothing->load();
    globalModRateReader.prepare (sampleRate);
    globalModSmoothingReader.prepare (sampleRate);

    // Without a plug-in wrapper the mark stays set and the first block reports the latency. Under
    // a wrapper it is reported here, so the host knows it before any audio runs.
    latencyDirty = true;
    if (wrapperType != wrapperType_Undefined)
    {
        updateLatency();
        latencyDirty = false;
    }

    modulationEngine->allNotesOff();
    modulationEngine->reset();
    blockDriver.prepare();
    audioActivity.prepared();
}

//==============================================================================
bool QsEffectAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto out =
        layout.outputBuses.isEmpty() ? juce::AudioChannelSet() : layout.outputBuses.getReference (0);
    // A layout without an output bus arrives here as an empty set and is refused too.
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    const auto in =
        layout.inputBuses.isEmpty() ? juce::AudioChannelSet() : layout.inputBuses.getReference (0);
    // Input and output must match, so mono in with stereo out is refused.
    if (in != out)
        return false;

    // The sidechain may be mono, stereo or disabled; a disabled bus has size 0 and passes.
    if (layout.inputBuses.size() > 1)
        return layout.inputBuses.getReference (1).size() <= 2;
    return true;
}

// createEditor, getRandomizationStrip and showPage are defined with the editor (gui/editor).

//==============================================================================
void QsEffectAudioProcessor::setCurrentProgram (int index)
{
    // An offline render gets the sound applied within this call instead of through the snapshot
    // manager.
    loadProgram (index, isNonRealtime());
}

const juce::String QsEffectAudioProcessor::getProgramName (int index)
{
    return hostRequests.getProgramName (index);
}

bool QsEffectAudioProcessor::loadProgram (int index, bool direct)
{
    // The unsigned cast catches negative indices as well: -1 becomes the largest unsigned value
    // and fails the same comparison.
    if ((unsigned int)index >= (unsigned int)hostRequests.getPrograms().size())
        return false;
    // Only program 0, the default sound, can be loaded; any other index reports failure and
    // changes nothing.
    if (index != 0 || soundDefinition == nullptr)
        return false;

    if (direct)
        applyDefaultSound();
    else
        snapshotManager.loadSound (qs::core::Sound::makeDefault (*soundDefinition));
    hostRequests.setCurrentProgram (0);
    return true;
}

void QsEffectAudioProcessor::applyDefaultSound()
{
    if (soundDefinition == nullptr)
        return;
    qs::core::Sound::makeDefault (*soundDefinition)
        .applyTo (*soundDefinition,
                  qs::core::Sound::makeApplyOptions (*soundDefinition, qs::core::SoundApplyOptions::preset));
}

void QsEffectAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // A layout switch still on its way to the message thread comes first, so that the saved seeds
    // are those of the saved choices.
    graphicEqBandCounts.applyPendingNow();
    stateSerializer.getStateInformation (destination);
}

void QsEffectAudioProcessor::setStateInformation (const void* data, int size)
{
    // The state is applied while the audio thread is kept out, then the chain starts clean.
    suspendProcessing (true);
    stateSerializer.setStateInformation (data, size);
    // The band layouts follow the restored choices before this returns, as the restore's seeds
    // did (a state saved before a layout switch came through holds the old layout's seeds).
    graphicEqBandCounts.applyPendingNow();
    suspendProcessing (false);
    // Comes after processing has resumed, because suspension is a flag and not a count:
    // requestDspReset suspends and resumes by itself, which would end an outer suspension early.
    requestDspReset();
}

void QsEffectAudioProcessor::startUndoHistory()
{
    // Values still on their way to the tree would come after, as a step of their own.
    juce::ignoreUnused (parameters.copyState());
    undoManager.clearUndoHistory();
}

bool QsEffectAudioProcessor::loadPresetData (const void* data, int size)
{
    // Differs from loadPresetDataWithTransition only in the third argument.
    return stateSerializer.loadSoundState (data, size, 1);
}

juce::StringArray QsEffectAudioProcessor::getPresetLoadProblems()
{
    // A sound definition of another type, or none, gives an empty list.
    const auto* sound = dynamic_cast<const qs::core::TormivexSound*> (soundDefinition.get());
    return sound != nullptr ? sound->getApplyProblems() : juce::StringArray();
}

bool QsEffectAudioProcessor::savePresetData (juce::MemoryBlock& destination)
{
    return stateSerializer.saveSoundState (destination);
}

bool QsEffectAudioProcessor::loadPresetDataWithTransition (const void* data, int size)
{
    return stateSerializer.loadSoundState (data, size, false);
}

bool QsEffectAudioProcessor::loadRandomizableState (const void* data, int size)
{
    if (soundDefinition == nullptr || soundDefinition->randomizationManager == nullptr)
        return false;
    // With a size of zero or less the manager gets a null pointer and length 0, so a negative size
    // cannot turn into a huge size_t. The restore callback runs only when the read succeeded.
    if (!soundDefinition->randomizationManager->readStateFile ({}, size > 0 ? data : nullptr,
                                                               size > 0 ? (size_t)size : 0))
        return false;
    if (stateSerializer.onRestored)
        stateSerializer.onRestored();
    return true;
}

void QsEffectAudioProcessor::saveRandomizableState (juce::MemoryBlock& destination)
{
    if (soundDefinition != nullptr && soundDefinition->randomizationManager != nullptr)
        destination = soundDefinition->randomizationManager->writeStateFile ({});
}

bool QsEffectAudioProcessor::setRandomSeed64 (juce::uint64 seed)
{
    // Keeps the seed within 0..999999, so 1234567 becomes 234567 and seeds a million apart give
    // the same result.
    instanceSeed.setSeed ((int)(seed % 1000000u));
    return true;
}

// On the message thread the chain is reset at once with processing suspended. On any other thread
// only a flag is set, and the next processBlock does the reset on the audio thread, together with
// the modulation engine and the block driver.
void QsEffectAudioProcessor::requestDspReset()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        suspendProcessing (true);
        dspChain.resetState();
        suspendProcessing (false);
    }
    else
    {
        resetPending.store (true);
    }
}

void QsEffectAudioProcessor::runWithAudioKeptOut (const std::function<void()>& work)
{
    // The hosts run every audio callback under this lock. Holding it keeps the audio thread out
    // also when processing was suspended by another thread, whose resumption may come at any time.
    const juce::ScopedLock lock (getCallbackLock());
    work();
}

void QsEffectAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // JUCE calls this on the thread that changed the parameter, which can be the audio thread when
    // the host automates it.
    graphicEqBandCounts.parameterChanged (parameterID, newValue);
}

//==============================================================================
void QsEffectAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto startTicks = juce::Time::getHighResolutionTicks();
    juce::ScopedNoDenormals noDenormals;
    // Empty blocks do not count as running audio, since no fade could advance on them.
    if (buffer.getNumSamples() > 0)
        audioActivity.blockStarted (startTicks);

    updateLatencyIfChanged();

    // Reading and clearing in one step keeps a request that arrives during this reset for the next
    // block.
    if (resetPending.exchange (false))
    {
        dspChain.resetState();
        if (modulationEngine != nullptr)
        {
            modulationEngine->allNotesOff();
            modulationEngine->reset();
        }
        blockDriver.restart();
    }

    processHostTriggers();
    blockDriver.beginBlock (getPlayHead(), currentSampleRate);
    // The offset is where the sub-block starts within the host's block; updateTransport uses it to
    // find the musical position there.
    blockDriver.run (buffer, midi,
                     [this] (juce::AudioBuffer<float>& sub, const qs::core::MidiSpan& subMidi, int offset)
                     { processSubBlock (sub, subMidi, offset); });

    const auto endTicks = juce::Time::getHighResolutionTicks();
    // Ticks divided by ticks per second, times 1000, gives milliseconds: 20000 ticks at 10 million
    // per second are 2 ms.
    cpuMeter.publish ((double)(endTicks - startTicks) /
                      (double)juce::Time::getHighResolutionTicksPerSecond() * 1000.0);
}

void QsEffectAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    updateLatencyIfChanged();

    // Output channels without a matching input may arrive with leftover samples, which would be
    // heard in bypass.
    if (!buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
            if (ch < buffer.getNumChannels() && buffer.getWritePointer (ch) != nullptr)
                buffer.clear (ch, 0, buffer.getNumSamples());

    delayDrySignal (buffer, true);
}

//==============================================================================
void QsEffectAudioProcessor::updateLatency()
{
    // Refreshed on every call, even when the total is unchanged; otherwise updateLatencyIfChanged
    // would see a difference again in each block.
    lastPolledLatency = dspChain.getLatencySamples (true);
    const auto total = dspChain.getLatencySamples();
    if (total != getLatencySamples())
        setLatencySamples (total);
}

void QsEffectAudioProcessor::updateLatencyIfChanged()
{
    // The limiter and the saturator change their latency on the audio thread; the other sources
    // report their changes through their callbacks.
    if (latencyDirty)
    {
        // Cleared before the update, so a change reported meanwhile sets the mark again and is
        // picked up by the next block.
        latencyDirty = false;
        updateLatency();
    }
    else if (dspChain.getLatencySamples (true) != lastPolledLatency)
    {
        updateLatency();
    }
}

void QsEffectAudioProcessor::delayDrySignal (juce::AudioBuffer<float>& buffer, bool write)
{
    const auto* inputBus = getBus (true, 0);
    // Takes at most two channels of the main input bus, so sidechain channels later in the buffer
    // stay out of the bypass delay. Without an input bus the count is 0.
    const auto busChannels = inputBus != nullptr ? std::min (2, inputBus->getNumberOfChannels()) : 0;
    outputStage.delayDrySignal (buffer, std::min (buffer.getNumChannels(), busChannels), getLatencySamples(),
                                write);
}

// Walks the stage in running order and keeps the level of the last slot that is on. With the order
// 2, 0, 1 and slots 2 and 0 on, slot 0's level is returned; with none on, the level passed in
// comes back.
float QsEffectAudioProcessor::readStageLevel (qs::core::Stage stage, std::uint64_t word, int positions,
                                              float levelDb)
{
    for (int i = 0; i < positions; ++i)
    {
        // A 4-bit field can name a slot the stage does not have; such values are skipped.
        const auto v = qs::core::DSPChain::orderField (word, i);
        if (v >= positions)
            continue;
        if (auto* slot = dspChain.slotAt (stage, v))
        {
            // Asked of slots that are off as well, on each reading.
            slot->requestMetering();
            if (slot->isOn())
                levelDb = slot->getOutputLevelDb();
        }
    }
    return levelDb;
}

float QsEffectAudioProcessor::getInputChainLevelDb()
{
    // The test sources enter the chain over the input: a playing player, then a running
    // generator, stands for the input's level.
    auto r = qs::dsp::gainToDecibels (inputLevel);
    auto& player = dspChain.testPlayer;
    auto& generator = dspChain.testGenerator;
    player.meteringWanted = true;
    generator.meteringWanted = true;
    const auto value = [this] (const char* id)
    { return qs::core::DSPChain::readParameter (&parameters, id, 0.0f); };
    if (value ("testPlayerEnabled") >= 0.5f && player.playing.load())
        r = player.getLevelDb();
    // Tested after the player, so a running generator wins when both are on. Type 0 does not count
    // as running.
    if (value ("testGenEnabled") >= 0.5f && value ("testGenType") >= 0.5f)
        r = generator.getLevelDb();
    return readStageLevel (qs::core::Stage::input, dspChain.readChainOrders().input,
                           qs::core::DSPChain::inputPositions, r);
}

float QsEffectAudioProcessor::getPreChainLevelDb()
{
    // The input chain's level is the fallback, so it stands when no slot of this stage is on.
    // Fetching it also renews the metering requests of the earlier stage.
    return readStageLevel (qs::core::Stage::pre, dspChain.readChainOrders().pre,
                           qs::core::DSPChain::prePositions, getInputChainLevelDb());
}

float QsEffectAudioProcessor::getToneChainLevelDb()
{
    // The tone places in the reading's order; places of one rank (the two EQs of a position) are
    // all asked, and the first by value that is on (the graphic EQ before the parametric) gives
    // the level.
    auto r = getPreChainLevelDb();
    // Ends at the first rank that no place has, so ranks must run from 0 without a gap: with ranks
    // 0, 1 and 3, the place of rank 3 would never be read.
    for (int rank = 0;; ++rank)
    {
        bool rankSeen = false;
        bool taken = false;
        for (int value = 0; value < qs::core::DSPChain::tonePlaces; ++value)
        {
            const auto* place = qs::core::DSPChain::findPlace (qs::core::Stage::tone, value);
            if (place == nullptr || place->levelRank != rank)
                continue;
            rankSeen = true;
            auto* slot = dspChain.slotAt (qs::core::Stage::tone, value);
            if (slot == nullptr)
                continue;
            slot->requestMetering();
            if (!taken && slot->isOn())
            {
                r = slot->getOutputLevelDb();
                taken = true;
            }
        }
        if (!rankSeen)
            return r;
    }
}

//==============================================================================
void QsEffectAudioProcessor::processSubBlock (juce::AudioBuffer<float>& buffer,
                                              const qs::core::MidiSpan& midi, int offset)
{
    const auto n = buffer.getNumSamples();
    const auto* inputBus = getBus (true, 0);
    // c counts only the main input's channels; the sidechain lies beyond it in the buffer. It can
    // be 0, hence the tests before channel 0 is used.
    const auto c =
        std::min (buffer.getNumChannels(), inputBus != nullptr ? inputBus->getNumberOfChannels() : 0);

    for (int ch = getTotalNumInputChannels();
         ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, n);

    // Feeds the bypass delay while the effects run, so that it already holds recent input when the
    // host switches to bypass. It comes before the input gain, so the bypassed signal keeps its
    // original level.
    delayDrySignal (buffer, false);

    if (levelLearnActive)
    {
        const auto p = qs::dsp::peakOf (buffer, c, n);
        auto seen = levelLearnPeak.load();
        // Raises the shared peak without a lock. A failed exchange reloads seen, and the loop ends
        // once the stored peak is at least p.
        while (p > seen && !levelLearnPeak.compare_exchange_weak (seen, p))
        {
        }
        levelLearnSamples += n;
        // Three seconds of audio: 144000 samples at 48 kHz. Only the done mark is set; learning
        // stays active until it is applied or cancelled.
        if (levelLearnSamples >= (juce::int64) (3.0 * currentSampleRate))
            levelLearnDone = true;
    }

    // The dry copy, the modulation input and the tuner are served before the looper's return and
    // the test sources are added, so none of them contains those signals.
    applyInputGainAndMeters (buffer, c, n);
    feedModulation (buffer, midi, c, n, offset);
    if (c > 0 && tunerEnabled != nullptr && tunerEnabled->load() > 0.5f)
        tuner.feed (buffer.getReadPointer (0), n);

    dspChain.addLooperReturn (buffer, c, n);
    dspChain.processTestSources (buffer, &parameters, c, n);
    // The key detection hears the test sources and the looper's return as well as the input.
    if (c > 0)
        keyDetector.pushSamples (buffer.getReadPointer (0), c > 1 ? buffer.getReadPointer (1) : nullptr, n);

    snapshotManager.processInputRamp (buffer, c, n);
    // An offline render does not wait for the message thread, so a pending snapshot update is
    // handled here, in step with the audio.
    if (isNonRealtime())
        snapshotManager.handleUpdateNowIfNeeded();

    if (c > 0)
        chainEntryFade.process (buffer.getWritePointer (0), n, c > 1 ? buffer.getWritePointer (1) : nullptr);

    // Runs after feedModulation has filled the input rings and before the chain, whose effects
    // then work with this sub-block's modulation.
    if (modulationEngine != nullptr)
        modulationEngine->process (n);

    // Whatever must move on during silence keeps the chain running. The post-split fade and the
    // snapshot's output ramp advance only inside runEffectChain, so a skipped chain would leave
    // them stuck halfway.
    const auto keepRunning = snapshotManager.isTransitionRunning() || chainEntryFade.isActive() ||
                             postSplitFade.isActive() || dspChain.saturator.getTransitionFade().isActive() ||
                             (learnNoise != nullptr && learnNoise->load() > 0.5f) ||
                             !instanceSettings.suspendEffectsOnSilence.load();

    auto* const* channels = buffer.getArrayOfWritePointers();
    // The output is checked only after the chain has run, so the detector judges the effects' own
    // tails and not a buffer that was skipped.
    if (!silenceDetector.checkInput (channels, c, n, keepRunning))
    {
        runEffectChain (buffer, c, n);
        silenceDetector.checkOutput (channels, c, n);
    }

    // Taken before the output stage, so output gain and dry/wet mix do not affect this meter.
    followPeak (chainOutputLevel, qs::dsp::peakOf (buffer, c, n));
    // Runs even when the chain was skipped, which keeps the delayed dry signal moving.
    outputStage.process (buffer, c, n, getLatencySamples(), dspChain, &parameters);
    sampleHistory.write (c > 0 ? buffer.getReadPointer (0) : nullptr,
                         c > 1 ? buffer.getReadPointer (1) : nullptr, n);

    // Mutes the output while tuning or learning. It comes last, so the meters and the sample
    // history have already taken the signal.
    if ((tunerEnabled != nullptr && tunerEnabled->load() > 0.5f) || levelLearnActive)
        for (int ch = 0; ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, n);
}

void QsEffectAudioProcessor::applyInputGainAndMeters (juce::AudioBuffer<float>& buffer, int c, int n)
{
    // Without a bound parameter the last gain value stays in use.
    if (inputGain != nullptr)
        inputGainDb = inputGainReader.applyModulation (inputGain->load());
    const auto inputPeak = qs::dsp::peakOf (buffer, c, n);
    followPeak (inputLevel, inputPeak);

    const auto g = qs::dsp::decibelsToGain (inputGainDb);
    if (!buffer.hasBeenCleared())
        for (int ch = 0; ch < c; ++ch)
            buffer.applyGain (ch, 0, n, g);

    // Copied after the gain, so that dry and wet start from the same level in the mix.
    outputStage.storeDry (buffer, c, n);

    // At unity gain the level after the gain is the one before it.
    followPeak (inputLevelAfterGain, g == 1.0f ? inputPeak : qs::dsp::peakOf (buffer, c, n));
}

void QsEffectAudioProcessor::feedModulation (juce::AudioBuffer<float>& buffer, const qs::core::MidiSpan& midi,
                                             int c, int n, int offset)
{
    auto* engine = modulationEngine;
    if (engine != nullptr)
    {
        if (globalModRate != nullptr)
        {
            // The unmodulated value is kept as the target, and the modulated result is limited
            // before the engine gets it.
            globalModRateReader.target = globalModRate->load();
            engine->globalRate.store (
                juce::jlimit (0.0f, 99.0f, globalModRateReader.applyModulation (globalModRateReader.target)),
                std::memory_order_relaxed);
        }
        if (globalModSmoothing != nullptr)
        {
            globalModSmoothingReader.target = globalModSmoothing->load();
            auto v = globalModSmoothingReader.applyModulation (globalModSmoothingReader.target);
            if (v > 9.0f)
                v = 1.0f;
            engine->globalSmoothing.store (juce::jlimit (0.0f, 9.0f, v), std::memory_order_relaxed);
        }
        // Limits the choice to 0..7, so the engine never gets an index outside that range.
        if (globalModRatio != nullptr)
            engine->globalRatioIndex.store (juce::jlimit (0, 7, (int)globalModRatio->load()),
                                            std::memory_order_relaxed);
    }

    updateTransport (offset);

    if (engine != nullptr)
    {
        for (const auto metadata : midi)
        {
            const auto* data = metadata.data;
            if (metadata.numBytes < 1)
                continue;
            // Drops the channel from the status byte, so 0x93 is handled like 0x90 and all
            // channels act alike.
            const auto status = data[0] & 0xF0;
            const auto velocity = metadata.numBytes > 2 ? data[2] : 0;
            // MIDI defines a note-on with velocity 0 as a note-off, so it falls through to the
            // next branch. Controllers 120 and 123 are all sound off and all notes off.
            if (status == 0x90 && velocity > 0)
                engine->noteOn(); // the key envelopes take neither note nor velocity
            else if (status == 0x80 || status == 0x90)
                engine->noteOff();
            else if (status == 0xB0 && metadata.numBytes > 1 && (data[1] == 123 || data[1] == 120))
                engine->allNotesOff();
        }
    }

    dspChain.processMidi (midi);

    if (engine != nullptr && engine->wantsAudio && n > 0 && c > 0)
    {
        // Masking wraps the index only if ringSize is a power of two.
        constexpr int ringMask = qs::modulation::ModulationEngine::ringSize - 1;
        const auto* left = buffer.getReadPointer (0);
        // A mono input is read twice, so the average below gives back the same sample.
        const auto* right = buffer.getReadPointer (c >= 2 ? 1 : 0);
        const auto count = std::min (n, (int)monoMixBuffer.size());
        for (int j = 0; j < count; ++j)
        {
            monoMixBuffer[(size_t)j] = (left[j] + right[j]) * 0.5f;
            engine->inputRing[(size_t)((engine->ringIndex + j) & ringMask)] = monoMixBuffer[(size_t)j];
        }

        const auto* sidechain = getBus (true, 1);
        bool sidechainWritten = false;
        if (sidechain != nullptr && sidechain->isEnabled())
        {
            // The sidechain's channels follow the main input's: after a stereo input they are
            // channels 2 and 3. A mono sidechain is read twice, like a mono input.
            const auto first = getBus (true, 0) != nullptr ? getBus (true, 0)->getNumberOfChannels() : 0;
            if (first < buffer.getNumChannels())
            {
                const auto second =
                    sidechain->getNumberOfChannels() > 1 && first + 1 < buffer.getNumChannels() ? first + 1
                                                                                                : first;
                const auto* a = buffer.getReadPointer (first);
                const auto* b = buffer.getReadPointer (second);
                // ringIndex has not moved since the input loop, so input and sidechain samples of
                // the same moment share one index.
                for (int j = 0; j < count; ++j)
                    engine->sidechainRing[(size_t)((engine->ringIndex + j) & ringMask)] =
                        (a[j] + b[j]) * 0.5f;
                sidechainWritten = true;
            }
        }
        if (!sidechainWritten) // a follower must not loop over stale sidechain audio
            engine->writeSidechainRing (nullptr, count);
    }
}

void QsEffectAudioProcessor::updateTransport (int offset)
{
    const auto& transport = blockDriver.getTransport();
    const auto at = blockDriver.positionAt (offset);
    const auto position = at.ppq;
    const auto barStart = at.barStart;
    const auto bars = at.bars;

    if (transport.hasPosition)
    {
        // A host may give a position without a tempo or time signature; the last known ones then
        // stay in force.
        if (transport.bpm)
        {
            dspChain.updateTempo (*transport.bpm);
            if (modulationEngine != nullptr)
                modulationEngine->tempo = *transport.bpm;
        }
        if (modulationEngine != nullptr)
            modulationEngine->setTransport (position, transport.isPlaying, transport.timeSigNumerator,
                                            transport.timeSigDenominator, barStart, bars);
        dspChain.setTransport (position, transport.isPlaying);
        if (transport.hasTimeSignature)
            dspChain.setBeatsPerBar (transport.timeSigNumerator, transport.timeSigDenominator);
    }
    else
    {
        // Without a position from the host, the engine and the chain are told that the transport
        // stands still at 0.
        if (modulationEngine != nullptr)
            modulationEngine->setPosition (0.0, false);
        dspChain.setTransport (0.0, false);
    }
}

void QsEffectAudioProcessor::runEffectChain (juce::AudioBuffer<float>& buffer, int c, int n)
{
    // The orders are read once per sub-block. Head and tail of the post stage thus use the same
    // order even if it is changed in between; otherwise an effect could run twice or not at all.
    const auto orders = dspChain.readChainOrders();
    dspChain.processInputChain (buffer, c, n, orders.input);
    dspChain.processPreChain (buffer, c, n, orders.pre);
    dspChain.processToneChain (buffer, c, n);
    dspChain.processPostChainHead (buffer, c, n, orders.post);

    outputStage.applyRightChannel (buffer, c, n);

    // The ramp and the fade act before the tail, so they lower what enters the tail's effects and
    // not what those effects already hold.
    snapshotManager.processOutputRamp (buffer, c, n);
    if (c > 0)
        postSplitFade.process (buffer.getWritePointer (0), n, c >= 2 ? buffer.getWritePointer (1) : nullptr);
    dspChain.processPostChainTail (buffer, c, n, orders.post, snapshotManager.getActiveRampGains());
    dspChain.mixSpilloverTails (buffer, c, n);
}

//==============================================================================
void QsEffectAudioProcessor::startInputLevelLearn()
{
    // Everything is reset before the active mark is set, because the audio thread starts counting
    // as soon as it sees that mark.
    levelLearnPeak = 0.0f;
    levelLearnDone = false;
    levelLearnSamples = 0;
    levelLearnActive = true;
}

void QsEffectAudioProcessor::cancelInputLevelLearn()
{
    levelLearnActive = false;
    levelLearnDone = false;
}

float QsEffectAudioProcessor::getInputLevelLearnProgress() const
{
    if (!levelLearnActive)
        return 0.0f;
    const auto duration = (juce::int64) (3.0 * currentSampleRate);
    // Limited to 1, since the sample count goes on past three seconds; a rate of zero gives 0 and
    // no division.
    return duration > 0 ? juce::jlimit (0.0f, 1.0f, (float)levelLearnSamples.load() / (float)duration) : 0.0f;
}

void QsEffectAudioProcessor::applyInputLevelLearn()
{
    const auto peak = levelLearnPeak.load();
    levelLearnActive = false;
    levelLearnDone = false;
    // Written as a negated comparison so that a NaN is turned away too. A peak of 1.0e-5 (-100 dB)
    // or less leaves the gain as it was.
    if (!(peak > 1.0e-5f))
        return;
    const auto peakDb = qs::dsp::gainToDecibels (peak);
    // The peak was measured before the input gain, so this is the complete new gain and not a
    // correction to the old one. A target of -6 dB and a peak of 0.25 (about -12 dB) give about +6
    // dB.
    const auto gain = juce::jlimit (-48.0f, 48.0f, levelLearnTargetDb - peakDb);
    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter ("inputGain")))
        parameter->setValueNotifyingHost (
            parameter->convertTo0to1 (parameter->getNormalisableRange().snapToLegalValue (gain)));
}

void QsEffectAudioProcessor::setTunerEnabled (bool on)
{
    // Writes only on a real change, so the host gets no notification for a state that already
    // holds.
    if (auto* parameter = parameters.getParameter ("tunerEnabled"))
        if ((parameter->getValue() > 0.5f) != on)
            parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

void QsEffectAudioProcessor::analyseTuner()
{
    if (tunerEnabled == nullptr || !(tunerEnabled->load() > 0.5f))
        return;
    tuner.analyse (tunerBaseFrequency);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // With nothrow a failed allocation of the object returns null; an exception from the
    // constructor would still get out. The caller owns the result.
    return new (std::nothrow) QsEffectAudioProcessor();
}
