#include "storage/postgres_database.hpp"

#include <libpq-fe.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/log.hpp"
#include "storage/commit_order.hpp"
#include "storage/postgres_sql.hpp"

namespace veltra::storage {

namespace {

// Type OIDs of pg_type that results are converted by.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

// The transaction lost a serialization conflict or a deadlock: run it again.
class RetryableConflict : public BusyError {
public:
    using BusyError::BusyError;
};

// The server went away; the connection is reopened by the pool.
class ConnectionLost : public BusyError {
public:
    using BusyError::BusyError;
};

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

Value convert(const PGresult* res, int row, int col)
{
    if (PQgetisnull(res, row, col)) return nullptr;
    const char* text = PQgetvalue(res, row, col);
    const auto length = static_cast<std::size_t>(PQgetlength(res, row, col));
    switch (PQftype(res, col)) {
    case kBool: return std::int64_t{text[0] == 't' ? 1 : 0};
    case kInt2:
    case kInt4:
    case kInt8: return std::int64_t{std::strtoll(text, nullptr, 10)};
    case kFloat4:
    case kFloat8: return std::strtod(text, nullptr);
    case kNumeric: {
        // SUM of integers is numeric: integral values read as integers, as on SQLite.
        std::int64_t whole = 0;
        auto [end, ec] = std::from_chars(text, text + length, whole);
        if (ec == std::errc{} && end == text + length) return whole;
        return std::strtod(text, nullptr);
    }
    default: return std::string(text, length);
    }
}

// Whether a statement writes rows (and so may break a constraint).
bool writes(std::string_view sql)
{
    const auto start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string_view::npos) return false;
    auto word = sql.substr(start, 6);
    std::string upper;
    for (char ch : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return upper.starts_with("INSERT") || upper.starts_with("UPDATE") || upper.starts_with("DELETE") || upper.starts_with("WITH");
}

class PostgresConnection final : public Connection {
public:
    using Connection::execute;
    using Connection::query;

    explicit PostgresConnection(const std::string& url)
    {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw ConnectionLost("cannot connect to " + postgres::redact_url(url) + ": " + msg);
        }
        // Notices ("relation already exists, skipping") are not errors.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }

    ~PostgresConnection() override { PQfinish(conn_); }

    std::vector<Row> query(std::string_view sql, const std::vector<Value>& params) override
    {
        auto res = run(sql, params);
        const int rows = PQntuples(res.get()), cols = PQnfields(res.get());
        std::vector<Row> out;
        out.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            std::vector<Value> values;
            values.reserve(static_cast<std::size_t>(cols));
            for (int c = 0; c < cols; ++c) values.push_back(convert(res.get(), r, c));
            out.emplace_back(std::move(values));
        }
        return out;
    }

    ExecResult execute(std::string_view sql, const std::vector<Value>& params) override
    {
        auto res = run(sql, params);
        const char* n = PQcmdTuples(res.get());
        return {n && *n ? std::strtoll(n, nullptr, 10) : 0};
    }

    void after_commit(std::function<void()> fn) override { after_commit_.add(std::move(fn)); }

    void begin_collecting() { after_commit_.begin(); }
    std::vector<std::function<void()>> end_collecting() { return after_commit_.end(); }

    void script(std::string_view sql) override { check(Result(PQexec(conn_, std::string(sql).c_str()))); }

    bool has_table(std::string_view name) override
    {
        return query_one("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?",
                         {std::string(name)})
            .has_value();
    }

    bool lost() const { return PQstatus(conn_) == CONNECTION_BAD; }
    bool in_transaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

    bool try_rollback() noexcept
    {
        try {
            script("ROLLBACK");
        } catch (...) {
        }
        return !lost() && !in_transaction();
    }

private:
    // Runs one statement through the prepared statement cached for its text
    // and parameter types. Inside a transaction a write runs under a
    // savepoint: a constraint it breaks undoes that statement only, and the
    // transaction goes on, as on SQLite.
    Result run(std::string_view sql, const std::vector<Value>& params)
    {
        const bool guard = in_transaction() && writes(sql);
        if (guard) script("SAVEPOINT statement");
        try {
            auto res = run_prepared(sql, params);
            if (guard) script("RELEASE SAVEPOINT statement");
            return res;
        } catch (const ConstraintError&) {
            if (guard) script("ROLLBACK TO SAVEPOINT statement; RELEASE SAVEPOINT statement");
            throw;
        }
    }

