// The crash-report intake through the router, on a real database: what a
// report keeps, the rate per address, the ring, and the batched writes.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <thread>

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
    }

    // Writes happen only on flush() or destruction unless a test asks otherwise.
    void start(platform::CrashReportLimits limits = quiet_limits())
    {
        intake = std::make_unique<platform::CrashReportIntake>(*db, clock, limits);
        platform::register_crash_report_routes(router, *intake);
    }

    static platform::CrashReportLimits quiet_limits()
    {
        platform::CrashReportLimits limits;
        limits.max_kept_bytes = 4096;
        limits.per_address_per_minute = 1000;
        limits.kept = 3;
        limits.batch_size = 1000;
        limits.flush_interval = std::chrono::hours(1);
        return limits;
    }

    core::Response post(const std::string& body, const std::string& address = "192.0.2.1")
    {
        core::Request r;
        r.method = core::Method::post;
        r.path = "/api/crash-reports";
        r.raw_body = body;
        r.client_address = address;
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

    // Polls until the table holds `n` rows; the writer runs on its own thread.
    bool eventually_has(std::size_t n)
    {
        for (int i = 0; i < 1000; ++i) {
            if (rows().size() == n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static std::string event(int i) { return R"({"message":"event )" + std::to_string(i) + R"("})"; }

    test_support::TempDir dir;
    std::unique_ptr<test_support::ScratchDatabase> scratch;  // on PostgreSQL; outlives db
    test_support::FakeClock clock;
    test_support::NoAuthenticator auth;
    std::unique_ptr<storage::Database> db;
    core::Router router;
    std::unique_ptr<platform::CrashReportIntake> intake;
};

}  // namespace

TEST_F(CrashReportsTest, StoresAnEventWithoutSignIn)
{
    start();
    const std::string body =
        R"({"level":"warning","message":"Font loading failed on web","release":"1.0.8.50","platform":"desktop","url":"/design","extra":{"error":"x"}})";
    auto res = post(body);
    ASSERT_EQ(res.status, 202) << json::serialize(res.body);
    intake->flush();
    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text(1), "warning");
    EXPECT_EQ(stored[0].text(2), "Font loading failed on web");
    EXPECT_EQ(stored[0].text(3), "1.0.8.50");
    EXPECT_EQ(stored[0].text(4), "desktop");
    EXPECT_EQ(stored[0].text(5), "/design");
    EXPECT_EQ(stored[0].text(6), body);
    EXPECT_EQ(stored[0].integer(7), 1'800'000'000);
}

TEST_F(CrashReportsTest, RefusesBodiesThatAreNoEventAndStoresNothing)
{
    start();
    struct Case {
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {R"({"level":"error"})", 422},
        {R"({"message":42})", 422},
        {"[1,2]", 400},
        {"not json", 400},
    };
    for (const auto& c : cases) EXPECT_EQ(post(c.body).status, c.status) << c.body;
    intake->flush();
    EXPECT_TRUE(rows().empty());
}

TEST_F(CrashReportsTest, LongReportsAreCutToTheKeptSizeWithANote)
{
    auto limits = quiet_limits();
    limits.max_kept_bytes = 512;
    start(limits);
    const std::string stack(20'000, 's');
    std::string message;
    for (int i = 0; i < 1000; ++i) message += "é";  // two bytes each
    const std::string body = R"({"level":"fatal","message":")" + message + R"(","url":"/)" + std::string(3000, 'u') +
                             R"(","stack":")" + stack + R"("})";
    ASSERT_EQ(post(body).status, 202);  // kept, not refused
    intake->flush();
    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    const auto& row = stored[0];
    EXPECT_EQ(row.text(1), "error");  // unknown levels are stored as errors
    std::size_t kept = 0;
    for (int column = 1; column <= 6; ++column) kept += row.text(column).size();
    EXPECT_LE(kept, 512u);
    // Never half a character.
    EXPECT_FALSE(row.text(2).empty());
    EXPECT_EQ(row.text(2).size() % 2, 0u);
    EXPECT_TRUE(message.starts_with(row.text(2)));
    EXPECT_TRUE(row.text(5).starts_with("/uuu"));
    // The raw event starts as sent and ends saying how much of it was kept.
    const auto payload = row.text(6);
    const auto note = payload.rfind("\n[cut: ");
    ASSERT_NE(note, std::string::npos) << payload;
    EXPECT_TRUE(body.starts_with(payload.substr(0, note)));
    EXPECT_EQ(payload.substr(note), "\n[cut: " + std::to_string(note) + " of " + std::to_string(body.size()) + " bytes kept]");
}

