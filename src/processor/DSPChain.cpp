/*
 * Runs the plugin's effects in five stages, driven by one table that states each effect's stage,
 * slot, parameter prefix, latency kind and mono handling. The constructor turns the rows into
 * slots, and preparation, parameter binding, resets and latency sums walk the same table. Input,
 * pre and post stages run in an order packed into a 64-bit word, while tone and output stages have
 * their order in code. Two signals outlive the call that makes them: processPostChainTail leaves
 * spill-over tails for mixSpilloverTails, and runLooperStep leaves the looper's return for
 * addLooperReturn, each announced by a pending flag. prepare has to run before audio, since it
 * sizes the buffers these paths use.
 */
#include "processor/DSPChain.h"

#include "core/SampleGuards.h"
#include "modulation/ModulationEngine.h"

#include <cmath>

namespace qs::core
{
namespace
{
using M = MonoRoute;
using L = Latency;
using S = Stage;

// Every place of the chain, in construction order. A row whose effect is null keeps its place
// empty: the stage passes its audio unchanged there.
const ChainPlace placeTable[] = {
    {"inputFilter", S::input, 0, "flt3", false, L::none, 0, M::own, true,
     &DSPChain::member<&DSPChain::inputFilter>},
    {"noiseGate", S::input, 1, "denoise", true, L::none, 0, M::own, false,
     &DSPChain::member<&DSPChain::noiseGate>},
    {"breathControl", S::input, 2, "breath", false, L::none, 0, M::copyToRight, false,
     &DSPChain::member<&DSPChain::breathControl>, nullptr, "pitch"},
    {"pitchCorrection", S::input, 3, "atune", false, L::summed, 0, M::copyToRight, false,
     &DSPChain::member<&DSPChain::pitchCorrection>, nullptr, "pitch"},
    {"formantShifter", S::input, 4, "throat", false, L::summed, 0, M::copyToRight, false,
     &DSPChain::member<&DSPChain::formantShifter>, nullptr, "pitch"},
    {"harmonizer", S::input, 6, "harm", false, L::none, 0, M::own, false,
     &DSPChain::member<&DSPChain::harmonizer>, nullptr, "pitch"},
    {"vocoder", S::input, 5, "voc", false, L::summed, 0, M::copyToRight, false,
     &DSPChain::member<&DSPChain::vocoder>, nullptr, "pitch"},
    {"deEsser", S::input, 7, "deess", false, L::summed, 0, M::copyToRightChunked, false,
     &DSPChain::member<&DSPChain::deEsser>},
    {"preFilter", S::pre, 0, "flt0", false, L::none, 0, M::own, true,
     &DSPChain::member<&DSPChain::preFilter>},
    {"preCompressor", S::pre, 1, "comp", false, L::none, 0, M::own, false,
     &DSPChain::member<&DSPChain::preCompressor>},
    {"pitchShifter", S::pre, 2, "ps", false, L::summed, 0, M::copyToRight, false,
     &DSPChain::member<&DSPChain::pitchShifter>},
    {"preFlanger", S::pre, 3, "flanger", false, L::none, 0, M::own, false,
     &DSPChain::member<&DSPChain::preFlanger>},
    {"prePhaser", S::pre, 4, "phaser", false, L::none, 0, M::own, false,
     &DSPChain::member<&DSPChain::prePhaser>},
    {"preWah", S::pre, 5, "wah", false, L::none, 0, M::own, false, &DSPChain::member<&DSPChain::preWah>},
    {"eq1Parametric", S::tone, DSPChain::eq1ParametricValue, "peq1", false, L::none, 0, M::own, true,
     &DSPChain::member<&DSPChain::eq1Parametric>, "eq1"},
    {"toneFilter1", S::tone, DSPChain::toneFilter1Value, "flt1", false, L::none, 1, M::own, true,
     &DSPChain::member<&DSPChain::toneFilter1>},
    {"saturator", S::tone, DSPChain::saturatorValue, "amp", true, L::polled, 2, M::own, true,
     &DSPChain::member<&DSPChain::saturator>},
    {"toneFilter2", S::tone, DSPChain::toneFilter2Value, "flt2", false, L::none, 4, M::own, true,
     &DSPChain::member<&DSPChain::toneFilter2>},
    {"eq2Parametric", S::tone, DSPChain::eq2ParametricValue, "peq2", false, L::none, 3, M::own, true,
     &DSPChain::member<&DSPChain::eq2Parametric>, "eq2"},
    {"eq2Graphic", S::tone, DSPChain::eq2GraphicValue, "geq2", false, L::none, 3, M::own, true,
     &DSPChain::member<&DSPChain::eq2Graphic>, "eq2"},
    {"eq1Graphic", S::tone, DSPChain::eq1GraphicValue, "geq1", false, L::none, 0, M::own, true,
     &DSPChain::member<&DSPChain::eq1Graphic>, "eq1"},
    {"cabinet", S::tone, DSPChain::cabinetValue, "cab", true, L::none, 5, M::own, true,
     &DSPChain::member<&DSPChain::cabinet>},
    {"irLoader", S::tone, DSPChain::irLoaderValue, "ir", true, L::none, -1, M::own, true,
     &DSPChain::member<&DSPChain::irLoader>},
    {"postCompressor", S::post, 0, "comp2", false, L::none, -1, M::own, false,
     &DSPChain::member<&DSPChain::postCompressor>},
    {"postFlanger", S::post, 1, "flanger2", false, L::none, -1, M::own, false,
     &DSPChain::member<&DSPChain::postFlanger>},
    {"postPhaser", S::post, 2, "phaser2", false, L::none, -1, M::own, false,
     &DSPChain::member<&DSPChain::postPhaser>},
    {"postWah", S::post, 3, "wah2", false, L::none, -1, M::own, false, &DSPChain::member<&DSPChain::postWah>},
    {"tremolo", S::post, 4, "tremolo", false, L::none, -1, M::own, false,
     &DSPChain::member<&DSPChain::tremolo>},
    {"reverb", S::post, 5, "reverb", false, L::none, -1, M::own, false, &DSPChain::member<&DSPChain::reverb>},
    {"delay", S::post, 6, "delay", false, L::none, -1, M::sharedChannel, false,
     &DSPChain::member<&DSPChain::delay>},
    {"air", S::post, 7, "air", false, L::none, -1, M::copyToRight, false, &DSPChain::member<&DSPChain::air>},
    {"doubler", S::post, 8, "dbl", false, L::none, -1, M::own, false, &DSPChain::member<&DSPChain::doubler>},
    {"postFilter", S::post, 9, "flt4", false, L::none, -1, M::own, true,
     &DSPChain::member<&DSPChain::postFilter>},
    {"looper", S::output, DSPChain::looperValue, "looper", true, L::none, -1, M::own, false,
     &DSPChain::member<&DSPChain::looper>},
    {"advancedLooper", S::output, DSPChain::advancedLooperValue, "advLoop", true, L::none, -1, M::own, false,
     &DSPChain::member<&DSPChain::advancedLooper>},
    {"limiter", S::output, DSPChain::limiterValue, "limiter", true, L::polled, -1, M::own, false,
     &DSPChain::member<&DSPChain::limiter>},
};
} // namespace

// The span refers to the static table, so it stays valid without any DSPChain object.
std::span<const ChainPlace> DSPChain::places()
{
    return placeTable;
}

// A linear search with an exact, case-sensitive match; an unknown name gives null, which callers
// have to check.
const ChainPlace* DSPChain::findPlace (std::string_view name)
{
    for (const auto& place : placeTable)
        if (name == place.name)
            return &place;
    return nullptr;
}

// Returns the first row that matches, so a pair of stage and value has to be unique in the table.
// The value is the effect's slot number within its stage, not its row: the harmonizer stands
// before the vocoder but has 6 where the vocoder has 5.
const ChainPlace* DSPChain::findPlace (Stage stage, int value)
{
    for (const auto& place : placeTable)
        if (place.stage == stage && place.value == value)
            return &place;
    return nullptr;
}

DSPChain::DSPChain() : monoScratch ((size_t)maxCallSamples, 0.0f)
{
    // Each row with an effect puts the effect's place into its stage. Places left null pass their
    // audio unchanged.
    effectSlots.reserve (std::size (placeTable));
    // The stage arrays keep pointers into effectSlots. The reserve above covers every row, so
    // emplace_back does not move slots that are already pointed to; adding slots beyond that
    // number would leave those pointers dangling.
    for (const auto& place : placeTable)
    {
        if (place.effect == nullptr)
            continue;
        // Every slot is handed the same monoScratch memory, so its content is only good within one
        // slot's processing, and the vector must not be resized afterwards.
        auto& slot = effectSlots.emplace_back (*place.effect (*this), place.mono, monoScratch.data(),
                                               (int)monoScratch.size());
        slotAt (place.stage, place.value) = &slot;
    }
    // The spill-over works on the same reverb and delay objects that the slots process, so a
    // snapshot switch reaches the effects heard in the post stage.
    spillover.addReverb (reverb);
    spillover.addDelay (delay);
}

// Returns a reference to the pointer itself, which lets the constructor fill the entry through it.
ChainSlot*& DSPChain::slotAt (Stage stage, int value)
{
    auto& slots = stage == Stage::input  ? inputSlots
                  : stage == Stage::pre  ? preSlots
                  : stage == Stage::tone ? toneSlots
                  : stage == Stage::post ? postSlots
                                         : outputSlots;
    // The mask keeps the index within the 16 entries of a stage. It also folds larger values back,
    // as 17 & 15 = 1, so table values have to stay in 0 to 15 to keep their own entry.
    return slots[(size_t)(value & 15)];
}

// The cast only reuses the lookup above. The pointer is returned by value, so a const caller
// cannot replace the entry.
ChainSlot* DSPChain::slotAt (Stage stage, int value) const
{
    return const_cast<DSPChain*> (this)->slotAt (stage, value);
}

DSPChain::~DSPChain() = default;

void DSPChain::bind (const ChainPlace& place, qs::dsp::EffectBase& effect,
                     juce::AudioProcessorValueTreeState* newTree)
{
    // Handed over before setState, so the effect already knows the shared prefix when it is bound
    // to the tree.
    if (place.sharedPrefix != nullptr)
        effect.setSharedPrefix (place.sharedPrefix);
    // Effects with fixed identifiers get the tree alone. The others get the row's prefix, and a
    // row without a switch prefix passes an empty string instead of null.
    if (place.fixedIdentifiers)
        effect.setState (newTree);
    else
        effect.setState (newTree, place.prefix, place.switchPrefix != nullptr ? place.switchPrefix : "");
}

// Only rows with summed latency report changes through the listener. Polled rows get none; their
// latency has to be asked for with getLatencySamples (true).
void DSPChain::setLatencyListener (const std::function<void()>& listener)
{
    for (const auto& place : placeTable)
        if (place.effect != nullptr && place.latency == Latency::summed)
            place.effect (*this)->onLatencyChanged = listener;
}

void DSPChain::attachParameters (juce::AudioProcessorValueTreeState* newTree)
{
    tree = newTree;
    // All cached pointers are dropped first, so after a call with a null tree none of them still
    // points into the previous one.
    eq1Mode = nullptr;
    eq2Mode = nullptr;
    looperLimiterSwapped = nullptr;
    for (auto* cached : {&testGenEnabled, &testGenType, &testGenGain, &testGenFrequency, &testPlayerEnabled,
                         &testPlayerGain})
        *cached = nullptr;
    if (tree == nullptr)
        return;

    // getRawParameterValue gives null for an identifier the tree does not have, which is why the
    // readers of these pointers test them or go through findValue.
    eq1Mode = tree->getRawParameterValue ("eq1Mode");
    eq2Mode = tree->getRawParameterValue ("eq2Mode");

    looperLimiterSwapped = tree->getRawParameterValue ("looperLimiterSwapped");
    testGenEnabled = tree->getRawParameterValue ("testGenEnabled");
    testGenType = tree->getRawParameterValue ("testGenType");
    testGenGain = tree->getRawParameterValue ("testGenGain");
    testGenFrequency = tree->getRawParameterValue ("testGenFrequency");
    testPlayerEnabled = tree->getRawParameterValue ("testPlayerEnabled");
    testPlayerGain = tree->getRawParameterValue ("testPlayerGain");

    // Every effect detaches from an earlier binding before it attaches.
    for (const auto& place : placeTable)
        if (place.effect != nullptr)
            bind (place, *place.effect (*this), tree);

    testPlayer.attachToState (tree);
    testGenerator.attachToState (tree);
    testPlayerGainReader.attach (tree, "testPlayerGain");
    testGenGainReader.attach (tree, "testGenGain");
    testGenFrequencyReader.attach (tree, "testGenFrequency");
}

// Uses the stored sampleRate and blockSize, so prepare has to have set them before resetState
// calls this again.
void DSPChain::prepareEffects()
{
    // The output stage is prepared after the spill-over tails; resetState prepares only the limiter.
    for (const auto& place : placeTable)
        if (place.effect != nullptr && place.stage != Stage::output)
            place.effect (*this)->prepare (sampleRate, blockSize);
}

void DSPChain::prepareOutputEffects (bool withLoopers)
{
    // The loopers keep their loops through a reset; only a preparation empties them.
    for (const auto& place : placeTable)
        if (place.effect != nullptr && place.stage == Stage::output &&
            (withLoopers || place.value == limiterValue))
            place.effect (*this)->prepare (sampleRate, maxCallSamples);
}

// The order matters: the rate and block size are stored first because prepareEffects reads them,
// and the spill-over is reset once the reverb and delay are prepared. Everything that takes audio
// is sized for maxCallSamples here, so the processing methods can work without resizing.
void DSPChain::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    blockSize = maxCallSamples;
    scratch.assign ((size_t)maxCallSamples, 0.0f);
    prepareEffects();
    spillover.reset();