    Result run_prepared(std::string_view sql, const std::vector<Value>& params)
    {
        std::vector<Oid> types(params.size(), 0);
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        std::string key(sql);
        key += '\0';
        for (std::size_t i = 0; i < params.size(); ++i) {
            const auto& v = params[i];
            if (auto p = std::get_if<std::int64_t>(&v)) {
                types[i] = kInt8;
                texts[i] = std::to_string(*p);
                key += 'i';
            } else if (auto d = std::get_if<double>(&v)) {
                types[i] = kFloat8;
                char buffer[32];
                auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
                texts[i].assign(buffer, end);
                key += 'd';
            } else if (auto s = std::get_if<std::string>(&v)) {
                values[i] = s->c_str();  // untyped: the server infers the column's type
                key += 't';
                continue;
            } else {
                key += 'n';
                continue;
            }
            values[i] = texts[i].c_str();
        }
        auto it = statements_.find(key);
        if (it == statements_.end()) {
            std::string name = "s" + std::to_string(statements_.size() + 1);
            check(Result(PQprepare(conn_, name.c_str(), postgres::number_placeholders(sql).c_str(),
                                   static_cast<int>(params.size()), types.data())));
            it = statements_.emplace(std::move(key), std::move(name)).first;
        }
        return check(Result(
            PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(params.size()), values.data(), nullptr, nullptr, 0)));
    }

    Result check(Result res)
    {
        const auto status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return res;
        std::string msg = res ? PQresultErrorMessage(res.get()) : PQerrorMessage(conn_);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        if (lost()) throw ConnectionLost("database connection lost: " + msg);
        const char* state = res ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
        const std::string_view code = state ? state : "";
        if (code.starts_with("23")) throw ConstraintError(msg);
        if (code == "40001" || code == "40P01") throw RetryableConflict(msg);
        if (code == "55P03" || code == "57014") throw BusyError(msg);  // lock not available, statement time-out
        throw StorageError(msg);
    }

    PGconn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> statements_;  // text + parameter types -> statement name
    AfterCommitList after_commit_;
};

std::int64_t job_key(std::string_view name)
{
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char ch : name) h = (h ^ ch) * 1099511628211ull;
    return static_cast<std::int64_t>(h);
}

class PostgresDatabase final : public Database {
public:
    PostgresDatabase(std::string url, const PostgresOptions& options) : url_(std::move(url)), options_(options)
    {
        idle_.push_back(std::make_unique<PostgresConnection>(url_));
        for (int i = 1; i < std::max(1, options.connections); ++i) idle_.push_back(nullptr);
    }

    // SERIALIZABLE makes code written for SQLite's single writer hold with
    // several writers: a transaction that would see another's concurrent
    // write fails with a serialization failure and fn runs again from the
    // start, after a short random pause. Callbacks registered by a failed
    // attempt are dropped with it.
    //
    // Retries of this instance take turns: a transaction that has failed once
    // waits for the retry turn (holding no connection meanwhile) and keeps it
    // until it ends, and while anyone is retrying, new transactions queue for
    // the turn too. A retried transaction then only competes with those already
    // running and with other instances; without this, a hot row under many
    // writers can make the same transactions fail again and again until they
    // give up.
    void transaction(const std::function<void(Connection&)>& fn) override
    {
        std::unique_lock turn(retry_turn_, std::defer_lock);
        if (retrying_.load() > 0) turn.lock();
        struct RetryCount {
            std::atomic<int>& count;
            bool counted = false;
            void mark()
            {
                if (!counted) ++count;
                counted = true;
            }
            ~RetryCount()
            {
                if (counted) --count;
            }
        } retry{retrying_};
        for (int attempt = 1;; ++attempt) {
            try {
                Lease lease(*this);
                run_once(*lease, fn);
                return;
            } catch (const RetryableConflict& e) {
                if (attempt >= options_.max_attempts)
                    throw BusyError(std::string("database: write kept conflicting: ") + e.what());
                retry.mark();
                if (turn.owns_lock()) pause(attempt);
                else turn.lock();
            } catch (const ConnectionLost&) {
                if (attempt >= 2) throw;
            }
        }
    }

