#pragma once
// Copies an academy network's data from its SQLite database into another
// database (PostgreSQL, when moving to several instances) that the same build
// has already migrated and that holds nothing yet.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/database.hpp"

namespace veltra::tools {

// The copy cannot start: the target holds data, or lacks a table.
class CopyRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TableCount {
    std::string table;
    std::int64_t source_rows = 0;
    std::int64_t target_rows = 0;
    bool matches() const { return source_rows == target_rows; }
};

struct CopyReport {
    std::vector<TableCount> tables;  // in copy order, counted after the copy
    bool ok() const;
};

// The tables to copy, read from the source's own catalogue, ordered so every
// table comes after the tables its foreign keys name. The migrator's records
// are not among them: the target has its own.
std::vector<std::string> tables_to_copy(storage::Database& source);

// Copies every table, each in one transaction on the target, keeping ids, and
// moves the target's identity sequences past the copied ids; then counts
// every table on both sides. The target may hold only what this build's
// migrations write (reference data), as `pristine`, a database the build has
// just migrated, shows; the source's copies of those rows are not added
// again. Throws CopyRefused before writing anything when the target holds
// any other row.
CopyReport copy_data(storage::Database& source, storage::Database& target, storage::Database& pristine);

}  // namespace veltra::tools