    tailBuffer.setSize (2, maxCallSamples);
    tailBuffer.clear();
    // The buffer has just been emptied, so tails announced before this point no longer exist.
    tailsPending = false;
    prepareOutputEffects (true);

    looperReturnBuffer.setSize (2, maxCallSamples);
    looperReturnBuffer.clear();
    looperReturnPending = false;

    testPlayerGainReader.prepare (sampleRate);
    testGenGainReader.prepare (sampleRate);
    testGenFrequencyReader.prepare (sampleRate);
    testPlayer.prepare (sampleRate);
    testGenerator.prepare (sampleRate);
}

// Brings the effects back to a fresh state at the current rate without resizing the chain's own
// buffers. Pending tails are dropped along with the spill-over that produced them, and the loopers
// are left alone by passing false.
void DSPChain::resetState()
{
    prepareEffects();
    spillover.reset();
    tailsPending = false;
    prepareOutputEffects (false);
    if (modulationEngine != nullptr)
        modulationEngine->prepare (sampleRate, blockSize);
}

void DSPChain::switchSnapshot (int from, int to)
{
    spillover.switchSnapshot (from, to);
}

void DSPChain::restartSnapshot (int slot)
{
    spillover.restartSnapshot (slot);
}

// A lighter step than resetState: only the rows marked for it are reset, nothing is prepared
// again, and the spill-over and the pending signals stay as they are.
void DSPChain::reset()
{
    for (const auto& place : placeTable)
        if (place.effect != nullptr && place.resetsAtSnapshotSilence)
            place.effect (*this)->reset();
}

