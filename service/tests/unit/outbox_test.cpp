// The outbox: a notice exists exactly when the change it reports committed,
// and the development listing exists only when its setting is on.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "core/module.hpp"
#include "core/router.hpp"
#include "core/settings.hpp"
#include "outbox/module.hpp"
#include "outbox/outbox.hpp"
#include "storage/migrator.hpp"
#include "storage/sqlite_database.hpp"
#include "support/test_client.hpp"
#include "test_support.hpp"

using namespace veltra;
namespace json = boost::json;

namespace {

// The outbox's steps after a stand-in for the accounts module's users table.
std::vector<storage::ModuleSteps> schema(const core::Module& outbox)
{
    // The accounts step is listed before the outbox's own steps, so the users table exists before
    // the outbox migrations run and before the three users are inserted.
    return {{"accounts", {{"001_users", "CREATE TABLE users (id INTEGER PRIMARY KEY, email TEXT NOT NULL);", {}}}},
            {std::string(outbox.name()), outbox.migrations()}};
}

// Each test calls start exactly once before anything else, because box(), get() and count() all
// use the database, router and services that start fills in.
class OutboxTest : public ::testing::Test {
protected:
    void start(bool dev_outbox)
    {
        // The setting goes in as an argument pair, so both the on and off cases pass through the
        // same settings parsing.
        settings = core::Settings::load({"--dev-outbox", dev_outbox ? "true" : "false"}, {});
        // scratch is handed to the helper by reference. Since it is declared before db, it is
        // destroyed after db, which the field's own comment requires.
        db = test_support::open_test_database(dir.path() / "db.sqlite3", 2, scratch);
        // The router is built over NoAuthenticator, and get() sets no bearer. A 200 from the
        // listing therefore shows the route asks for no sign-in.
        router = std::make_unique<core::Router>(auth);
        module = outbox::make_module();
        storage::migrate(*db, schema(*module));
        // Users 1 to 3 get emails u1 to u3. The rollback check later expects user 2 to still read
        // "u2".
        db->transaction([](storage::Connection& c) {
            for (std::int64_t id : {1, 2, 3})
                c.execute("INSERT INTO users (id, email) VALUES (?, ?)", {id, "u" + std::to_string(id)});
        });
        // The module receives the database, clock, settings, router and services together. box()
        // later reads the Outbox back out of services, and get() dispatches to whatever route
        // start added to the router.
        core::ModuleContext context{*db, clock, settings, *router, services};
        module->start(context);
    }

    // The reference stays valid for as long as the fixture's services member lives.
    outbox::Outbox& box() { return services.get<outbox::Outbox>(); }

    // Only the path and query are set, so the request carries no credentials.
    core::Response get(const std::vector<std::pair<std::string, std::string>>& query = {})
    {
        core::Request r;
        r.path = "/api/dev/outbox";
        r.query = query;
        return router->dispatch(r);
    }

    std::int64_t count()
    {
        std::int64_t n = 0;
        // This counts every row in the table, whatever its recipient or kind. A deleted notice
        // therefore lowers the number, while a hidden one would not.
        db->read([&](storage::Connection& c) { n = c.query_one("SELECT COUNT(*) FROM outbox_notices")->integer(0); });
        return n;
    }

    // Members are destroyed in reverse order. The module, router and database therefore go before
    // the temporary directory that holds the database file.
    test_support::TempDir dir;
    std::unique_ptr<test_support::ScratchDatabase> scratch;  // on PostgreSQL; outlives db
    test_support::FakeClock clock;
    test_support::NoAuthenticator auth;
    core::Settings settings;
    std::unique_ptr<storage::Database> db;
    std::unique_ptr<core::Router> router;
    core::ServiceRegistry services;
    std::unique_ptr<core::Module> module;
};

}  // namespace

