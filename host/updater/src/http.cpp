/*
 * Performs one HTTP GET through libcurl, with a transport rule and an optional size cap. get()
 * checks the URL, sets up a handle with limited redirects, the allowed protocols, connect and
 * stall timeouts, an optional overall timeout and an optional proxy, and then runs the transfer.
 * During curl_easy_perform, onHeader and onBody share one Transfer on get()'s stack. onHeader
 * tracks whether the current response is a 2xx and rejects an announced length above maxBytes.
 * onBody keeps only successful bodies, enforces the cap and reports progress to the optional
 * Stream.
 */
#include "http.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "endpoint.hpp"

namespace veltra::updater::http {
namespace {

constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutMs = 15000;
constexpr long kStallSeconds = 60;

void globalInit()
{
    static std::once_flag once;
    // call_once runs the global initialisation once per process, whichever thread calls get()
    // first, and always before the first handle is created.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    CURL* curl = nullptr;
    const Request* request = nullptr;
    const Stream* stream = nullptr;
    std::string body;
    bool success = false;  // status of the current (final) response is 2xx
    // Set when a callback aborted the transfer because of maxBytes, so that get() can report the
    // size instead of curl's generic error.
    bool tooLarge = false;
};

bool isSuccess(long status) { return status >= 200 && status < 300; }

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    std::string_view line(data, n);
    // A status line starts a new response, for example after a redirect or a 100 answer. success
    // is cleared until that response's header block ends.
    if (line.rfind("HTTP/", 0) == 0) t->success = false;
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        // Redirects and interim answers also end a header block; only the final answer counts.
        if (isSuccess(status)) {
            t->success = true;
            curl_off_t length = -1;
            curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // An announced Content-Length above the cap aborts the transfer at once: returning
            // fewer bytes than given makes curl stop. An unknown length (-1) or a length of 0 is
            // left to onBody's running check.
            if (t->request->maxBytes && length > 0 && static_cast<std::uint64_t>(length) > t->request->maxBytes) {
                t->tooLarge = true;
                return 0;
            }
            if (t->stream && t->stream->onStart) {
                t->stream->onStart(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
            }
        }
    }
    return n;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // Redirect and error bodies are consumed but not kept. The cap and onChunk therefore see only
    // the final successful body.
    if (!t->success) return n;  // drop bodies of error pages
    // With maxBytes 1000, 900 bytes already held and a 200-byte chunk arriving, 1100 > 1000 aborts
    // the transfer.
    if (t->request->maxBytes && t->body.size() + n > t->request->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    if (t->stream && t->stream->onChunk) t->stream->onChunk(n);
    return n;
}

}  // namespace

Result<Response> get(const Request& request, const Stream* stream)
{
    // The transport check comes first, so a URL that is neither https nor loopback http never
    // opens a connection.
    if (auto transport = checkTransport(request.url); !transport) return transport.error();
    globalInit();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return fail("could not start an HTTP request");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    for (const auto& [name, value] : request.headers) {
        std::string line = name + ": " + value;
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (!next) return fail("could not build the request headers");
        // The first append creates the list and returns its head, and later appends return that
        // same head, so ownership is taken only once. If an append fails, the entries built so far
        // are freed by the unique_ptr.
        if (!headers) headers.reset(next);  // appending returns the list's unchanged head afterwards
    }

    Transfer t;
    t.curl = curl.get();
    t.request = &request;
    t.stream = stream;
    // The buffer stays zeroed unless curl writes a message into it. A message written there is
    // preferred over curl_easy_strerror.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    // A redirect must not leave HTTPS (plain HTTP is only ever allowed on loopback).
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, isLoopbackHttp(request.url) ? "http" : "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, isLoopbackHttp(request.url) ? "http" : "https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // safe on worker threads
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    // A stalled transfer is abandoned even when no overall time limit is set.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // A timeout of 0 sets no overall limit, leaving only the connect timeout and the stall rule.
    if (request.timeout.count() > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    if (request.proxy) curl_easy_setopt(c, CURLOPT_PROXY, request.proxy->c_str());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

    CURLcode code = curl_easy_perform(c);
    // tooLarge is checked before the curl code, because the size abort also makes
    // curl_easy_perform fail.
    if (t.tooLarge) return fail("the answer from " + request.url + " is larger than allowed");
    if (code != CURLE_OK) {
        return fail("request to " + request.url + " failed: " + (errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)));
    }
    Response response;
    // After redirects this is the final response's status. The body is handed over only for a 2xx,
    // matching what onBody kept.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    if (isSuccess(response.status)) response.body = std::move(t.body);
    return response;
}

}  // namespace veltra::updater::http