void DSPChain::updateTempo (double bpm)
{
    // Called every sub-block; the slots hold the table's effects in its order.
    for (auto& slot : effectSlots)
        slot.getEffect().setHostTempo (bpm);
}

void DSPChain::setTransport (double position, bool playing)
{
    for (auto& slot : effectSlots)
        slot.getEffect().setHostTransport (position, playing);
}

void DSPChain::setBeatsPerBar (int numerator, int denominator)
{
    for (auto& slot : effectSlots)
        slot.getEffect().setHostBeatsPerBar (numerator, denominator);
}

// Only the pitch correction follows the incoming notes; the other effects get nothing from here.
void DSPChain::processMidi (const MidiSpan& midi)
{
    pitchCorrection.trackMidiNotes (midi);
}

// Feeds the test generator and the test player into the buffer, then passes the result on to the
// modulation engine, which therefore also receives the test signals.
void DSPChain::processTestSources (juce::AudioBuffer<float>& buffer,
                                   juce::AudioProcessorValueTreeState* parameterTree, int c, int n)
{
    if (c > 0 && n > 0)
    {
        auto* left = buffer.getWritePointer (0);
        // With one channel both pointers name the same memory, so the sources can be called the
        // same way for mono and stereo.
        auto* right = c >= 2 ? buffer.getWritePointer (1) : left;
        // Uses the cached pointer when parameterTree is the attached tree and a lookup by
        // identifier otherwise. A missing tree or parameter yields the default.
        const auto read = [&] (const std::atomic<float>* cached, const char* id, float defaultValue)
        {
            const auto* value = findValue (parameterTree, cached, id);
            return value != nullptr ? value->load() : defaultValue;
        };
        // The generator needs both its switch and a type other than 0; the cast truncates, so a
        // stored 0.9 still counts as type 0.
        if (read (testGenEnabled, "testGenEnabled", 0.0f) > 0.5f &&
            (int)read (testGenType, "testGenType", 0.0f) != 0)
        {
            // The current target doubles as the default, so the gain and frequency stay where they
            // were when the parameter cannot be read. Each target is set before applyModulation
            // derives the value in use from it.
            testGenGainReader.target = read (testGenGain, "testGenGain", testGenGainReader.target);
            testGenFrequencyReader.target =
                read (testGenFrequency, "testGenFrequency", testGenFrequencyReader.target);
            const auto gain = testGenGainReader.applyModulation (testGenGainReader.target);
            const auto frequency = testGenFrequencyReader.applyModulation (testGenFrequencyReader.target);
            testGenerator.process (left, right, n, gain, frequency);
        }
        else
        {
            testGenerator.pause();
        }
        // A take is recorded whether or not a sound is loaded.
        if (read (testPlayerEnabled, "testPlayerEnabled", 0.0f) > 0.5f &&
            (testPlayer.getLoadedSamples() > 0 || testPlayer.recording.load (std::memory_order_relaxed)))
        {
            testPlayerGainReader.target =
                read (testPlayerGain, "testPlayerGain", testPlayerGainReader.target);
            const auto gain = testPlayerGainReader.applyModulation (testPlayerGainReader.target);
            testPlayer.process (left, right, n, gain);
        }
        else
        {
            testPlayer.idle();
        }
    }

    // This test stands outside the block above, so it repeats the check for an empty buffer.
    // Without a listener for audio the mix below is skipped.
    if (modulationEngine == nullptr || !modulationEngine->wantsAudio || c <= 0 || n <= 0)
        return;

    // scratch holds maxCallSamples after prepare and is empty before it, so the count is limited
    // to what it can take.
    const auto count = std::min (n, (int)scratch.size());
    if (c >= 2)
    {
        const auto* left = buffer.getReadPointer (0);
        const auto* right = buffer.getReadPointer (1);
        // The average keeps the mix within the range of its channels: 0.8 and 0.4 give 0.6. The
        // mono branch needs no mix and hands over the channel directly.
        for (int j = 0; j < count; ++j)
            scratch[(size_t)j] = (left[j] + right[j]) * 0.5f;
        modulationEngine->writePlayerRing (scratch.data(), count);
    }
    else
    {
        modulationEngine->writePlayerRing (buffer.getReadPointer (0), n);
    }
}

