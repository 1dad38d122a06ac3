#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace qs::platform
{
// A wake-up of the message thread that any thread may send without locking or allocating: on
// Linux an event descriptor the message loop watches, on Windows a message-only window that
// receives a posted message. Construct and destroy on any one thread; the wake-up runs on the
// message thread.
class MessageWake
{
public:
    // onWake runs on the message thread after one or more send() calls. Destroyed on another
    // thread, a wake-up the loop had already taken may still run as the destructor runs: onWake
    // then must not count on its owner being alive.
    explicit MessageWake (std::function<void()> onWake);
    ~MessageWake();

    // False where there is no message loop to wake: the caller must poll instead.
    bool isAvailable() const noexcept { return watched->isOpen(); }

    // Any thread, the audio thread included: one non-blocking write (or post).
    void send() noexcept;

private:
    // What the message loop's callback holds: the loop may still run a callback it gathered
    // before this wake-up was destroyed, on its own thread, so the watched state owns the
    // descriptor and closes it only when the loop's last copy of the callback goes.
    struct Watched
    {
        explicit Watched (std::function<void()> onWake);
        ~Watched();
        bool isOpen() const noexcept;
        void serve() noexcept;

        std::atomic<bool> alive{true};
        std::function<void()> callback;
#if defined(_WIN32)
        void* window = nullptr;
#else
        int descriptor = -1;
#endif
    };
    std::shared_ptr<Watched> watched;

    MessageWake (const MessageWake&) = delete;
    MessageWake& operator= (const MessageWake&) = delete;
};
} // namespace qs::platform
