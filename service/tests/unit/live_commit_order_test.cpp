// After-commit callbacks of the storage engine: the live hub relies on them
// to send an event only once its transaction is committed, in commit order.
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "storage/sqlite_database.hpp"
#include "test_support.hpp"

using namespace veltra;

namespace {

class AfterCommitTest : public ::testing::Test {
protected:
    AfterCommitTest()
    {
        db = storage::open_sqlite(dir.path() / "commit.sqlite3", {.connections = 4});
        db->transaction([](storage::Connection& c) {
            c.execute("CREATE TABLE parents (id INTEGER PRIMARY KEY)");
            // Checked at COMMIT, so COMMIT itself fails on a dangling row.
            c.execute("CREATE TABLE children (id INTEGER PRIMARY KEY, parent INTEGER NOT NULL"
                      " REFERENCES parents(id) DEFERRABLE INITIALLY DEFERRED)");
            c.execute("CREATE TABLE log (n INTEGER NOT NULL)");
        });
    }

    std::int64_t rows(const char* table)
    {
        std::int64_t n = 0;
        db->read([&](storage::Connection& c) { n = c.query_one(std::string("SELECT COUNT(*) FROM ") + table)->integer(0); });
        return n;
    }

    test_support::TempDir dir;
    std::unique_ptr<storage::Database> db;
};

}  // namespace

TEST_F(AfterCommitTest, CallbacksRunOnceCommittedInTheOrderAdded)
{
    std::vector<std::string> seen;
    db->transaction([&](storage::Connection& c) {
        c.execute("INSERT INTO log (n) VALUES (1)");
        c.after_commit([&] { seen.push_back("first saw " + std::to_string(rows("log")) + " row"); });
        c.after_commit([&] { seen.push_back("second"); });
        EXPECT_TRUE(seen.empty());
    });
    // The first callback reads through another connection: the row is there.
    EXPECT_EQ(seen, (std::vector<std::string>{"first saw 1 row", "second"}));
}

TEST_F(AfterCommitTest, NothingRunsWhenTheTransactionDoesNotCommit)
{
    struct Case {
        const char* name;
        std::function<void(storage::Connection&)> body;
    };
    const Case cases[] = {
        {"the body throws", [](storage::Connection&) { throw std::runtime_error("refused"); }},
        {"COMMIT fails", [](storage::Connection& c) { c.execute("INSERT INTO children (id, parent) VALUES (1, 99)"); }},
    };
    for (const auto& c : cases) {
        bool ran = false;
        EXPECT_ANY_THROW(db->transaction([&](storage::Connection& conn) {
            conn.after_commit([&] { ran = true; });
            c.body(conn);
        })) << c.name;
        EXPECT_FALSE(ran) << c.name;
        // The next transaction's callbacks still get their turn.
        bool next_ran = false;
        db->transaction([&](storage::Connection& conn) { conn.after_commit([&] { next_ran = true; }); });
        EXPECT_TRUE(next_ran) << c.name;
    }
    EXPECT_EQ(rows("children"), 0);
}

TEST_F(AfterCommitTest, AFailingCallbackNeitherUndoesTheCommitNorStopsTheOthers)
{
    std::vector<int> seen;
    EXPECT_NO_THROW(db->transaction([&](storage::Connection& c) {
        c.execute("INSERT INTO log (n) VALUES (1)");
        c.after_commit([] { throw std::runtime_error("subscriber bug"); });
        c.after_commit([&] { seen.push_back(1); });
    }));
    db->transaction([&](storage::Connection& c) { c.after_commit([&] { seen.push_back(2); }); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(rows("log"), 1);
}

TEST_F(AfterCommitTest, OutsideAWriteTransactionIsAProgrammingError)
{
    db->read([](storage::Connection& c) { EXPECT_THROW(c.after_commit([] {}), std::logic_error); });
}

TEST_F(AfterCommitTest, ConcurrentTransactionsRunTheirCallbacksInCommitOrder)
{
    // Each transaction appends the next number; its callback records it. In
    // commit order the recorded numbers count up without a hole.
    constexpr int kThreads = 4;
    constexpr int kEach = 40;
    std::mutex mutex;
    std::vector<std::int64_t> recorded;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                db->transaction([&](storage::Connection& c) {
                    const auto n =
                        c.query_one("INSERT INTO log (n) SELECT COALESCE(MAX(n), 0) + 1 FROM log RETURNING n")->integer(0);
                    c.after_commit([&, n] {
                        std::lock_guard lock(mutex);
                        recorded.push_back(n);
                    });
                });
            }
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_EQ(recorded.size(), static_cast<std::size_t>(kThreads * kEach));
    for (std::size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(recorded[i], static_cast<std::int64_t>(i + 1)) << "at " << i;
}
