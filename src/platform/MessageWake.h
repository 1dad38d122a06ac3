#pragma once

#include <functional>
#include <memory>

namespace qs::platform
{
// A wake-up of the message thread that any thread may send without locking or allocating: on
// Linux an event descriptor the message loop watches. Construct and destroy on the message thread.
class MessageWake
{
public:
    // onWake runs on the message thread after one or more send() calls.
    explicit MessageWake (std::function<void()> onWake);
    ~MessageWake();

    // False where the platform has none (Windows): the caller must poll instead.
    bool isAvailable() const noexcept { return descriptor >= 0; }

    // Any thread, the audio thread included: one non-blocking write.
    void send() noexcept;

private:
    // What the message loop's callback reaches: the loop may still run a callback it gathered
    // before this wake-up was destroyed, which then finds it gone.
    struct Watched
    {
        bool alive = true;
        std::function<void()> callback;
    };
    int descriptor = -1;
    std::shared_ptr<Watched> watched;

    MessageWake (const MessageWake&) = delete;
    MessageWake& operator= (const MessageWake&) = delete;
};
} // namespace qs::platform