TEST_F(OutboxTest, NoticeIsWrittenExactlyWhenTheCallersTransactionCommits)
{
    start(false);
    db->transaction([&](storage::Connection& c) {
        c.execute("UPDATE users SET email = 'changed' WHERE id = 1");
        // notify takes the caller's connection, so the notice is written inside the same
        // transaction as the email update and commits with it.
        box().notify(c, 1, "accounts.email_changed", {{"email", "changed"}});
    });
    EXPECT_EQ(count(), 1);

    // The notice is written and then the lambda throws. The count stays at 1, which shows the
    // notice was rolled back along with the failed change.
    EXPECT_THROW(db->transaction([&](storage::Connection& c) {
        box().notify(c, 2, "classes.changed", {{"classId", 5}});
        throw std::runtime_error("the change failed after the notice");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(), 1);

    // A malformed kind fails the caller's whole change, not just the notice.
    EXPECT_THROW(db->transaction([&](storage::Connection& c) {
        c.execute("UPDATE users SET email = 'lost' WHERE id = 2");
        box().notify(c, 2, "Bad Kind!", {});
    }),
                 std::invalid_argument);
    EXPECT_EQ(count(), 1);
    // Reading "u2" rather than "lost" shows the update was undone along with the rejected notice.
    db->read([&](storage::Connection& c) { EXPECT_EQ(c.query_one("SELECT email FROM users WHERE id = 2")->text(0), "u2"); });

    // A notice goes with its recipient's account.
    db->transaction([](storage::Connection& c) { c.execute("DELETE FROM users WHERE id = 1"); });
    // The only surviving notice was user 1's, so the count drops from 1 to 0 when that user's row
    // is deleted.
    EXPECT_EQ(count(), 0);
}

TEST_F(OutboxTest, DevListingDoesNotExistUnlessTurnedOn)
{
    start(false);
    db->transaction([&](storage::Connection& c) { box().notify(c, 1, "email.verification", {{"token", "t"}}); });
    auto res = get();
    EXPECT_EQ(res.status, 404);
    // The whole serialized body is searched, so the kind must not leak anywhere in the 404, not
    // only in a data field.
    EXPECT_EQ(json::serialize(res.body).find("verification"), std::string::npos);
}

TEST_F(OutboxTest, DevListingShowsEveryKindNewestFirstAndFilters)
{
    start(true);
    // All four notices commit in one transaction. The expected newest-first order is the exact
    // reverse of the order of these calls.
    db->transaction([&](storage::Connection& c) {
        box().notify(c, 1, "email.verification", {{"token", "a"}});
        box().notify(c, 2, "classes.changed", {{"classId", 9}});
        box().notify(c, 2, "push.fight_started", {{"fightId", 4}});
        box().notify(c, 3, "email.verification", {{"token", "b"}});
    });

    // Each notice is flattened to "kind@recipient" so that order, filtering and limits can be
    // compared as a single vector.
    auto kinds_of = [](const core::Response& res) {
        std::vector<std::string> out;
        for (const auto& n : res.body.at("data").as_array())
            out.push_back(std::string(n.at("kind").as_string()) + "@" + std::to_string(n.at("recipient").as_int64()));
        return out;
    };
    auto all = get();  // no sign-in needed
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(kinds_of(all), (std::vector<std::string>{"email.verification@3", "push.fight_started@2", "classes.changed@2",
                                                       "email.verification@1"}));
    const auto& newest = all.body.at("data").as_array()[0];
    EXPECT_EQ(newest.at("payload").at("token"), "b");
    // The timestamp comes back as UTC text ending in Z.
    EXPECT_EQ(newest.at("createdAt"), "2027-01-15T08:00:00Z");

    EXPECT_EQ(kinds_of(get({{"recipient", "2"}})), (std::vector<std::string>{"push.fight_started@2", "classes.changed@2"}));
    EXPECT_EQ(kinds_of(get({{"kind", "email.verification"}})),
              (std::vector<std::string>{"email.verification@3", "email.verification@1"}));
    // Two filters narrow the list together: recipient 2 and kind classes.changed leave one notice
    // out of the four.
    EXPECT_EQ(kinds_of(get({{"recipient", "2"}, {"kind", "classes.changed"}})), (std::vector<std::string>{"classes.changed@2"}));
    // limit 1 keeps only the first row of the newest-first order.
    EXPECT_EQ(kinds_of(get({{"limit", "1"}})), (std::vector<std::string>{"email.verification@3"}));
    // A recipient that is not a number is refused with 422 rather than answered with an empty
    // list.
    EXPECT_EQ(get({{"recipient", "two"}}).status, 422);
}
