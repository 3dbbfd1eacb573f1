#pragma once
#include <memory>
#include <string>

#include "storage/database.hpp"

namespace veltra::storage {

struct PostgresOptions {
    int connections = 4;
    // Attempts of a write transaction that keeps meeting serialization
    // failures or deadlocks before it gives up with BusyError.
    int max_attempts = 30;
};

// Connects to the server of a postgresql:// URL (one connection at once, so a
// wrong URL fails here; the rest of the pool as they are needed). Messages
// never show the URL's password.
std::unique_ptr<Database> open_postgres(const std::string& url, const PostgresOptions& options = {});

// Moves every identity sequence of the current schema past the largest id in
// its table: needed after rows were inserted with explicit ids.
void resync_identities(Connection& c);

}  // namespace veltra::storage
