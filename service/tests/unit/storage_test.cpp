#include <gtest/gtest.h>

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
