/*
 * Checks which places of the chain run, in which order and with how many channels, mostly by
 * putting probes where the effects would be. ProbedChain fills the slot pointers of a DSPChain
 * with probes that log into one shared list; a test then runs a whole block or a single stage and
 * compares the logged names. Order words hold one place index per four bits, the lowest four bits
 * running first. Tests that build a bare chain prepare it before installing the probes, and the
 * chain and its probes must both live until the last processing call. The remaining tests set the
 * tail and looper buffers by hand or drive EffectSlot with a fake effect.
 */
#include "processor/ProcessorTestRig.h"
#include "support/ParameterTreeHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace
{
using qs::core::DSPChain;
using qs::test::ProbeCall;
using qs::test::ProbeSlot;

// Puts a logging probe into every place of every stage of a chain.
struct ProbedChain
{
    // Installs raw pointers to probes this object owns, so the chain must not process again once
    // it is gone.
    explicit ProbedChain (DSPChain& chainToProbe) : chain (chainToProbe)
    {
        // The position in these lists is the index used in the order words: value 7 in an input
        // word means "deEsser". Reordering a list would make the tests log the wrong names.
        const char* inputNames[]{"inputFilter", "noiseGate", "breath",     "autotune",
                                 "throat",      "vocoder",   "harmonizer", "deEsser"};
        const char* preNames[]{"preFilter",  "preCompressor", "pitchShifter",
                               "preFlanger", "prePhaser",     "preWah"};
        const char* postNames[]{"postCompressor", "postFlanger", "postPhaser", "postWah", "tremolo",
                                "reverb",         "delay",       "air",        "doubler", "postFilter"};
        // Both variants of each equaliser get a probe, so the log shows which of them the mode
        // selected.
        const char* toneNames[]{"eq1Graphic", "eq1Parametric", "toneFilter1", "saturator", "toneFilter2",
                                "eq2Graphic", "eq2Parametric", "cabinet",     "irLoader"};
        for (int i = 0; i < 8; ++i)
            chain.inputSlots[(size_t)i] = add (inputNames[i]);
        for (int i = 0; i < 6; ++i)
            chain.preSlots[(size_t)i] = add (preNames[i]);
        for (int i = 0; i < 10; ++i)
            chain.postSlots[(size_t)i] = add (postNames[i]);
        for (int i = 0; i < DSPChain::tonePlaces; ++i)
            chain.toneSlots[(size_t)i] = add (toneNames[i]);
        chain.limiterSlot = add ("limiter");
        chain.looperSlot = add ("looper");
        chain.advancedLooperSlot = add ("advancedLooper");
    }

    // The vector owns the probes through pointers, so the returned address stays valid when the
    // vector grows.
    ProbeSlot* add (const char* name)
    {
        probes.push_back (std::make_unique<ProbeSlot> (name, calls));
        return probes.back().get();
    }

    // The names in call order, repeats included.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& call : calls)
            result.push_back (call.name);
        return result;
    }

    DSPChain& chain;
    // The probes write into this member, so the object must stay where it was built.
    std::vector<ProbeCall> calls;
    // Kept reachable so that a test can give a single probe an action to run in its turn.
    std::vector<std::unique_ptr<ProbeSlot>> probes;
};

using Names = std::vector<std::string>;
} // namespace

TEST (DSPChain, DefaultOrderWordsRunEveryStageInItsOrder)
{
    qs::test::ProcessorRig rig;
    ProbedChain probed (rig->dspChain);
    // Mode 0 puts the plain looper, not the advanced one, in the output stage.
    rig->dspChain.looperMode = 0;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    juce::MidiBuffer midi;
    rig->processBlock (buffer, midi);

    // 33 calls: 8 input, 6 pre, 7 tone, 10 post and 2 output places. The tone stage has 9 places,
    // but only the graphic variant of each equaliser runs. The post stage does not follow its
    // index order: "air" comes second and "doubler" just before "reverb".
    const Names expected{"inputFilter",  "noiseGate",      "breath",      "autotune",    "throat",
                         "vocoder",      "harmonizer",     "deEsser",     "preFilter",   "preCompressor",
                         "pitchShifter", "preFlanger",     "prePhaser",   "preWah",      "eq1Graphic",
                         "toneFilter1",  "saturator",      "toneFilter2", "eq2Graphic",  "cabinet",
                         "irLoader",     "postCompressor", "air",         "postFlanger", "postPhaser",
                         "postWah",      "tremolo",        "doubler",     "reverb",      "delay",
                         "postFilter",   "looper",         "limiter"};
    EXPECT_EQ (probed.names(), expected);
    for (const auto& call : probed.calls)
        EXPECT_EQ (call.numChannels, 2) << call.name;
}

