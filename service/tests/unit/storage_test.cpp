/*
 * Tests the SQLite storage layer and the migrator together: how steps of several modules are
 * ordered and recorded, transaction rollback, enforced constraints, bound parameters, settings
 * that hold after reopening a file, and how the pool treats a connection handed back inside an
 * open transaction. RollbackRefusals hooks every SQLite connection the process opens, so a test
 * can make ROLLBACK fail on the pool's own connection without reaching into the pool. The
 * StoragePool test relies on a pool of exactly one connection, so every later call reuses the
 * connection the failure left behind.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <string_view>

#include "app.hpp"
#include "storage/sqlite_database.hpp"
#include "test_support.hpp"

using namespace veltra::storage;

namespace {
// Every module's schema, as the service applies it.
void migrate_all(Database& db) { veltra::migrate(db, veltra::all_modules()); }
}  // namespace

class StorageTest : public ::testing::Test {
protected:
    veltra::test_support::TempDir dir;
    // The initializer uses dir, so dir must stay declared above db. Members are built in
    // declaration order and destroyed in reverse, which also closes the database before the folder
    // is removed.
    std::unique_ptr<Database> db = open_sqlite(dir.path() / "t.sqlite3");
};

TEST_F(StorageTest, MigrationsApplyOnceAndRecordEveryStep)
{
    const auto modules = veltra::all_modules();
    // The plan lists every step of every module in application order. Its size is what a first
    // migration must apply.
    const auto plan = plan_steps(veltra::schema_of(modules));
    EXPECT_TRUE(applied_steps(*db).empty());
    const auto first = veltra::migrate(*db, modules);
    EXPECT_EQ(first.applied, static_cast<int>(plan.size()));
    EXPECT_EQ(first.total, static_cast<int>(plan.size()));
    // A second run over the same modules applies nothing, but it still reports the same total.
    const auto second = veltra::migrate(*db, modules);
    EXPECT_EQ(second.applied, 0);
    EXPECT_EQ(second.total, first.total);
    std::vector<std::string> planned;
    for (const auto& s : plan) planned.push_back(s.name());
    EXPECT_EQ(applied_steps(*db), planned);
}

namespace {
// Builds a step whose SQL creates a table with a random suffix. The tests using it only plan steps
// and never run the SQL.
veltra::core::ModuleMigration step(std::string id, std::vector<std::string> after = {})
{
    return {std::move(id), "CREATE TABLE t_" + std::to_string(std::rand()) + " (x INTEGER)", std::move(after)};
}

std::vector<std::string> names(const std::vector<PlannedStep>& plan)
{
    std::vector<std::string> out;
    for (const auto& s : plan) out.push_back(s.name());
    return out;
}
}  // namespace

TEST(Migrator, OrdersByModuleListThenAfterAndRefusesMistakes)
{
    // b's second step needs a's second step: a/1 and a/2 come first.
    const std::vector<ModuleSteps> modules = {
        {"b", {step("1"), step("2", {"a/2"})}},
        {"a", {step("1"), step("2")}},
        {"c", {step("1", {"b/1"})}},
    };
    // b is listed first, so b/1 comes first. b/2 must wait for a/2, so a/1 and a/2 come next, then
    // b/2, and c/1 (after b/1) comes last.
    EXPECT_EQ(names(plan_steps(modules)), (std::vector<std::string>{"b/1", "a/1", "a/2", "b/2", "c/1"}));

    // The three calls are refused for a duplicate step id, an "after" naming an unknown step, and
    // a dependency cycle.
    EXPECT_THROW(plan_steps({{"a", {step("1"), step("1")}}}), std::logic_error);          // twice
    EXPECT_THROW(plan_steps({{"a", {step("1", {"z/9"})}}}), std::logic_error);            // unknown
    EXPECT_THROW(plan_steps({{"a", {step("1", {"b/1"})}}, {"b", {step("1", {"a/1"})}}}),  // cycle
                 std::logic_error);
}

TEST(Migrator, StepsOfTwoModulesWrittenApartApplyOnceEach)
{
    veltra::test_support::TempDir dir;
    // This is a plain SQLite file, not the all-modules schema, so only the two modules below are
    // migrated.
    auto db = open_sqlite(dir.path() / "t.sqlite3");
    std::vector<ModuleSteps> modules = {{"a", {{"001", "CREATE TABLE a1 (x INTEGER)", {}}}},
                                        {"b", {{"001", "CREATE TABLE b1 (x INTEGER)", {}}}}};
    // Both modules have a step "001". Steps are recorded as module/id, so the two do not collide.
    EXPECT_EQ(migrate(*db, modules).applied, 2);
    // Each module adds a step "002" later: no collision, only the new ones run.
    modules[0].steps.push_back({"002", "CREATE TABLE a2 (x INTEGER)", {}});
    // b/002 waits for a/002, which fixes the recorded order a/002 then b/002.
    modules[1].steps.push_back({"002", "CREATE TABLE b2 (x INTEGER)", {"a/002"}});
    EXPECT_EQ(migrate(*db, modules).applied, 2);
    EXPECT_EQ(applied_steps(*db), (std::vector<std::string>{"a/001", "b/001", "a/002", "b/002"}));
    // A failing step is rolled back with its record, and stops the run.
    modules[0].steps.push_back({"003", "CREATE TABLE a3 (x INTEGER); CREATE TABLE a1 (y INTEGER)", {}});
    EXPECT_THROW(migrate(*db, modules), StorageError);
    db->read([](Connection& c) { EXPECT_FALSE(c.has_table("a3")); });
    // The failed step left no record, so only the four earlier steps are listed.
    EXPECT_EQ(applied_steps(*db).size(), 4u);
}

TEST_F(StorageTest, TransactionRollsBackWhenTheBodyThrows)
{
    // The throttles table comes from the service's module schema.
    migrate_all(*db);
    EXPECT_THROW(db->transaction([](Connection& c) {
        c.execute("INSERT INTO throttles (key, failures, window_start) VALUES (?, ?, ?)",
                  {std::string("k"), std::int64_t{1}, std::int64_t{0}});
        throw std::runtime_error("abort");
    }),
                 std::runtime_error);
    // The insert was inside the throwing transaction, so the table is empty.
    db->read([](Connection& c) { EXPECT_TRUE(c.query("SELECT * FROM throttles").empty()); });
}

TEST_F(StorageTest, ConstraintsAndForeignKeysAreEnforced)
{
    migrate_all(*db);
    // A role for a user and academy that do not exist.
    EXPECT_THROW(db->transaction([](Connection& c) {
        c.execute("INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
                  {std::int64_t{99}, std::int64_t{98}, std::string("owner"), std::string("validated"), std::string("t"),
                   std::string("t")});
    }),
                 ConstraintError);
    db->transaction([](Connection& c) {
        c.execute("INSERT INTO users (email, created_at, updated_at) VALUES (?, ?, ?)",
                  {std::string("a@b.c"), std::string("t"), std::string("t")});
    });
    EXPECT_THROW(db->transaction([](Connection& c) {
        c.execute("INSERT INTO users (email, created_at, updated_at) VALUES (?, ?, ?)",
                  {std::string("A@B.C"), std::string("t"), std::string("t")});
    }),
                 ConstraintError);
}

TEST_F(StorageTest, ParametersAreBoundNotSpliced)
{
    migrate_all(*db);
    // If this text were pasted into the SQL it would end the statement and drop users. Bound as a
    // parameter, it is stored and matched as plain text.
    const std::string hostile = "x'); DROP TABLE users; --";
    db->transaction([&](Connection& c) {
        c.execute("INSERT INTO users (email, created_at, updated_at) VALUES (?, ?, ?)",
                  {hostile, std::string("t"), std::string("t")});
    });
    db->read([&](Connection& c) {
        auto row = c.query_one("SELECT email FROM users WHERE email = ?", {hostile});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(0), hostile);
    });
}

TEST_F(StorageTest, DataSurvivesReopening)
{
    migrate_all(*db);
    db->transaction([](Connection& c) {
        c.execute("INSERT INTO users (email, created_at, updated_at) VALUES (?, ?, ?)",
                  {std::string("keep@x.y"), std::string("t"), std::string("t")});
    });
    // Closes the first pool so the reopened Database reads only what reached the file.
    db.reset();
    auto again = open_sqlite(dir.path() / "t.sqlite3");
    again->read([](Connection& c) {
        EXPECT_TRUE(c.query_one("SELECT 1 FROM users WHERE email = ?", {std::string("keep@x.y")}));
        // The journal mode and foreign-key enforcement must come back on the new connections, so
        // open_sqlite must set them again on every open.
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
    // The counters are static and shared by every connection, so they are reset here. The
    // registered hook runs for each connection opened from now on.
    RollbackRefusals()
    {
        deny = 0;
        opened = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
    }
    // Unregisters the hook so later tests open connections without the authoriser.
    ~RollbackRefusals() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install)); }

    static inline std::atomic<int> deny{0};
    static inline std::atomic<int> opened{0};

private:
    // SQLite calls this as each statement is prepared. A SQLITE_TRANSACTION action carries its
    // operation, such as "ROLLBACK", in the first text argument. Returning SQLITE_DENY makes that
    // statement fail, and each refusal uses up one unit of deny.
    static int authorize(void*, int action, const char* operation, const char*, const char*, const char*)
    {
        if (action == SQLITE_TRANSACTION && operation && std::string_view(operation) == "ROLLBACK" && deny > 0) {
            --deny;
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    }
    // Runs once for each new connection: it counts the connection and attaches the authoriser to
    // it.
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
    // refused_rollbacks is how many ROLLBACKs fail during spoil, and reopened is how many new
    // connections the pool must open afterwards.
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
    // With one refusal, the pool's later retry succeeds on the same connection. With two, it gives
    // up on the connection and opens another, so opened rises to 2.
    const std::vector<Case> cases = {
        {"rollback works", 0, failing_write, 0},
        {"rollback refused once, retried when the connection comes back", 1, failing_write, 0},
        {"rollback refused twice, connection closed and replaced", 2, failing_write, 1},
        {"read that begins a transaction and leaves it open", 0,
         [](Database& db) {
             db.read([](Connection& c) {
                 // The read opens a transaction itself and never closes it. The pool must still
                 // end that transaction before lending the connection again.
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
        migrate_all(*db);
        // Migration must not have opened a second connection, or later calls might not reuse the
        // spoiled one.
        ASSERT_EQ(RollbackRefusals::opened, 1);

        // Refusals apply only during spoil. They are cleared before the checks so the pool's own
        // recovery can succeed.
        RollbackRefusals::deny = tc.refused_rollbacks;
        tc.spoil(*db);
        RollbackRefusals::deny = 0;

        // The abandoned row must be invisible to the next borrower, and the next transaction must
        // be able to begin.
        db->read([](Connection& c) { EXPECT_FALSE(c.query_one("SELECT 1 FROM throttles WHERE key = 'abandoned'")); });
        db->transaction([](Connection& c) { insert_throttle(c, "kept"); });
        EXPECT_EQ(RollbackRefusals::opened, 1 + tc.reopened);
        db.reset();

        // A fresh pool on the same file shows only committed rows. Exactly "kept" proves the
        // abandoned row was never committed along with it.
        auto again = open_sqlite(dir.path() / "t.sqlite3");
        again->read([](Connection& c) {
            std::vector<std::string> keys;
            for (const auto& row : c.query("SELECT key FROM throttles ORDER BY key")) keys.push_back(row.text(0));
            EXPECT_EQ(keys, std::vector<std::string>{"kept"});
        });
    }
}