    void read(const std::function<void(Connection&)>& fn) override
    {
        for (int attempt = 1;; ++attempt) {
            try {
                Lease lease(*this);
                fn(*lease);
                return;
            } catch (const ConnectionLost&) {
                if (attempt >= 2) throw;  // a server restart costs the first attempt only
            }
        }
    }

    std::string_view engine() const override { return "postgresql"; }

    bool try_exclusive(std::string_view job_name, const std::function<void(Connection&)>& fn) override
    {
        bool ran = false;
        transaction([&](Connection& c) {
            ran = false;
            // Held until this transaction ends; another instance asking meanwhile gets false.
            if (c.query_one("SELECT pg_try_advisory_xact_lock(?)", {job_key(job_name)})->integer(0) == 0) return;
            fn(c);
            ran = true;
        });
        return ran;
    }

private:
    void run_once(PostgresConnection& c, const std::function<void(Connection&)>& fn)
    {
        c.script("BEGIN ISOLATION LEVEL SERIALIZABLE");
        c.begin_collecting();
        std::optional<std::uint64_t> ticket;
        std::vector<std::function<void()>> callbacks;
        try {
            fn(c);
            callbacks = c.end_collecting();
            if (callbacks.empty()) {
                commit(c);
            } else {
                // Commits with callbacks go one at a time within this
                // instance, so their tickets follow commit order.
                std::lock_guard lock(commit_mutex_);
                ticket = commit_order_.take();
                commit(c);
            }
        } catch (...) {
            c.end_collecting();
            c.try_rollback();
            if (ticket) commit_order_.run_in_turn(*ticket, {});
            throw;
        }
        if (ticket) commit_order_.run_in_turn(*ticket, std::move(callbacks));
    }

    static void commit(PostgresConnection& c)
    {
        try {
            c.script("COMMIT");
        } catch (const ConnectionLost& e) {
            // It may or may not have committed: running fn again could do its work twice.
            throw StorageError(std::string("database: connection lost during COMMIT: ") + e.what());
        }
    }

    static void pause(int attempt)
    {
        thread_local std::mt19937 random{std::random_device{}()};
        const int ceiling = std::min(1 << std::min(attempt, 6), 50);  // milliseconds
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, ceiling * 1000)(random)));
    }

    // Borrows a connection; an empty slot (never opened, or closed after the
    // server went away) is opened by its borrower.
    class Lease {
    public:
        explicit Lease(PostgresDatabase& db) : db_(db)
        {
            std::unique_lock lock(db_.mutex_);
            db_.available_.wait(lock, [&] { return !db_.idle_.empty(); });
            conn_ = std::move(db_.idle_.back());
            db_.idle_.pop_back();
            lock.unlock();
            if (!conn_) {
                try {
                    conn_ = std::make_unique<PostgresConnection>(db_.url_);
                } catch (...) {
                    give_back();
                    throw;
                }
            }
        }
        ~Lease()
        {
            if (conn_->lost() || (conn_->in_transaction() && !conn_->try_rollback())) {
                if (!conn_->lost()) core::log::warn("database: a connection stayed inside a transaction; reopening it");
                conn_.reset();
            }
            give_back();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PostgresConnection& operator*() { return *conn_; }

    private:
        void give_back()
        {
            {
                std::lock_guard lock(db_.mutex_);
                db_.idle_.push_back(std::move(conn_));
            }
            db_.available_.notify_one();
        }

        PostgresDatabase& db_;
        std::unique_ptr<PostgresConnection> conn_;
    };

    const std::string url_;
    const PostgresOptions options_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<PostgresConnection>> idle_;
    std::mutex commit_mutex_;
    CommitOrder commit_order_;
    std::mutex retry_turn_;
    std::atomic<int> retrying_{0};
};

}  // namespace

std::unique_ptr<Database> open_postgres(const std::string& url, const PostgresOptions& options)
{
    return std::make_unique<PostgresDatabase>(url, options);
}

void resync_identities(Connection& c)
{
    // Names come from the catalogue and are quoted by format(%I).
    c.script(R"sql(
DO $$
DECLARE r record;
BEGIN
  FOR r IN SELECT table_name, column_name FROM information_schema.columns
           WHERE table_schema = current_schema() AND is_identity = 'YES' LOOP
    EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), COALESCE((SELECT MAX(%I) FROM %I), 0) + 1, false)',
                   quote_ident(r.table_name), r.column_name, r.column_name, r.table_name);
  END LOOP;
END $$;
)sql");
}

}  // namespace veltra::storage
