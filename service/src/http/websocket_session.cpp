// Live channels: a WebSocket upgrade on an /api/ path, authenticated like any
// other call. Browsers cannot set headers on a WebSocket, so the access token
// may also arrive as the sub-protocol "Bearer-<token>", which is echoed back.
#include <boost/beast/websocket.hpp>

#include "core/log.hpp"
#include "http/state.hpp"

namespace veltra::http {

namespace websocket = beast::websocket;

namespace {

constexpr std::size_t kMaxMessageBytes = 64 * 1024;
constexpr std::string_view kTokenProtocolPrefix = "Bearer-";

class LiveSession final : public core::LiveConnection, public std::enable_shared_from_this<LiveSession> {
public:
    LiveSession(beast::tcp_stream stream, net::thread_pool& workers) : ws(std::move(stream)), handlers(net::make_strand(workers))
    {
    }

    void send(std::string text) override { send(std::make_shared<const std::string>(std::move(text))); }

    void send(core::SharedText text) override
    {
        net::post(ws.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
            if (self->closed) return;
            if (self->queue.push(std::move(text)) == core::OutboundQueue::Push::overflow) {
                // The viewer cannot keep up; he reconnects and starts over from a snapshot.
                self->close_now(websocket::close_code::try_again_later);
                return;
            }
            if (!self->writing) {
                self->writing = true;
                net::co_spawn(self->ws.get_executor(), self->write_all(), net::detached);
            }
        });
    }

    void bound(core::SendBound bound) override
    {
        net::post(ws.get_executor(), [self = shared_from_this(), bound] { self->queue.bound(bound); });
    }

    void close() override
    {
        net::post(ws.get_executor(), [self = shared_from_this()] { self->close_now(websocket::close_code::normal); });
    }

    void close_to_rejoin() override
    {
        net::post(ws.get_executor(), [self = shared_from_this()] { self->close_now(websocket::close_code::try_again_later); });
    }

    // On the stream's executor. The message being written, if any, finishes
    // first; the waiting ones are dropped.
    void close_now(websocket::close_code code)
    {
        if (closed) return;
        closed = true;
        queue.clear();
        net::co_spawn(
            ws.get_executor(),
            [self = shared_from_this(), code]() -> net::awaitable<void> { co_await self->ws.async_close(code, use_tuple); },
            net::detached);
    }

    // Writes queued messages in order, one at a time (the stream allows one
    // outstanding write). The message in flight is off the queue, so a
    // bound that drops waiting messages never touches its buffer.
    net::awaitable<void> write_all()
    {
        auto self = shared_from_this();
        while (!queue.empty() && !closed) {
            const core::SharedText current = queue.pop();
            ws.text(true);
            auto [ec, n] = co_await ws.async_write(net::buffer(*current), use_tuple);
            if (ec) {
                closed = true;
                break;
            }
        }
        queue.clear();
        writing = false;
    }

    websocket::stream<beast::tcp_stream> ws;
    // Feature callbacks run here, one at a time and in arrival order, off the
    // network threads.
    net::strand<net::thread_pool::executor_type> handlers;
    // Touched only on the stream's executor.
    core::OutboundQueue queue;
    bool writing = false;
    bool closed = false;
};

// The "Bearer-<token>" entry of a Sec-WebSocket-Protocol list, if any.
std::optional<std::string> token_protocol(std::string_view header)
{
    while (!header.empty()) {
        auto end = header.find(',');
        auto item = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item.size() > kTokenProtocolPrefix.size() && item.substr(0, kTokenProtocolPrefix.size()) == kTokenProtocolPrefix)
            return std::string(item);
    }
    return std::nullopt;
}

}  // namespace

net::awaitable<void> run_websocket_session(ServerState& state, beast::tcp_stream stream, HttpRequest req,
                                           std::shared_ptr<ConnectionControl> control, std::string_view peer)
{
    auto request = to_core_request(req, peer, state.limits.trusted());
    std::optional<std::string> protocol;
    if (auto it = req.find(bhttp::field::sec_websocket_protocol); it != req.end()) protocol = token_protocol(it->value());

    auto refuse = [&](int status, const char* key) -> net::awaitable<void> {
        auto res = error_answer(state, req, status, key);
        res.keep_alive(false);
        co_await bhttp::async_write(stream, res, use_tuple);
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    };

    if (!request) {
        co_await refuse(400, "error.bad_request");
        co_return;
    }
    // A page from a foreign origin must not ride on a user's token.
    if (!request->origin.empty() && !state.app.cors().allows(request->origin)) {
        co_await refuse(403, "error.origin_not_allowed");
        co_return;
    }
    if (!request->bearer && protocol) request->bearer = protocol->substr(kTokenProtocolPrefix.size());

    const core::LiveHandler* handler = nullptr;
    std::optional<HttpResponse> refusal;
    try {
        handler = &state.app.router().resolve_live(*request);
    } catch (const core::ApiError& e) {
        refusal = error_answer(state, req, e.status(), e.message_key().c_str());
    }
    if (refusal) {
        refusal->keep_alive(false);
        co_await bhttp::async_write(stream, *refusal, use_tuple);
        co_return;
    }

    auto session = std::make_shared<LiveSession>(std::move(stream), state.workers);
    control->stream = &session->ws.next_layer();
    session->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    session->ws.read_message_max(kMaxMessageBytes);
    session->ws.set_option(websocket::stream_base::decorator([protocol](websocket::response_type& res) {
        res.set(bhttp::field::server, "veltra-service");
        if (protocol) res.set(bhttp::field::sec_websocket_protocol, *protocol);
    }));
    beast::get_lowest_layer(session->ws).expires_never();
    auto [aec] = co_await session->ws.async_accept(req, use_tuple);
    if (aec) co_return;
    if (state.app.settings().access_log) core::log::info("WS " + request->path + " 101 opened");

    // Shared with the callbacks' strand, which may outlive this coroutine.
    auto callbacks = std::make_shared<core::LiveCallbacks>();
    auto shared_request = std::make_shared<core::Request>(std::move(*request));
    net::post(session->handlers, [session, callbacks, shared_request, handler] {
        try {
            *callbacks = (*handler)(*shared_request, session);
        } catch (const std::exception& e) {
            core::log::error("live channel failed to start on " + shared_request->path + ": " + e.what());
            session->close();
        }
    });

    for (;;) {
        beast::flat_buffer buffer;
        auto [ec, n] = co_await session->ws.async_read(buffer, use_tuple);
        if (ec) break;
        net::post(session->handlers, [session, callbacks, shared_request, text = beast::buffers_to_string(buffer.data())] {
            if (!callbacks->on_message) return;
            try {
                callbacks->on_message(text);
            } catch (const std::exception& e) {
                core::log::error("live channel message failed on " + shared_request->path + ": " + e.what());
                session->close();
            }
        });
    }
    session->closed = true;
    control->stream = nullptr;
    net::post(session->handlers, [callbacks, shared_request] {
        if (!callbacks->on_close) return;
        try {
            callbacks->on_close();
        } catch (const std::exception& e) {
            core::log::error("live channel close failed on " + shared_request->path + ": " + e.what());
        }
    });
    if (state.app.settings().access_log) core::log::info("WS " + shared_request->path + " closed");
}

}  // namespace veltra::http
