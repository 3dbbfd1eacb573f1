// The storage interface's promises, checked on whichever engine the run uses
// (SQLite, or PostgreSQL when VELTRA_TEST_ENGINE=postgresql): values, bound
// parameters, constraints, transactions and their after-commit work, and
// concurrent writers.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "storage/migrator.hpp"
#include "storage/postgres_database.hpp"
#include "storage/sqlite_database.hpp"
#include "support/test_client.hpp"

using namespace veltra;
using namespace veltra::storage;

namespace {

// A fresh database of the run's engine with a small schema, written once in
// the SQLite dialect and applied through the migrator like a module's steps.
class StorageEngine : public ::testing::Test {
protected:
    // On a PostgreSQL run each test gets its own scratch database. Otherwise it gets a SQLite file
    // in its temporary folder. Both use a pool of six connections.
    void SetUp() override
    {
        if (test_support::test_server_url()) {
            scratch = std::make_unique<test_support::ScratchDatabase>();
            db = open_postgres(scratch->url(), {.connections = 6});
        } else {
            db = open_sqlite(dir.path() / "t.sqlite3", {.connections = 6});
        }
        // Person 40 is inserted with an explicit id so that ExplicitIdsInStepsLeaveNewIdsAfterThem
        // can check that generated ids continue at 41. The single "hits" counter row is what the
        // concurrency test increments.
        migrate(*db, {{"test",
                       {{"001",
                         R"sql(
CREATE TABLE people (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  score REAL,
  note TEXT
);
CREATE TABLE visits (
  id INTEGER PRIMARY KEY,
  person_id INTEGER NOT NULL REFERENCES people(id) ON DELETE CASCADE,
  weight INTEGER NOT NULL
);
CREATE TABLE counters (name TEXT PRIMARY KEY, n INTEGER NOT NULL);
INSERT INTO people (id, email) VALUES (40, 'seeded@example.test');
INSERT INTO counters (name, n) VALUES ('hits', 0);
)sql",
                         {}}}}});
    }

    // Inserts in its own transaction and takes the new id from the RETURNING row.
    std::int64_t add_person(const std::string& email)
    {
        std::int64_t id = 0;
        db->transaction(
            [&](Connection& c) { id = c.query_one("INSERT INTO people (email) VALUES (?) RETURNING id", {email})->integer(0); });
        return id;
    }

    bool on_postgres() const { return db->engine() == "postgresql"; }

    test_support::TempDir dir;
    std::unique_ptr<test_support::ScratchDatabase> scratch;
    std::unique_ptr<Database> db;
};

// Nothing can be read back until the write transaction has committed, so the checks run afterwards
// in a separate read.
TEST_F(StorageEngine, ValuesComeBackWithTheirTypes)
{
    // Half of the int64 maximum plus 3 still fits, so the SUM checked below cannot overflow.
    const auto big = std::numeric_limits<std::int64_t>::max();
    db->transaction([&](Connection& c) {
        c.execute("INSERT INTO people (email, score, note) VALUES (?, ?, ?)", {"a@example.test", 0.1, "ação ✓ 'quoted'"});
        c.execute("INSERT INTO people (email, score, note) VALUES (?, ?, ?)", {"b@example.test", nullptr, nullptr});
        const auto id = c.query_one("SELECT id FROM people WHERE email = ?", {"a@example.test"})->integer(0);
        c.execute("INSERT INTO visits (person_id, weight) VALUES (?, ?), (?, ?)", {id, big / 2, id, std::int64_t{3}});
    });
    db->read([&](Connection& c) {
        auto a = c.query_one("SELECT score, note FROM people WHERE email = ?", {"a@example.test"});
        EXPECT_DOUBLE_EQ(a->real(0), 0.1);
        EXPECT_EQ(a->text(1), "ação ✓ 'quoted'");
        auto b = c.query_one("SELECT score, note FROM people WHERE email = ?", {"b@example.test"});
        EXPECT_TRUE(b->is_null(0));
        EXPECT_FALSE(b->optional_text(1));
        // Aggregates and comparisons read as SQLite gives them: integers stay integers.
        auto agg = c.query_one("SELECT COUNT(*), SUM(weight), MIN(weight), AVG(weight) > 1, SUM(weight) IS NULL FROM visits");
        EXPECT_EQ(agg->integer(0), 2);
        EXPECT_EQ(agg->integer(1), big / 2 + 3);
        EXPECT_EQ(agg->integer(2), 3);
        EXPECT_EQ(agg->integer(3), 1);
        EXPECT_EQ(agg->integer(4), 0);
        // AVG over the single row of weight 3 is read as a real, 3.0.
        EXPECT_DOUBLE_EQ(c.query_one("SELECT AVG(weight) FROM visits WHERE weight = 3")->real(0), 3.0);
        // A "?" inside a literal is text, not a parameter.
        auto lit = c.query_one("SELECT '?', ? FROM counters WHERE name = 'hits'", {"bound"});
        EXPECT_EQ(lit->text(0), "?");
        EXPECT_EQ(lit->text(1), "bound");
    });
}

