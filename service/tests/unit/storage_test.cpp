#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <string_view>

#include "storage/migrations.hpp"
#include "storage/sqlite_database.hpp"
#include "test_support.hpp"

using namespace veltra::storage;

class StorageTest : public ::testing::Test {
protected:
    veltra::test_support::TempDir dir;
    std::unique_ptr<Database> db = open_sqlite(dir.path() / "t.sqlite3");
};

TEST_F(StorageTest, MigrationsApplyOnceAndReachTheLatestVersion)
{
    const int latest = sqlite_migrations().back().version;
    EXPECT_EQ(db->schema_version(), 0);
    EXPECT_EQ(db->migrate(), latest);
    EXPECT_EQ(db->migrate(), latest);
    int applied = 0;
    db->read([&](Connection& c) { applied = static_cast<int>(c.query("SELECT version FROM schema_migrations").size()); });
    EXPECT_EQ(applied, static_cast<int>(sqlite_migrations().size()));
}

TEST_F(StorageTest, TransactionRollsBackWhenTheBodyThrows)
{
    db->migrate();
    EXPECT_THROW(db->transaction([](Connection& c) {
        c.execute("INSERT INTO throttles (key, failures, window_start) VALUES (?, ?, ?)", {std::string("k"), std::int64_t{1}, std::int64_t{0}});
        throw std::runtime_error("abort");
    }),
                 std::runtime_error);
    db->read([](Connection& c) { EXPECT_TRUE(c.query("SELECT * FROM throttles").empty()); });
}

TEST_F(StorageTest, ConstraintsAndForeignKeysAreEnforced)
{
    db->migrate();
    // A role for a user and academy that do not exist.
    EXPECT_THROW(db->transaction([](Connection& c) {
        c.execute("INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
                  {std::int64_t{99}, std::int64_t{98}, std::string("owner"), std::string("validated"), std::string("t"), std::string("t")});
    }),
                 ConstraintError);
    db->transaction([](Connection& c) {
        c.execute("INSERT INTO users (email, created_at, updated_at) VALUES (?, ?, ?)", {std::string("a@b.c"), std::string("t"), std::string("t")});
    });
    EXPECT_THROW(db->transaction([](Connection& c) {
        c.execute("INSERT INTO users (email, created_at, updated_at) VALUES (?, ?, ?)", {std::string("A@B.C"), std::string("t"), std::string("t")});
    }),
                 ConstraintError);
}

TEST_F(StorageTest, ParametersAreBoundNotSpliced)
{
    db->migrate();
    const std::string hostile = "x'); DROP TABLE users; --";
    db->transaction([&](Connection& c) {
        c.execute("INSERT INTO users (email, created_at, updated_at) VALUES (?, ?, ?)", {hostile, std::string("t"), std::string("t")});
    });
    db->read([&](Connection& c) {
        auto row = c.query_one("SELECT email FROM users WHERE email = ?", {hostile});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(0), hostile);
    });
}

TEST_F(StorageTest, DataSurvivesReopening)
{
    db->migrate();
    db->transaction([](Connection& c) {
        c.execute("INSERT INTO users (email, created_at, updated_at) VALUES (?, ?, ?)", {std::string("keep@x.y"), std::string("t"), std::string("t")});
    });
    db.reset();
    auto again = open_sqlite(dir.path() / "t.sqlite3");
    again->read([](Connection& c) {
        EXPECT_TRUE(c.query_one("SELECT 1 FROM users WHERE email = ?", {std::string("keep@x.y")}));
        auto mode = c.query_one("PRAGMA journal_mode");
        EXPECT_EQ(mode->text(0), "wal");
        auto fk = c.query_one("PRAGMA foreign_keys");
        EXPECT_EQ(fk->integer(0), 1);
    });
}

namespace {

// Reaches the pool's own connections from outside: an auto-extension runs for
// every connection the process opens, counts it and installs an authoriser
// that refuses the next `deny` ROLLBACK statements, the way a failing disk or
// a full memory would refuse them.
class RollbackRefusals {
public:
    RollbackRefusals()
    {
        deny = 0;
        opened = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
    }
    ~RollbackRefusals() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install)); }

    static inline std::atomic<int> deny{0};
    static inline std::atomic<int> opened{0};

private:
    static int authorize(void*, int action, const char* operation, const char*, const char*, const char*)
    {
        if (action == SQLITE_TRANSACTION && operation && std::string_view(operation) == "ROLLBACK" && deny > 0) {
            --deny;
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    }
    static int install(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        ++opened;
        sqlite3_set_authorizer(db, &authorize, nullptr);
        return SQLITE_OK;
    }
};

void insert_throttle(Connection& c, const std::string& key)
{
    c.execute("INSERT INTO throttles (key, failures, window_start) VALUES (?, ?, ?)", {key, std::int64_t{1}, std::int64_t{0}});
}

}  // namespace

// A connection must never go back to the pool inside a transaction: its next
// borrower would read rows nobody committed, fail to begin its own
// transaction, or commit the abandoned rows together with its own.
TEST(StoragePool, ConnectionLeftInsideATransactionIsRolledBackOrReplaced)
{
    struct Case {
        const char* name;
        int refused_rollbacks;
        std::function<void(Database&)> spoil;
        int reopened;
    };
    auto failing_write = [](Database& db) {
        EXPECT_THROW(db.transaction([](Connection& c) {
            insert_throttle(c, "abandoned");
            throw std::runtime_error("abort");
        }),
                     std::runtime_error);
    };
    const std::vector<Case> cases = {
        {"rollback works", 0, failing_write, 0},
        {"rollback refused once, retried when the connection comes back", 1, failing_write, 0},
        {"rollback refused twice, connection closed and replaced", 2, failing_write, 1},
        {"read that begins a transaction and leaves it open",
         0,
         [](Database& db) {
             db.read([](Connection& c) {
                 c.execute("BEGIN");
                 insert_throttle(c, "abandoned");
             });
         },
         0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        veltra::test_support::TempDir dir;
        RollbackRefusals refusals;
        // One connection, so every call below borrows the one the failure returned.
        auto db = open_sqlite(dir.path() / "t.sqlite3", SqliteOptions{1, std::chrono::milliseconds(200)});
        db->migrate();
        ASSERT_EQ(RollbackRefusals::opened, 1);

        RollbackRefusals::deny = tc.refused_rollbacks;
        tc.spoil(*db);
        RollbackRefusals::deny = 0;

        db->read([](Connection& c) { EXPECT_FALSE(c.query_one("SELECT 1 FROM throttles WHERE key = 'abandoned'")); });
        db->transaction([](Connection& c) { insert_throttle(c, "kept"); });
        EXPECT_EQ(RollbackRefusals::opened, 1 + tc.reopened);
        db.reset();

        auto again = open_sqlite(dir.path() / "t.sqlite3");
        again->read([](Connection& c) {
            std::vector<std::string> keys;
            for (const auto& row : c.query("SELECT key FROM throttles ORDER BY key")) keys.push_back(row.text(0));
            EXPECT_EQ(keys, std::vector<std::string>{"kept"});
        });
    }
}
