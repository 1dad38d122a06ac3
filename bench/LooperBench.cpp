// One 512-sample stereo block at 48 kHz through the loopers and the test player, with JUCE's
// Catmull-Rom resampler beside the player's cubic reading.
#include "dsp/modulation_space/AdvancedLooper.h"
#include "dsp/modulation_space/Looper.h"
#include "parameters/ParameterLayout.h"
#include "support/ParameterTreeHolder.h"
#include "test_audio/TestAudioPlayer.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> x ((size_t)n);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

struct Block
{
    std::vector<float> sourceLeft = noise (blockSize, 1), sourceRight = noise (blockSize, 2);
    std::vector<float> left, right;
    void refill()
    {
        left = sourceLeft;
        right = sourceRight;
    }
};

void press (qs::test::ParameterTreeHolder& holder, const char* id)
{
    holder.setValue (id, 1.0f);
    holder.setValue (id, 0.0f);
}

template <typename Effect> void feed (Effect& effect, int samples)
{
    Block block;
    for (int s = 0; s < samples; s += blockSize)
    {
        block.refill();
        effect.processStereo (block.left.data(), block.right.data(), blockSize);
    }
}

template <typename Effect> void run (benchmark::State& state, Effect& effect)
{
    Block block;
    for (auto _ : state)
    {
        block.refill();
        effect.processStereo (block.left.data(), block.right.data(), blockSize);
        benchmark::DoNotOptimize (block.left.data());
    }
}

// 0: stopped (default); 1: playing a 2 s loop; 2: backwards at 0.5x over a trimmed region
// (seam buffer) with a release tail restarted every block.
void BM_Looper (benchmark::State& state)
{
    qs::test::ParameterTreeHolder holder (qs::core::createParameterLayout());
    qs::dsp::Looper looper;
    looper.setLoopSeconds (4.0);
    looper.setState (&holder.tree());
    looper.prepare (rate, 1024);
    if (state.range (0) > 0)
    {
        press (holder, "looperRecord");
        feed (looper, 2 * 48000);
        press (holder, "looperPlay");
    }
    if (state.range (0) == 2)
    {
        looper.setRegionStart (0.1f);
        looper.setRegionEnd (0.9f);
        press (holder, "looperHalfSpeed");
        press (holder, "looperReverse");
    }
    run (state, looper);
}
BENCHMARK (BM_Looper)->Arg (0)->Arg (1)->Arg (2);

// 0: empty slots (default); 1: five slots playing while the sixth records over them, tied to
// slot 0 (the overdub case).
void BM_AdvancedLooper (benchmark::State& state)
{
    qs::test::ParameterTreeHolder holder (qs::core::createParameterLayout());
    auto looper = std::make_unique<qs::dsp::AdvancedLooper>();
    looper->setLoopSeconds (4.0);
    looper->setState (&holder.tree());
    looper->prepare (rate, 1024);
    if (state.range (0) == 1)
    {
        for (int slot = 0; slot < 5; ++slot)
        {
            press (holder, "advLoopRecord");
            feed (*looper, 2 * 48000);
            press (holder, "advLoopPlay");
            press (holder, "advLoopSlotNext");
        }
        holder.setValue ("advLoopTiedBuffers", 1.0f);
        looper->setSlotState (5, qs::dsp::Loop::recording);
    }
    run (state, *looper);
}
BENCHMARK (BM_AdvancedLooper)->Arg (0)->Arg (1);

// The player reading a 10 s stereo sound at speed step 1 (0.5x, every position fractional) and
// at step 2 (1x), with its loop crossfade.
void BM_TestPlayer (benchmark::State& state)
{
    const auto file = juce::File::createTempFile (".wav");
    {
        juce::AudioBuffer<float> sound (2, 10 * 48000);
        const auto x = noise (sound.getNumSamples(), 3);
        sound.copyFrom (0, 0, x.data(), (int)x.size());
        sound.copyFrom (1, 0, x.data(), (int)x.size());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
    }
    qs::TestAudioPlayer player;
    player.prepare (rate);
    player.loadFile (file);
    while (player.getLoadProgress() < 1.0f)
        juce::Thread::sleep (5);
    player.speedStep = (int)state.range (0);
    player.togglePlay();
    Block block;
    for (auto _ : state)
    {
        block.refill();
        player.process (block.left.data(), block.right.data(), blockSize, 0.0f);
        benchmark::DoNotOptimize (block.left.data());
    }
    file.deleteFile();
}
BENCHMARK (BM_TestPlayer)->Arg (1)->Arg (2);

// Peer: JUCE's Catmull-Rom resampler producing a stereo block at 0.5x from the same kind of sound.
void BM_JuceCatmullRomPeer (benchmark::State& state)
{
    const auto source = noise (10 * 48000, 3);
    juce::CatmullRomInterpolator left, right;
    Block block;
    size_t offset = 0;
    for (auto _ : state)
    {
        block.refill();
        const auto used =
            left.processAdding (0.5, source.data() + offset, block.left.data(), blockSize, 1.0f);
        right.processAdding (0.5, source.data() + offset, block.right.data(), blockSize, 1.0f);
        offset = offset + (size_t)used + 1024 < source.size() ? offset + (size_t)used : 0;
        benchmark::DoNotOptimize (block.left.data());
    }
}
BENCHMARK (BM_JuceCatmullRomPeer);
} // namespace
