#include "processor/QsEffectAudioProcessor.h"

#include "core/LevelConversions.h"
#include "gui/foundation/RandomSeed.h"
#include "gui/header/Theme.h"
#include "modulation/ModulationEngine.h"
#include "parameters/DefaultRandomization.h"
#include "parameters/ParameterLayout.h"
#include "core/ModulationEngineTable.h"
#include "core/SettingsFolders.h"
#include "state/SettingsManager.h"
#include "state/TormivexSound.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float outputCeiling = 1.9952623f; // +6 dBFS
constexpr std::int64_t engineSeedMask = 0x1a2b3c4d5e6f7788ll;

float peakOf (const juce::AudioBuffer<float>& buffer, int c, int n)
{
    float p = 0.0f;
    for (int ch = 0; ch < c; ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            p = std::max (p, std::abs (data[i]));
    }
    return p;
}

void followPeak (float& meter, float p)
{
    meter = p > meter ? p : 0.95f * meter + 0.05f * p;
}

// Which switch parameter governs the parameters of each prefix, for the modulation manager.
std::vector<qs::modulation::qsModulationManager::EffectSwitch> effectSwitches()
{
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

float decibelsToGain (float db)
{
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}
} // namespace

QsEffectAudioProcessor::QsEffectAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, "Parameters", createParameterLayout()),
      randomizationController (randomizationManager), modulationManager (*this), midiLearn (*this)
{
    qs::gui::Theme::current().applyBuiltInUnlessUserTheme();

    tunerEnabled = parameters.getRawParameterValue ("tunerEnabled");

    rightDelayRing.setSize (1, 1000);
    rightDelayRing.clear();
    rightDelayWriteIndex = 0;
    blockTimesMs.fill (0.0);

    soundDefinition = std::make_unique<qs::core::TormivexSound> (parameters, randomizationManager,
                                                                 modulationManager, dspChain);
    snapshotManager.bindParameters (*soundDefinition, dspChain);

    stateSerializer.parameterTree = &parameters;
    stateSerializer.snapshotManager = &snapshotManager;
    stateSerializer.soundDefinition = soundDefinition.get();

    auto& settings = qs::SettingsManager::getInstance();
    const auto normalisedFolder = [] (const juce::String& path)
    { return path.isEmpty() ? juce::String() : juce::File (path).getFullPathName(); };
    lastPresetDirectory = normalisedFolder (settings.getLastPresetDirectory());
    lastThemeDirectory = normalisedFolder (settings.getLastThemeDirectory());
    lastRandomizableDirectory = normalisedFolder (settings.getLastRandomizableDirectory());
    displaySignalLevels = settings.getDisplaySignalLevels();
    looperMode = (int)settings.getLooperMode();
    dspChain.looperMode = looperMode;

    randomizationManager.resetFlagsToDefaults (qs::core::getDefaultExcludedIds(), {});
    qs::core::applyDefaultRandomizationRules (randomizationManager);

    randomizationController.undoManager = &undoManager;
    // Flushes the parameter values into the tree's state, as copyState does.
    randomizationController.onActionBoundary = [this] { juce::ignoreUnused (parameters.copyState()); };
    randomizationController.firstPassIds = qs::core::getModeChoiceIds();

    chainEntryFade.setAudioThreadAction ([this] { dspChain.reset(); });

    programList.push_back ({"init"});

    const char* const triggerIds[] = {"presetPrev", "presetNext", "presetSelect", "init", "undo", "redo"};
    for (size_t i = 0; i < hostTriggers.size(); ++i)
        hostTriggers[i] = parameters.getRawParameterValue (triggerIds[i]);

    instanceSeed.bind (parameters.getParameter ("randomSeed"), [this] (int seed)
                       { modulationManager.getEngine().seed = (std::int64_t)seed ^ engineSeedMask; });
    instanceSeed.setSeed (qs::core::makeRandomSeed());

    stateSerializer.setRandomSeed = [this] (juce::uint64 seed) { setRandomSeed64 (seed); };
}

