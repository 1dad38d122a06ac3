/*
 * Answers HTTP requests on a loopback socket from one background thread, so that a test can ask
 * afterwards which paths were requested. The constructor binds the socket and starts the thread,
 * which takes connections one at a time: it reads the request head, records the path, asks the
 * handler for a reply and writes it. The path list is shared with the test's thread under a mutex.
 */
#include "support/LoopbackHttpServer.h"

#if !defined(_WIN32)

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qs::test
{
namespace
{
const char* reasonOf (int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// False on a timeout and on a poll error alike.
bool waitFor (int socket, short events, int timeoutMs)
{
    pollfd entry{socket, events, 0};
    return ::poll (&entry, 1, timeoutMs) > 0 && (entry.revents & events) != 0;
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer (Handler h, int lifetimeMs) : handler (std::move (h))
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    local.sin_port = 0;
    socklen_t length = sizeof (local);
    // If a step fails, no thread starts and boundPort stays 0; a listener that was opened is still
    // closed by stop().
    if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&local), sizeof (local)) != 0 ||
        ::listen (listener, 8) != 0 ||
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&local), &length) != 0)
        return;
    boundPort = ntohs (local.sin_port);
    thread = std::thread ([this, lifetimeMs] { serve (lifetimeMs); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

void LoopbackHttpServer::stop()
{
    // The thread polls the listener, so it is joined before the socket is closed. A second call
    // finds nothing to join and a listener of -1.
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (listener >= 0)
        ::close (listener);
    listener = -1;
}

std::string LoopbackHttpServer::address (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (boundPort) + path;
}

std::vector<std::string> LoopbackHttpServer::requestedPaths() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return paths;
}

LoopbackHttpServer::Reply LoopbackHttpServer::answer (int status, const std::string& body,
                                                      const std::string& type)
{
    std::string raw = "HTTP/1.1 " + std::to_string (status) + " " + reasonOf (status) + "\r\n";
    raw += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string (body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
    return {raw, false};
}

LoopbackHttpServer::Reply LoopbackHttpServer::redirect (const std::string& location)
{
    return {"HTTP/1.1 302 Found\r\nLocation: " + location +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
            false};
}

void LoopbackHttpServer::serve (int lifetimeMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (lifetimeMs);
    while (!stopping && std::chrono::steady_clock::now() < end)
    {
        // The short wait lets an idle loop notice the stop flag or the end of its lifetime within
        // about 20 ms.
        if (!waitFor (listener, POLLIN, 20))
            continue;
        const int connection = ::accept (listener, nullptr, nullptr);
        if (connection >= 0)
            handle (connection);
    }
    const std::lock_guard<std::mutex> lock (mutex);
    for (const int connection : heldConnections)
        ::close (connection);
    heldConnections.clear();
}

void LoopbackHttpServer::handle (int connection)
{
    std::string request;
    char buffer[2048];
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 16384)
    {
        if (stopping || !waitFor (connection, POLLIN, 2000))
            break;
        const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
        if (got <= 0)
            break;
        request.append (buffer, (size_t)got);
    }

    const auto pathStart = request.find (' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so substr (4, 2) gives "/a". Without two
    // spaces the path is empty, yet still recorded and passed to the handler.
    const auto pathEnd = pathStart == std::string::npos ? pathStart : request.find (' ', pathStart + 1);
    const auto path = pathEnd == std::string::npos ? std::string()
                                                   : request.substr (pathStart + 1, pathEnd - pathStart - 1);
    {
        const std::lock_guard<std::mutex> lock (mutex);
        paths.push_back (path);
    }

    // Runs on the server's thread with the mutex released, so a handler may call requestedPaths().
    const auto reply = handler ? handler (path) : answer (404, "");
    if (reply.silent)
    {
        // The socket stays open until serve() ends, while further connections are still accepted.
        const std::lock_guard<std::mutex> lock (mutex);
        heldConnections.push_back (connection);
        return;
    }

    size_t sent = 0;
    while (sent < reply.raw.size() && !stopping && waitFor (connection, POLLOUT, 2000))
    {
        // One send may take only part of the reply, hence the loop. With MSG_NOSIGNAL a client
        // that has gone gives an error return, not a SIGPIPE, which by default would end the
        // process.
        const auto wrote =
            ::send (connection, reply.raw.data() + sent, reply.raw.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            break;
        sent += (size_t)wrote;
    }
    ::shutdown (connection, SHUT_WR);
    ::close (connection);
}
} // namespace qs::test

#endif
