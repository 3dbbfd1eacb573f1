// The live fan-out across service instances: two hubs, each with its own
// PostgresFanout and its own pool, on one PostgreSQL database, as two
// instances behind a load balancer would be. Runs when the tests have a
// PostgreSQL server (see support/test_client.hpp); the notice format is
// checked everywhere.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "live/hub.hpp"
#include "live/module.hpp"
#include "live/notice.hpp"
#include "live/postgres_fanout.hpp"
#include "storage/migrator.hpp"
#include "storage/postgres_database.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;

namespace {

TEST(LiveNotice, RoundTripsEveryKindWithAnyCharacters)
{
    const std::vector<live::Notice> cases = {
        {live::Notice::Kind::event, "a1:1", {"class:42:attendance", "counted", R"({"count":3})"}},
        {live::Notice::Kind::event, "a1:2", {"odd:topic:12:with\nnewline", "name:with:colons", R"({"s":"9:x"})"}},
        {live::Notice::Kind::event, "a1:3", {"", "", ""}},
        {live::Notice::Kind::stored, "b2:7", {"competition:7:fights", "", ""}},
        {live::Notice::Kind::marker, "b2:8", {}},
    };
    for (const auto& notice : cases) {
        auto back = live::decode(live::encode(notice));
        ASSERT_TRUE(back) << live::encode(notice);
        EXPECT_EQ(back->kind, notice.kind);
        EXPECT_EQ(back->id, notice.id);
        EXPECT_EQ(back->event.topic, notice.event.topic);
        EXPECT_EQ(back->event.event, notice.event.event);
        EXPECT_EQ(back->event.data_json, notice.event.data_json);
    }
}

TEST(LiveNotice, RejectsTextThatIsNotANotice)
{
    for (const char* text : {"", "x3:abc", "e", "e0:", "e3:ab", "e3:abc5:top", "e3:abc1:t1:e1:dEXTRA", "m3:abc3:xyz", "s3:abc",
                             "e-1:a", "e99999999999999999999:a"})
        EXPECT_FALSE(live::decode(text)) << text;
}

class FakeViewer final : public core::LiveConnection {
public:
    void send(std::string text) override
    {
        std::lock_guard lock(mutex_);
        if (!closed_) written_.push_back(std::move(text));
    }
    void send(core::SharedText text) override { send(std::string(*text)); }
    void bound(core::SendBound) override {}
    void close() override
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    void close_to_rejoin() override
    {
        std::lock_guard lock(mutex_);
        closed_ = rejoin_ = true;
    }
    bool closed()
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    bool told_to_rejoin()
    {
        std::lock_guard lock(mutex_);
        return rejoin_;
    }
    std::vector<json::object> messages()
    {
        std::lock_guard lock(mutex_);
        std::vector<json::object> out;
        for (const auto& text : written_) out.push_back(json::parse(text).as_object());
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> written_;
    bool closed_ = false;
    bool rejoin_ = false;
};

// Waits for a condition reached on another thread; fails after a generous
// bound rather than hanging (this is not a speed check).
template <class F> bool eventually(F done, std::chrono::seconds bound = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// One service instance: its own pool and its own listener.
struct Instance {
    Instance(const std::string& url, live::PostgresFanoutOptions options = {})
        : db(storage::open_postgres(url)),
          hub(std::make_unique<live::LiveHub>(*db, std::make_unique<live::PostgresFanout>(*db, url, options)))
    {
    }
    std::unique_ptr<storage::Database> db;
    std::unique_ptr<live::LiveHub> hub;
};

// Topics are counters: each publish commits count + 1 and publishes it, so
// the counts a viewer sees must run 1, 2, 3... in commit order.
class PostgresFanoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test_support::test_server_url()) GTEST_SKIP() << "no PostgreSQL server for the tests";
        scratch = std::make_unique<test_support::ScratchDatabase>();
        auto db = storage::open_postgres(scratch->url());
        storage::migrate(*db, {{"live", live::LiveModule().migrations()}});
        db->transaction(
            [](storage::Connection& c) { c.execute("CREATE TABLE counters (topic TEXT PRIMARY KEY, count BIGINT NOT NULL)"); });
    }

    static std::int64_t increment(Instance& instance, const std::string& topic, const std::string& padding = "")
    {
        std::int64_t count = 0;
        instance.db->transaction([&](storage::Connection& tx) {
            count = tx.query_one("INSERT INTO counters (topic, count) VALUES (?, 1) ON CONFLICT (topic) DO UPDATE SET "
                                 "count = counters.count + 1 RETURNING count",
                                 {topic})
                        ->integer(0);
            instance.hub->publish(tx, topic, {"counted", json::object{{"count", count}, {"padding", padding}}});
        });
        return count;
    }

