#pragma once

namespace qs::dsp
{
// A key learnt from the input: the root pitch class and the scale index.
struct KeyEstimate
{
    bool valid = false;
    int key = 0;
    int scale = 0;
};

// What the editor drives of the processor's key learning: it starts and stops a learn, shows its
// progress and polls for the result, which is handed out once when the learn has finished.
// Message thread.
class KeyLearner
{
public:
    virtual ~KeyLearner() = default;

    virtual bool isLearning() const = 0;
    // Clears what was gathered and starts listening.
    virtual void startLearning() = 0;
    virtual void stopLearning() = 0;
    // 0..1 of the seconds a learn needs.
    virtual float getLearnProgress() const = 0;
    // Valid once, when enough sounding input has been analysed; the learn then stops by itself.
    virtual KeyEstimate estimateKey (float referenceHz) = 0;
};
} // namespace qs::dsp
