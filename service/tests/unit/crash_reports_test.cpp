// The crash-report intake through the router, on a real SQLite database.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "app.hpp"
#include "platform/crash_reports.hpp"
#include "storage/sqlite_database.hpp"
#include "support/test_client.hpp"
#include "test_support.hpp"

using namespace veltra;
namespace json = boost::json;

namespace {

class CrashReportsTest : public ::testing::Test {
protected:
    CrashReportsTest() : db(test_support::open_test_database(dir.path() / "db.sqlite3", 2, scratch)), router(auth)
    {
        veltra::migrate(*db, all_modules());
        platform::CrashReportLimits limits;
        limits.max_event_bytes = 2048;
        limits.max_text_chars = 16;
        limits.max_stored_events = 3;
        platform::register_crash_report_routes(router, *db, clock, limits);
    }

    core::Response post(const std::string& body)
    {
        core::Request r;
        r.method = core::Method::post;
        r.path = "/api/crash-reports";
        r.raw_body = body;
        return router.dispatch(r);
    }

    std::vector<storage::Row> rows()
    {
        std::vector<storage::Row> out;
        db->read([&](storage::Connection& c) {
            out =
                c.query("SELECT id, level, message, release, platform, url, payload, received_at FROM crash_events ORDER BY id");
        });
        return out;
    }

    test_support::TempDir dir;
    std::unique_ptr<test_support::ScratchDatabase> scratch;  // on PostgreSQL; outlives db
    test_support::FakeClock clock;
    test_support::NoAuthenticator auth;
    std::unique_ptr<storage::Database> db;
    core::Router router;
};

}  // namespace

TEST_F(CrashReportsTest, StoresAnEventWithoutSignIn)
{
    const std::string body =
        R"({"level":"warning","message":"Font loading failed on web","release":"1.0.8.50","platform":"desktop","url":"/design","extra":{"error":"x"}})";
    auto res = post(body);
    ASSERT_EQ(res.status, 202) << json::serialize(res.body);
    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(res.body.at("data").at("id").as_int64(), stored[0].integer(0));
    EXPECT_EQ(stored[0].text(1), "warning");
    EXPECT_EQ(stored[0].text(2), "Font loading fai");  // cut to the limit
    EXPECT_EQ(stored[0].text(3), "1.0.8.50");
    EXPECT_EQ(stored[0].text(4), "desktop");
    EXPECT_EQ(stored[0].text(5), "/design");
    EXPECT_EQ(stored[0].text(6), body);
    EXPECT_EQ(stored[0].integer(7), 1'800'000'000);
}

TEST_F(CrashReportsTest, RefusesEventsWithoutMessageTooLargeOrNotJson)
{
    struct Case {
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {R"({"level":"error"})", 422},
        {R"({"message":42})", 422},
        {"[1,2]", 400},
        {"not json", 400},
        {R"({"message":")" + std::string(3000, 'x') + R"("})", 413},
    };
    for (const auto& c : cases) EXPECT_EQ(post(c.body).status, c.status) << c.body.substr(0, 40);
    EXPECT_TRUE(rows().empty());
}

TEST_F(CrashReportsTest, UnknownLevelIsStoredAsErrorAndTextIsCutOnCharacterBoundary)
{
    ASSERT_EQ(post(R"({"level":"fatal","message":"ééééééééé"})").status, 202);
    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text(1), "error");
    EXPECT_EQ(stored[0].text(2), "éééééééé");  // 16 bytes, never half a character
}

TEST_F(CrashReportsTest, KeepsOnlyTheNewestEvents)
{
    for (int i = 0; i < 5; ++i) ASSERT_EQ(post(R"({"message":"event )" + std::to_string(i) + R"("})").status, 202);
    auto stored = rows();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.front().text(2), "event 2");
    EXPECT_EQ(stored.back().text(2), "event 4");
}