    static std::shared_ptr<live::Subscription> join(Instance& instance, const std::shared_ptr<FakeViewer>& viewer,
                                                    const std::string& topic)
    {
        auto subscription =
            instance.hub->join(viewer, topic,
                               [](storage::Connection& tx, const std::string& t) {
                                   auto row = tx.query_one("SELECT count FROM counters WHERE topic = ?", {t});
                                   return live::LiveMessage{"snapshot", json::object{{"count", row ? row->integer(0) : 0}}};
                               },
                               {});
        EXPECT_TRUE(eventually([&] { return !viewer->messages().empty() || viewer->closed(); })) << "the snapshot never came";
        return subscription;
    }

    // The viewer's messages as (seq, count); checks they follow on from the snapshot.
    static void expect_in_order(FakeViewer& viewer, std::int64_t last_count)
    {
        ASSERT_TRUE(eventually([&] {
            auto m = viewer.messages();
            return !m.empty() && m.back().at("data").at("count").as_int64() >= last_count;
        })) << "the last event never came";
        const auto messages = viewer.messages();
        const auto first_seq = messages.front().at("seq").as_int64();
        const auto first_count = messages.front().at("data").at("count").as_int64();
        ASSERT_EQ(messages.size(), static_cast<std::size_t>(last_count - first_count + 1));
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].at("seq").as_int64(), first_seq + static_cast<std::int64_t>(i));
            EXPECT_EQ(messages[i].at("data").at("count").as_int64(), first_count + static_cast<std::int64_t>(i));
        }
    }

    std::unique_ptr<test_support::ScratchDatabase> scratch;
};

TEST_F(PostgresFanoutTest, ViewersOnBothInstancesSeeEveryCommittedEventOnceInCommitOrder)
{
    Instance a(scratch->url()), b(scratch->url());
    increment(b, "mat:1");  // before anyone follows: in the snapshots only
    auto on_a = std::make_shared<FakeViewer>();
    auto on_b = std::make_shared<FakeViewer>();
    join(a, on_a, "mat:1");
    join(b, on_b, "mat:1");

    // Both instances publish at once, and one writer's transactions roll back:
    // the viewers must see exactly the committed counts, each once, in order.
    constexpr int kEach = 40;
    std::vector<std::thread> writers;
    for (auto* instance : {&a, &b})
        writers.emplace_back([&, instance] {
            for (int i = 0; i < kEach; ++i) increment(*instance, "mat:1");
        });
    writers.emplace_back([&] {
        for (int i = 0; i < 10; ++i) {
            EXPECT_THROW(b.db->transaction([&](storage::Connection& tx) {
                b.hub->publish(tx, "mat:1", {"counted", json::object{{"count", -1}}});
                throw std::runtime_error("rolled back");
            }),
                         std::runtime_error);
        }
    });
    for (auto& w : writers) w.join();

    expect_in_order(*on_a, 1 + 2 * kEach);
    expect_in_order(*on_b, 1 + 2 * kEach);
    EXPECT_EQ(on_a->messages().front().at("data").at("count").as_int64(), 1);
}

TEST_F(PostgresFanoutTest, AnEventTooLargeForANotificationArrivesWhole)
{
    Instance a(scratch->url()), b(scratch->url());
    auto viewer = std::make_shared<FakeViewer>();
    join(a, viewer, "fights:7");
    const std::string padding(20000, 'x');
    increment(b, "fights:7", padding);
    increment(b, "fights:7");  // a small one after it keeps its place
    expect_in_order(*viewer, 2);
    EXPECT_EQ(viewer->messages().at(1).at("data").at("padding").as_string(), padding);
}

TEST_F(PostgresFanoutTest, ALostListenerClosesViewersAndServesNewOnesAfterReconnecting)
{
    Instance a(scratch->url(), {.reconnect_delay = std::chrono::milliseconds(50)}), b(scratch->url());
    auto before = std::make_shared<FakeViewer>();
    join(a, before, "mat:2");

    // Ends every listening connection on the server, as a network cut would.
    b.db->transaction([](storage::Connection& c) {
        c.query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND query LIKE "
                "'LISTEN%'");
    });
    ASSERT_TRUE(eventually([&] { return before->closed(); })) << "the viewer was not told to start again";
    EXPECT_TRUE(before->told_to_rejoin()) << "closed as if the stream had ended normally";

    // Once reconnected, a new viewer gets its snapshot and what follows. A
    // join made before the listener is back is closed once it is.
    std::shared_ptr<FakeViewer> after;
    for (int attempt = 0; attempt < 20 && !after; ++attempt) {
        auto viewer = std::make_shared<FakeViewer>();
        join(a, viewer, "mat:2");
        increment(b, "mat:2");
        if (eventually([&] { return viewer->messages().size() == 2 && !viewer->closed(); }, std::chrono::seconds(2)))
            after = viewer;
    }
    ASSERT_TRUE(after) << "no viewer was served after the listener came back";
    const auto last = increment(b, "mat:2");
    expect_in_order(*after, last);
}

}  // namespace
