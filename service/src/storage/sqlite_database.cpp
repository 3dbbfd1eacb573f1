/*
 * Implements the SQLite-backed Database: a pool of connections, each caching its prepared
 * statements and turning SQLite result codes into StorageError, ConstraintError or BusyError, plus
 * the Row accessors that convert between stored value kinds. Callers reach a connection only
 * through a Lease, which waits for an idle one and, on return, rolls back any transaction left
 * open or drops the connection so the next borrower reopens it. transaction() wraps the caller's
 * function in BEGIN IMMEDIATE and COMMIT, gathers the after-commit callbacks it registers, and
 * hands them to the shared CommitOrder under a ticket taken before COMMIT. Connections are opened
 * without SQLite's own mutex, so each must be used by one lease at a time.
 */
#include "storage/sqlite_database.hpp"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/time.hpp"
#include "storage/commit_order.hpp"

namespace veltra::storage {

// A double is truncated toward zero by the cast, so 2.9 gives 2 and -2.9 gives -2. NULL reads as
// 0, and text throws rather than being parsed. values_.at throws std::out_of_range for an index
// past the last column.
std::int64_t Row::integer(std::size_t i) const
{
    const auto& v = values_.at(i);
    if (auto p = std::get_if<std::int64_t>(&v)) return *p;
    if (auto p = std::get_if<double>(&v)) return static_cast<std::int64_t>(*p);
    if (std::holds_alternative<std::nullptr_t>(v)) return 0;
    throw StorageError("column " + std::to_string(i) + " is not a number");
}

double Row::real(std::size_t i) const
{
    const auto& v = values_.at(i);
    if (auto p = std::get_if<double>(&v)) return *p;
    if (auto p = std::get_if<std::int64_t>(&v)) return static_cast<double>(*p);
    if (std::holds_alternative<std::nullptr_t>(v)) return 0;
    throw StorageError("column " + std::to_string(i) + " is not a number");
}

// NULL and an empty string both come back as ""; callers that must tell them apart use
// optional_text.
std::string Row::text(std::size_t i) const { return optional_text(i).value_or(""); }

std::optional<std::string> Row::optional_text(std::size_t i) const
{
    const auto& v = values_.at(i);
    if (auto p = std::get_if<std::string>(&v)) return *p;
    if (auto p = std::get_if<std::int64_t>(&v)) return std::to_string(*p);
    // std::to_string prints six decimals, so a stored 1.5 comes back as "1.500000" rather than
    // "1.5".
    if (auto p = std::get_if<double>(&v)) return std::to_string(*p);
    return std::nullopt;
}

std::optional<std::int64_t> Row::optional_integer(std::size_t i) const
{
    // is_null is checked first because integer() would turn NULL into 0.
    if (is_null(i)) return std::nullopt;
    return integer(i);
}

namespace {

class SqliteConnection final : public Connection {
public:
    using Connection::execute;
    using Connection::query;

    SqliteConnection(const std::filesystem::path& file, const SqliteOptions& options)
    {
        // NOMUTEX drops SQLite's per-connection locking, which is sound only while one lease holds
        // the connection. sqlite3_open_v2 can hand back a handle even when it fails, so the handle
        // is closed before throwing; a null handle means it could not be allocated.
        int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open database: " + msg);
        }
        // On a locked database SQLite retries for up to this many milliseconds before returning
        // SQLITE_BUSY, which fail() then reports as BusyError.
        sqlite3_busy_timeout(db_, static_cast<int>(options.busy_timeout.count()));
        // Extended codes such as SQLITE_CONSTRAINT_UNIQUE give more precise messages; fail() masks
        // them back to the primary code.
        sqlite3_extended_result_codes(db_, 1);
        script("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;");
    }

    ~SqliteConnection() override
    {
        // The cached statements are finalized first because sqlite3_close returns SQLITE_BUSY and
        // leaves the database open while any remain.
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    // Reads every row into memory, then resets the statement so it no longer holds the read. It
    // stays in the cache for the next call.
    std::vector<Row> query(std::string_view sql, const std::vector<Value>& params) override
    {
        sqlite3_stmt* stmt = prepare(sql, params);
        std::vector<Row> rows;
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(stmt, rc);
            const int n = sqlite3_column_count(stmt);
            std::vector<Value> values;
            values.reserve(static_cast<std::size_t>(n));
            for (int c = 0; c < n; ++c) {
                // The storage class of each value picks the Value alternative. sqlite3_column_text
                // is called before sqlite3_column_bytes so that the byte count matches the
                // converted text, and the string is built from that count so embedded zero bytes
                // are kept.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c))); break;
                case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(stmt, c)); break;
                case SQLITE_NULL: values.emplace_back(nullptr); break;
                default: {
                    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    values.emplace_back(std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                }
                }
            }
            rows.emplace_back(std::move(values));
        }
        sqlite3_reset(stmt);
        return rows;
    }

