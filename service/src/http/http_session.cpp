// One HTTP connection: read a request, answer it, repeat while kept alive.
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <array>
#include <tuple>

#include "core/log.hpp"
#include "http/state.hpp"

namespace veltra::http {

namespace {
// Closing with unread request bytes makes the kernel send a reset, which can
// destroy the answer before the client reads it. Stop sending, then read and
// drop what the client still sends, for a bounded time and size.
net::awaitable<void> discard_rest(beast::tcp_stream& stream)
{
    constexpr std::size_t kMaxDiscard = 64 * 1024 * 1024;
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream.expires_after(std::chrono::seconds(5));
    std::array<char, 16 * 1024> sink;
    std::size_t total = 0;
    while (total < kMaxDiscard) {
        auto [rec, n] = co_await stream.async_read_some(net::buffer(sink), use_tuple);
        if (rec) break;
        total += n;
    }
}

struct Registration {
    ServerState& state;
    std::shared_ptr<ConnectionControl> control;
    std::uint64_t id;
    const std::string& peer;
    ~Registration()
    {
        control->stream = nullptr;
        state.remove(id);
        state.limits.release(peer);
    }
};
}  // namespace

net::awaitable<void> run_http_session(ServerState& state, beast::tcp_stream stream, std::string peer)
{
    auto control = std::make_shared<ConnectionControl>();
    control->executor = co_await net::this_coro::executor;
    control->stream = &stream;
    Registration reg{state, control, state.add(control), peer};
    const auto& settings = state.app.settings();
    // The head has a short deadline of its own (idle time before it
    // included), so that connections trickling a head in cannot pile up; the
    // body may take the rest of the request's time.
    const auto header_timeout = std::min<std::chrono::steady_clock::duration>(settings.header_timeout, settings.request_timeout);

    beast::flat_buffer buffer;
    for (;;) {
        if (state.stopping) break;
        bhttp::request_parser<bhttp::string_body> parser;
        parser.header_limit(kHeaderLimit);
        // The target is known only once the header is read, and a declared
        // length is checked as the header ends: allow the larger limit until
        // then, and apply the target's own right after.
        parser.body_limit(std::max<std::uint64_t>(settings.max_body_bytes, settings.max_upload_bytes));
        const auto request_deadline = std::chrono::steady_clock::now() + settings.request_timeout;
        stream.expires_after(header_timeout);
        auto [ec, n] = co_await bhttp::async_read_header(stream, buffer, parser, use_tuple);
        if (!ec) stream.expires_at(request_deadline);
        if (!ec) {
            const auto limit = body_limit_for(parser.get().target(), settings);
            parser.body_limit(limit);
            if (auto length = parser.content_length(); length && *length > limit) ec = bhttp::error::body_limit;
        }
        if (!ec && !parser.is_done()) {
            // Clients that ask first (curl with larger bodies) wait for this.
            if (bhttp::token_list{parser.get()[bhttp::field::expect]}.exists("100-continue")) {
                bhttp::response<bhttp::empty_body> go_on{bhttp::status::continue_, parser.get().version()};
                auto [cec, cn] = co_await bhttp::async_write(stream, go_on, use_tuple);
                if (cec) break;
            }
            std::tie(ec, n) = co_await bhttp::async_read(stream, buffer, parser, use_tuple);
        }
        if (ec == bhttp::error::body_limit) {
            control->busy = true;
            auto res = error_answer(state, parser.get(), 413, "error.body_too_large");
            res.keep_alive(false);
            auto [wec, wn] = co_await bhttp::async_write(stream, res, use_tuple);
            if (!wec) co_await discard_rest(stream);
            co_return;
        }
        if (ec == bhttp::error::header_limit || ec == bhttp::error::bad_target || ec == bhttp::error::bad_method ||
            ec == bhttp::error::bad_version || ec == bhttp::error::bad_field || ec == bhttp::error::bad_value) {
            HttpRequest empty;
            auto res = error_answer(state, empty, 400, "error.bad_request");
            res.keep_alive(false);
            co_await bhttp::async_write(stream, res, use_tuple);
            break;
        }
        // end_of_stream: the peer closed; timeout and reset: nothing to answer.
        if (ec) break;

        control->busy = true;
        if (beast::websocket::is_upgrade(parser.get())) {
            control->busy = false;
            co_await run_websocket_session(state, std::move(stream), parser.release(), control, peer);
            co_return;
        }
        HttpRequest req = parser.release();
        auto res = co_await net::co_spawn(
            state.workers, [&]() -> net::awaitable<HttpResponse> { co_return handle_request(state, req, peer); },
            net::use_awaitable);
        const bool keep = req.keep_alive() && !state.stopping;
        res.keep_alive(keep);
        stream.expires_after(settings.request_timeout);
        auto [wec, wn] = co_await bhttp::async_write(stream, res, use_tuple);
        control->busy = false;
        if (wec || !keep) break;
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

}  // namespace veltra::http