// The message thread may store a new order while a block runs (a snapshot switch, a page
// reorder): the block finishes in the order it started with, every post place once.
TEST (DSPChain, AnOrderStoredDuringABlockTakesEffectFromTheNextBlock)
{
    // Listed by index, so that a value from the order word selects its name directly.
    const Names postNames{"postCompressor", "postFlanger", "postPhaser", "postWah", "tremolo",
                          "reverb",         "delay",       "air",        "doubler", "postFilter"};
    // Works out the expected order independently of the chain. 0x5976843210 is read from its low
    // end as 0, 1, 2, 3, 4, 8, 6, 7, 9, 5, so the compressor comes first and the reverb last.
    // Values of 10 and above, such as the filler 0xF, name no place.
    const auto namesOf = [&] (std::uint64_t word)
    {
        Names names;
        for (int p = 0; p < DSPChain::postPositions; ++p)
            if (const auto v = (size_t)((word >> (4 * p)) & 0xFu); v < postNames.size())
                names.push_back (postNames[v]);
        return names;
    };
    // Keeps only the post places from the log, in call order and with repeats, so that a place run
    // twice is noticed.
    const auto postCalls = [&] (const ProbedChain& probed)
    {
        Names names;
        for (const auto& name : probed.names())
            if (std::find (postNames.begin(), postNames.end(), name) != postNames.end())
                names.push_back (name);
        return names;
    };

    // Stored in the post compressor's turn, the head's first place: the reverb and delay move
    // ahead, move back, or leave the order.
    for (const std::uint64_t stored : {0x0123456789ull, 0x5976843210ull, 0xFF98743210ull})
    {
        // A fresh rig for each word, so that the block starts from the default order again.
        qs::test::ProcessorRig rig;
        ProbedChain probed (rig->dspChain);
        rig->dspChain.looperMode = 0;
        auto& word = rig->dspChain.postChainOrder;
        // Storing from inside the compressor's turn puts the change at a fixed point, after the
        // stage has begun and before its tail runs, without needing a second thread.
        for (auto& probe : probed.probes)
            if (probe->name == "postCompressor")
                probe->action = [&word, stored] (float* const*, int, int)
                { std::atomic_ref<std::uint64_t> (word).store (stored); };
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        juce::MidiBuffer midi;
        rig->processBlock (buffer, midi);
        // Head and tail must use one and the same word. If the tail took up 0x0123456789, whose
        // first space effect is at position 3, after the head had run the default order up to
        // position 7, tremolo, wah, phaser, flanger and compressor would run twice and the post
        // filter not at all.
        EXPECT_EQ (postCalls (probed), namesOf (DSPChain::defaultPostChainOrder)) << std::hex << stored;

        // The second block has to run the stored word without another store in the middle of it.
        for (auto& probe : probed.probes)
            probe->action = nullptr;
        probed.calls.clear();
        rig->processBlock (buffer, midi);
        EXPECT_EQ (postCalls (probed), namesOf (stored)) << std::hex << stored;
    }
}