// A null slot is an empty place and leaves the audio as it is. At most two channels are processed,
// so further ones pass through unchanged.
void DSPChain::runSlot (ChainSlot* slot, juce::AudioBuffer<float>& buffer, int c, int n)
{
    if (slot == nullptr || c <= 0)
        return;
    slot->process (buffer.getArrayOfWritePointers(), std::min (c, 2), n);
}

// The word holds one effect value for each position. In the input stage, fields starting with 2,
// 0, 1 run breathControl, inputFilter and noiseGate in that order. An effect whose value is absent
// does not run, and one listed twice runs twice.
void DSPChain::runOrderedStage (std::uint64_t word, int positions, const std::array<ChainSlot*, 16>& slots,
                                juce::AudioBuffer<float>& buffer, int c, int n)
{
    for (int i = 0; i < positions; ++i)
    {
        const auto v = orderField (word, i);
        // An unused or damaged field can hold a value beyond the stage's positions; it is skipped
        // instead of indexing the array.
        if (v < positions)
            runSlot (slots[(size_t)v], buffer, c, n);
    }
}

// Each word is read whole, but the three loads are independent and may see different moments of an
// edit. Callers pass the copied words on: with the same post word, head and tail split at the same
// position, whereas a fresh read between them could run an effect twice or leave it out.
PackedChainOrders DSPChain::readChainOrders() noexcept
{
    const auto load = [] (std::uint64_t& word)
    { return std::atomic_ref<std::uint64_t> (word).load (std::memory_order_relaxed); };
    PackedChainOrders orders;
    orders.input = load (inputChainOrder);
    orders.pre = load (preChainOrder);
    orders.post = load (postChainOrder);
    return orders;
}

