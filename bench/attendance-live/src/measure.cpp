/*
 * Drives a load test against a broadcast service on 127.0.0.1. Viewer objects hold WebSocket
 * connections and log every count they receive, with its arrival time. CheckIn objects each send
 * one POST on a fresh connection. Both update the shared Run without locks, because every handler
 * runs on the single thread inside ioc.run(). One timer sequences the run. Afterwards, each
 * stamped count's delay is the time the slowest viewer first saw it minus its commit stamp, and
 * the results are printed as one table row.
 */
#include "measure.hpp"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>

#include "iso_time.hpp"

namespace bench {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Receipt {
    long count;
    std::int64_t at_ms;
};

// State shared by every handler of one run. It holds a reference to the settings, so they must
// outlive the run; the io_context hint of 1 matches the single thread that calls run().
struct Run {
    asio::io_context ioc{1};
    tcp::endpoint endpoint;
    const MeasureSettings& s;
    // emplace keeps the first stamp seen for a count, so later viewers carrying the same count do
    // not overwrite it.
    std::map<long, std::int64_t> stamps;  // count -> the commit stamp that came with it
    int viewers_ready = 0;
    int viewers_failed = 0;
    int accepted = 0, refused = 0, failed = 0, in_flight = 0;
    // Round-trip milliseconds of accepted check-ins only, from just before connect to the response
    // being read.
    std::vector<double> post_ms;
    bool load_done = false;
    explicit Run(const MeasureSettings& settings) : s(settings) {}
};

// One WebSocket subscriber. It must be owned by a shared_ptr, because its handlers capture
// shared_from_this to stay alive between operations.
class Viewer : public std::enable_shared_from_this<Viewer> {
public:
    explicit Viewer(Run& run) : run_(run), ws_(run.ioc) {}
    // In arrival order; the first entry is the snapshot sent on connect.
    std::vector<Receipt> receipts;
    // Set once any count arrives lower than the one before it.
    bool backward = false;
    bool open = false;

    void start()
    {
        beast::get_lowest_layer(ws_).async_connect(run_.endpoint, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->fail(ec);
            beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
            const std::string protocol = self->run_.s.ws_protocol;
            // Sends Sec-WebSocket-Protocol only when a protocol was given.
            self->ws_.set_option(websocket::stream_base::decorator([protocol](websocket::request_type& req) {
                if (!protocol.empty()) req.set(http::field::sec_websocket_protocol, protocol);
            }));
            self->ws_.async_handshake("127.0.0.1:" + std::to_string(self->run_.s.port), self->run_.s.ws_path,
                                      [self](beast::error_code ec) {
                                          if (ec) return self->fail(ec);
                                          self->open = true;
                                          self->read();
                                      });
        });
    }
    // Closing the socket makes the pending async_read fail, which ends the read loop so ioc.run()
    // can run out of work.
    void close()
    {
        if (!open) return;
        open = false;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    // Counts a viewer as failed only if it never opened and never received anything; only the
    // first three failures are printed.
    void fail(beast::error_code ec)
    {
        if (!open && receipts.empty()) {
            if (run_.viewers_failed++ < 3) std::cerr << "viewer failed: " << ec.message() << "\n";
        }
    }
    void read()
    {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            // Any read error, including the one caused by close(), ends the loop for good.
            if (ec) return;  // closed at the end of the run
            self->receive(beast::buffers_to_string(self->buffer_.data()));
            self->buffer_.clear();
            self->read();
        });
    }
    void receive(const std::string& text)
    {
        // Arrival time is taken before parsing, so JSON work is not counted in the delay.
        const std::int64_t at = now_ms();
        boost::system::error_code ec;
        const auto value = boost::json::parse(text, ec);
        if (ec || !value.is_object()) return;
        const auto* data = value.as_object().if_contains("data");
        if (!data || !data->is_object()) return;
        const auto* count = data->as_object().if_contains("usageCount");
        const auto* stamp = data->as_object().if_contains("lastScanAt");
        // A message without an integer data.usageCount is ignored entirely: it is not recorded and
        // does not mark the viewer ready.
        if (!count || !count->is_int64()) return;
        const long c = static_cast<long>(count->as_int64());
        // The first accepted message counts the viewer as ready, which lets the load phase start
        // once every viewer is ready or has failed.
        if (receipts.empty()) ++run_.viewers_ready;  // the snapshot
        if (!receipts.empty() && c < receipts.back().count) backward = true;
        receipts.push_back({c, at});
        if (stamp && stamp->is_string()) {
            // A count whose lastScanAt is missing or cannot be parsed simply gets no stamp from
            // this viewer.
            if (const auto ms = parse_iso_ms(stamp->as_string())) run_.stamps.emplace(c, *ms);
        }
    }

    Run& run_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
};