QsEffectAudioProcessor::~QsEffectAudioProcessor()
{
    cancelPendingUpdate();
    parameters.removeParameterListener ("geq1Bands", this);
    parameters.removeParameterListener ("geq2Bands", this);
    qs::core::releaseModulationEngine (&parameters);

    juce::Typeface::clearTypefaceCache();
    {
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
    blockBudgetMs = maximumBlockSize / sampleRate * 1000.0;

    monoMixBuffer.assign ((size_t)std::max (1024, maximumBlockSize), 0.0f);

    parameters.removeParameterListener ("geq1Bands", this);
    parameters.removeParameterListener ("geq2Bands", this);
    parameters.addParameterListener ("geq1Bands", this);
    parameters.addParameterListener ("geq2Bands", this);

    qs::core::releaseModulationEngine (&parameters);
    dspChain.attachParameters (&parameters);
    subBlockLength = juce::jlimit (1, 1024, qs::core::subBlockSamples);
    dspChain.prepare (sampleRate);

    modulationManager.setParameterTree (&parameters);
    modulationManager.setEffectSwitches (effectSwitches());
    modulationEngine = &modulationManager.getEngine();
    modulationEngine->prepare (sampleRate, 1024);
    dspChain.modulationEngine = modulationEngine;
    qs::core::claimModulationEngine (&parameters, modulationEngine);

    randomizationController.setModulationManager (&modulationManager);

    inputGain = parameters.getRawParameterValue ("inputGain");
    outputGain = parameters.getRawParameterValue ("outputGain");
    outputPan = parameters.getRawParameterValue ("outputPan");
    outputHP = parameters.getRawParameterValue ("outputHP");
    mix = parameters.getRawParameterValue ("mix");
    tunerBaseFrequency = parameters.getRawParameterValue ("tunerBaseFrequency");
    outputGainReader.attach (&parameters, "outputGain");
    outputPanReader.attach (&parameters, "outputPan");
    invertRight = parameters.getRawParameterValue ("invertRight");
    learnNoise = parameters.getRawParameterValue ("learnNoise");
    silenceDetector.prepare (sampleRate);
    delayRightSamples = parameters.getRawParameterValue ("delayRightSamples");
    globalModRate = parameters.getRawParameterValue ("globalModRate");
    globalModSmoothing = parameters.getRawParameterValue ("globalModSmoothing");
    globalModRatio = parameters.getRawParameterValue ("globalModRatio");
    globalModRateReader.attach (&parameters, "globalModRate");
    globalModSmoothingReader.attach (&parameters, "globalModSmoothing");

    dryDelayCap = std::max (1, (int)(sampleRate * 0.5));
    // Sized for at least 1024 samples, so that a host sending longer blocks than announced cannot overflow
    // it.
    dryBuffer.setSize (2, std::max (1024, maximumBlockSize), false, false, true);
    const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32)maximumBlockSize, 2};
    for (auto* line : {&dryDelay, &bypassDelay})
    {
        line->setMaximumDelayInSamples (dryDelayCap);
        line->prepare (spec);
        line->reset();
    }

    mixReader.rangeMin = 0.0f;
    mixReader.rangeMax = 1.0f;
    mixReader.target = mix != nullptr ? mix->load() : 1.0f;
    mixReader.prepare (sampleRate);
    if (outputGain != nullptr)
        outputGainReader.target = outputGain->load();
    if (outputPan != nullptr)
        outputPanReader.target = outputPan->load();
    outputGainReader.prepare (sampleRate);
    outputPanReader.prepare (sampleRate);
    if (globalModRate != nullptr)
        globalModRateReader.target = globalModRate->load();
    if (globalModSmoothing != nullptr)
        globalModSmoothingReader.target = globalModSmoothing->load();
    globalModRateReader.prepare (sampleRate);
    globalModSmoothingReader.prepare (sampleRate);

    outputHighPassOn = outputHP != nullptr && outputHP->load() > 0.5f;
    outputHighPass.prepare (sampleRate, outputHighPassOn);

    rightDelayCurrent =
        delayRightSamples != nullptr ? juce::jlimit (0, 999, (int)delayRightSamples->load()) : 0;
    rightDelayFade = 0;

    latencyDirty = true;
    if (wrapperType != wrapperType_Undefined)
    {
        updateLatency();
        latencyDirty = false;
    }

    modulationEngine->allNotesOff();
    modulationEngine->reset();
    processedSamples = 0;
    tempoLockActive = false;
    subBlockMidi.ensureSize (2048);
}