void DSPChain::processInputChain (juce::AudioBuffer<float>& buffer, int c, int n, std::uint64_t order)
{
    runOrderedStage (order, inputPositions, inputSlots, buffer, c, n);
}

void DSPChain::processPreChain (juce::AudioBuffer<float>& buffer, int c, int n, std::uint64_t order)
{
    runOrderedStage (order, prePositions, preSlots, buffer, c, n);
}

void DSPChain::processToneChain (juce::AudioBuffer<float>& buffer, int c, int n)
{
    // Mode 0 selects the graphic equaliser and any other value the parametric one. Without an
    // attached parameter the mode counts as 0. Exactly one of the two is run per call, and the
    // same holds for the second pair below.
    const auto firstMode = eq1Mode != nullptr ? (int)eq1Mode->load() : 0;
    runSlot (toneSlots[firstMode == 0 ? eq1GraphicValue : eq1ParametricValue], buffer, c, n);
    runSlot (toneSlots[toneFilter1Value], buffer, c, n);
    runSlot (toneSlots[saturatorValue], buffer, c, n);
    runSlot (toneSlots[toneFilter2Value], buffer, c, n);
    const auto secondMode = eq2Mode != nullptr ? (int)eq2Mode->load() : 0;
    runSlot (toneSlots[secondMode == 0 ? eq2GraphicValue : eq2ParametricValue], buffer, c, n);
    runSlot (toneSlots[cabinetValue], buffer, c, n);
    runSlot (toneSlots[irLoaderValue], buffer, c, n);
}