TEST (DSPChain, EditedOrderWordsRunAsWritten)
{
    // One order word for each stage with the names it must produce; the post word gives two lists
    // because its stage runs in two parts.
    struct Case
    {
        std::uint64_t input, pre, post;
        Names inputNames, preNames, postHead, postTail;
    };
    // In the first case each word is reversed: 0x012345 starts with 5, "preWah". The post word
    // starts 9, 8, 7, and the 6 that follows is the delay, so the tail begins there. In the second
    // case the post word has no reverb or delay, so the head takes everything. In the third,
    // 0xFFFF5FFFF9 has the post filter at position 0 and the reverb at position 5 with only empty
    // positions between.
    const Case cases[] = {
        {0x01234567,
         0x012345,
         0x0123456789,
         {"deEsser", "harmonizer", "vocoder", "throat", "autotune", "breath", "noiseGate", "inputFilter"},
         {"preWah", "prePhaser", "preFlanger", "pitchShifter", "preCompressor", "preFilter"},
         {"postFilter", "doubler", "air"},
         {"delay", "reverb", "tremolo", "postWah", "postPhaser", "postFlanger", "postCompressor"}},
        // Empty and out-of-table values are skipped; repeated values run twice.
        {0xFFFFFFFF,
         0xFFFF66,
         0xFFFFFF0000,
         {},
         {},
         {"postCompressor", "postCompressor", "postCompressor", "postCompressor"},
         {}},
        {0x00000000,
         0xFFFF11,
         0xFFFF5FFFF9,
         {"inputFilter", "inputFilter", "inputFilter", "inputFilter", "inputFilter", "inputFilter",
          "inputFilter", "inputFilter"},
         {"preCompressor", "preCompressor"},
         {"postFilter"},
         {"reverb"}},
    };

    for (const auto& c : cases)
    {
        DSPChain chain;
        chain.prepare (48000.0);
        ProbedChain probed (chain);
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();

        // The order is an argument, so the word stored in the chain plays no part in this test.
        chain.processInputChain (buffer, 2, 32, c.input);
        EXPECT_EQ (probed.names(), c.inputNames);
        // The log is emptied between stages so that each comparison sees one stage only.
        probed.calls.clear();
        chain.processPreChain (buffer, 2, 32, c.pre);
        EXPECT_EQ (probed.names(), c.preNames);
        probed.calls.clear();
        chain.processPostChainHead (buffer, 2, 32, c.post);
        EXPECT_EQ (probed.names(), c.postHead);
        probed.calls.clear();
        // The tail gets the same word as the head. Each finds the split from it, and together they
        // cover every position once.
        chain.processPostChainTail (buffer, 2, 32, c.post, nullptr);
        EXPECT_EQ (probed.names(), c.postTail);
    }
}

TEST (DSPChain, PostStageSplitsAtItsFirstReverbOrDelay)
{
    // The value is the position of the first 5 (reverb) or 6 (delay). 0x9876543210 has its 5 at
    // position 5; 0x9875432106 starts with the delay, so its head is empty; the last word has
    // neither, which gives 10, one past the last position, and an empty tail.
    const std::pair<std::uint64_t, int> cases[]{
        {DSPChain::defaultPostChainOrder, 7}, {0x9876543210, 5}, {0x9875432106, 0}, {0xFF98743210, 10}};
    for (const auto& [word, split] : cases)
        EXPECT_EQ (DSPChain::findFirstSpaceSlot (word), split) << std::hex << word;
}

TEST (DSPChain, ToneStageFollowsTheEqModes)
{
    using namespace qs::test;
    // Only the two mode parameters are declared, the ones this test changes.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeChoiceParameter ("eq1Mode", {"Graphic", "Parametric"}, 0),
                makeChoiceParameter ("eq2Mode", {"Graphic", "Parametric"}, 0));
    ParameterTreeHolder holder (std::move (layout));

    DSPChain chain;
    chain.attachParameters (&holder.tree());
    chain.prepare (48000.0);
    ProbedChain probed (chain);
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();

    // Choice index 1 is "Parametric". The other equaliser stays at 0, which shows that each mode
    // is followed on its own, and the change takes effect without preparing the chain again.
    holder.setValue ("eq1Mode", 1.0f);
    chain.processToneChain (buffer, 2, 32);
    EXPECT_EQ (probed.names(), (Names{"eq1Parametric", "toneFilter1", "saturator", "toneFilter2",
                                      "eq2Graphic", "cabinet", "irLoader"}));

    probed.calls.clear();
    holder.setValue ("eq1Mode", 0.0f);
    holder.setValue ("eq2Mode", 1.0f);
    chain.processToneChain (buffer, 2, 32);
    EXPECT_EQ (probed.names(), (Names{"eq1Graphic", "toneFilter1", "saturator", "toneFilter2",
                                      "eq2Parametric", "cabinet", "irLoader"}));
}

TEST (DSPChain, LooperLimiterSwapRunsTheLimiterFirst)
{
    using namespace qs::test;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeBoolParameter ("looperLimiterSwapped", false));
    ParameterTreeHolder holder (std::move (layout));
    DSPChain chain;
    chain.prepare (48000.0);
    ProbedChain probed (chain);
    juce::AudioBuffer<float> buffer (2, 32);

    // The swap is looked up in the tree passed with each call, so the new value counts from the
    // next call on.
    chain.processOutputStage (buffer, &holder.tree(), 2, 32);
    EXPECT_EQ (probed.names(), (Names{"looper", "limiter"}));
    probed.calls.clear();
    holder.setValue ("looperLimiterSwapped", 1.0f);
    chain.processOutputStage (buffer, &holder.tree(), 2, 32);
    EXPECT_EQ (probed.names(), (Names{"limiter", "looper"}));

    // Looper mode 1 runs the advanced looper in the looper's turn.
    probed.calls.clear();
    // The swap is still on, so the advanced looper also has to come after the limiter.
    chain.looperMode = 1;
    chain.processOutputStage (buffer, &holder.tree(), 2, 32);
    EXPECT_EQ (probed.names(), (Names{"limiter", "advancedLooper"}));
}

