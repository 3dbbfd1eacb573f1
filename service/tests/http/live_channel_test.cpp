// The network layer in process: WebSocket upgrades on /api/ paths with the
// same authentication as HTTP calls, and a graceful stop.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include <atomic>
#include <thread>

#include "app.hpp"
#include "support/running_server.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

// Fixture with an in-process app on demo data and two extra live channels, served on a real
// loopback socket. SetUp also signs in once and keeps a bearer token. Each test opens its own
// synchronous sockets on the shared io_context.
class LiveChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 makes the system pick a free loopback port; the real one is read back from the
        // running server at 55.
        t = std::make_unique<test_support::TestApp>(test_support::Data::demo, [](core::Settings& s) {
            s.listen_host = "127.0.0.1";
            s.listen_port = 0;
            s.access_log = false;
        });
        app = &t->app();
        // A channel that echoes each message with the room it was opened for.
        app->router().add_live("/api/rooms/{room}/ws", core::Access::signed_in(),
                               [](const core::Request& r, std::shared_ptr<core::LiveConnection> conn) {
                                   core::LiveCallbacks cb;
                                   // The prefix is built once per connection at upgrade time from
                                   // the path parameter and the signed-in user's id. For example,
                                   // user 3 in room "a" sending "hi" gets back "a:3:hi".
                                   const std::string prefix = r.param("room") + ":" + std::to_string(r.signed_in().id) + ":";
                                   // The callback holds its own copy of the connection's shared
                                   // pointer, so it can send on every later message.
                                   cb.on_message = [conn, prefix](std::string_view text) {
                                       conn->send(prefix + std::string(text));
                                   };
                                   return cb;
                               });
        app->router().add_live("/api/faulty/ws", core::Access::signed_in(),
                               [this](const core::Request&, std::shared_ptr<core::LiveConnection>) {
                                   core::LiveCallbacks cb;
                                   // The throw stands in for a handler bug. The test expects it to
                                   // end only this channel, and the on_close callback records that
                                   // it did.
                                   cb.on_message = [](std::string_view) { throw std::runtime_error("feature bug"); };
                                   // on_close runs on a server thread, hence the atomic flag.
                                   // Capturing this relies on TearDown stopping the server before
                                   // the fixture is destroyed.
                                   cb.on_close = [this] { faulty_closed = true; };
                                   return cb;
                               });
        server = std::make_unique<test_support::RunningServer>(*app);
        port = server->port();

        core::Request login;
        login.method = core::Method::post;
        login.path = "/api/auth/login";
        login.raw_body = R"({"login":"student1@demo.veltra.test","password":"veltra-demo"})";
        // The login goes through the router directly, with no socket, and yields the token later
        // sent in the upgrade requests. If it is not 200, the ASSERT aborts SetUp.
        auto res = app->router().dispatch(login);
        ASSERT_EQ(res.status, 200);
        token = std::string(res.body.at("data").at("access_token").as_string());
    }

    // Stops the server while everything its handlers touch still exists.
    void TearDown() override { server.reset(); }

    // Performs the handshake; returns the HTTP status of the answer (101 when upgraded).
    int handshake(websocket::stream<tcp::socket>& ws, const std::string& path,
                  std::function<void(websocket::request_type&)> decorate, websocket::response_type& res)
    {
        ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        // The decorator is applied to the upgrade request, so each test adds its own sub-protocol,
        // Authorization or Origin header.
        ws.set_option(websocket::stream_base::decorator(decorate));
        beast::error_code ec;
        // The handshake error is kept in ec instead of thrown, so a refused upgrade still returns
        // its HTTP status (401, 403, 404) through res. A failed connect at 73 still throws,
        // because it takes no error code.
        ws.handshake(res, "127.0.0.1", path, ec);
        return static_cast<int>(res.result_int());
    }

    std::unique_ptr<test_support::TestApp> t;
    App* app = nullptr;
    std::unique_ptr<test_support::RunningServer> server;
    std::uint16_t port = 0;
    std::string token;
    // Written by on_close on a server thread and polled by the test thread.
    std::atomic<bool> faulty_closed{false};
    // Never run: it only backs the blocking sockets the tests use.
    net::io_context ioc;
};

}  // namespace