//==============================================================================
bool QsEffectAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto out =
        layout.outputBuses.isEmpty() ? juce::AudioChannelSet() : layout.outputBuses.getReference (0);
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    const auto in =
        layout.inputBuses.isEmpty() ? juce::AudioChannelSet() : layout.inputBuses.getReference (0);
    if (in != out)
        return false;

    if (layout.inputBuses.size() > 1)
        return layout.inputBuses.getReference (1).size() <= 2;
    return true;
}

juce::AudioProcessorEditor* QsEffectAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

//==============================================================================
int QsEffectAudioProcessor::getNumPrograms()
{
    return std::max (1, (int)programList.size());
}

void QsEffectAudioProcessor::setCurrentProgram (int index)
{
    loadProgram (index, isNonRealtime());
}

const juce::String QsEffectAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= (int)programList.size())
        return {};
    return programList[(size_t)index].name;
}

bool QsEffectAudioProcessor::loadProgram (int index, bool direct)
{
    if ((unsigned int)index >= (unsigned int)programList.size())
        return false;

    // The only program is the initial sound; it is loaded once the sound model can build it.
    juce::ignoreUnused (direct);
    return false;
}

void QsEffectAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    stateSerializer.getStateInformation (destination);
}

void QsEffectAudioProcessor::setStateInformation (const void* data, int size)
{
    stateSerializer.setStateInformation (data, size);
    requestDspReset();
}

bool QsEffectAudioProcessor::loadPresetData (const void* data, int size)
{
    return stateSerializer.loadSoundState (data, size, 1);
}

bool QsEffectAudioProcessor::savePresetData (juce::MemoryBlock& destination)
{
    return stateSerializer.saveSoundState (destination);
}

bool QsEffectAudioProcessor::setRandomSeed64 (juce::uint64 seed)
{
    instanceSeed.setSeed ((int)(seed % 1000000u));
    return true;
}

qs::qsRandomizationControlStrip* QsEffectAudioProcessor::getRandomizationStrip (juce::AudioProcessorEditor*)
{
    // Only the product's own editor has a randomisation strip.
    return nullptr;
}

bool QsEffectAudioProcessor::showPage (juce::AudioProcessorEditor*, const juce::String&)
{
    // Only the product's own editor has pages.
    return false;
}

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

void QsEffectAudioProcessor::handleAsyncUpdate()
{
    const auto program = pendingProgram.exchange (-1);
    if (program >= 0)
        loadProgram (program, isNonRealtime());

    for (auto n = pendingUndoCount.exchange (0); n > 0; --n)
        undoManager.undo();
    for (auto n = pendingRedoCount.exchange (0); n > 0; --n)
        undoManager.redo();
}

void QsEffectAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    static constexpr int graphicEqBandCounts[] = {10, 15, 31, 61, 121};
    const auto bands = graphicEqBandCounts[juce::jlimit (0, 4, (int)std::nearbyint (newValue))];
    // The graphic EQs take their band count here once they are part of the chain.
    if (parameterID == "geq1Bands" || parameterID == "geq2Bands")
        juce::ignoreUnused (bands);
}

bool QsEffectAudioProcessor::isRisingEdge (const std::atomic<float>* value, bool& wasHigh)
{
    const auto high = value != nullptr && value->load() > 0.5f;
    const auto rising = high && !wasHigh;
    wasHigh = high;
    return rising;
}

void QsEffectAudioProcessor::processHostTriggers()
{
    const auto count = getNumPrograms();
    const auto current = currentProgram;
    int target = -1;

    if (isRisingEdge (hostTriggers[0], triggerWasHigh[0]) && count > 1)
        target = (current + count - 1) % count;
    if (isRisingEdge (hostTriggers[1], triggerWasHigh[1]) && count > 1)
        target = (current + 1) % count;
    if (hostTriggers[2] != nullptr)
    {
        const auto selected = (int)std::nearbyint (hostTriggers[2]->load());
        if (selected != lastPresetSelect)
        {
            lastPresetSelect = selected;
            if (selected < count)
                target = selected;
        }
    }
    if (isRisingEdge (hostTriggers[3], triggerWasHigh[2]))
        target = 0;
    const auto undoEdge = isRisingEdge (hostTriggers[4], triggerWasHigh[3]);
    const auto redoEdge = isRisingEdge (hostTriggers[5], triggerWasHigh[4]);

    if (target >= 0)
    {
        if (isNonRealtime())
            loadProgram (target, true);
        else
            pendingProgram.store (target);
    }
    if (undoEdge)
        ++pendingUndoCount;
    if (redoEdge)
        ++pendingRedoCount;
    if (pendingProgram.load() >= 0 || undoEdge || redoEdge)
        triggerAsyncUpdate();
}