// One check-in on a connection of its own, as a phone would send it.
class CheckIn : public std::enable_shared_from_this<CheckIn> {
public:
    // Builds the whole request up front: a POST carrying a bearer student token and the body
    // {"token": code}, with keep-alive off.
    CheckIn(Run& run, const std::string& token) : run_(run), stream_(run.ioc)
    {
        req_.method(http::verb::post);
        req_.target(run.s.check_in_path);
        req_.version(11);
        req_.set(http::field::host, "127.0.0.1:" + std::to_string(run.s.port));
        req_.set(http::field::authorization, "Bearer " + token);
        req_.set(http::field::content_type, "application/json");
        req_.keep_alive(false);
        req_.body() = boost::json::serialize(boost::json::object{{"token", run.s.code}});
        req_.prepare_payload();
    }
    void start()
    {
        // in_flight rises here and falls in done(), which each path below calls exactly once.
        ++run_.in_flight;
        sent_ = std::chrono::steady_clock::now();
        // The 30-second limit is set once and covers connect, write and read together.
        stream_.expires_after(std::chrono::seconds(30));
        stream_.async_connect(run_.endpoint, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->done(ec);
            http::async_write(self->stream_, self->req_, [self](beast::error_code ec, std::size_t) {
                if (ec) return self->done(ec);
                http::async_read(self->stream_, self->buffer_, self->res_,
                                 [self](beast::error_code ec, std::size_t) { self->done(ec); });
            });
        });
    }

private:
    // Sorts the outcome into failed (transport error), accepted (any 2xx) or refused (other
    // status, first five printed with their body).
    void done(beast::error_code ec)
    {
        --run_.in_flight;
        if (ec) {
            if (run_.failed++ < 3) std::cerr << "check-in failed: " << ec.message() << "\n";
        } else if (res_.result_int() / 100 == 2) {
            ++run_.accepted;
            run_.post_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent_).count());
        } else {
            if (run_.refused++ < 5) std::cerr << "check-in refused: " << res_.result_int() << " " << res_.body() << "\n";
        }
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    }

    Run& run_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> req_;
    http::response<http::string_body> res_;
    std::chrono::steady_clock::time_point sent_;
};

