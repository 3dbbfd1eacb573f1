#pragma once
// The storage interface. Feature code writes portable SQL with "?"
// placeholders and binds every outside value, never splicing it into the
// text. SQLite (one file, one process) and PostgreSQL (several instances on
// one server) implement it; service/docs/storage.md says how they differ.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/errors.hpp"

namespace veltra::storage {

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A unique or foreign-key constraint refused the write.
class ConstraintError : public StorageError {
public:
    using StorageError::StorageError;
};

// The database stayed locked past the busy time-out.
class BusyError : public core::TemporarilyUnavailable {
public:
    using core::TemporarilyUnavailable::TemporarilyUnavailable;
};

class Row {
public:
    explicit Row(std::vector<Value> values) : values_(std::move(values)) {}
    bool is_null(std::size_t i) const { return std::holds_alternative<std::nullptr_t>(values_.at(i)); }
    std::int64_t integer(std::size_t i) const;
    double real(std::size_t i) const;
    std::string text(std::size_t i) const;  // "" for NULL
    std::optional<std::string> optional_text(std::size_t i) const;
    std::optional<std::int64_t> optional_integer(std::size_t i) const;
    std::size_t size() const { return values_.size(); }

private:
    std::vector<Value> values_;
};

// New ids come back through "INSERT ... RETURNING id" with query_one, which
// SQLite and PostgreSQL both understand.
struct ExecResult {
    std::int64_t changes = 0;
};

using Params = std::initializer_list<Value>;

class Connection {
public:
    virtual ~Connection() = default;
    virtual std::vector<Row> query(std::string_view sql, const std::vector<Value>& params) = 0;
    virtual ExecResult execute(std::string_view sql, const std::vector<Value>& params) = 0;
    // Runs fn once the current write transaction commits: after the callbacks
    // of transactions that committed before it, before those of later ones;
    // never when it rolls back. Callbacks of one transaction run in the order
    // they were added. fn must not start a transaction of its own. Throws
    // std::logic_error outside Database::transaction.
    virtual void after_commit(std::function<void()> fn) = 0;

    std::vector<Row> query(std::string_view sql, Params params = {}) { return query(sql, std::vector<Value>(params)); }
    ExecResult execute(std::string_view sql, Params params = {}) { return execute(sql, std::vector<Value>(params)); }
    std::optional<Row> query_one(std::string_view sql, Params params = {})
    {
        auto rows = query(sql, params);
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    }

    // Runs fixed text of several statements without parameters (migrations).
    virtual void script(std::string_view sql) = 0;
    // Whether a table of that name exists (the engine's catalogue differs).
    virtual bool has_table(std::string_view name) = 0;
};

class Database {
public:
    virtual ~Database() = default;
    // Runs fn in one write transaction: committed (durably) when fn returns,
    // rolled back when it throws.
    virtual void transaction(const std::function<void(Connection&)>& fn) = 0;
    // Runs fn on a connection outside an explicit transaction.
    virtual void read(const std::function<void(Connection&)>& fn) = 0;
    // "sqlite" or "postgresql".
    virtual std::string_view engine() const = 0;
    // Runs fn in one write transaction unless another instance is running the
    // job of that name right now; returns whether fn ran. For background work
    // that must run once across the instances sharing a database.
    virtual bool try_exclusive(std::string_view job_name, const std::function<void(Connection&)>& fn) = 0;
};

}  // namespace veltra::storage