void QsEffectAudioProcessor::refreshTransport()
{
    transport = HostTransport{};
    transport.sampleRate = currentSampleRate;
    transport.blockStartSample = processedSamples;

    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (!position.hasValue())
        return;

    transport.hasPosition = true;
    if (const auto bpm = position->getBpm())
        transport.bpm = *bpm;
    const auto ppq = position->getPpqPosition();
    if (ppq)
        transport.ppqPosition = *ppq;
    transport.isPlaying = position->getIsPlaying() && ppq.hasValue();
    if (const auto signature = position->getTimeSignature())
    {
        transport.hasTimeSignature = true;
        if (signature->numerator > 0 && signature->denominator > 0)
        {
            transport.timeSigNumerator = signature->numerator;
            transport.timeSigDenominator = signature->denominator;
        }
    }
    const auto barStart = position->getPpqPositionOfLastBarStart();
    transport.ppqPositionOfLastBarStart = barStart ? *barStart : 0.0;
    const auto bars = position->getBarCount();
    transport.barCount = bars && barStart ? *bars : -1;
}

//==============================================================================
void QsEffectAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto startTicks = juce::Time::getHighResolutionTicks();
    juce::ScopedNoDenormals noDenormals;

    updateLatencyIfChanged();

    if (resetPending.exchange (false))
    {
        dspChain.resetState();
        if (modulationEngine != nullptr)
        {
            modulationEngine->allNotesOff();
            modulationEngine->reset();
        }
        processedSamples = 0;
        tempoLockActive = false;
    }

    processHostTriggers();
    refreshTransport();

    if (transport.isPlaying && transport.bpm && *transport.bpm > 0.0 && transport.sampleRate > 0.0)
    {
        const auto bpm = *transport.bpm;
        const auto beatsPerSample = bpm / 60.0 / transport.sampleRate;
        const auto predicted =
            (double)(transport.blockStartSample - tempoLockSample) * beatsPerSample + tempoLockPpq;
        const auto holds = tempoLockActive && bpm == tempoLockBpm &&
                           std::abs (predicted - transport.ppqPosition) <= 0.02 * beatsPerSample;
        if (!holds)
        {
            tempoLockActive = true;
            tempoLockPpq = transport.ppqPosition;
            tempoLockSample = transport.blockStartSample;
            tempoLockBpm = bpm;
        }
    }
    else
    {
        tempoLockActive = false;
    }

    const auto n = buffer.getNumSamples();
    for (int offset = 0; offset < n;)
    {
        if (processedSamples % subBlockLength == 0)
            subBlockLength = juce::jlimit (1, 1024, qs::core::subBlockSamples);
        const auto length = std::min (n - offset, subBlockLength - (int)(processedSamples % subBlockLength));

        juce::AudioBuffer<float> sub (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset,
                                      length);

        subBlockMidi.clear();
        for (const auto metadata : midi)
        {
            const auto p = metadata.samplePosition;
            if (p >= offset && p < offset + length)
                subBlockMidi.addEvent (metadata.data, metadata.numBytes, p - offset);
        }

        processSubBlock (sub, subBlockMidi, offset);
        processedSamples += length;
        offset += length;
    }

    const auto endTicks = juce::Time::getHighResolutionTicks();
    publishBlockTime ((double)(endTicks - startTicks) /
                      (double)juce::Time::getHighResolutionTicksPerSecond() * 1000.0);
}