    // Rows such as those from RETURNING are stepped through and discarded. sqlite3_changes64
    // counts the rows of the last INSERT, UPDATE or DELETE on this connection, so a statement that
    // changes nothing reports the earlier count.
    ExecResult execute(std::string_view sql, const std::vector<Value>& params) override
    {
        sqlite3_stmt* stmt = prepare(sql, params);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) fail(stmt, rc);
        sqlite3_reset(stmt);
        return {sqlite3_changes64(db_)};
    }

    void after_commit(std::function<void()> fn) override { after_commit_.add(std::move(fn)); }

    // Between these two calls after_commit() collects callbacks; the second
    // hands them over.
    void begin_collecting() { after_commit_.begin(); }
    std::vector<std::function<void()>> end_collecting() { return after_commit_.end(); }

    // False while a transaction is open on this connection.
    bool in_autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

    // Ends whatever transaction is open; false when SQLite refuses.
    bool try_rollback() noexcept
    {
        try {
            // A throw is ignored, for example ROLLBACK with no transaction open; the result comes
            // from the autocommit state, not from whether ROLLBACK succeeded.
            execute("ROLLBACK");
        } catch (...) {
        }
        return in_autocommit();
    }

    bool has_table(std::string_view name) override
    {
        return query_one("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(name)}).has_value();
    }

    // Runs fixed text of several statements (pragmas, migrations), one prepared statement at a time.
    void script(std::string_view sql) override
    {
        const char* tail = sql.data();
        const char* end = sql.data() + sql.size();
        while (tail < end) {
            sqlite3_stmt* stmt = nullptr;
            // sqlite3_prepare_v2 moves tail past the statement it compiled. A remainder of only
            // whitespace or comments yields a null statement and brings tail to end, which stops
            // the loop. These statements are finalized at once rather than cached.
            int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &stmt, &tail);
            if (rc != SQLITE_OK) throw StorageError(std::string("cannot prepare: ") + sqlite3_errmsg(db_));
            if (!stmt) continue;  // whitespace or comment
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE) throw StorageError(std::string("statement failed: ") + sqlite3_errmsg(db_));
        }
    }

private:
    // The cache is keyed by the exact SQL text, so the same query written with other spacing gets
    // a second statement. Reset and clear_bindings run before binding because a cached statement
    // may still hold the previous call's values or be stopped mid-step by an earlier exception.
    sqlite3_stmt* prepare(std::string_view sql, const std::vector<Value>& params)
    {
        std::string key(sql);
        auto it = statements_.find(key);
        sqlite3_stmt* stmt = nullptr;
        if (it == statements_.end()) {
            int rc =
                sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            if (rc != SQLITE_OK) throw StorageError(std::string("cannot prepare: ") + sqlite3_errmsg(db_));
            statements_.emplace(std::move(key), stmt);
        } else {
            stmt = it->second;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // The counts must match exactly: a statement with two ? and three values throws before
        // anything is bound.
        if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
            throw StorageError("wrong number of parameters for a statement");
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int idx = static_cast<int>(i + 1);
            const auto& v = params[i];
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::nullptr_t>(v)) rc = sqlite3_bind_null(stmt, idx);
            else if (auto p = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(stmt, idx, *p);
            else if (auto d = std::get_if<double>(&v)) rc = sqlite3_bind_double(stmt, idx, *d);
            else {
                const auto& s = std::get<std::string>(v);
                // SQLITE_TRANSIENT makes SQLite copy the text, since the string belongs to the
                // caller's vector.
                rc = sqlite3_bind_text(stmt, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK) throw StorageError("cannot bind a parameter");
        }
        return stmt;
    }

    // The message is read before the reset, so it describes the failed step. Masking with 0xff
    // keeps the primary code: SQLITE_CONSTRAINT_UNIQUE (2067) gives 19, SQLITE_CONSTRAINT.
    [[noreturn]] void fail(sqlite3_stmt* stmt, int rc)
    {
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        if ((rc & 0xff) == SQLITE_CONSTRAINT) throw ConstraintError(msg);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) throw BusyError(msg);
        throw StorageError(msg);
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    AfterCommitList after_commit_;
};

class SqliteDatabase final : public Database {
public:
    // std::max makes connections = 0 still open one connection, otherwise every Lease would wait
    // forever. All connections open here, so a bad path fails at construction.
    SqliteDatabase(const std::filesystem::path& file, const SqliteOptions& options) : file_(file), options_(options)
    {
        for (int i = 0; i < std::max(1, options.connections); ++i)
            idle_.push_back(std::make_unique<SqliteConnection>(file, options));
    }

    void transaction(const std::function<void(Connection&)>& fn) override
    {
        Lease lease(*this);
        // The lease outlives in_transaction, so its destructor still sees any transaction that
        // ROLLBACK failed to end.
        in_transaction(*lease, [&] { fn(*lease); });
    }

