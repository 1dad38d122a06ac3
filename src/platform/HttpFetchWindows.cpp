#include "platform/HttpFetch.h"

#if defined(_WIN32)

#include <windows.h>
#include <wininet.h>

#include <chrono>

namespace qs::platform
{
namespace
{
struct Handle
{
    HINTERNET handle = nullptr;
    ~Handle()
    {
        if (handle != nullptr)
            ::InternetCloseHandle (handle);
    }
};

int queryStatus (HINTERNET request)
{
    DWORD status = 0, size = sizeof (status);
    if (::HttpQueryInfoA (request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                          nullptr) == FALSE)
        return 0;
    return (int)status;
}

std::string queryLocation (HINTERNET request)
{
    char buffer[2048] = {};
    DWORD size = sizeof (buffer) - 1;
    if (::HttpQueryInfoA (request, HTTP_QUERY_LOCATION, buffer, &size, nullptr) == FALSE)
        return {};
    return std::string (buffer, size);
}

// An absolute Location as it is; one starting with "/" on the same scheme and authority.
std::string resolveLocation (const std::string& base, const std::string& location)
{
    if (location.empty() || location.find ("://") != std::string::npos || location.front() != '/' ||
        (location.size() > 1 && location[1] == '/'))
        return location;
    const auto authorityStart = base.find ("://") + 3;
    const auto pathStart = base.find_first_of ("/?#", authorityStart);
    return base.substr (0, pathStart) + location;
}
} // namespace

// Redirects are followed by hand, so that each hop is checked against the rules.
HttpFetchResult httpFetch (const std::string& address, const HttpFetchRules& rules)
{
    HttpFetchResult result;
    const auto start = std::chrono::steady_clock::now();
    const auto remainingMs = [&]
    {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start)
                .count();
        return (DWORD)(spent >= rules.deadlineMs ? 0 : rules.deadlineMs - spent);
    };

    Handle session{::InternetOpenA ("tormivex2", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)};
    if (session.handle == nullptr)
        return result;
    DWORD connectTimeout = (DWORD)rules.connectTimeoutMs;
    ::InternetSetOptionA (session.handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connectTimeout,
                          sizeof (connectTimeout));

    auto current = address;
    for (int hop = 0; hop <= rules.maxRedirects; ++hop)
    {
        const bool first = hop == 0;
        if (!isFetchableAddress (current, first && rules.allowLoopbackHttp) || remainingMs() == 0)
            return result;

        DWORD receiveTimeout = remainingMs();
        ::InternetSetOptionA (session.handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveTimeout,
                              sizeof (receiveTimeout));
        ::InternetSetOptionA (session.handle, INTERNET_OPTION_SEND_TIMEOUT, &receiveTimeout,
                              sizeof (receiveTimeout));

        const DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_CACHE_WRITE |
                            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
        Handle request{::InternetOpenUrlA (session.handle, current.c_str(), nullptr, 0, flags, 0)};
        if (request.handle == nullptr)
            return result;

        result.status = queryStatus (request.handle);
        if (result.status >= 300 && result.status < 400)
        {
            current = resolveLocation (current, queryLocation (request.handle));
            continue;
        }
        if (result.status != 200)
            return result;

        char buffer[4096];
        for (;;)
        {
            if (remainingMs() == 0)
            {
                result.body.clear();
                return result;
            }
            DWORD read = 0;
            if (::InternetReadFile (request.handle, buffer, sizeof (buffer), &read) == FALSE)
            {
                result.body.clear();
                return result;
            }
            if (read == 0)
                break;
            if (result.body.size() + read > rules.maxBodyBytes)
            {
                result.body.clear();
                return result;
            }
            result.body.append (buffer, read);
        }
        result.ok = true;
        return result;
    }
    return result;
}
} // namespace qs::platform

#endif