void QsEffectAudioProcessor::publishBlockTime (double ms)
{
    blockTimesSum = blockTimesSum - blockTimesMs[(size_t)blockTimeIndex] + ms;
    blockTimesMs[(size_t)blockTimeIndex] = ms;
    blockTimeIndex = (blockTimeIndex + 1) % (int)blockTimesMs.size();
    if (blockTimeIndex == 0)
        blockTimesFull = true;

    const auto count = blockTimesFull ? (int)blockTimesMs.size() : blockTimeIndex;
    const auto mean = count > 0 ? blockTimesSum / count : 0.0;

    int expected = 0;
    if (!cpuMeterLock.compare_exchange_strong (expected, 1))
        return;

    lastBlockMs = ms;
    meanBlockMs = mean;
    peakBlockMs = std::max (peakBlockMs, ms);
    if (blockBudgetMs > 0.0)
    {
        meanBlockPercent = (float)(mean / blockBudgetMs * 100.0);
        lastBlockPercent = (float)(ms / blockBudgetMs * 100.0);
        peakBlockPercent = std::max (peakBlockPercent, lastBlockPercent);
    }
    cpuMeterLock.store (0);
}

void QsEffectAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    updateLatencyIfChanged();

    if (!buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
            if (ch < buffer.getNumChannels() && buffer.getWritePointer (ch) != nullptr)
                buffer.clear (ch, 0, buffer.getNumSamples());

    delayDrySignal (buffer, true);
}

//==============================================================================
void QsEffectAudioProcessor::updateLatency()
{
    const auto s = dspChain.getSaturatorLatency();
    lastSaturatorLatency = s;
    const auto l = dspChain.getLimiterLatency();
    lastLimiterLatency = l;
    const auto total = s + dspChain.getPitchShifterLatency() + dspChain.getPitchCorrectionLatency() +
                       dspChain.getVocoderLatency() + dspChain.getDeEsserLatency() +
                       dspChain.getFormantShifterLatency() + l;
    if (total != getLatencySamples())
        setLatencySamples (total);
}

void QsEffectAudioProcessor::updateLatencyIfChanged()
{
    if (latencyDirty)
    {
        latencyDirty = false;
        updateLatency();
    }
    else if (dspChain.getLimiterLatency() != lastLimiterLatency ||
             dspChain.getSaturatorLatency() != lastSaturatorLatency)
    {
        updateLatency();
    }
}

void QsEffectAudioProcessor::delayDrySignal (juce::AudioBuffer<float>& buffer, bool write)
{
    const auto* inputBus = getBus (true, 0);
    const auto busChannels = inputBus != nullptr ? std::min (2, inputBus->getNumberOfChannels()) : 0;
    const auto k = std::min (buffer.getNumChannels(), busChannels);
    if (k <= 0 || dryDelayCap <= 0)
        return;

    bypassDelay.setDelay ((float)juce::jlimit (
        0, std::min (dryDelayCap, bypassDelay.getMaximumDelayInSamples()), getLatencySamples()));
    const auto n = buffer.getNumSamples();
    for (int ch = 0; ch < k; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            bypassDelay.pushSample (ch, data[i]);
            if (write)
                data[i] = bypassDelay.popSample (ch);
            else
                bypassDelay.popSample (ch, -1.0f, true);
        }
    }
}

float QsEffectAudioProcessor::getInputChainLevelDb()
{
    auto r = qs::dsp::gainToDecibels (inputLevel);
    const auto word = dspChain.inputChainOrder;
    for (int i = 0; i < qs::core::DSPChain::inputPositions; ++i)
    {
        const auto v = qs::core::DSPChain::orderField (word, i);
        if (v >= qs::core::DSPChain::inputPositions)
            continue;
        if (auto* slot = dspChain.inputSlots[(size_t)v])
        {
            slot->requestMetering();
            if (slot->isOn())
                r = qs::dsp::gainToDecibels (slot->getOutputPeak());
        }
    }
    return r;
}

float QsEffectAudioProcessor::getPreChainLevelDb()
{
    auto r = getInputChainLevelDb();
    const auto word = dspChain.preChainOrder;
    for (int i = 0; i < qs::core::DSPChain::prePositions; ++i)
    {
        const auto v = qs::core::DSPChain::orderField (word, i);
        if (v >= qs::core::DSPChain::prePositions)
            continue;
        if (v == qs::core::DSPChain::preCompressorValue)
        {
            // The compressor's level is its full-band compressor's output.
            dspChain.preCompressor.setMeteringActive (true);
            if (dspChain.preCompressor.isEnabled())
                r = dspChain.preCompressor.getLevelDb();
            continue;
        }
        if (auto* slot = dspChain.preSlots[(size_t)v])
        {
            slot->requestMetering();
            if (slot->isOn())
                r = qs::dsp::gainToDecibels (slot->getOutputPeak());
        }
    }
    return r;
}