// Finds where the post stage splits. For an order that starts with compressor, flanger, delay the
// result is 2: the head runs positions 0 and 1, and the tail starts at the delay. With neither
// reverb nor delay in the order the result is postPositions, so the head runs everything and the
// tail no slot.
int DSPChain::findFirstSpaceSlot (std::uint64_t postOrder) noexcept
{
    for (int i = 0; i < postPositions; ++i)
    {
        const auto v = orderField (postOrder, i);
        if (v == postReverb || v == postDelay)
            return i;
    }
    return postPositions;
}

void DSPChain::processPostSlot (int type, juce::AudioBuffer<float>& buffer, int c, int n)
{
    // The value comes from an order word, so it is checked before it serves as an index; one out
    // of range does nothing.
    if (type >= 0 && type < postPositions)
        runSlot (postSlots[(size_t)type], buffer, c, n);
}

void DSPChain::processPostChainHead (juce::AudioBuffer<float>& buffer, int c, int n, std::uint64_t order)
{
    const auto split = findFirstSpaceSlot (order);
    for (int i = 0; i < split; ++i)
        processPostSlot (orderField (order, i), buffer, c, n);
}

void DSPChain::processPostChainTail (juce::AudioBuffer<float>& buffer, int c, int n, std::uint64_t order,
                                     const float* rampGains)
{
    // The gains go to both effects before any slot runs, since either may be the first one
    // reached. They have to stay readable while the slots below are processed.
    reverb.setRampGains (rampGains);
    delay.setRampGains (rampGains);
    for (int i = findFirstSpaceSlot (order); i < postPositions; ++i)
        processPostSlot (orderField (order, i), buffer, c, n);

    // Only the reverb and the delay ring on for snapshots that were left. An effect the order
    // leaves out offers no tails: its flag is released once the bus has taken them.
    tailsPending = false;
    // tailBuffer has a fixed size, so a longer block offers no tails. The release below still
    // happens in that case, which keeps the flags from carrying over into the next call.
    if ((reverb.tailsInUse() || delay.tailsInUse()) && c > 0 && n <= tailBuffer.getNumSamples())
    {
        // The reverb and the delay share this one buffer, so it has to start silent; otherwise
        // tails of the previous call would sound again.
        tailBuffer.clear (0, n);
        auto* left = tailBuffer.getWritePointer (0);
        auto* right = tailBuffer.getWritePointer (1);
        reverb.processTails (left, right, n);
        delay.processTails (left, right, n);
        tailsPending = true;
    }
    reverb.releaseTails();
    delay.releaseTails();
}