TEST (DSPChain, PlacesDispatchByChannelCount)
{
    DSPChain chain;
    chain.prepare (48000.0);
    ProbedChain probed (chain);
    juce::AudioBuffer<float> buffer (4, 32);
    buffer.clear();

    // Zero channels must call nothing, and anything above two is treated as stereo: the
    // four-channel buffer reaches the probes as two channels.
    for (const int c : {0, 1, 2, 4})
    {
        probed.calls.clear();
        chain.processPreChain (buffer, c, 32, DSPChain::defaultPreChainOrder);
        if (c == 0)
        {
            EXPECT_TRUE (probed.calls.empty());
            continue;
        }
        // Stops here on a wrong count, since an empty log would let the loop below pass without
        // checking anything.
        ASSERT_EQ (probed.calls.size(), 6u);
        for (const auto& call : probed.calls)
            EXPECT_EQ (call.numChannels, std::min (c, 2));
    }
}

TEST (DSPChain, MonoProcessorRunsMonoPlaces)
{
    qs::test::ProcessorRig rig;
    ASSERT_TRUE (rig.useMonoBuses());
    ProbedChain probed (rig->dspChain);

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    buffer.setSample (0, 3, 3.0f);
    juce::MidiBuffer midi;
    rig->processBlock (buffer, midi);
    ASSERT_FALSE (probed.calls.empty());
    for (const auto& call : probed.calls)
        EXPECT_EQ (call.numChannels, 1) << call.name;
    // The input of 3.0 comes out as 10^(6/20), which is +6 dB. A probe stands in the limiter's
    // place, so this ceiling is applied by the processor outside that effect.
    EXPECT_EQ (buffer.getSample (0, 3), 1.9952623f);
}

TEST (DSPChain, SpilloverTailsAreMixedOnceAndHalvedForMono)
{
    DSPChain chain;
    chain.prepare (48000.0);
    chain.tailBuffer.clear();
    // Different values left and right, so that the mono sum below can tell one missing channel
    // from the other.
    juce::FloatVectorOperations::fill (chain.tailBuffer.getWritePointer (0), 0.25f, 32);
    juce::FloatVectorOperations::fill (chain.tailBuffer.getWritePointer (1), 0.5f, 32);

    juce::AudioBuffer<float> stereo (2, 32);
    stereo.clear();
    // The tails are added only while this flag is set. Mixing clears it, so the second call leaves
    // the output at 0.25.
    chain.tailsPending = true;
    chain.mixSpilloverTails (stereo, 2, 32);
    EXPECT_FLOAT_EQ (stereo.getSample (0, 31), 0.25f);
    EXPECT_FLOAT_EQ (stereo.getSample (1, 31), 0.5f);
    chain.mixSpilloverTails (stereo, 2, 32);
    EXPECT_FLOAT_EQ (stereo.getSample (0, 31), 0.25f) << "mixed once";

    juce::AudioBuffer<float> mono (1, 32);
    juce::FloatVectorOperations::fill (mono.getWritePointer (0), 1.0f, 32);
    // Mixing does not clear the tail buffer, so setting the flag again is enough to reuse its
    // contents.
    chain.tailsPending = true;
    chain.mixSpilloverTails (mono, 1, 32);
    // Mono gets half of each side: 1.0 + 0.5 x 0.25 + 0.5 x 0.5 = 1.375.
    EXPECT_FLOAT_EQ (mono.getSample (0, 0), 1.0f + 0.125f + 0.25f);
}

