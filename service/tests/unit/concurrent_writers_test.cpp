// Places that relied on SQLite's single writer, driven by concurrent writers:
// on PostgreSQL they must hold just the same (serializable transactions that
// are run again after a conflict).
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "accounts/throttle.hpp"
#include "support/test_client.hpp"

using namespace veltra;

namespace {

template <class F> void in_parallel(int n, F body)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) threads.emplace_back([&, i] { body(i); });
    for (auto& t : threads) t.join();
}

TEST(ConcurrentWriters, SignInFailuresLockAtExactlyTheLimit)
{
    test_support::TestApp t;
    constexpr int kLimit = 5, kWriters = 8;
    accounts::Throttle throttle(t.clock, {.max_failures = kLimit});
    std::atomic<int> locks{0};
    in_parallel(kWriters, [&](int) {
        t.db().transaction([&](storage::Connection& c) {
            if (throttle.record_failure(c, "login:someone@example.test")) ++locks;
        });
    });
    // Failures 5 to 8 each lock: none was counted twice or lost.
    EXPECT_EQ(locks.load(), kWriters - kLimit + 1);
    t.db().read([&](storage::Connection& c) {
        EXPECT_EQ(c.query_one("SELECT failures FROM throttles WHERE key = ?", {"login:someone@example.test"})->integer(0),
                  kWriters);
        EXPECT_TRUE(throttle.locked_for(c, "login:someone@example.test"));
    });
}

TEST(ConcurrentWriters, ARefreshTokenSpentTwiceAtOnceSucceedsOnce)
{
    test_support::TestApp t(test_support::Data::demo);
    auto login = t.client().post(
        "/api/auth/login", boost::json::object{{"login", "owner@demo.veltra.test"}, {"password", test_support::kDemoPassword}});
    ASSERT_EQ(login.status, 200) << boost::json::serialize(login.body);
    const std::string refresh(login.data().at("refresh_token").as_string());
    std::atomic<int> ok{0}, refused{0};
    in_parallel(4, [&](int) {
        auto r = t.client().as(refresh).post("/api/auth/refresh", boost::json::object{});
        if (r.status == 200) ++ok;
        else if (r.status == 401) ++refused;
    });
    EXPECT_EQ(ok.load(), 1);
    EXPECT_EQ(refused.load(), 3);
}

}  // namespace