// Each case inserts visit 7, hits a constraint, then inserts visit 8. With three cases that leaves
// six visits, so only the failing statement was refused.
TEST_F(StorageEngine, ConstraintsRefuseTheStatementAndTheTransactionGoesOn)
{
    const auto id = add_person("Case@Example.test");
    struct Case {
        const char* what;
        std::string sql;
        std::vector<Value> params;
    };
    // The unique case differs only in letter case, which the NOCASE collation on email treats as a
    // duplicate.
    const std::vector<Case> cases = {
        {"unique, other case", "INSERT INTO people (email) VALUES (?)", {"case@example.TEST"}},
        {"unknown reference", "INSERT INTO visits (person_id, weight) VALUES (?, 1)", {std::int64_t{999}}},
        {"missing value", "INSERT INTO visits (person_id, weight) VALUES (?, NULL)", {id}},
    };
    for (const auto& k : cases) {
        db->transaction([&](Connection& c) {
            c.execute("INSERT INTO visits (person_id, weight) VALUES (?, 7)", {id});
            EXPECT_THROW(c.execute(k.sql, k.params), ConstraintError) << k.what;
            c.execute("INSERT INTO visits (person_id, weight) VALUES (?, 8)", {id});  // still usable
        });
    }
    db->read([&](Connection& c) {
        EXPECT_EQ(c.query_one("SELECT COUNT(*) FROM visits")->integer(0), 6);
        // The lookup in a third spelling finds the same row, again through the NOCASE collation.
        EXPECT_EQ(c.query_one("SELECT id FROM people WHERE email = ?", {"CASE@example.test"})->integer(0), id);
    });
}

// The seeded person has id 40, so the first generated id must be 41.
TEST_F(StorageEngine, ExplicitIdsInStepsLeaveNewIdsAfterThem) { EXPECT_EQ(add_person("next@example.test"), 41); }

TEST_F(StorageEngine, RollbackDropsRowsAndAfterCommitWork)
{
    int ran = 0;
    // The callback registered in this failing transaction must never run, so ran counts only the
    // second transaction.
    EXPECT_THROW(db->transaction([&](Connection& c) {
        c.execute("INSERT INTO people (email) VALUES (?)", {"gone@example.test"});
        c.after_commit([&] { ++ran; });
        throw std::runtime_error("no");
    }),
                 std::runtime_error);
    // The after-commit callback is registered before the insert and still runs only after COMMIT.
    db->transaction([&](Connection& c) {
        c.after_commit([&] {
            ++ran;
            // After COMMIT: the row is visible to another connection.
            db->read([&](Connection& r) { EXPECT_TRUE(r.query_one("SELECT 1 FROM people WHERE email = 'kept@example.test'")); });
        });
        c.execute("INSERT INTO people (email) VALUES (?)", {"kept@example.test"});
    });
    EXPECT_EQ(ran, 1);
    db->read([&](Connection& c) { EXPECT_FALSE(c.query_one("SELECT 1 FROM people WHERE email = 'gone@example.test'")); });
}

// Read-then-write with no lock of its own: code written for SQLite's single
// writer. No increment may be lost, and after-commit work runs once per
// committed transaction, none for an attempt that was retried.
TEST_F(StorageEngine, ConcurrentReadModifyWriteLosesNothing)
{
    // 6 threads × 15 increments each means the counter and the commit count must both reach 90.
    constexpr int kThreads = 6, kEach = 15;
    std::atomic<int> committed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                db->transaction([&](Connection& c) {
                    const auto n = c.query_one("SELECT n FROM counters WHERE name = 'hits'")->integer(0);
                    c.execute("UPDATE counters SET n = ? WHERE name = 'hits'", {n + 1});
                    c.after_commit([&] { ++committed; });
                });
        });
    for (auto& t : threads) t.join();
    db->read([&](Connection& c) { EXPECT_EQ(c.query_one("SELECT n FROM counters")->integer(0), kThreads * kEach); });
    EXPECT_EQ(committed.load(), kThreads * kEach);
}

TEST_F(StorageEngine, ExclusiveJobRunsOnceAtATime)
{
    int runs = 0;
    // With no other holder, the job runs at once and the call returns true.
    EXPECT_TRUE(db->try_exclusive("cleanup", [&](Connection&) { ++runs; }));
    EXPECT_EQ(runs, 1);
    if (!on_postgres()) return;  // one process per SQLite file: nobody else to exclude
    // While one holder is inside the job, another instance's attempt is refused.
    auto other = open_postgres(scratch->url(), {.connections = 1});
    db->try_exclusive("cleanup", [&](Connection&) {
        // The outer lambda never increments runs, so the final 2 is the first run plus the "ring
        // trim" job. A different name is not excluded.
        EXPECT_FALSE(other->try_exclusive("cleanup", [&](Connection&) { ++runs; }));
        EXPECT_TRUE(other->try_exclusive("ring trim", [&](Connection&) { ++runs; }));
    });
    EXPECT_EQ(runs, 2);
}

TEST_F(StorageEngine, LostConnectionsAreReopened)
{
    // The body needs a server, so SQLite runs skip it.
    if (!on_postgres()) GTEST_SKIP() << "a SQLite file has no server to lose";
    add_person("before@example.test");
    auto admin = open_postgres(scratch->url(), {.connections = 1});
    // This ends every other backend on the test database, including all of db's pooled
    // connections, and keeps only admin's own.
    admin->read([](Connection& c) {
        c.query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                "pg_backend_pid()");
    });
    EXPECT_GT(add_person("after@example.test"), 0);
    // Three rows: the seeded person 40, "before" and "after".
    db->read([&](Connection& c) { EXPECT_EQ(c.query_one("SELECT COUNT(*) FROM people")->integer(0), 3); });
}

}  // namespace