TEST_F(LiveChannelTest, TokenAsSubProtocolIsAcceptedAndEchoedBack)
{
    websocket::stream<tcp::socket> ws(ioc);
    websocket::response_type res;
    // The token travels as a WebSocket sub-protocol named "Bearer-" plus the token, since this
    // path sends no Authorization header.
    const std::string protocol = "Bearer-" + token;
    ASSERT_EQ(handshake(
                  ws, "/api/rooms/mat-1/ws",
                  [&](websocket::request_type& req) {
                      req.set(beast::http::field::sec_websocket_protocol, protocol);
                      // Origin has a custom scheme that the server must accept; the foreign origin
                      // in the next test is refused with 403.
                      req.set(beast::http::field::origin, "veltra://localhost");
                  },
                  res),
              101);
    // The upgrade answer must name the same sub-protocol the client offered.
    EXPECT_EQ(res[beast::http::field::sec_websocket_protocol], protocol);

    // All three messages are written before any is read, so the replies must come back in sending
    // order. The 3 in the prefix is the demo user's id.
    for (const char* text : {"one", "two", "three"}) ws.write(net::buffer(std::string(text)));
    for (const char* text : {"one", "two", "three"}) {
        beast::flat_buffer buffer;
        ws.read(buffer);
        EXPECT_EQ(beast::buffers_to_string(buffer.data()), std::string("mat-1:3:") + text);
    }
    ws.close(websocket::close_code::normal);
}

TEST_F(LiveChannelTest, AuthorizationHeaderWorksToo)
{
    websocket::stream<tcp::socket> ws(ioc);
    websocket::response_type res;
    ASSERT_EQ(handshake(
                  ws, "/api/rooms/a/ws",
                  [&](websocket::request_type& req) { req.set(beast::http::field::authorization, "Bearer " + token); }, res),
              101);
    ws.write(net::buffer(std::string("hi")));
    beast::flat_buffer buffer;
    ws.read(buffer);
    EXPECT_EQ(beast::buffers_to_string(buffer.data()), "a:3:hi");
}

TEST_F(LiveChannelTest, UpgradesAreRefusedLikeHttpCalls)
{
    struct Case {
        const char* name;
        std::string path;
        std::string protocol;
        std::string origin;
        int status;
    };
    // Refusals follow the HTTP rules. A missing or unknown token gives 401, and a valid token from
    // a foreign origin gives 403. An unknown path gives 404 even with a valid token.
    const Case cases[] = {
        {"no token", "/api/rooms/a/ws", "", "", 401},
        {"unknown token", "/api/rooms/a/ws", "Bearer-nope", "", 401},
        {"foreign origin", "/api/rooms/a/ws", "Bearer-" + token, "https://evil.example", 403},
        {"unknown channel", "/api/nowhere/ws", "Bearer-" + token, "", 404},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh stream, because a refused handshake leaves the socket unusable.
        websocket::stream<tcp::socket> ws(ioc);
        websocket::response_type res;
        EXPECT_EQ(handshake(
                      ws, c.path,
                      [&](websocket::request_type& req) {
                          // Empty fields send no header at all, rather than an empty one.
                          if (!c.protocol.empty()) req.set(beast::http::field::sec_websocket_protocol, c.protocol);
                          if (!c.origin.empty()) req.set(beast::http::field::origin, c.origin);
                      },
                      res),
                  c.status)
            << c.name;
    }
}

TEST_F(LiveChannelTest, PlainHttpIsServedBesideLiveChannels)
{
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    // The 11 means HTTP/1.1. The request goes to the same port as the upgrades, so HTTP and
    // WebSocket share one listener.
    beast::http::request<beast::http::string_body> req{beast::http::verb::get, "/api/config?lang=en", 11};
    req.set(beast::http::field::host, "127.0.0.1");
    beast::http::write(socket, req);
    beast::flat_buffer buffer;
    beast::http::response<beast::http::string_body> res;
    beast::http::read(socket, buffer, res);
    EXPECT_EQ(res.result_int(), 200u);
    EXPECT_TRUE(boost::json::parse(res.body()).at("data").at("maintenance").is_bool());
}

TEST_F(LiveChannelTest, AFailingHandlerClosesItsChannelOnly)
{
    websocket::stream<tcp::socket> ws(ioc);
    websocket::response_type res;
    ASSERT_EQ(handshake(
                  ws, "/api/faulty/ws",
                  [&](websocket::request_type& req) { req.set(beast::http::field::sec_websocket_protocol, "Bearer-" + token); },
                  res),
              101);
    ws.write(net::buffer(std::string("boom")));
    beast::flat_buffer buffer;
    beast::error_code ec;
    // After the handler throws, the server closes this channel; reading with ec turns the close
    // into an error code instead of an exception.
    ws.read(buffer, ec);
    EXPECT_EQ(ec, websocket::error::closed);
    // on_close is reported from a server thread, so the test polls for up to 100 × 10 ms = 1 s.
    for (int i = 0; i < 100 && !faulty_closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(faulty_closed);

    websocket::stream<tcp::socket> other(ioc);
    // A second channel with the same token still upgrades and echoes, which shows the failure
    // stayed within the first connection.
    ASSERT_EQ(handshake(
                  other, "/api/rooms/b/ws",
                  [&](websocket::request_type& req) { req.set(beast::http::field::sec_websocket_protocol, "Bearer-" + token); },
                  res),
              101);
    other.write(net::buffer(std::string("still here")));
    beast::flat_buffer reply;
    other.read(reply);
    EXPECT_EQ(beast::buffers_to_string(reply.data()), "b:3:still here");
}