float QsEffectAudioProcessor::getToneChainLevelDb()
{
    auto r = getPreChainLevelDb();
    const auto take = [&r] (qs::core::ChainSlot* slot)
    {
        if (slot == nullptr)
            return false;
        slot->requestMetering();
        if (!slot->isOn())
            return false;
        r = qs::dsp::gainToDecibels (slot->getOutputPeak());
        return true;
    };
    const auto& tone = dspChain.toneSlots;
    const auto eq = [&take] (qs::core::ChainSlot* graphic, qs::core::ChainSlot* parametric)
    {
        const auto graphicOn = take (graphic);
        if (parametric != nullptr)
            parametric->requestMetering();
        if (!graphicOn)
            take (parametric);
    };
    eq (tone.eq1Graphic, tone.eq1Parametric);
    take (tone.toneFilter1);
    take (tone.saturator);
    eq (tone.eq2Graphic, tone.eq2Parametric);
    take (tone.toneFilter2);
    take (tone.cabinet);
    return r;
}

//==============================================================================
void QsEffectAudioProcessor::processSubBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                              int offset)
{
    const auto n = buffer.getNumSamples();
    const auto* inputBus = getBus (true, 0);
    const auto c =
        std::min (buffer.getNumChannels(), inputBus != nullptr ? inputBus->getNumberOfChannels() : 0);

    for (int ch = getTotalNumInputChannels();
         ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, n);

    delayDrySignal (buffer, false);

    if (levelLearnActive)
    {
        const auto p = peakOf (buffer, c, n);
        auto seen = levelLearnPeak.load();
        while (p > seen && !levelLearnPeak.compare_exchange_weak (seen, p))
        {
        }
        levelLearnSamples += n;
        if (levelLearnSamples >= (juce::int64) (3.0 * currentSampleRate))
            levelLearnDone = true;
    }

    applyInputGainAndMeters (buffer, c, n);
    feedModulation (buffer, midi, c, n, offset);

    dspChain.addLooperReturn (buffer, c, n);
    dspChain.processTestSources (buffer, &parameters, c, n);

    snapshotManager.processInputRamp (buffer, c, n);
    if (isNonRealtime())
        snapshotManager.handleUpdateNowIfNeeded();

    if (c > 0)
        chainEntryFade.process (buffer.getWritePointer (0), n, c > 1 ? buffer.getWritePointer (1) : nullptr);

    if (modulationEngine != nullptr)
        for (int i = 0; i < n; ++i)
            modulationEngine->process();

    const auto keepRunning = snapshotManager.isTransitionRunning() || chainEntryFade.isActive() ||
                             postSplitFade.isActive() ||
                             (learnNoise != nullptr && learnNoise->load() > 0.5f) || !suspendEffectsOnSilence;

    auto* const* channels = buffer.getArrayOfWritePointers();
    if (!silenceDetector.checkInput (channels, c, n, keepRunning))
    {
        runEffectChain (buffer, c, n);
        silenceDetector.checkOutput (channels, c, n);
    }

    followPeak (chainOutputLevel, peakOf (buffer, c, n));
    applyOutputStage (buffer, c, n);
}

void QsEffectAudioProcessor::applyInputGainAndMeters (juce::AudioBuffer<float>& buffer, int c, int n)
{
    if (inputGain != nullptr)
        inputGainDb = inputGain->load();
    followPeak (inputLevel, peakOf (buffer, c, n));

    const auto g = decibelsToGain (inputGainDb);
    if (!buffer.hasBeenCleared())
        for (int ch = 0; ch < c; ++ch)
            buffer.applyGain (ch, 0, n, g);

    const auto dryChannels = std::min (c, 2);
    for (int ch = 0; ch < dryChannels; ++ch)
    {
        if (buffer.hasBeenCleared())
            dryBuffer.clear (ch, 0, n);
        else
            dryBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
    }

    followPeak (inputLevelAfterGain, peakOf (buffer, c, n));
}

