// Places that relied on SQLite's single writer, driven by concurrent writers:
// on PostgreSQL they must hold just the same (serializable transactions that
// are run again after a conflict).
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "accounts/service.hpp"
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

TEST(ConcurrentWriters, ParallelWrongPasswordsEvaluateNoMoreThanTheLimit)
{
    constexpr int kLimit = 5, kAttempts = 8;
    test_support::TestApp t(test_support::Data::demo, [](core::Settings& s) {
        s.login_max_attempts = kLimit;
        s.workers = 2 * kAttempts;  // the hash pool admits every attempt at once
        s.hash_threads = 2;
    });
    std::atomic<int> hashed{0};
    t->accounts().hash_pool().set_observer([&] { ++hashed; });
    std::atomic<int> wrong{0}, locked{0};
    in_parallel(kAttempts, [&](int) {
        auto r = t.client().post("/api/auth/login",
                                 boost::json::object{{"login", "student1@demo.veltra.test"}, {"password", "wrong"}});
        if (r.status == 401) ++wrong;
        else if (r.status == 429) ++locked;
    });
    // Each attempt is counted before its password is checked: the fifth
    // locks, and the last three are refused unseen.
    EXPECT_EQ(hashed.load(), kLimit);
    EXPECT_EQ(wrong.load(), kLimit - 1);
    EXPECT_EQ(locked.load(), kAttempts - kLimit + 1);
}

TEST(ConcurrentWriters, ARefreshTokenSpentSeveralTimesAtOnceRotatesOnce)
{
    test_support::TestApp t(test_support::Data::demo);
    auto login = t.client().post(
        "/api/auth/login", boost::json::object{{"login", "owner@demo.veltra.test"}, {"password", test_support::kDemoPassword}});
    ASSERT_EQ(login.status, 200) << boost::json::serialize(login.body);
    const std::string refresh(login.data().at("refresh_token").as_string());
    constexpr int kRetries = 4;
    std::vector<test_support::Answer> answers(kRetries);
    in_parallel(kRetries, [&](int i) { answers[i] = t.client().as(refresh).post("/api/auth/refresh", boost::json::object{}); });
    // All but the first are retries within the grace: the same successor.
    for (const auto& a : answers) {
        ASSERT_EQ(a.status, 200) << boost::json::serialize(a.body);
        EXPECT_EQ(a.body.at("refresh_token"), answers[0].body.at("refresh_token"));
    }
    t.db().read([&](storage::Connection& c) { EXPECT_EQ(c.query_one("SELECT COUNT(*) FROM refresh_tokens")->integer(0), 2); });
    const std::string successor(answers[0].body.at("refresh_token").as_string());
    EXPECT_EQ(t.client().as(successor).post("/api/auth/refresh", boost::json::object{}).status, 200);
}

}  // namespace