    // No BEGIN is issued: each statement runs in its own autocommit transaction, so two queries
    // inside fn may see different commits.
    void read(const std::function<void(Connection&)>& fn) override
    {
        Lease lease(*this);
        fn(*lease);
    }

    std::string_view engine() const override { return "sqlite"; }

    // A SQLite file has one process serving it: nobody else can be running the job.
    bool try_exclusive(std::string_view, const std::function<void(Connection&)>& fn) override
    {
        // The job name is ignored and the result is always true.
        transaction(fn);
        return true;
    }

private:
    // Runs fn between BEGIN IMMEDIATE and COMMIT, rolling back when it throws.
    // IMMEDIATE takes the write lock at once, so two writers never deadlock
    // upgrading from read locks.
    // The after-commit ticket is taken before COMMIT, while this transaction
    // holds SQLite's only write lock, so tickets follow commit order.
    void in_transaction(SqliteConnection& c, const std::function<void()>& fn)
    {
        c.execute("BEGIN IMMEDIATE");
        // Collecting starts only after BEGIN succeeded, so a failed BEGIN leaves nothing to
        // discard.
        c.begin_collecting();
        std::optional<std::uint64_t> ticket;
        std::vector<std::function<void()>> callbacks;
        try {
            fn();
            callbacks = c.end_collecting();
            // A ticket is taken only when fn registered callbacks, so transactions without any
            // never touch commit_order_.
            if (!callbacks.empty()) ticket = commit_order_.take();
            c.execute("COMMIT");
        } catch (...) {
            // The collected callbacks are dropped, so none of them runs for a rolled-back
            // transaction.
            c.end_collecting();
            try {
                c.execute("ROLLBACK");
            } catch (...) {
                // The transaction may already be gone (e.g. after a failed COMMIT);
                // one still open is dealt with when the lease gives the connection back.
            }
            if (ticket) commit_order_.run_in_turn(*ticket, {});  // passes the turn on
            throw;
        }
        // Reached only after COMMIT returned; the callbacks go to CommitOrder under this
        // transaction's ticket.
        if (ticket) commit_order_.run_in_turn(*ticket, std::move(callbacks));
    }

    // Borrows a connection from the pool. A slot left empty by a connection
    // that had to be closed is reopened by the next borrower, so the pool
    // never shrinks.
    class Lease {
    public:
        // Waits on available_ until idle_ holds a slot and takes the last one. The mutex is
        // released before a slot left empty is reopened, so opening the file never blocks other
        // borrowers; if the open fails, the empty slot goes back so the pool keeps its size.
        explicit Lease(SqliteDatabase& db) : db_(db)
        {
            std::unique_lock lock(db_.mutex_);
            db_.available_.wait(lock, [&] { return !db_.idle_.empty(); });
            conn_ = std::move(db_.idle_.back());
            db_.idle_.pop_back();
            lock.unlock();
            if (!conn_) {
                try {
                    conn_ = std::make_unique<SqliteConnection>(db_.file_, db_.options_);
                } catch (...) {
                    give_back();
                    throw;
                }
            }
        }
        ~Lease()
        {
            // A connection must not go back inside a transaction (a failed
            // ROLLBACK, or a caller that began one): its next borrower would
            // read uncommitted rows, fail to begin, or commit them with its own.
            // When ROLLBACK keeps failing, closing the connection discards
            // the transaction and frees the write lock.
            if (!conn_->in_autocommit() && !conn_->try_rollback()) {
                core::log::warn("database: a connection stayed inside a transaction after ROLLBACK; reopening it");
                // Destroying the connection finalizes its statements and closes it; the null slot
                // goes back and the next Lease reopens it.
                conn_.reset();
            }
            give_back();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SqliteConnection* operator->() { return conn_.get(); }
        SqliteConnection& operator*() { return *conn_; }

    private:
        void give_back()
        {
            {
                std::lock_guard lock(db_.mutex_);
                db_.idle_.push_back(std::move(conn_));
            }
            // The notify comes after the lock is released, so the woken borrower can take the
            // mutex at once.
            db_.available_.notify_one();
        }

        SqliteDatabase& db_;
        std::unique_ptr<SqliteConnection> conn_;
    };

    const std::filesystem::path file_;
    const SqliteOptions options_;
    std::mutex mutex_;
    std::condition_variable available_;
    // May hold null slots for connections to be reopened; idle slots plus leased connections
    // always equal the pool size.
    std::vector<std::unique_ptr<SqliteConnection>> idle_;
    // Shared by every connection, so tickets are ordered across the whole pool.
    CommitOrder commit_order_;
};

}  // namespace

// Every pooled connection is opened before this returns.
std::unique_ptr<Database> open_sqlite(const std::filesystem::path& file, const SqliteOptions& options)
{
    return std::make_unique<SqliteDatabase>(file, options);
}

}  // namespace veltra::storage
