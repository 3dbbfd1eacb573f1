/*
 * Runs the listening side of the network layer. ServerState keeps a mutex-guarded registry of live
 * connections under increasing ids. accept_loop admits sockets against the total and per-address
 * limits and spawns one session coroutine per connection. Shutdown starts once, from a signal or
 * from stop() posted onto the io_context: it closes the acceptor, then drain polls the registry
 * every 20 ms and closes idle connections until none remain or the grace time ends. bind opens the
 * acceptor that accept_loop reads from, and run returns only after the network threads and the
 * worker pool are joined.
 */
#include "http/server.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>
#include <vector>

#include "core/log.hpp"
#include "http/state.hpp"

namespace veltra::http {

std::uint64_t ServerState::add(const std::shared_ptr<ConnectionControl>& c)
{
    std::lock_guard lock(mutex);
    // Ids start at 0 and are never reused, so a late remove for one connection cannot erase
    // another connection's entry.
    const auto id = next_id++;
    connections.emplace(id, c);
    return id;
}

void ServerState::remove(std::uint64_t id)
{
    std::lock_guard lock(mutex);
    connections.erase(id);
}

std::size_t ServerState::count()
{
    std::lock_guard lock(mutex);
    return connections.size();
}

struct Server::Impl {
    explicit Impl(App& app) : state(app), signals(state.ioc) {}
    ServerState state;
    net::signal_set signals;
    bool shutdown_started = false;  // on the io_context only

    net::awaitable<void> accept_loop()
    {
        // Out of descriptors, accept fails at once for as long as the
        // shortage lasts: wait longer each time (up to a second) rather than
        // spin, and let the warning through once in a while only.
        constexpr auto kFirstPause = std::chrono::milliseconds(50);
        constexpr auto kLongestPause = std::chrono::milliseconds(1000);
        auto pause_for = kFirstPause;
        for (;;) {
            // Each accepted socket gets a fresh strand, so its session and the closures drain
            // posts to it run one at a time without locks.
            auto [ec, socket] = co_await state.acceptor.async_accept(net::make_strand(state.ioc), use_tuple);
            if (ec) {
                if (state.stopping || ec == net::error::operation_aborted) co_return;
                state.accept_failed.warn("accept failed: " + ec.message());
                net::steady_timer pause(state.ioc, pause_for);
                co_await pause.async_wait(use_tuple);
                // Only resource shortages double the pause: 50, 100, 200, 400, 800, then 1000 ms.
                // Any other error keeps the current pause, and a successful accept resets it to 50
                // ms.
                if (ec == net::error::no_descriptors || ec.value() == ENFILE || ec == net::error::no_buffer_space ||
                    ec == net::error::no_memory)
                    pause_for = std::min<std::chrono::milliseconds>(pause_for * 2, kLongestPause);
                continue;
            }
            pause_for = kFirstPause;
            beast::error_code pec;
            const auto remote = socket.remote_endpoint(pec);
            if (pec) continue;  // already gone
            const auto parsed = parse_address(remote.address().to_string());
            // Falls back to the raw address text when parse_address yields nothing, so a peer
            // string always exists for the admission count.
            auto peer = parsed ? parsed->to_string() : remote.address().to_string();
            if (const auto admission = state.limits.admit(peer); admission != Admission::admitted) {
                // Refused connections are closed at once, unanswered: an
                // answer would cost the attacker nothing and us a write.
                state.connection_refused.warn(admission == Admission::server_full
                                                  ? "connection refused: the server holds its maximum of connections"
                                                  : "connection refused: " + peer + " holds its maximum of connections");
                beast::error_code ignored;
                socket.close(ignored);
                continue;
            }
            // A failure here is ignored; the connection is served anyway.
            socket.set_option(tcp::no_delay(true), pec);
            auto executor = socket.get_executor();
            // The session owns the stream from here. When it ends, its Registration removes the
            // registry entry and releases the admission slot.
            net::co_spawn(executor, run_http_session(state, beast::tcp_stream(std::move(socket)), std::move(peer)),
                          net::detached);
        }
    }

