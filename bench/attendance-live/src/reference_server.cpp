/*
 * A single-threaded loopback server that keeps one counter and pushes it to WebSocket viewers. The
 * accept loop creates a Session per connection. A Session either hands its socket to a Viewer on a
 * WebSocket upgrade, or treats a POST as a check-in: it bumps and stamps the State count, then
 * queues one shared serialized message on every registered viewer. Each Viewer sends its queue one
 * write at a time and leaves the State set on any read or write error. All objects share State by
 * reference without locks, since only the thread in ioc.run() touches it.
 */
#include "reference_server.hpp"

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/json.hpp>
#include <deque>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "iso_time.hpp"

namespace bench {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class Viewer;

// The set holds strong references, keeping each connected viewer alive until drop() erases it.
struct State {
    long count = 0;
    std::int64_t last_ms = 0;
    std::set<std::shared_ptr<Viewer>> viewers;

    // lastScanAt is an empty string until the first check-in, and seq equals count. The text is
    // shared, so one serialization serves every viewer and stays alive until each of their writes
    // completes.
    std::shared_ptr<const std::string> message() const
    {
        boost::json::object data{{"usageCount", count}, {"lastScanAt", count ? format_iso_ms(last_ms) : ""}};
        boost::json::object m{{"event", "qr_scan_count_updated"}, {"seq", count}, {"data", std::move(data)}};
        return std::make_shared<const std::string>(boost::json::serialize(m));
    }
};

// One viewer: messages go out one write at a time, in order, from a queue
// (at 50 a second nothing piles up on loopback).
class Viewer : public std::enable_shared_from_this<Viewer> {
public:
    Viewer(tcp::socket socket, State& state) : ws_(std::move(socket)), state_(state) {}

    // Echoes back whatever subprotocol the client asked for. The viewer joins the broadcast set
    // only after the handshake succeeds, and its first message is the current snapshot.
    void accept(http::request<http::string_body> req)
    {
        const std::string protocol(req[http::field::sec_websocket_protocol]);
        ws_.set_option(websocket::stream_base::decorator([protocol](websocket::response_type& res) {
            if (!protocol.empty()) res.set(http::field::sec_websocket_protocol, protocol);
        }));
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            self->state_.viewers.insert(self);
            self->send(self->state_.message());
            self->read();
        });
    }

    // Starts a write only when the queue was empty; otherwise the completion of the write in
    // progress picks up the next one, keeping a single outstanding async_write.
    void send(std::shared_ptr<const std::string> text)
    {
        queue_.push_back(std::move(text));
        if (queue_.size() == 1) write_next();
    }

private:
    void write_next()
    {
        ws_.text(true);
        // The buffer points into the queue's front string, which is popped only after this write
        // completes.
        ws_.async_write(asio::buffer(*queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->drop();
            self->queue_.pop_front();
            if (!self->queue_.empty()) self->write_next();
        });
    }
    // Incoming messages are discarded; the loop exists to detect the peer closing.
    void read()
    {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->drop();
            self->buffer_.clear();
            self->read();
        });
    }
    // Erasing from std::set is harmless if the viewer is already gone, so errors on both read and
    // write do no damage.
    void drop() { state_.viewers.erase(shared_from_this()); }

    websocket::stream<tcp::socket> ws_;
    State& state_;
    beast::flat_buffer buffer_;
    std::deque<std::shared_ptr<const std::string>> queue_;
};

// One HTTP connection: a WebSocket upgrade becomes a viewer, any other
// request is a check-in.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, State& state) : stream_(std::move(socket)), state_(state) {}
    void read()
    {
        // The request is reset before each read, because the parser reads into the reused message.
        req_ = {};
        http::async_read(stream_, buffer_, req_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return;
            self->handle();
        });
    }

private:
    void handle()
    {
        if (websocket::is_upgrade(req_)) {
            // The socket moves to the Viewer; with no operation left pending, this Session ends
            // once the handler returns.
            std::make_shared<Viewer>(stream_.release_socket(), state_)->accept(std::move(req_));
            return;
        }
        res_ = {};
        res_.version(req_.version());
        // Keep-alive mirrors the request, and decides in respond() whether another request is read
        // on this connection.
        res_.keep_alive(req_.keep_alive());
        if (req_.method() != http::verb::post) {
            // Probes (the script waiting for the port) count nothing.
            res_.result(http::status::not_found);
            return respond();
        }
        // The stamp is taken at commit, before any viewer is sent the new count, so viewer receipt
        // minus stamp measures the broadcast.
        ++state_.count;
        state_.last_ms = now_ms();
        const auto text = state_.message();
        for (const auto& v : state_.viewers) v->send(text);
        res_.result(http::status::ok);
        res_.set(http::field::content_type, "application/json");
        res_.body() = R"({"message":"ok"})";
        respond();
    }
    void respond()
    {
        res_.prepare_payload();
        http::async_write(stream_, res_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            // Without keep-alive, or after a write error, nothing more is queued and the session
            // and its socket end.
            if (!ec && self->res_.keep_alive()) self->read();
        });
    }

    beast::tcp_stream stream_;
    State& state_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> req_;
    http::response<http::string_body> res_;
};

// Re-arms after every accept, whether or not it failed. The acceptor and state are captured by
// reference, so they must outlive the io_context's run.
void accept_loop(tcp::acceptor& acceptor, State& state)
{
    acceptor.async_accept([&](beast::error_code ec, tcp::socket socket) {
        if (!ec) {
            socket.set_option(tcp::no_delay(true));
            std::make_shared<Session>(std::move(socket), state)->read();
        }
        accept_loop(acceptor, state);
    });
}

}  // namespace

// Binds to loopback only. The pending accept keeps ioc.run() from ever running out of work, so it
// serves until the process is killed.
int run_reference_server(unsigned short port)
{
    asio::io_context ioc{1};
    State state;
    tcp::acceptor acceptor(ioc, {asio::ip::make_address("127.0.0.1"), port});
    accept_loop(acceptor, state);
    std::cerr << "reference server on 127.0.0.1:" << port << "\n";
    ioc.run();
    return 0;
}

}  // namespace bench
