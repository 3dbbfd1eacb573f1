#pragma once
// The crash-report intake: the client posts error events here. Events are
// stored for the team to read; nothing in them is trusted or acted upon.
//
// The route is open, so it is bounded every way a flood could hurt: each
// report keeps at most `max_kept_bytes` (longer ones are cut and say so),
// each client address may post `per_address_per_minute` reports (then 429
// with Retry-After), only the newest `kept` stay, and accepted reports wait
// in memory and are written together, so a flood costs one transaction a
// second rather than one per post.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.hpp"
#include "core/router.hpp"
#include "platform/address_rate_limit.hpp"
#include "storage/database.hpp"

namespace veltra::platform {

struct CrashReportLimits {
    // What one report keeps, all its texts together; the raw event gets
    // what the message, address and version leave, and ends with a note
    // when it was cut.
    std::size_t max_kept_bytes = 4096;
    int per_address_per_minute = 10;
    std::int64_t kept = 500;  // the oldest reports make room for new ones
    // Waiting reports are written when this many wait or this long has
    // passed since the last write, whichever comes first.
    std::size_t batch_size = 100;
    std::chrono::milliseconds flush_interval{1000};
};

// One report as it will be stored.
struct CrashReport {
    std::int64_t received_at = 0;
    std::string level;
    std::string message;
    std::string release;
    std::string platform;
    std::string url;
    std::string payload;
};

class CrashReportIntake {
public:
    CrashReportIntake(storage::Database& db, const core::Clock& clock, CrashReportLimits limits);
    // Writes whatever still waits: nothing accepted is lost on shutdown.
    ~CrashReportIntake();
    CrashReportIntake(const CrashReportIntake&) = delete;
    CrashReportIntake& operator=(const CrashReportIntake&) = delete;

    // POST /api/crash-reports: 202 once queued, 429 over the address's rate,
    // 400/422 for a body that is no event.
    core::Response accept(core::Request& request);
    // Writes the waiting reports now, in one transaction with the ring trim.
    void flush();

private:
    void run();
    void write(std::vector<CrashReport>& batch);

    storage::Database& db_;
    const core::Clock& clock_;
    const CrashReportLimits limits_;
    AddressRateLimit rate_;

    std::mutex mutex_;  // guards waiting_ and stop_
    std::condition_variable wake_;
    std::vector<CrashReport> waiting_;
    bool stop_ = false;
    std::mutex write_mutex_;  // one write at a time, in order
    std::thread writer_;
};

// The report a body becomes: texts cut to fit `max_kept_bytes` together.
// Throws ApiError for a body that is no event.
CrashReport make_crash_report(core::Request& request, std::int64_t received_at, std::size_t max_kept_bytes);

// POST /api/crash-reports (open: errors happen before sign-in too).
void register_crash_report_routes(core::Router& router, CrashReportIntake& intake);

}  // namespace veltra::platform
