/*
 * Runs a spectral pitch shifter whose whole working state sits in one replaceable Graph.
 * createGraph builds it without the lock, installGraph swaps the pointer under the lock, and
 * process and reset only try that lock. In process the atomic settings are copied into the graph,
 * and its engine calls back processFrame, which analyses a frame and writes the wanted voices. The
 * dry signal passes through a delay line in the same graph, so its length always matches that
 * engine's latency.
 */
#include "dsp/pitch/PeaksShifter.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <thread>

namespace qs::dsp::pitchshift
{
PeaksShifter::PeaksShifter() : rebuildTrigger ([this] { rebuildNow(); }) {}

PeaksShifter::~PeaksShifter() = default;

void PeaksShifter::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    maxBlockSize = std::max (1, maximumBlockSize);
    // The graph remembers what it was built for, so a latency set since then also leads to a new
    // one here. The owner is not notified on this path.
    if (graph == nullptr || graph->sampleRate != sampleRate || graph->maxBlockSize != maxBlockSize ||
        graph->latencyMs != latencyMs.load())
        installGraph (createGraph(), false);
    else
        reset();
    // The ramp belongs to the shifter, not the graph, and is changed here without the lock, so
    // process must not run at the same time.
    dryRamp.setLength ((int)std::floor (sampleRate * 0.005));
    dryRamp.snapTo (dryLevel.load());
}

std::unique_ptr<PeaksShifter::Graph> PeaksShifter::createGraph() const
{
    auto g = std::make_unique<Graph>();
    g->sampleRate = sampleRate;
    g->maxBlockSize = maxBlockSize;
    // Read once: the engine settings below use this copy, so the value remembered for prepare's
    // comparison is the one the engine was built with.
    g->latencyMs = latencyMs.load();
    spectral::SpectralEngine::Settings settings;
    settings.latencyMs = g->latencyMs;
    // Has to come first: the analysis and the voices are prepared from the configured engine, and
    // the dry line takes its latency.
    g->engine.configure (2, sampleRate, settings);
    g->engine.iterations = 1;
    g->peakAnalysis.prepare (g->engine);
    g->timbreEnvelope.prepare (g->engine);
    for (auto& voice : g->voices)
        voice.prepare (g->engine);
    g->dry.prepare (2, g->engine.latencySamples, maxBlockSize);
    g->dryScratch.assign ((size_t)maxBlockSize, 0.0f);
    return g;
}

bool PeaksShifter::installGraph (std::unique_ptr<Graph> newGraph, bool notify)
{
    // Read before the swap, after which newGraph holds the old graph.
    const int newLatency = newGraph != nullptr ? newGraph->engine.latencySamples : 0;
    for (int attempt = 0;; ++attempt)
    {
        // A failed exchange overwrites expected with the lock's current value, so it is set to 0
        // again for each try.
        int expected = 0;
        if (lock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            break;
        // The audio thread may hold the lock for a whole block, so after 20 failed tries the
        // waiting thread gives up its time slice between tries.
        if (attempt >= 20)
            std::this_thread::yield();
    }
    graph.swap (newGraph);
    lock.store (0, std::memory_order_release);
    newGraph.reset(); // the old graph, freed outside the lock
    // The new latency is published before the callback, which can therefore read it, and the lock
    // is already free by then.
    const bool changed = latencySamples.exchange (newLatency) != newLatency;
    if (notify && changed && onLatencyChanged)
        onLatencyChanged();
    return changed;
}

void PeaksShifter::rebuildNow()
{
    if (sampleRate > 0.0)
        installGraph (createGraph(), true);
}

void PeaksShifter::setLatencyMs (float ms)
{
    // Before prepare the value is only stored; createGraph picks it up later.
    if (latencyMs.exchange (ms) == ms || sampleRate <= 0.0)
        return;
    requestRebuild();
}

void PeaksShifter::requestRebuild()
{
    if (sampleRate <= 0.0)
        return;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // Without a message manager there is nobody to run the trigger's handler, so the graph is
    // built on the calling thread.
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        // This rebuild already uses the newest settings, so a request still waiting would only
        // repeat the work.
        rebuildTrigger.cancelPending();
        rebuildNow();
    }
    else
    {
        rebuildTrigger.trigger();
    }
}