void QsEffectAudioProcessor::feedModulation (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int c,
                                             int n, int offset)
{
    auto* engine = modulationEngine;
    if (engine != nullptr)
    {
        if (globalModRate != nullptr)
        {
            globalModRateReader.target = globalModRate->load();
            engine->globalRate =
                juce::jlimit (0.0f, 99.0f, globalModRateReader.applyModulation (globalModRateReader.target));
        }
        if (globalModSmoothing != nullptr)
        {
            globalModSmoothingReader.target = globalModSmoothing->load();
            auto v = globalModSmoothingReader.applyModulation (globalModSmoothingReader.target);
            if (v > 9.0f)
                v = 1.0f;
            engine->globalSmoothing = juce::jlimit (0.0f, 9.0f, v);
        }
        if (globalModRatio != nullptr)
            engine->globalRatioIndex = juce::jlimit (0, 7, (int)globalModRatio->load());
    }

    updateTransport (offset);

    if (engine != nullptr)
    {
        for (const auto metadata : midi)
        {
            const auto* data = metadata.data;
            if (metadata.numBytes < 1)
                continue;
            const auto status = data[0] & 0xF0;
            const auto velocity = metadata.numBytes > 2 ? data[2] : 0;
            if (status == 0x90 && velocity > 0)
                engine->noteOn (0, 1.0f); // the key envelopes take neither note nor velocity
            else if (status == 0x80 || status == 0x90)
                engine->noteOff();
            else if (status == 0xB0 && metadata.numBytes > 1 && (data[1] == 123 || data[1] == 120))
                engine->allNotesOff();
        }
    }

    dspChain.processMidi (midi);

    if (engine != nullptr && engine->wantsAudio && n > 0 && c > 0)
    {
        constexpr int ringMask = qs::modulation::ModulationEngine::ringSize - 1;
        const auto* left = buffer.getReadPointer (0);
        const auto* right = buffer.getReadPointer (c >= 2 ? 1 : 0);
        const auto count = std::min (n, (int)monoMixBuffer.size());
        for (int j = 0; j < count; ++j)
        {
            monoMixBuffer[(size_t)j] = (left[j] + right[j]) * 0.5f;
            engine->inputRing[(size_t)((engine->ringIndex + j) & ringMask)] = monoMixBuffer[(size_t)j];
        }

        const auto* sidechain = getBus (true, 1);
        if (sidechain != nullptr && sidechain->isEnabled())
        {
            const auto first = getBus (true, 0) != nullptr ? getBus (true, 0)->getNumberOfChannels() : 0;
            if (first < buffer.getNumChannels())
            {
                const auto second =
                    sidechain->getNumberOfChannels() > 1 && first + 1 < buffer.getNumChannels() ? first + 1
                                                                                                : first;
                const auto* a = buffer.getReadPointer (first);
                const auto* b = buffer.getReadPointer (second);
                for (int j = 0; j < count; ++j)
                    engine->sidechainRing[(size_t)((engine->ringIndex + j) & ringMask)] =
                        (a[j] + b[j]) * 0.5f;
            }
        }
    }
}

void QsEffectAudioProcessor::updateTransport (int offset)
{
    const auto beatsPerBar = transport.timeSigNumerator * 4.0 / transport.timeSigDenominator;
    auto barStart = transport.ppqPositionOfLastBarStart;
    auto bars = transport.barCount;

    double position = transport.ppqPosition;
    if (tempoLockActive)
    {
        position = (double)(transport.blockStartSample + offset - tempoLockSample) *
                       (tempoLockBpm / 60.0 / transport.sampleRate) +
                   tempoLockPpq;
        if (bars >= 0 && beatsPerBar > 0.0)
            while (position >= barStart + beatsPerBar)
            {
                bars += 1;
                barStart += beatsPerBar;
            }
    }

    if (transport.hasPosition)
    {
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
        if (modulationEngine != nullptr)
            modulationEngine->setPosition (0.0, false);
        dspChain.setTransport (0.0, false);
    }
}

void QsEffectAudioProcessor::runEffectChain (juce::AudioBuffer<float>& buffer, int c, int n)
{
    dspChain.processInputChain (buffer, c, n);
    dspChain.processPreChain (buffer, c, n);
    dspChain.processToneChain (buffer, c, n);
    dspChain.processPostChainHead (buffer, c, n);

    if (c >= 2)
    {
        auto* right = buffer.getWritePointer (1);
        applyRightChannelDelay (right, n);
        if (invertRight != nullptr && invertRight->load() > 0.5f)
            juce::FloatVectorOperations::negate (right, right, n);
    }

    snapshotManager.processOutputRamp (buffer, c, n);
    if (c > 0)
        postSplitFade.process (buffer.getWritePointer (0), n, c >= 2 ? buffer.getWritePointer (1) : nullptr);
    dspChain.processPostChainTail (buffer, c, n, snapshotManager.getActiveRampGains());
    dspChain.mixSpilloverTails (buffer, c, n);
}

