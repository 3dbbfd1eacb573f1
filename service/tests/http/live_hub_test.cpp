// The live hub behind real WebSocket connections: a served route sends the
// snapshot then the events, a viewer who stops reading is treated by his
// topic's policy, and closing leaves the topic.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include <thread>

#include "../unit/test_support.hpp"
#include "app.hpp"
#include "core/module.hpp"
#include "live/hub.hpp"
#include "live/module.hpp"
#include "support/running_server.hpp"

using namespace veltra;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace json = boost::json;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kBound = 16;

// Two families of counter topics, one per policy. Each event carries padding
// so that a viewer who stops reading soon fills the socket buffers.
class LiveHubOverWebSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto settings =
            core::Settings::load({"--listen", "127.0.0.1:0", "--access-log", "false"}, {{"HOME", dir.path().string()}});
        settings.data_dir = dir.path() / "data";
        app = std::make_unique<App>(settings, clock);
        app->database().transaction([](storage::Connection& c) {
            c.execute("CREATE TABLE test_counters (topic TEXT PRIMARY KEY, count INTEGER NOT NULL)");
        });

        core::ModuleContext ctx{app->database(), clock, app->settings(), app->router(), services};
        live::LiveModule().start(ctx);
        hub = &services.get<live::LiveHub>();
        for (auto [family, overflow] :
             {std::pair{"latest", core::Overflow::keep_latest}, std::pair{"ordered", core::Overflow::close_viewer}}) {
            const std::string prefix = family;
            hub->serve(app->router(), live::LiveRoute{
                                          .pattern = "/api/test-" + prefix + "/{id}/ws",
                                          .access = core::Access::open(),
                                          .topic_of = [prefix](const core::Request& r) { return prefix + ":" + r.param("id"); },
                                          .snapshot = read_count,
                                          .policy = {overflow, kBound},
                                          .on_message = {},
                                      });
        }

        server = std::make_unique<test_support::RunningServer>(*app);
        port = server->port();
    }

    // Stops the server while everything its handlers touch still exists.
    void TearDown() override { server.reset(); }

    static live::LiveMessage read_count(storage::Connection& tx, const std::string& topic)
    {
        auto row = tx.query_one("SELECT count FROM test_counters WHERE topic = ?", {topic});
        return {"snapshot", json::object{{"count", row ? row->integer(0) : 0}}};
    }

    // Commits `times` increments in one transaction, publishing each new count.
    void increment(const std::string& topic, int times, std::size_t padding = 0)
    {
        app->database().transaction([&](storage::Connection& tx) {
            for (int i = 0; i < times; ++i) {
                const auto count =
                    tx.query_one("INSERT INTO test_counters (topic, count) VALUES (?, 1)"
                                 " ON CONFLICT (topic) DO UPDATE SET count = test_counters.count + 1 RETURNING count",
                                 {topic})
                        ->integer(0);
                hub->publish(tx, topic, {"counted", json::object{{"count", count}, {"padding", std::string(padding, 'x')}}});
            }
        });
    }

    // Connects with a small receive buffer, so that unread messages back up
    // on the service's side soon.
    void open(websocket::stream<tcp::socket>& ws, const std::string& path)
    {
        ws.next_layer().open(tcp::v4());
        ws.next_layer().set_option(net::socket_base::receive_buffer_size(4096));
        ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        ws.handshake("127.0.0.1", path);
    }

    static json::object read_message(websocket::stream<tcp::socket>& ws)
    {
        beast::flat_buffer buffer;
        ws.read(buffer);
        return json::parse(beast::buffers_to_string(buffer.data())).as_object();
    }

    // Closing is reported to the hub from the network threads: wait for it.
    bool viewers_drop_to_zero(const std::string& topic)
    {
        for (int i = 0; i < 200 && hub->viewers(topic) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return hub->viewers(topic) == 0;
    }

    test_support::TempDir dir;
    core::SystemClock clock;
    std::unique_ptr<App> app;
    core::ServiceRegistry services;
    live::LiveHub* hub = nullptr;
    std::unique_ptr<test_support::RunningServer> server;
    std::uint16_t port = 0;
    net::io_context ioc;
};

}  // namespace

TEST_F(LiveHubOverWebSocketTest, AViewerGetsTheSnapshotThenEventsAndLeavesWhenClosing)
{
    increment("ordered:a", 2);
    websocket::stream<tcp::socket> ws(ioc);
    open(ws, "/api/test-ordered/a/ws");
    EXPECT_EQ(read_message(ws), (json::object{{"event", "snapshot"}, {"seq", 0}, {"data", {{"count", 2}}}}));
    EXPECT_EQ(hub->viewers("ordered:a"), 1u);

    increment("ordered:a", 1);
    EXPECT_EQ(read_message(ws), (json::object{{"event", "counted"}, {"seq", 1}, {"data", {{"count", 3}, {"padding", ""}}}}));

    ws.close(websocket::close_code::normal);
    EXPECT_TRUE(viewers_drop_to_zero("ordered:a"));
}

TEST_F(LiveHubOverWebSocketTest, AViewerWhoStopsReadingGetsOnlyTheLatestCount)
{
    websocket::stream<tcp::socket> ws(ioc);
    open(ws, "/api/test-latest/a/ws");
    ASSERT_EQ(read_message(ws).at("seq"), 0);

    constexpr int kEvents = 400;
    increment("latest:a", kEvents, 32 * 1024);

    // The viewer reads again: counts were skipped, the last one arrives, and
    // the connection stays open.
    std::vector<std::int64_t> seqs;
    while (seqs.empty() || seqs.back() != kEvents) {
        auto message = read_message(ws);
        ASSERT_EQ(message.at("data").at("count"), message.at("seq"));
        if (!seqs.empty()) {
            ASSERT_GT(message.at("seq").as_int64(), seqs.back());
        }
        seqs.push_back(message.at("seq").as_int64());
    }
    EXPECT_LT(seqs.size(), static_cast<std::size_t>(kEvents)) << "nothing was dropped for a viewer who did not read";
    increment("latest:a", 1);
    EXPECT_EQ(read_message(ws).at("seq"), kEvents + 1);
}

TEST_F(LiveHubOverWebSocketTest, AViewerWhoStopsReadingOrderedEventsIsClosedAndMayRejoin)
{
    websocket::stream<tcp::socket> ws(ioc);
    open(ws, "/api/test-ordered/b/ws");
    ASSERT_EQ(read_message(ws).at("seq"), 0);

    constexpr int kEvents = 400;
    increment("ordered:b", kEvents, 32 * 1024);

    // What arrives is an unbroken run from the first event, then the close,
    // which asks the viewer to come back later.
    std::int64_t last = 0;
    beast::error_code ec;
    for (;;) {
        beast::flat_buffer buffer;
        ws.read(buffer, ec);
        if (ec) break;
        const auto message = json::parse(beast::buffers_to_string(buffer.data())).as_object();
        ASSERT_EQ(message.at("seq"), last + 1);
        last = message.at("seq").as_int64();
    }
    EXPECT_EQ(ec, websocket::error::closed);
    EXPECT_EQ(ws.reason().code, websocket::close_code::try_again_later);
    EXPECT_LT(last, kEvents);
    EXPECT_TRUE(viewers_drop_to_zero("ordered:b"));

    // Rejoining starts from a snapshot holding every event.
    websocket::stream<tcp::socket> again(ioc);
    open(again, "/api/test-ordered/b/ws");
    EXPECT_EQ(read_message(again).at("data").at("count"), kEvents);
}