void PeaksShifter::process (float* left, float* right, int numSamples) noexcept
{
    int expected = 0;
    // The strong form is used because a weak exchange may fail without reason, which would let a
    // block through unshifted.
    if (!lock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return;
    if (Graph* g = graph.get())
    {
        // Settings are copied once, so the frames processed during this call see the same values.
        for (int i = 0; i < numVoices; ++i)
            g->levels[(size_t)i] = levels[(size_t)i].load (std::memory_order_relaxed);
        g->semitones = semitones.load (std::memory_order_relaxed);
        g->tonalityLimit = tonalityLimit.load (std::memory_order_relaxed);
        g->timbre = timbre.load (std::memory_order_relaxed);
        g->transientReset = transientReset.load (std::memory_order_relaxed);
        dryRamp.setTarget (dryLevel.load (std::memory_order_relaxed));
        const int delay = delayDry.load (std::memory_order_relaxed) ? g->engine.latencySamples : 0;
        float* dry = g->dryScratch.data();

        // Longer blocks are cut to the prepared size: 1200 samples with a size of 512 run as 512,
        // 512 and 176.
        for (int start = 0; start < numSamples; start += g->maxBlockSize)
        {
            const int n = std::min (g->maxBlockSize, numSamples - start);
            float* channels[2] = {left + start, right + start};
            // The engine overwrites the channels in place, so the input goes into the dry line
            // first.
            g->dry.write (0, channels[0], n);
            g->dry.write (1, channels[1], n);
            g->engine.process (channels, channels, n, *g);
            // A silent dry signal is not read, but the line is still written and advanced, so its
            // history is current when the level comes up.
            if (dryRamp.isRamping() || dryRamp.getTarget() != 0.0f)
            {
                // Both channels take the same gains: the ramp restarts from its state for each.
                const LinearRamp rampAtStart = dryRamp;
                for (int c = 0; c < 2; ++c)
                {
                    dryRamp = rampAtStart;
                    g->dry.read (c, dry, n, delay);
                    for (int i = 0; i < n; ++i)
                        channels[c][i] += dryRamp.getNextValue() * dry[i];
                }
            }
            g->dry.advance (n);
        }
    }
    lock.store (0, std::memory_order_release);
}

bool PeaksShifter::reset() noexcept
{
    int expected = 0;
    if (!lock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return false;
    if (Graph* g = graph.get())
    {
        g->engine.resetToIdle();
        // Marks the voices as stopped, so each one is reset in processFrame before it sounds
        // again.
        g->active.fill (false);
        g->dry.reset();
    }
    lock.store (0, std::memory_order_release);
    return true;
}

void PeaksShifter::Graph::processFrame (spectral::SpectralEngine& e) noexcept
{
    // Comes first: the envelope uses its power values and the voices its peaks.
    peakAnalysis.analyse (e);
    const float* envelope = nullptr;
    if (timbre > 0.0f)
    {
        timbreEnvelope.update (e, peakAnalysis.power.data());
        envelope = timbreEnvelope.envelope.data();
    }
    for (int i = 0; i < numVoices; ++i)
    {
        auto& voice = voices[(size_t)i];
        // Below -80 dB a voice is skipped. It is reset when it returns, so it does not continue
        // from the state of a much older frame.
        if (levels[(size_t)i] < 1e-4f)
        {
            active[(size_t)i] = false;
            continue;
        }
        if (!active[(size_t)i])
        {
            voice.reset (e);
            active[(size_t)i] = true;
        }
        voice.smoothingPercent = 1.0f;
        voice.magnitudeCompensation = 0.8f;
        voice.transientReset = transientReset;
        voice.transientBoost = 0.0f;
        voice.powerSmoothing = 1.0f;
        // Voice 0 gives -24, voice 2 gives 0 and voice 4 gives +24. With semitones at 3, voice 1
        // shifts by -12 + 3 = -9.
        const float offset = (float)(12 * (i - 2));
        voice.shiftPeaksLimited (e, peakAnalysis, offset + semitones, tonalityLimit, envelope, timbre);
        voice.writeBothOutputs (e, levels[(size_t)i]);
    }
}
} // namespace qs::dsp::pitchshift