void DSPChain::mixSpilloverTails (juce::AudioBuffer<float>& buffer, int c, int n)
{
    if (!tailsPending)
        return;
    // Dropped before the checks below, so tails that cannot be mixed are discarded and not added
    // to a later block.
    tailsPending = false;
    if (tailBuffer.hasBeenCleared() || n < 1 || c < 1 || n > tailBuffer.getNumSamples())
        return;

    if (c >= 2)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            // A cleared buffer needs no addition. The first copy ends the cleared state, so the
            // second channel is added to zeros, which gives the same result.
            if (buffer.hasBeenCleared())
                buffer.copyFrom (ch, 0, tailBuffer, ch, 0, n);
            else
                buffer.addFrom (ch, 0, tailBuffer, ch, 0, n);
        }
    }
    else
    {
        // One channel receives half of each side: tails of 0.4 and 0.2 arrive as 0.3. The right
        // half further down is added in both cases, because a copy there would overwrite the left
        // half.
        if (buffer.hasBeenCleared())
            buffer.copyFrom (0, 0, tailBuffer.getReadPointer (0), n, 0.5f);
        else
            buffer.addFrom (0, 0, tailBuffer, 0, 0, n, 0.5f);
        buffer.addFrom (0, 0, tailBuffer, 1, 0, n, 0.5f);
    }
}

void DSPChain::processOutputStage (juce::AudioBuffer<float>& buffer,
                                   juce::AudioProcessorValueTreeState* parameterTree, int c, int n)
{
    // The pointer cached at attachment serves the tree the chain is bound to.
    const auto* swappedValue = findValue (parameterTree, looperLimiterSwapped, "looperLimiterSwapped");
    const auto swapped = swappedValue != nullptr && swappedValue->load() > 0.5f;
    // The order decides what the looper hears and what the limiter holds back. Swapped, the looper
    // gets the limited signal and its own output passes after the limiter; otherwise the limiter
    // also covers the loops.
    if (swapped)
    {
        runSlot (limiterSlot, buffer, c, n);
        runLooperStep (buffer, c, n);
    }
    else
    {
        runLooperStep (buffer, c, n);
        runSlot (limiterSlot, buffer, c, n);
    }
}

