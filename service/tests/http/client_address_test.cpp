// Who the client is (X-Forwarded-For believed from trusted proxies only) and
// how many connections one client may hold.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <thread>

#include "../unit/test_support.hpp"
#include "app.hpp"
#include "http/client_address.hpp"
#include "http/connection_limits.hpp"
#include "http/state.hpp"
#include "support/running_server.hpp"

using namespace veltra;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

namespace {

const http::TrustedProxies kProxies({"10.0.0.11", "10.1.0.0/16", "fd00::/8"});

}  // namespace

TEST(ClientAddress, ForwardedForIsReadFromTrustedProxiesOnly)
{
    struct Case {
        const char* peer;
        const char* forwarded_for;
        const char* client;
    };
    const std::vector<Case> cases = {
        // An untrusted peer is the client, whatever it claims.
        {"203.0.113.5", "198.51.100.1", "203.0.113.5"},
        {"203.0.113.5", "", "203.0.113.5"},
        {"10.0.0.12", "198.51.100.1", "10.0.0.12"},  // next to a proxy, not one
        // A trusted proxy names the client.
        {"10.0.0.11", "198.51.100.1", "198.51.100.1"},
        {"10.1.2.3", " 198.51.100.1 ", "198.51.100.1"},
        // Several hops: the right-most address that is not a proxy of ours.
        {"10.0.0.11", "198.51.100.1, 10.1.9.9", "198.51.100.1"},
        {"10.0.0.11", "198.51.100.1,10.1.9.9,10.0.0.11", "198.51.100.1"},
        // Left-most entries are the client's own writing: never read.
        {"10.0.0.11", "1.2.3.4, 198.51.100.1", "198.51.100.1"},
        {"10.0.0.11", "10.0.0.11, 198.51.100.1", "198.51.100.1"},
        {"10.0.0.11", "garbage, 198.51.100.1", "198.51.100.1"},
        // Nothing beyond the proxies, or junk where an address should be: the
        // furthest trusted hop.
        {"10.0.0.11", "", "10.0.0.11"},
        {"10.0.0.11", "10.1.0.7", "10.1.0.7"},
        {"10.0.0.11", "198.51.100.1, not-an-address", "10.0.0.11"},
        {"10.0.0.11", "198.51.100.1, not-an-address, 10.1.0.7", "10.1.0.7"},
        // Forms: IPv6, ports, brackets, IPv4 mapped in IPv6.
        {"fd00::1", "2001:db8::7", "2001:db8::7"},
        {"fd00::1", "[2001:db8::7]:4711", "2001:db8::7"},
        {"10.0.0.11", "198.51.100.1:5555", "198.51.100.1"},
        {"::ffff:10.0.0.11", "198.51.100.1", "198.51.100.1"},
        {"::ffff:203.0.113.5", "198.51.100.1", "203.0.113.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(http::client_address(c.peer, c.forwarded_for, kProxies), c.client) << c.peer << " / " << c.forwarded_for;
    // No trusted proxy at all: the header is never read.
    EXPECT_EQ(http::client_address("10.0.0.11", "198.51.100.1", http::TrustedProxies{}), "10.0.0.11");
}

TEST(ClientAddress, TrustedProxiesRefuseEntriesThatAreNoAddress)
{
    for (const char* bad : {"proxy.internal", "10.0.0.0/33", "10.0.0.300", "[::1]"})
        EXPECT_THROW(http::TrustedProxies({bad}), std::invalid_argument) << bad;
    EXPECT_NO_THROW(http::TrustedProxies({"", " 10.0.0.1 ", "::1", "192.168.0.0/24"}));
}

TEST(ClientAddress, RequestConversionJoinsEveryForwardedForLine)
{
    http::HttpRequest req{bhttp::verb::get, "/api/health", 11};
    req.insert("X-Forwarded-For", "1.2.3.4, 198.51.100.1");
    req.insert("X-Forwarded-For", "198.51.100.2");
    EXPECT_EQ(http::forwarded_for(req), "1.2.3.4, 198.51.100.1,198.51.100.2");
    EXPECT_EQ(http::to_core_request(req, "10.0.0.11", kProxies)->client_address, "198.51.100.2");
    EXPECT_EQ(http::to_core_request(req, "203.0.113.5", kProxies)->client_address, "203.0.113.5");
    EXPECT_EQ(http::to_core_request(req)->client_address, "");
}

TEST(ConnectionLimits, CapsEachAddressAndTheWholeServer)
{
    http::ConnectionLimits limits(5, 2, http::TrustedProxies({"10.0.0.11"}));
    using http::Admission;
    EXPECT_EQ(limits.admit("203.0.113.5"), Admission::admitted);
    EXPECT_EQ(limits.admit("203.0.113.5"), Admission::admitted);
    EXPECT_EQ(limits.admit("203.0.113.5"), Admission::address_full);
    EXPECT_EQ(limits.admit("203.0.113.6"), Admission::admitted);
    // A trusted proxy carries many clients: capped by the whole only.
    EXPECT_EQ(limits.admit("10.0.0.11"), Admission::admitted);
    EXPECT_EQ(limits.admit("10.0.0.11"), Admission::admitted);
    EXPECT_EQ(limits.total(), 5u);
    EXPECT_EQ(limits.admit("10.0.0.11"), Admission::server_full);
    EXPECT_EQ(limits.admit("203.0.113.7"), Admission::server_full);
    EXPECT_EQ(limits.from("203.0.113.7"), 0u);  // refusals are not counted

    // A slot that ends is free again, for its address and for the whole.
    limits.release("203.0.113.5");
    EXPECT_EQ(limits.from("203.0.113.5"), 1u);
    EXPECT_EQ(limits.admit("203.0.113.5"), Admission::admitted);
    limits.release("10.0.0.11");
    EXPECT_EQ(limits.admit("203.0.113.7"), Admission::admitted);
    EXPECT_EQ(limits.total(), 5u);
}

TEST(ConnectionLimits, AnIpv6NetworkOfSixtyFourBitsCountsAsOneAddress)
{
    EXPECT_EQ(http::address_group("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
    EXPECT_EQ(http::address_group("::ffff:198.51.100.1"), "198.51.100.1");
    EXPECT_EQ(http::address_group("not an address"), "not an address");

    http::ConnectionLimits limits(100, 2, http::TrustedProxies({"2001:db8:9:9::5"}));
    using http::Admission;
    EXPECT_EQ(limits.admit("2001:db8:1:2::1"), Admission::admitted);
    EXPECT_EQ(limits.admit("2001:db8:1:2:ffff::7"), Admission::admitted);
    EXPECT_EQ(limits.admit("2001:db8:1:2::3"), Admission::address_full);  // a fresh address, the same /64
    EXPECT_EQ(limits.admit("2001:db8:1:3::1"), Admission::admitted);      // the next /64

    // A trusted proxy in a /64 with other peers: its connections neither
    // count for them nor, ending, free their slots.
    EXPECT_EQ(limits.admit("2001:db8:9:9::6"), Admission::admitted);
    EXPECT_EQ(limits.admit("2001:db8:9:9::6"), Admission::admitted);
    EXPECT_EQ(limits.admit("2001:db8:9:9::5"), Admission::admitted);
    limits.release("2001:db8:9:9::5");
    EXPECT_EQ(limits.admit("2001:db8:9:9::7"), Admission::address_full);
}

TEST(ConnectionLimits, RepeatedWarningsAreWrittenOncePerInterval)
{
    http::ThrottledWarning warning(std::chrono::seconds(10));
    const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    EXPECT_EQ(warning.next_line("accept failed", t0), "accept failed");
    for (int i = 1; i <= 200; ++i) EXPECT_EQ(warning.next_line("accept failed", t0 + std::chrono::milliseconds(i * 40)), "") << i;
    EXPECT_EQ(warning.next_line("accept failed", t0 + std::chrono::seconds(10)),
              "accept failed (200 more like it since the last)");
}

namespace {

// A real server whose one extra route answers the client address it saw.
class ClientAddressHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto settings = core::Settings::load(
            {"--listen", "127.0.0.1:0", "--access-log", "false", "--trusted-proxies", "127.0.0.1, 10.9.0.0/16"},
            {{"HOME", dir.path().string()}});
        settings.data_dir = dir.path() / "data";
        app = std::make_unique<App>(settings, clock);
        app->router().add(core::Method::get, "/api/test-client-address", core::Access::open(),
                          [](core::Request& r) { return core::Response::raw(r.client_address, "text/plain"); });
        server = std::make_unique<test_support::RunningServer>(*app);
        port = server->port();
    }

    // Stops the server while everything its handlers touch still exists.
    void TearDown() override { server.reset(); }

    std::string client_address_seen(const char* from, const std::vector<std::string>& forwarded_for)
    {
        net::io_context ioc;
        tcp::socket socket(ioc);
        socket.open(tcp::v4());
        socket.bind(tcp::endpoint(net::ip::make_address(from), 0));
        socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        beast::tcp_stream stream(std::move(socket));
        bhttp::request<bhttp::string_body> req{bhttp::verb::get, "/api/test-client-address", 11};
        req.set(bhttp::field::host, "127.0.0.1");
        for (const auto& line : forwarded_for) req.insert("X-Forwarded-For", line);
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        EXPECT_EQ(res.result_int(), 200);
        return res.body();
    }

    test_support::TempDir dir;
    core::SystemClock clock;
    std::unique_ptr<App> app;
    std::unique_ptr<test_support::RunningServer> server;
    std::uint16_t port = 0;
};

}  // namespace

TEST_F(ClientAddressHttpTest, HandlersSeeTheForwardedClientOnlyBehindATrustedProxy)
{
    // 127.0.0.1 is a trusted proxy here; Linux routes all of 127/8 to the
    // loopback, so 127.0.0.2 is a second, untrusted peer.
    EXPECT_EQ(client_address_seen("127.0.0.1", {}), "127.0.0.1");
    EXPECT_EQ(client_address_seen("127.0.0.1", {"198.51.100.1"}), "198.51.100.1");
    EXPECT_EQ(client_address_seen("127.0.0.1", {"6.6.6.6, 198.51.100.1, 10.9.1.1"}), "198.51.100.1");
    EXPECT_EQ(client_address_seen("127.0.0.1", {"6.6.6.6", "198.51.100.3"}), "198.51.100.3");
    EXPECT_EQ(client_address_seen("127.0.0.2", {"198.51.100.1"}), "127.0.0.2");
}
