#pragma once

#include <cstddef>
#include <string>

namespace qs::platform
{
// The limits of one HTTP GET. Only https is fetched, with the certificate checked; plain http is
// allowed to 127.0.0.1 alone, and only when asked for (tests).
struct HttpFetchRules
{
    int connectTimeoutMs = 4000;
    int deadlineMs = 10000; // the whole fetch, redirects and body included
    int maxRedirects = 5;   // each to https only
    std::size_t maxBodyBytes = 64 * 1024;
    bool allowLoopbackHttp = false;
};

struct HttpFetchResult
{
    bool ok = false; // status 200 and the whole body within the limits
    int status = 0;
    std::string body;
};

// Whether the rules let the address be fetched at all: https with a host, or http://127.0.0.1 when
// allowed.
bool isFetchableAddress (const std::string& address, bool allowLoopbackHttp);

// One GET; blocks for at most about the deadline. Anything but a 200 answer within the limits is
// not ok.
HttpFetchResult httpFetch (const std::string& address, const HttpFetchRules& rules);

// The scheme (lower case) and host (lower case, without port or user) of an absolute address;
// empty when it has none.
struct AddressParts
{
    std::string scheme, host;
};
AddressParts splitAddress (const std::string& address);
} // namespace qs::platform