// Nearest-rank percentile on a sorted copy: index round(p*(n-1)). For n=5, p=0.5 gives index 2 and
// p=0.99 gives 4.46 truncated to 4. An empty input gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int run_measure(const MeasureSettings& s)
{
    Run run(s);
    run.endpoint = {asio::ip::make_address("127.0.0.1"), s.port};
    std::vector<std::shared_ptr<Viewer>> viewers;
    for (int i = 0; i < s.viewers; ++i) {
        viewers.push_back(std::make_shared<Viewer>(run));
        viewers.back()->start();
    }
    // Check-ins sent: rate times duration, truncated, capped by the number of tokens; for example
    // 50/s for 60 s with 2000 tokens sends 2000.
    const auto total = std::min<std::size_t>(static_cast<std::size_t>(s.rate * s.duration_s), s.student_tokens.size());
    // Spacing between sends, with a rate below 1 treated as 1; 50/s gives 20 ms.
    const auto period = std::chrono::nanoseconds(1'000'000'000 / std::max(1, s.rate));
    asio::steady_timer timer(run.ioc);
    std::size_t sent = 0;
    std::chrono::steady_clock::time_point load_start;
    // The maximum time_point marks that the 3-second grace period has not started.
    auto finish_at = std::chrono::steady_clock::time_point::max();

    // Every step of the run is a turn of this one timer: wait for the
    // viewers' snapshots, send check-ins on schedule, let the last counts
    // arrive, stop.
    std::function<void()> tick = [&] {
        const auto now = std::chrono::steady_clock::now();
        // Before any send, poll every 20 ms until every viewer is ready or has failed, then fix
        // load_start.
        if (sent == 0 && load_start == std::chrono::steady_clock::time_point{}) {
            if (run.viewers_ready + run.viewers_failed < s.viewers) {
                timer.expires_after(std::chrono::milliseconds(20));
                return timer.async_wait([&](beast::error_code) { tick(); });
            }
            load_start = now;
        }
        if (sent < total) {
            std::make_shared<CheckIn>(run, s.student_tokens[sent])->start();
            ++sent;
            // Deadlines are absolute from load_start, so a late tick does not push back later
            // sends; if already behind, the timer fires at once.
            timer.expires_at(load_start + period * sent);
            return timer.async_wait([&](beast::error_code) { tick(); });
        }
        // Waits for every check-in to finish, because accepted is only final once they have.
        if (run.in_flight > 0) {
            timer.expires_after(std::chrono::milliseconds(20));
            return timer.async_wait([&](beast::error_code) { tick(); });
        }
        // Set only on the first pass through here, giving viewers at most 3 s to catch up.
        if (finish_at == std::chrono::steady_clock::time_point::max()) finish_at = now + std::chrono::seconds(3);
        bool all_final = true;
        const long final_count = run.accepted;
        for (const auto& v : viewers)
            if (v->open && (v->receipts.empty() || v->receipts.back().count < final_count)) all_final = false;
        if (!all_final && now < finish_at) {
            timer.expires_after(std::chrono::milliseconds(20));
            return timer.async_wait([&](beast::error_code) { tick(); });
        }
        // Returning without arming the timer, and closing the viewers, leaves the io_context with
        // no work, so run() returns.
        for (const auto& v : viewers) v->close();
    };
    tick();
    run.ioc.run();

    // Per count: when the last viewer had it (or a later one, since counts
    // may be coalesced), minus the commit stamp carried with it.
    const long final_count = run.accepted;
    std::vector<double> delays;
    int lost = 0, backward = 0, unstamped = 0;
    long coalesced = 0;
    for (const auto& v : viewers) {
        // A viewer counts as lost if it ended on any count other than the final one, including one
        // with no receipts at all.
        if (v->receipts.empty() || v->receipts.back().count != final_count) ++lost;
        if (v->backward) ++backward;
        // A viewer that saw every update gets final_count + 1 messages, the snapshot plus one per
        // count; with final 100 and 95 receipts, 6 were coalesced.
        coalesced += final_count + 1 - static_cast<long>(v->receipts.size());
    }
    // Counts no viewer delivered with a parsable stamp are tallied as unstamped and get no delay.
    for (long c = 1; c <= final_count; ++c) {
        const auto stamp = run.stamps.find(c);
        if (stamp == run.stamps.end()) {
            ++unstamped;
            continue;
        }
        std::int64_t last = 0;
        bool reached_all = true;
        for (const auto& v : viewers) {
            // The first receipt at or above c is taken, since a later count implies c arrived.
            // Example: a stamp of 1000 and first sightings at 1004 and 1010 give a delay of 10.
            const auto it = std::find_if(v->receipts.begin(), v->receipts.end(), [c](const Receipt& r) { return r.count >= c; });
            if (it == v->receipts.end()) {
                reached_all = false;
                continue;
            }
            last = std::max(last, it->at_ms);
        }
        // A count enters the delays only if every viewer reached it, so a viewer with no receipts
        // leaves every count out.
        if (reached_all) delays.push_back(static_cast<double>(last - stamp->second));
    }
    // The row holds: label, viewers connected, counts measured out of the final count, delay p50,
    // p99 and max, lost, backward, coalesced, POST p50 / p99, and refused and failed check-ins.
    std::printf("| %s | %d/%d | %zu of %ld | %.0f | %.0f | %.0f | %d | %d | %ld | %.1f / %.1f | %d refused, %d failed |\n",
                s.label.c_str(), s.viewers - run.viewers_failed, s.viewers, delays.size(), final_count, percentile(delays, 0.5),
                percentile(delays, 0.99), delays.empty() ? 0.0 : percentile(delays, 1.0), lost, backward, coalesced,
                percentile(run.post_ms, 0.5), percentile(run.post_ms, 0.99), run.refused, run.failed);
    std::fflush(stdout);
    if (unstamped) std::cerr << s.label << ": " << unstamped << " counts reached no viewer as such (coalesced)\n";
    // Exit status 2 if any viewer failed, was lost or went backward; otherwise 0.
    return run.viewers_failed || lost || backward ? 2 : 0;
}

}  // namespace bench