    // Closes idle connections, lets busy ones finish, and stops the loop when
    // all are gone or the grace time is over.
    net::awaitable<void> drain()
    {
        const auto deadline = std::chrono::steady_clock::now() + state.app.settings().shutdown_grace;
        net::steady_timer timer(state.ioc);
        for (;;) {
            std::vector<std::shared_ptr<ConnectionControl>> live;
            {
                std::lock_guard lock(state.mutex);
                // Entries are weak, so a session that ended but has not yet removed itself fails
                // the lock and is skipped. Posting happens after the lock is released.
                for (auto& [id, weak] : state.connections)
                    if (auto c = weak.lock()) live.push_back(std::move(c));
            }
            if (live.empty()) break;
            for (auto& c : live)
                net::post(c->executor, [c] {
                    if (c->stream && !c->busy) {
                        beast::error_code ignored;
                        c->stream->socket().shutdown(tcp::socket::shutdown_both, ignored);
                        c->stream->socket().close(ignored);
                    }
                });
            // Checked after posting, so the final round still closes idle connections before the
            // rest are abandoned.
            if (std::chrono::steady_clock::now() >= deadline) {
                core::log::warn("shutdown grace over with " + std::to_string(live.size()) + " connections open");
                // Stopping the io_context makes every ioc.run call in run return.
                state.ioc.stop();
                co_return;
            }
            timer.expires_after(std::chrono::milliseconds(20));
            co_await timer.async_wait(use_tuple);
        }
        core::log::info("stopped");
    }

    void begin_shutdown()
    {
        // A signal and stop() may both arrive; the flag lets only the first one start the drain.
        if (shutdown_started) return;
        shutdown_started = true;
        state.stopping = true;
        core::log::info("stopping: finishing requests in flight");
        beast::error_code ignored;
        // Closing the acceptor aborts the pending accept, and accept_loop returns because stopping
        // is already set.
        state.acceptor.close(ignored);
        signals.cancel(ignored);
        net::co_spawn(state.ioc, drain(), net::detached);
    }
};

Server::Server(App& app) : impl_(std::make_unique<Impl>(app)) {}
Server::~Server() = default;

namespace {

// Each connection takes a descriptor: take every one the system allows us,
// and say so when even that is short of the connection cap.
void raise_descriptor_limit(const core::Settings& settings)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur < limit.rlim_max) {
        const auto wanted = limit.rlim_max;
        limit.rlim_cur = wanted;
        // If raising the soft limit to the hard one is refused, the limit is re-read so the
        // warning below reports the value actually in force.
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
    }
    // Database connections, the log, the listener and the like.
    constexpr rlim_t kReserve = 64;
    // Example: max_connections 1000 and db_connections 8 need 1072. With a limit of 1024, the
    // warning names 72 as the extra.
    const auto needed = static_cast<rlim_t>(settings.max_connections) + static_cast<rlim_t>(settings.db_connections) + kReserve;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed)
        core::log::warn("the descriptor limit (" + std::to_string(limit.rlim_cur) + ") is below max_connections plus " +
                        std::to_string(needed - static_cast<rlim_t>(settings.max_connections)) +
                        ": connections may be refused before the cap");
}

}  // namespace

std::uint16_t Server::bind()
{
    auto& st = impl_->state;
    const auto& s = st.app.settings();
    raise_descriptor_limit(s);
    tcp::endpoint endpoint{net::ip::make_address(s.listen_host), s.listen_port};
    st.acceptor.open(endpoint.protocol());
    st.acceptor.set_option(net::socket_base::reuse_address(true));
    st.acceptor.bind(endpoint);
    st.acceptor.listen(net::socket_base::max_listen_connections);
    // With listen_port 0 the system chooses the port, and local_endpoint reports which one.
    return st.acceptor.local_endpoint().port();
}

void Server::run(bool handle_signals)
{
    auto& st = impl_->state;
    if (handle_signals) {
        impl_->signals.add(SIGTERM);
        impl_->signals.add(SIGINT);
        impl_->signals.async_wait([this](const beast::error_code& ec, int) {
            if (!ec) impl_->begin_shutdown();
        });
    }
    net::co_spawn(st.ioc, impl_->accept_loop(), net::detached);
    std::vector<std::thread> extra;
    // The calling thread counts as the first thread, so a threads setting of 1 starts no extra
    // threads.
    for (int i = 1; i < st.app.settings().threads; ++i) extra.emplace_back([&st] { st.ioc.run(); });
    st.ioc.run();
    for (auto& t : extra) t.join();
    // Waits for handlers already queued on the worker pool after the network threads have stopped.
    st.workers.join();
}

void Server::stop()
{
    net::post(impl_->state.ioc, [this] { impl_->begin_shutdown(); });
}

}  // namespace veltra::http
