// Upload addresses over real HTTP: their own body limit, separate from the
// JSON limit, and cross-origin PUTs from the configured origins.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <thread>

#include "../unit/test_support.hpp"
#include "app.hpp"
#include "support/running_server.hpp"

using namespace veltra;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

namespace {

// This is the only origin listed in --cors-origins. send() puts it in every request unless a
// decorator replaces it.
constexpr const char* kOrigin = "http://app.test";

class UploadHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The upload limit is 4 << 20 = 4,194,304 bytes. The JSON limit is left at its default,
        // which the cases at 486 show is below 2 << 20.
        auto settings = core::Settings::load({"--listen", "127.0.0.1:0", "--access-log", "false", "--max-upload-bytes",
                                              std::to_string(4 << 20), "--cors-origins", kOrigin},
                                             {{"HOME", dir.path().string()}});
        settings.data_dir = dir.path() / "data";
        app = std::make_unique<App>(settings, clock);
        // Stand-ins whose shapes no module declares: what is under test is the
        // network layer's limit by target, not the object store.
        auto echo_size = [](core::Request& r) {
            // Answers the received body's length as plain text and sets its own Cache-Control,
            // which 514–515 check replaces the default.
            return core::Response::raw(std::to_string(r.raw_body.size()), "text/plain").header("Cache-Control", "max-age=60");
        };
        // raw_body passes the bytes to the handler unparsed. Both routes share one handler, so
        // only the target decides which body limit applies.
        app->router().add(core::Method::put, "/objects/upload/{a}/{b}", core::Access::open(), echo_size,
                          core::RouteOptions{.raw_body = true});
        app->router().add(core::Method::post, "/api/test-echo-size", core::Access::open(), echo_size,
                          core::RouteOptions{.raw_body = true});
        server = std::make_unique<test_support::RunningServer>(*app);
        port = server->port();
    }

    // Stops the server while everything its handlers touch still exists.
    void TearDown() override { server.reset(); }

    // Opens a fresh connection per call and sends a body of body_bytes 'x' characters. Host,
    // Origin and content type are set first, then decorate may override them.
    bhttp::response<bhttp::string_body> send(bhttp::verb method, const std::string& target, std::size_t body_bytes,
                                             std::function<void(bhttp::request<bhttp::string_body>&)> decorate = {})
    {
        net::io_context ioc;
        beast::tcp_stream stream(ioc);
        stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        bhttp::request<bhttp::string_body> req{method, target, 11};
        req.set(bhttp::field::host, "127.0.0.1");
        req.set(bhttp::field::origin, kOrigin);
        req.set(bhttp::field::content_type, "image/jpeg");
        req.body() = std::string(body_bytes, 'x');
        if (decorate) decorate(req);
        // prepare_payload runs after decorate, so Content-Length matches whatever body the request
        // ends with.
        req.prepare_payload();
        beast::error_code ec;
        bhttp::write(stream, req, ec);  // a refused body may be cut off: the answer still comes
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res, ec);
        // Only the read must succeed: the server has to answer even when it stopped reading the
        // body.
        EXPECT_FALSE(ec) << ec.message();
        return res;
    }

    test_support::TempDir dir;
    core::SystemClock clock;
    std::unique_ptr<App> app;
    std::unique_ptr<test_support::RunningServer> server;
    std::uint16_t port = 0;
};

}  // namespace

TEST_F(UploadHttpTest, UploadTargetsHaveTheirOwnBodyLimit)
{
    struct Case {
        bhttp::verb method;
        const char* target;
        std::size_t bytes;
        unsigned status;
    };
    // 3 << 20 = 3,145,728 bytes passes on the upload target. (4 << 20) + 1 = 4,194,305 is one byte
    // over and gets 413. 2 << 20 = 2,097,152 bytes on an /api target is refused, while 1000 bytes
    // passes.
    const std::vector<Case> cases = {
        {bhttp::verb::put, "/objects/upload/a/b", 3 << 20, 200},  // over the JSON limit, under the upload one
        {bhttp::verb::put, "/objects/upload/a/b", (4 << 20) + 1, 413},
        {bhttp::verb::post, "/api/test-echo-size", 2 << 20, 413},  // other targets keep the JSON limit
        {bhttp::verb::post, "/api/test-echo-size", 1000, 200},
    };
    for (const auto& c : cases) {
        auto res = send(c.method, c.target, c.bytes);
        EXPECT_EQ(res.result_int(), c.status) << c.target << " " << c.bytes;
        // An echoed count equal to the bytes sent shows the whole body reached the handler.
        if (c.status == 200) EXPECT_EQ(res.body(), std::to_string(c.bytes));
    }
}

TEST_F(UploadHttpTest, UploadsWorkCrossOriginFromConfiguredOrigins)
{
    // A CORS preflight: OPTIONS with the method and header the later PUT will use, and a zero-byte
    // body.
    auto preflight = send(bhttp::verb::options, "/objects/upload/a/b", 0, [](auto& req) {
        req.set(bhttp::field::access_control_request_method, "PUT");
        req.set(bhttp::field::access_control_request_headers, "content-type");
    });
    EXPECT_EQ(preflight.result_int(), 204u);
    EXPECT_EQ(preflight[bhttp::field::access_control_allow_origin], kOrigin);
    // Allow-Methods may list several methods, so only the presence of PUT is checked.
    EXPECT_NE(std::string(preflight[bhttp::field::access_control_allow_methods]).find("PUT"), std::string::npos);
    // The request asked for "content-type" in lower case; the answer is expected to spell it
    // "Content-Type".
    EXPECT_NE(std::string(preflight[bhttp::field::access_control_allow_headers]).find("Content-Type"), std::string::npos);

    // The upload route is open, so no token is needed; the allow-origin header must still be
    // echoed on the real request.
    auto put = send(bhttp::verb::put, "/objects/upload/a/b", 10);  // no Authorization header
    EXPECT_EQ(put.result_int(), 200u);
    EXPECT_EQ(put[bhttp::field::access_control_allow_origin], kOrigin);
    // The handler's cache rule replaces the default no-store instead of joining it.
    EXPECT_EQ(put.count(bhttp::field::cache_control), 1u);
    EXPECT_EQ(put[bhttp::field::cache_control], "max-age=60");
    // The default security header stays even though the handler's Cache-Control replaced the
    // default one.
    EXPECT_EQ(put["X-Content-Type-Options"], "nosniff");

    auto stranger = send(bhttp::verb::put, "/objects/upload/a/b", 10,
                         [](auto& req) { req.set(bhttp::field::origin, "http://elsewhere.test"); });
    // An origin missing from --cors-origins gets no allow-origin header, while the PUT itself is
    // still served.
    EXPECT_EQ(stranger.count(bhttp::field::access_control_allow_origin), 0u);
}
