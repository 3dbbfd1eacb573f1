// GET /api/health on the run's engine (SQLite, or PostgreSQL when
// VELTRA_TEST_ENGINE=postgresql): 200 while the database answers, 503 without
// a word of the failure when it does not.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "platform/health.hpp"
#include "storage/postgres_database.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;

namespace {

std::string expected_engine() { return test_support::test_server_url() ? "postgresql" : "sqlite"; }

// A database of the run's engine whose reads fail the way `fail` says.
class FailingDatabase final : public storage::Database {
public:
    FailingDatabase(storage::Database& real, std::function<void()> fail) : real_(real), fail_(std::move(fail)) {}
    void transaction(const std::function<void(storage::Connection&)>& fn) override { real_.transaction(fn); }
    void read(const std::function<void(storage::Connection&)>&) override { fail_(); }
    std::string_view engine() const override { return real_.engine(); }
    bool try_exclusive(std::string_view job, const std::function<void(storage::Connection&)>& fn) override
    {
        return real_.try_exclusive(job, fn);
    }

private:
    storage::Database& real_;
    std::function<void()> fail_;
};

core::Response get_health(core::Router& router)
{
    core::Request r;
    r.method = core::Method::get;
    r.path = "/api/health";
    return router.dispatch(r);
}

TEST(HealthTest, AnswersOkWhileTheDatabaseAnswers)
{
    test_support::TestApp t;
    auto answer = t.client().get("/api/health");
    EXPECT_EQ(answer.status, 200) << json::serialize(answer.body);
    EXPECT_EQ(answer.body, (json::value{{"engine", expected_engine()}, {"database", "ok"}}));
}

TEST(HealthTest, AnswersUnavailableWithoutTheFailureWhenReadsFail)
{
    // Messages naming a server and its password, as a driver's error might.
    const std::string secret = "postgresql://veltra:hunter2@db.internal:5432/veltra";
    struct Case {
        const char* what;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"storage error", [&] { throw storage::StorageError("could not connect to " + secret); }},
        {"busy", [&] { throw storage::BusyError("locked at " + secret); }},
        {"other failure", [&] { throw std::runtime_error(secret); }},
    };
    test_support::TestApp t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FailingDatabase db(t.db(), c.fail);
        core::Router router;
        platform::register_health_routes(router, db);
        auto answer = get_health(router);
        EXPECT_EQ(answer.status, 503);
        EXPECT_EQ(answer.body, (json::value{{"engine", expected_engine()}, {"database", "unavailable"}}));
        const auto text = json::serialize(answer.body);
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        EXPECT_EQ(text.find("db.internal"), std::string::npos) << text;
    }
}

TEST(HealthTest, FollowsAServerThatStopsAndComesBack)
{
    if (!test_support::test_server_url()) GTEST_SKIP() << "a SQLite file has no server to lose";
    test_support::ScratchDatabase scratch;
    auto db = storage::open_postgres(scratch.url(), {.connections = 2});
    core::Router router;
    platform::register_health_routes(router, *db);
    ASSERT_EQ(get_health(router).status, 200);

    std::string name;
    db->read([&](storage::Connection& c) { name = c.query_one("SELECT current_database()")->text(0); });
    auto admin = storage::open_postgres(*test_support::test_server_url(), {.connections = 1});
    admin->read([&](storage::Connection& c) {
        c.script("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false");
        c.query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ?", {name});
    });
    auto down = get_health(router);
    EXPECT_EQ(down.status, 503);
    EXPECT_EQ(down.body, (json::value{{"engine", "postgresql"}, {"database", "unavailable"}}));

    admin->read([&](storage::Connection& c) { c.script("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true"); });
    EXPECT_EQ(get_health(router).status, 200);
}

}  // namespace
