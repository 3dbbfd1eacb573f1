/*
 * Wraps one libpq connection that LISTENs on a channel: the constructor connects and subscribes,
 * wait() polls the socket and a wake descriptor and then drains queued notifications, and query()
 * runs statements on the same connection. Every connection failure goes through lost(), which
 * throws ListenerLost.
 */
#include "live/pg_listener.hpp"

#include <poll.h>

#include <cerrno>
#include <memory>

namespace veltra::live {

namespace {
struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;
}  // namespace

PgListener::PgListener(const std::string& database_url, const std::string& channel)
{
    conn_ = PQconnectdb(database_url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) lost("cannot connect the live listener");
    // Quoting as an identifier lets the channel name hold any character without changing the
    // LISTEN statement.
    char* quoted = PQescapeIdentifier(conn_, channel.data(), channel.size());
    if (!quoted) lost("cannot quote the live channel");
    const std::string listen = std::string("LISTEN ") + quoted;
    PQfreemem(quoted);
    Result r(PQexec(conn_, listen.c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) lost("cannot LISTEN");
}

PgListener::~PgListener() { PQfinish(conn_); }

void PgListener::lost(const std::string& what)
{
    // libpq's message names the server, never the password.
    std::string message = what + ": " + (conn_ ? PQerrorMessage(conn_) : "out of memory");
    while (!message.empty() && message.back() == '\n') message.pop_back();
    throw ListenerLost(message);
}

std::vector<std::string> PgListener::drain()
{
    std::vector<std::string> out;
    // Each notification from PQnotifies is freed once its payload is copied.
    while (PGnotify* n = PQnotifies(conn_)) {
        out.emplace_back(n->extra);
        PQfreemem(n);
    }
    return out;
}

std::vector<std::string> PgListener::wait(std::chrono::milliseconds timeout, int wake_fd)
{
    // Notifications read during an earlier call to query() or wait() may already sit in libpq's
    // queue; they are returned without polling.
    if (auto ready = drain(); !ready.empty()) return ready;
    pollfd fds[2] = {{PQsocket(conn_), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    if (fds[0].fd < 0) lost("the live listener has no connection");
    // A timeout gives n of 0 and an interrupted poll is treated the same; either way drain()
    // returns whatever is queued.
    const int n = ::poll(fds, 2, static_cast<int>(timeout.count()));
    if (n < 0 && errno != EINTR) lost("poll failed");
    if (n > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        // PQconsumeInput reads the socket into libpq's buffer; a hang-up or error shows up here as
        // a failed read or a bad status.
        if (!PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK) lost("the live listener lost its connection");
    }
    return drain();
}

std::vector<PgListener::Columns> PgListener::query(const std::string& sql, const std::vector<std::string>& params)
{
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // A broken connection becomes ListenerLost so run() reconnects; any other failure is an
        // ordinary StorageError.
        if (PQstatus(conn_) != CONNECTION_OK) lost("the live listener lost its connection");
        throw storage::StorageError(std::string("live listener query failed: ") + PQresultErrorMessage(r.get()));
    }
    std::vector<Columns> rows;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        Columns columns;
        for (int c = 0; c < PQnfields(r.get()); ++c)
            columns.push_back(PQgetisnull(r.get(), i, c) ? std::nullopt : std::optional<std::string>(PQgetvalue(r.get(), i, c)));
        rows.push_back(std::move(columns));
    }
    return rows;
}

}  // namespace veltra::live
