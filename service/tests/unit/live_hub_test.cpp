// The live hub with in-process viewers: snapshot then events, commit order,
// sequence numbers, rollbacks, slow viewers and closing.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "core/router.hpp"
#include "live/hub.hpp"
#include "live/in_process_fanout.hpp"
#include "live/module.hpp"
#include "storage/migrator.hpp"
#include "storage/sqlite_database.hpp"
#include "support/test_client.hpp"
#include "test_support.hpp"

using namespace veltra;
namespace json = boost::json;

namespace {

// A connection as the network layer keeps it: a bounded queue in front of a
// socket. While stalled nothing is written, as with a viewer who stops reading.
class FakeViewer final : public core::LiveConnection {
public:
    void send(std::string text) override { send(std::make_shared<const std::string>(std::move(text))); }
    void send(core::SharedText text) override
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        if (queue_.push(std::move(text)) == core::OutboundQueue::Push::overflow) {
            closed_ = true;
            queue_.clear();
            return;
        }
        if (!stalled_) flush();
    }
    void bound(core::SendBound bound) override
    {
        std::lock_guard lock(mutex_);
        queue_.bound(bound);
    }
    void close() override
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }

    void stall()
    {
        std::lock_guard lock(mutex_);
        stalled_ = true;
    }
    void resume()
    {
        std::lock_guard lock(mutex_);
        stalled_ = false;
        flush();
    }
    bool closed()
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    std::vector<core::SharedText> written()
    {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    void flush()
    {
        while (!queue_.empty()) written_.push_back(queue_.pop());
    }

    std::mutex mutex_;
    core::OutboundQueue queue_;
    std::vector<core::SharedText> written_;
    bool stalled_ = false;
    bool closed_ = false;
};

struct Seen {
    std::string event;
    std::int64_t seq;
    std::int64_t count;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) { return out << s.event << " #" << s.seq << " count " << s.count; }

std::vector<Seen> seen_by(FakeViewer& viewer)
{
    std::vector<Seen> out;
    for (const auto& text : viewer.written()) {
        auto v = json::parse(*text).as_object();
        out.push_back({std::string(v.at("event").as_string()), v.at("seq").as_int64(), v.at("data").at("count").as_int64()});
    }
    return out;
}

// Topics are counters in a table: each publish commits count + 1 and
// publishes the new count; the snapshot is the count in the table.
class LiveHubTest : public ::testing::Test {
protected:
    LiveHubTest()
    {
        db = test_support::open_test_database(dir.path() / "live.sqlite3", 4, scratch);
        storage::migrate(*db, {{"live", live::LiveModule().migrations()}});
        db->transaction(
            [](storage::Connection& c) { c.execute("CREATE TABLE counters (topic TEXT PRIMARY KEY, count INTEGER NOT NULL)"); });
        hub = std::make_unique<live::LiveHub>(*db, std::make_unique<live::InProcessFanout>());
    }

    static live::LiveMessage count_message(const char* event, std::int64_t count)
    {
        return {event, json::object{{"count", count}}};
    }

    static live::LiveMessage read_count(storage::Connection& tx, const std::string& topic)
    {
        auto row = tx.query_one("SELECT count FROM counters WHERE topic = ?", {topic});
        return count_message("snapshot", row ? row->integer(0) : 0);
    }

    void increment(const std::string& topic)
    {
        db->transaction([&](storage::Connection& tx) {
            const auto count = tx.query_one("INSERT INTO counters (topic, count) VALUES (?, 1)"
                                            " ON CONFLICT (topic) DO UPDATE SET count = counters.count + 1 RETURNING count",
                                            {topic})
                                   ->integer(0);
            hub->publish(tx, topic, count_message("counted", count));
        });
    }

    std::shared_ptr<live::Subscription> join(const std::shared_ptr<FakeViewer>& viewer, const std::string& topic,
                                             live::TopicPolicy policy = {})
    {
        return hub->join(viewer, topic, read_count, policy);
    }

    test_support::TempDir dir;
    std::unique_ptr<test_support::ScratchDatabase> scratch;  // on PostgreSQL; outlives db
    std::unique_ptr<storage::Database> db;
    std::unique_ptr<live::LiveHub> hub;
};

// No access rule in these tests reads a token.
class NobodySignedIn final : public core::Authenticator {
public:
    std::optional<core::AuthUser> authenticate(std::string_view) override { return std::nullopt; }
    bool has_academy_role(const core::AuthUser&, std::int64_t, const std::vector<std::string>&) override { return false; }
};

}  // namespace

TEST_F(LiveHubTest, AViewerGetsTheSnapshotThenTheLaterEventsOfItsTopicOnly)
{
    for (int i = 0; i < 3; ++i) increment("room:1");
    auto viewer = std::make_shared<FakeViewer>();
    join(viewer, "room:1");
    increment("room:1");
    increment("room:2");
    increment("room:1");
    EXPECT_EQ(seen_by(*viewer), (std::vector<Seen>{{"snapshot", 0, 3}, {"counted", 1, 4}, {"counted", 2, 5}}));
}