// Runs one of the two loopers: mode 1 selects the advanced one, and any other value the plain one.
// Only the advanced looper can leave a return signal.
void DSPChain::runLooperStep (juce::AudioBuffer<float>& buffer, int c, int n)
{
    if (looperMode.load (std::memory_order_relaxed) != 1)
    {
        runSlot (looperSlot, buffer, c, n);
        return;
    }
    runSlot (advancedLooperSlot, buffer, c, n);
    if (advancedLooperSlot == nullptr || c <= 0 || !advancedLooper.hasReturnSignal())
        return;
    // Heard through the chain from the next sub-block on.
    const auto& back = advancedLooper.getReturnBuffer();
    // Copies only what the source, the current block and the destination all have. The destination
    // was sized in prepare, so nothing is resized here.
    const auto channels = std::min ({back.getNumChannels(), c, looperReturnBuffer.getNumChannels()});
    const auto samples = std::min ({back.getNumSamples(), n, looperReturnBuffer.getNumSamples()});
    for (int ch = 0; ch < channels; ++ch)
        looperReturnBuffer.copyFrom (ch, 0, back, ch, 0, samples);
    looperReturnPending = true;
}

void DSPChain::addLooperReturn (juce::AudioBuffer<float>& buffer, int c, int n)
{
    if (!looperReturnPending)
        return;
    // Taken once: without this the same return would be added again in each later sub-block.
    looperReturnPending = false;
    if (looperReturnBuffer.hasBeenCleared())
        return;

    const auto channels = std::min (looperReturnBuffer.getNumChannels(), c);
    const auto samples = std::min (looperReturnBuffer.getNumSamples(), n);
    // Read once before the loop, because copying the first channel already ends the buffer's
    // cleared state.
    const auto destinationClear = buffer.hasBeenCleared();
    for (int ch = 0; ch < channels; ++ch)
    {
        if (destinationClear)
            buffer.copyFrom (ch, 0, looperReturnBuffer, ch, 0, samples);
        else
            buffer.addFrom (ch, 0, looperReturnBuffer, ch, 0, samples);
    }
}

// Without polledOnly the sum covers the summed and the polled rows; with it only the polled ones,
// which are the saturator and the limiter. Rows marked none do not count, whatever their slot
// reports.
int DSPChain::getLatencySamples (bool polledOnly) const
{
    int total = 0;
    for (const auto& place : placeTable)
    {
        if (place.latency == Latency::none || (polledOnly && place.latency != Latency::polled))
            continue;
        if (const auto* slot = slotAt (place.stage, place.value))
            total += slot->getLatencySamples();
    }
    return total;
}

// Asks the slot directly and ignores the row's latency kind, so the result can differ from what
// the effect adds to getLatencySamples. An unknown name gives 0.
int DSPChain::getLatencyOf (std::string_view name) const
{
    const auto* place = findPlace (name);
    const auto* slot = place != nullptr ? slotAt (place->stage, place->value) : nullptr;
    return slot != nullptr ? slot->getLatencySamples() : 0;
}

// Looks the parameter up by identifier on each call and needs no attached tree. A null tree and an
// unknown identifier both give the default.
float DSPChain::readParameter (juce::AudioProcessorValueTreeState* parameterTree, juce::StringRef id,
                               float defaultValue)
{
    if (parameterTree == nullptr)
        return defaultValue;
    if (auto* raw = parameterTree->getRawParameterValue (id))
        return raw->load();
    return defaultValue;
}

const std::atomic<float>* DSPChain::findValue (juce::AudioProcessorValueTreeState* parameterTree,
                                               const std::atomic<float>* cached, juce::StringRef id) const
{
    if (parameterTree == nullptr)
        return nullptr;
    // The cached pointer belongs to the attached tree, so another tree needs a lookup of its own.
    // The result may be null either way.
    return parameterTree == tree ? cached : parameterTree->getRawParameterValue (id);
}

bool DSPChain::zeroNonFinite (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    bool found = false;
    const auto channels = std::min (numChannels, buffer.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
        found = qs::dsp::zeroNonFinite (buffer.getWritePointer (ch), numSamples) || found;
    return found;
}
} // namespace qs::core
