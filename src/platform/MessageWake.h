#pragma once

#include <functional>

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
    int descriptor = -1;
    std::function<void()> callback;

    MessageWake (const MessageWake&) = delete;
    MessageWake& operator= (const MessageWake&) = delete;
};
} // namespace qs::platform
