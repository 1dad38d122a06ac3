#include "platform/HttpFetch.h"

#if !defined(_WIN32)

#include <curl/curl.h>

#include <mutex>

namespace qs::platform
{
namespace
{
struct Sink
{
    std::string* body;
    std::size_t limit;
    bool overflowed = false;
};

size_t writeBody (char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<Sink*> (user);
    const auto bytes = size * count;
    if (sink.body->size() + bytes > sink.limit)
    {
        sink.overflowed = true;
        return 0; // ends the transfer with an error
    }
    sink.body->append (data, bytes);
    return bytes;
}
} // namespace

HttpFetchResult httpFetch (const std::string& address, const HttpFetchRules& rules)
{
    HttpFetchResult result;
    if (!isFetchableAddress (address, rules.allowLoopbackHttp))
        return result;

    static std::once_flag initialised;
    std::call_once (initialised, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });

    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return result;

    Sink sink{&result.body, rules.maxBodyBytes};
    const bool plainLoopback = splitAddress (address).scheme == "http";
    curl_easy_setopt (curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, plainLoopback ? "http" : "https");
    curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (curl, CURLOPT_MAXREDIRS, (long)rules.maxRedirects);
    curl_easy_setopt (curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long)rules.connectTimeoutMs);
    curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long)rules.deadlineMs);
    curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (curl, CURLOPT_NOPROXY, plainLoopback ? "*" : "");
    curl_easy_setopt (curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)rules.maxBodyBytes);
    curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt (curl, CURLOPT_WRITEDATA, &sink);

    const auto code = curl_easy_perform (curl);
    long status = 0;
    curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup (curl);

    result.status = (int)status;
    result.ok = code == CURLE_OK && status == 200 && !sink.overflowed;
    if (!result.ok)
        result.body.clear();
    return result;
}
} // namespace qs::platform

#endif