TEST_F(CrashReportsTest, EachAddressHasItsOwnRatePerMinute)
{
    auto limits = quiet_limits();
    limits.per_address_per_minute = 3;
    limits.kept = 100;
    start(limits);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(post(event(i), "198.51.100.7").status, 202);
    auto refused = post(event(3), "198.51.100.7");
    EXPECT_EQ(refused.status, 429);
    const auto retry =
        std::find_if(refused.headers.begin(), refused.headers.end(), [](const auto& h) { return h.first == "Retry-After"; });
    ASSERT_NE(retry, refused.headers.end());
    EXPECT_EQ(retry->second, "60");

    // Another address is not held back by the first one's flood.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(post(event(10 + i), "198.51.100.8").status, 202);

    // An IPv6 client counts by its /64: fresh addresses in it do not help.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(post(event(20 + i), "2001:db8:5:5::" + std::to_string(i + 1)).status, 202);
    EXPECT_EQ(post(event(23), "2001:db8:5:5:ffff::1").status, 429);
    EXPECT_EQ(post(event(24), "2001:db8:5:6::1").status, 202);

    clock.advance(std::chrono::seconds(40));
    refused = post(event(4), "198.51.100.7");
    EXPECT_EQ(refused.status, 429);
    clock.advance(std::chrono::seconds(21));  // the minute is over
    EXPECT_EQ(post(event(5), "198.51.100.7").status, 202);

    intake->flush();
    EXPECT_EQ(rows().size(), 11u);  // refused reports are not kept
}

TEST_F(CrashReportsTest, KeepsOnlyTheNewestReportsAcrossWrites)
{
    start();  // the ring holds 3
    for (int i = 0; i < 2; ++i) ASSERT_EQ(post(event(i)).status, 202);
    intake->flush();
    for (int i = 2; i < 7; ++i) ASSERT_EQ(post(event(i)).status, 202);
    intake->flush();
    auto stored = rows();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].text(2), "event 4");
    EXPECT_EQ(stored[2].text(2), "event 6");
}

TEST_F(CrashReportsTest, AcceptedReportsAreWrittenInBatchesOnTimeAndOnShutdown)
{
    auto limits = quiet_limits();
    limits.kept = 100;
    limits.batch_size = 4;
    start(limits);
    // Fewer than a batch wait in memory until the hour-long interval is over...
    for (int i = 0; i < 3; ++i) ASSERT_EQ(post(event(i)).status, 202);
    EXPECT_TRUE(rows().empty());
    // ... a full batch is written at once ...
    ASSERT_EQ(post(event(3)).status, 202);
    EXPECT_TRUE(eventually_has(4));
    // ... and what waits at shutdown is written before the intake goes.
    for (int i = 4; i < 6; ++i) ASSERT_EQ(post(event(i)).status, 202);
    intake.reset();
    auto stored = rows();
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored.back().text(2), "event 5");
}

TEST_F(CrashReportsTest, WaitingReportsAreWrittenAfterTheInterval)
{
    auto limits = quiet_limits();
    limits.flush_interval = std::chrono::milliseconds(20);
    start(limits);
    ASSERT_EQ(post(event(1)).status, 202);
    EXPECT_TRUE(eventually_has(1));
}
