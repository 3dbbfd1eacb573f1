#pragma once
// A connection of its own to PostgreSQL that LISTENs on one channel. The
// pool's connections serve transactions; notifications need a connection
// that stays open and idle between them, so the live fan-out keeps this one.
#include <libpq-fe.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.hpp"

namespace veltra::live {

// The connection failed or closed: notifications since then may be lost.
class ListenerLost : public storage::StorageError {
public:
    using storage::StorageError::StorageError;
};

class PgListener {
public:
    // Connects to the database URL and LISTENs on the channel (a fixed name,
    // quoted as an identifier). Throws ListenerLost when it cannot.
    PgListener(const std::string& database_url, const std::string& channel);
    ~PgListener();
    PgListener(const PgListener&) = delete;
    PgListener& operator=(const PgListener&) = delete;

    // Waits until notifications arrive, wake_fd becomes readable or the
    // timeout passes; returns the payloads received, in the order the
    // database sent them (commit order). Throws ListenerLost.
    std::vector<std::string> wait(std::chrono::milliseconds timeout, int wake_fd);

    // One statement with text parameters on this connection: the rows, each
    // a list of columns (nullopt for NULL). Throws ListenerLost when the
    // connection is gone, StorageError when the statement fails.
    using Columns = std::vector<std::optional<std::string>>;
    std::vector<Columns> query(const std::string& sql, const std::vector<std::string>& params);

private:
    std::vector<std::string> drain();
    [[noreturn]] void lost(const std::string& what);

    PGconn* conn_ = nullptr;
};

}  // namespace veltra::live
