#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qs::test
{
// A tiny HTTP server on 127.0.0.1 (a free port) for one test: each request's path goes to the
// handler, whose reply is written back raw. It stops by itself after its lifetime, and on
// destruction.
class LoopbackHttpServer
{
public:
    struct Reply
    {
        std::string raw;     // the whole answer, status line included
        bool silent = false; // holds the connection open and never answers
    };
    using Handler = std::function<Reply (const std::string& path)>;

    explicit LoopbackHttpServer (Handler handler, int lifetimeMs = 30000);
    ~LoopbackHttpServer();

    LoopbackHttpServer (const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator= (const LoopbackHttpServer&) = delete;

    int port() const { return boundPort; }
    std::string address (const std::string& path) const;
    std::vector<std::string> requestedPaths() const;
    void stop();

    static Reply answer (int status, const std::string& body, const std::string& type = "application/json");
    static Reply redirect (const std::string& location);
    static Reply silence() { return {{}, true}; }

private:
    void serve (int lifetimeMs);
    void handle (int connection);

    Handler handler;
    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<std::string> paths;
    std::vector<int> heldConnections;
    std::thread thread;
};
} // namespace qs::test
