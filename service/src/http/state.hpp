#pragma once
// Shared by the network layer's files only.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "app.hpp"
#include "http/client_address.hpp"
#include "http/connection_limits.hpp"

namespace veltra::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;
inline constexpr auto use_tuple = net::as_tuple(net::use_awaitable);

using HttpRequest = bhttp::request<bhttp::string_body>;
using HttpResponse = bhttp::response<bhttp::string_body>;

// What the server needs to reach one connection at shutdown. Touched only on
// the connection's own strand.
struct ConnectionControl {
    net::any_io_executor executor;
    beast::tcp_stream* stream = nullptr;  // null once the connection is gone
    bool busy = false;                    // a request is being handled or answered
};

struct ServerState {
    explicit ServerState(App& a)
        : app(a), ioc(a.settings().threads), workers(static_cast<std::size_t>(a.settings().workers)), acceptor(ioc),
          limits(static_cast<std::size_t>(a.settings().max_connections),
                 static_cast<std::size_t>(a.settings().max_connections_per_address), TrustedProxies(a.settings().trusted_proxies))
    {
    }

    App& app;
    net::io_context ioc;
    // Handlers block (password hashing, SQLite); they run here so that the
    // network threads keep reading and writing meanwhile.
    net::thread_pool workers;
    tcp::acceptor acceptor;
    std::atomic<bool> stopping{false};
    ConnectionLimits limits;
    // Lines that an attack or a shortage would otherwise repeat many times a second.
    ThrottledWarning accept_failed{std::chrono::seconds(10)};
    ThrottledWarning connection_refused{std::chrono::seconds(10)};

    std::mutex mutex;
    std::uint64_t next_id = 0;
    std::unordered_map<std::uint64_t, std::weak_ptr<ConnectionControl>> connections;

    std::uint64_t add(const std::shared_ptr<ConnectionControl>& c);
    void remove(std::uint64_t id);
    std::size_t count();
};

// `peer` is the connection's remote address; the session releases its slot in
// `state.limits` when it ends.
net::awaitable<void> run_http_session(ServerState& state, beast::tcp_stream stream, std::string peer);
net::awaitable<void> run_websocket_session(ServerState& state, beast::tcp_stream stream, HttpRequest request,
                                           std::shared_ptr<ConnectionControl> control, std::string_view peer);

// Large enough for any cookie and bearer header we issue, small enough to
// refuse junk early.
inline constexpr std::uint32_t kHeaderLimit = 16 * 1024;

// Uploads go to signed addresses under /objects/upload/ and may be larger
// than any JSON body; every other target keeps the JSON limit.
inline std::uint64_t body_limit_for(std::string_view target, const core::Settings& settings)
{
    return target.starts_with("/objects/upload/") ? settings.max_upload_bytes : settings.max_body_bytes;
}

// The handler's view of a request; nothing when the target cannot be parsed.
// Without a peer, client_address stays empty.
std::optional<core::Request> to_core_request(const HttpRequest& request);
// The same, with client_address taken from the peer or, for a trusted proxy,
// from the request's X-Forwarded-For lines.
std::optional<core::Request> to_core_request(const HttpRequest& request, std::string_view peer, const TrustedProxies& trusted);

// Every X-Forwarded-For line of the request, joined with commas in order.
std::string forwarded_for(const HttpRequest& request);

// Converts, dispatches through the router, applies CORS and logs one line.
HttpResponse handle_request(ServerState& state, const HttpRequest& request, std::string_view peer = {});
// A JSON error answer built outside the router (oversized body, bad target).
HttpResponse error_answer(ServerState& state, const HttpRequest& request, int status, const char* message_key);

}  // namespace veltra::http
