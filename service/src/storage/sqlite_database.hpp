#pragma once
#include <chrono>
#include <filesystem>
#include <memory>

#include "storage/database.hpp"

namespace veltra::storage {

struct SqliteOptions {
    int connections = 4;
    std::chrono::milliseconds busy_timeout{5000};
};

// Opens (creating when missing) the database file in WAL mode with foreign
// keys on and full synchronous commits.
std::unique_ptr<Database> open_sqlite(const std::filesystem::path& file, const SqliteOptions& options = {});

}  // namespace veltra::storage