void QsEffectAudioProcessor::applyRightChannelDelay (float* right, int n)
{
    constexpr int ringLength = 1000;
    constexpr int fadeLength = 64;
    const auto e = delayRightSamples != nullptr
                       ? juce::jlimit (0, ringLength - 1, (int)std::nearbyint (delayRightSamples->load()))
                       : 0;
    if (e != rightDelayCurrent && rightDelayFade == 0)
        rightDelayFade = fadeLength;

    auto* ring = rightDelayRing.getWritePointer (0);
    auto w = rightDelayWriteIndex;
    for (int i = 0; i < n; ++i)
    {
        ring[w] = right[i];
        const auto fresh = e == 0 ? right[i] : ring[(w - e + ringLength) % ringLength];
        if (rightDelayFade > 0)
        {
            const auto old =
                rightDelayCurrent == 0 ? right[i] : ring[(w - rightDelayCurrent + ringLength) % ringLength];
            const auto angle =
                (float)(fadeLength - rightDelayFade) / (float)fadeLength * juce::MathConstants<float>::halfPi;
            right[i] = std::sin (angle) * fresh + std::cos (angle) * old;
            if (--rightDelayFade == 0)
                rightDelayCurrent = e;
        }
        else
        {
            right[i] = fresh;
        }
        w = (w + 1) % ringLength;
    }
    rightDelayWriteIndex = w;
}

void QsEffectAudioProcessor::applyOutputStage (juce::AudioBuffer<float>& buffer, int c, int n)
{
    auto* const* channels = buffer.getArrayOfWritePointers();

    const auto highPassOn = outputHP != nullptr && outputHP->load() > 0.5f;
    outputHighPassOn = highPassOn;
    outputHighPass.setEnabled (highPassOn);
    outputHighPass.process (channels, std::min (c, 2), n);

    if (outputGain != nullptr)
        outputGainReader.target = outputGain->load();
    if (outputPan != nullptr)
        outputPanReader.target = outputPan->load();
    for (int i = 0; i < n; ++i)
    {
        const auto a = decibelsToGain (outputGainReader.getNextValue());
        if (c >= 2)
        {
            const auto p = outputPanReader.getNextValue();
            channels[0][i] *= (1.0f - std::max (p, 0.0f)) * a;
            channels[1][i] *= (1.0f + std::min (p, 0.0f)) * a;
        }
        else if (c == 1)
        {
            channels[0][i] *= a;
        }
    }

    dspChain.processOutputStage (buffer, &parameters, c, n);

    mixReader.target = juce::jlimit (0.0f, 1.0f, mix != nullptr ? mix->load() : 1.0f);
    const auto mixChannels = std::min (c, 2);
    if (dryDelayCap > 0)
    {
        dryDelay.setDelay ((float)juce::jlimit (
            0, std::min (dryDelayCap, dryDelay.getMaximumDelayInSamples()), getLatencySamples()));
        for (int i = 0; i < n; ++i)
        {
            const auto m = mixReader.getNextValue();
            for (int k = 0; k < mixChannels; ++k)
            {
                dryDelay.pushSample (k, dryBuffer.getSample (k, i));
                const auto d = dryDelay.popSample (k);
                channels[k][i] = m * channels[k][i] + (1.0f - m) * d;
            }
        }
    }

    qs::core::DSPChain::zeroNonFinite (buffer, c, n);
    for (int ch = 0; ch < c; ++ch)
        juce::FloatVectorOperations::clip (channels[ch], channels[ch], -outputCeiling, outputCeiling, n);

    const auto p = peakOf (buffer, c, n);
    outputLevel = p > outputLevel ? p : outputLevel * std::pow (0.95f, (float)n / 64.0f);
    outputLevel = std::min (outputLevel, 1.0f);

    if ((tunerEnabled != nullptr && tunerEnabled->load() > 0.5f) || levelLearnActive)
        for (int ch = 0; ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, n);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new (std::nothrow) QsEffectAudioProcessor();
}