TEST (DSPChain, LooperReturnIsAddedInTheNextSubBlockOnly)
{
    DSPChain chain;
    chain.prepare (48000.0);
    // The opposite sign on the right would turn 0.25 into -0.25 if that channel were touched by
    // mistake.
    juce::FloatVectorOperations::fill (chain.looperReturnBuffer.getWritePointer (0), 0.5f, 1024);
    juce::FloatVectorOperations::fill (chain.looperReturnBuffer.getWritePointer (1), -0.5f, 1024);
    chain.looperReturnPending = true;

    juce::AudioBuffer<float> buffer (2, 16);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.25f, 16);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.25f, 16);
    // One working channel on a two-channel buffer: the left becomes 0.25 + 0.5 and the right keeps
    // its value.
    chain.addLooperReturn (buffer, 1, 16);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 15), 0.75f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 15), 0.25f) << "only the working channels";
    // The first call used up the pending return, even though it mixed only one channel. Adding it
    // again would give 1.25 on the left.
    chain.addLooperReturn (buffer, 2, 16);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 15), 0.75f);
}

namespace
{
// A stand-in effect that logs the operations the place adapter calls.
struct FakeEffect : qs::dsp::EffectBase
{
    // Known values for the adapter to pass on: isOn() has to follow the fade's enabled flag and
    // getOutputPeak() the peak.
    FakeEffect()
    {
        enableFade.enabled = true;
        outputPeak = 0.5f;
    }
    void processStereo (float* left, float* right, int n) noexcept override
    {
        calls.push_back ({"stereo", left, right, n});
        // The samples are copied during the call, because the right pointer may lead to scratch
        // memory that is reused for the next piece. Only the last call's samples are kept.
        rightSeen.assign (right, right + n);
    }
    void processMono (float* samples, int n) noexcept override
    {
        // The null right pointer marks a mono call in the log.
        calls.push_back ({"mono", samples, nullptr, n});
    }
    int getLatencySamples() const noexcept override { return 42; }
    void processEffect (float*, float*, int) noexcept override {}

    struct Call
    {
        std::string kind;
        float* left;
        float* right;
        int n;
    };
    std::vector<Call> calls;
    std::vector<float> rightSeen;
};
} // namespace

TEST (DSPChain, PlaceAdaptersFollowTheMonoRules)
{
    // Scratch memory of 8 samples against a block of 20, so that a route that copies cannot handle
    // the block in one piece.
    std::vector<float> scratch (8, 0.0f);
    std::vector<float> samples (20);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float)i;
    float* mono[]{samples.data()};

    using qs::core::EffectSlot;
    using qs::core::MonoRoute;
    FakeEffect a;
    // The effect has its own mono processing, so the whole block reaches it in one call and the
    // scratch memory is not needed for a right channel.
    EffectSlot both (a, MonoRoute::own, scratch.data(), (int)scratch.size());
    both.process (mono, 1, 20);
    ASSERT_EQ (a.calls.size(), 1u);
    EXPECT_EQ (a.calls[0].kind, "mono");
    EXPECT_EQ (both.getLatencySamples(), 42);
    EXPECT_TRUE (both.isOn());
    both.requestMetering();
    EXPECT_TRUE (a.meteringWanted.load());
    EXPECT_FLOAT_EQ (both.getOutputPeak(), 0.5f);

    FakeEffect b;
    // The right channel is a copy of the left made in scratch memory, so the piece cannot be
    // longer than the scratch: 8 of the 20 samples.
    EffectSlot stereoOnly (b, MonoRoute::copyToRight, scratch.data(), (int)scratch.size());
    stereoOnly.process (mono, 1, 20);
    ASSERT_EQ (b.calls.size(), 1u);
    EXPECT_EQ (b.calls[0].n, 8) << "one scratch-long piece";
    EXPECT_EQ (b.calls[0].right, scratch.data());
    EXPECT_EQ (b.rightSeen, std::vector<float> (samples.begin(), samples.begin() + 8));

    FakeEffect c;
    // The same copy, repeated until the block is done: 8 + 8 + 4 samples, so the third call starts
    // at sample 16 of the block.
    EffectSlot chunked (c, MonoRoute::copyToRightChunked, scratch.data(), (int)scratch.size());
    chunked.process (mono, 1, 20);
    ASSERT_EQ (c.calls.size(), 3u);
    EXPECT_EQ (c.calls[2].left, samples.data() + 16);
    EXPECT_EQ (c.calls[2].n, 4);

    FakeEffect d;
    // Left and right are the same memory, so nothing is copied and the scratch length sets no
    // limit.
    EffectSlot shared (d, MonoRoute::sharedChannel, scratch.data(), (int)scratch.size());
    shared.process (mono, 1, 20);
    ASSERT_EQ (d.calls.size(), 1u);
    // An effect on this route has to cope with writing to one channel and thereby changing the
    // other.
    EXPECT_EQ (d.calls[0].left, d.calls[0].right);
}
