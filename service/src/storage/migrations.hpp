#pragma once
#include <string>
#include <vector>

namespace veltra::storage {

struct Migration {
    int version;
    std::string name;
    std::string sql;  // fixed text, several statements
};

// SQLite schema, in order. Never edit an applied migration: add a new one.
const std::vector<Migration>& sqlite_migrations();

}  // namespace veltra::storage