TEST_F(LiveHubTest, ConcurrentPublishersAndJoinersSeeEveryCommitOnceInOrder)
{
    // Viewers join while four threads publish. Whenever a viewer joined, its
    // snapshot and the events after it must add up: each event is the next
    // count and the next number, with nothing missing or repeated.
    constexpr int kPublishers = 4;
    constexpr int kEach = 40;
    const std::string topic = "room:busy";
    std::vector<std::shared_ptr<FakeViewer>> viewers{std::make_shared<FakeViewer>()};
    join(viewers.front(), topic);

    std::atomic<int> running{kPublishers};
    std::vector<std::thread> publishers;
    for (int p = 0; p < kPublishers; ++p) {
        publishers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) increment(topic);
            --running;
        });
    }
    while (running > 0) {
        viewers.push_back(std::make_shared<FakeViewer>());
        join(viewers.back(), topic);
        std::this_thread::yield();
    }
    for (auto& t : publishers) t.join();

    constexpr std::int64_t kTotal = kPublishers * kEach;
    EXPECT_EQ(seen_by(*viewers.front()).size(), static_cast<std::size_t>(kTotal + 1));
    for (std::size_t v = 0; v < viewers.size(); ++v) {
        const auto seen = seen_by(*viewers[v]);
        ASSERT_FALSE(seen.empty()) << "viewer " << v;
        EXPECT_EQ(seen.front().event, "snapshot") << "viewer " << v;
        for (std::size_t i = 1; i < seen.size(); ++i) {
            ASSERT_EQ(seen[i], (Seen{"counted", seen.front().seq + static_cast<std::int64_t>(i),
                                     seen.front().count + static_cast<std::int64_t>(i)}))
                << "viewer " << v << ", message " << i;
        }
        EXPECT_EQ(seen.back().count, kTotal) << "viewer " << v;
    }
}

TEST_F(LiveHubTest, ARolledBackTransactionPublishesNothingAndUsesNoNumber)
{
    auto viewer = std::make_shared<FakeViewer>();
    join(viewer, "room:1");
    EXPECT_THROW(db->transaction([&](storage::Connection& tx) {
        hub->publish(tx, "room:1", count_message("counted", 99));
        throw std::runtime_error("validation failed after publishing");
    }),
                 std::runtime_error);
    increment("room:1");
    EXPECT_EQ(seen_by(*viewer), (std::vector<Seen>{{"snapshot", 0, 0}, {"counted", 1, 1}}));
}

TEST_F(LiveHubTest, AnEventIsSerialisedOnceForAllItsViewers)
{
    auto first = std::make_shared<FakeViewer>();
    auto second = std::make_shared<FakeViewer>();
    join(first, "room:1");
    join(second, "room:1");
    increment("room:1");
    ASSERT_EQ(first->written().size(), 2u);
    ASSERT_EQ(second->written().size(), 2u);
    EXPECT_EQ(first->written()[1].get(), second->written()[1].get());
}

TEST_F(LiveHubTest, ASlowViewerIsTreatedByItsTopicsPolicy)
{
    struct Case {
        core::Overflow overflow;
        bool closed;
        std::vector<Seen> after_snapshot;  // once the viewer reads again
    };
    // Ten events reach a viewer who stopped reading, with room for three.
    const Case cases[] = {
        // Waiting counts are replaced by the newest one.
        {core::Overflow::keep_latest, false, {{"counted", 10, 10}}},
        // The fourth event finds the queue full: the viewer is let go.
        {core::Overflow::close_viewer, true, {}},
    };
    for (const auto& c : cases) {
        const std::string topic = c.overflow == core::Overflow::keep_latest ? "count:a" : "fight:a";
        auto slow = std::make_shared<FakeViewer>();
        auto fast = std::make_shared<FakeViewer>();
        join(slow, topic, {c.overflow, 3});
        join(fast, topic, {c.overflow, 3});
        slow->stall();
        for (int i = 0; i < 10; ++i) increment(topic);
        slow->resume();

        auto seen = seen_by(*slow);
        ASSERT_FALSE(seen.empty());
        seen.erase(seen.begin());
        EXPECT_EQ(seen, c.after_snapshot);
        EXPECT_EQ(slow->closed(), c.closed);
        EXPECT_EQ(seen_by(*fast).size(), 11u) << "a slow viewer held back another";
        EXPECT_FALSE(fast->closed());
    }
}

TEST_F(LiveHubTest, AServedRouteJoinsItsTopicOnOpenAndLeavesOnClose)
{
    NobodySignedIn nobody;
    core::Router router(nobody);
    hub->serve(router, live::LiveRoute{
                           .pattern = "/api/rooms/{roomId}/live",
                           .access = core::Access::open(),
                           .topic_of = [](const core::Request& r) { return "room:" + r.param("roomId"); },
                           .snapshot = read_count,
                           .policy = {core::Overflow::keep_latest, 8},
                           .on_message = {},
                       });
    increment("room:5");

    core::Request request;
    request.path = "/api/rooms/5/live";
    const auto& handler = router.resolve_live(request);
    auto leaving = std::make_shared<FakeViewer>();
    auto staying = std::make_shared<FakeViewer>();
    auto leaving_callbacks = handler(request, leaving);
    handler(request, staying);
    EXPECT_EQ(hub->viewers("room:5"), 2u);
    EXPECT_EQ(seen_by(*leaving), (std::vector<Seen>{{"snapshot", 0, 1}}));

    ASSERT_TRUE(leaving_callbacks.on_close);
    leaving_callbacks.on_close();
    leaving_callbacks.on_close();  // leaving twice does nothing more
    EXPECT_EQ(hub->viewers("room:5"), 1u);
    increment("room:5");
    EXPECT_EQ(seen_by(*leaving).size(), 1u);
    EXPECT_EQ(seen_by(*staying), (std::vector<Seen>{{"snapshot", 0, 1}, {"counted", 1, 2}}));
}

TEST_F(LiveHubTest, ASnapshotReaderThatFailsLeavesTheViewerOut)
{
    auto viewer = std::make_shared<FakeViewer>();
    EXPECT_THROW(hub->join(viewer, "room:1",
                           [](storage::Connection&, const std::string&) -> live::LiveMessage {
                               throw std::runtime_error("no such class");
                           },
                           {}),
                 std::runtime_error);
    increment("room:1");
    EXPECT_TRUE(viewer->written().empty());
    EXPECT_EQ(hub->viewers("room:1"), 0u);
}
