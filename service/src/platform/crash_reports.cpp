#include "platform/crash_reports.hpp"

#include <boost/json/object.hpp>

#include <algorithm>
#include <exception>
#include <iterator>

#include "core/body_reader.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"

namespace veltra::platform {

namespace {

std::string cut(std::string text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes) return text;
    // Cut on a UTF-8 character boundary.
    std::size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::string level_of(const std::optional<std::string>& level)
{
    return level && (*level == "warning" || *level == "error") ? *level : "error";
}

// The raw event within `budget` bytes, the note included when it is cut.
std::string cut_payload(const std::string& body, std::size_t budget)
{
    if (body.size() <= budget) return body;
    const std::string note_start = "\n[cut: ";
    const std::string note_end = " of " + std::to_string(body.size()) + " bytes kept]";
    // The kept count has at most as many digits as the whole size.
    const auto note_size = note_start.size() + std::to_string(body.size()).size() + note_end.size();
    auto kept = cut(body, budget > note_size ? budget - note_size : 0);
    return kept + note_start + std::to_string(kept.size()) + note_end;
}

}  // namespace

CrashReport make_crash_report(core::Request& r, std::int64_t received_at, std::size_t max_kept_bytes)
{
    core::BodyReader in(r);
    const auto message = in.required_string("message");
    const auto level = in.optional_string("level");
    const auto release = in.optional_string("release");
    const auto platform = in.optional_string("platform");
    const auto url = in.optional_string("url");
    in.finish();

    CrashReport report;
    report.received_at = received_at;
    report.level = level_of(level);
    // The message and address get a quarter of the budget each, the versions
    // a few bytes; the raw event (which repeats them in full, up to its
    // share) gets the rest.
    report.message = cut(message, max_kept_bytes / 4);
    report.url = cut(url.value_or(""), max_kept_bytes / 4);
    report.release = cut(release.value_or(""), 32);
    report.platform = cut(platform.value_or(""), 16);
    const auto used =
        report.level.size() + report.message.size() + report.url.size() + report.release.size() + report.platform.size();
    report.payload = cut_payload(r.raw_body, max_kept_bytes > used ? max_kept_bytes - used : 0);
    return report;
}

CrashReportIntake::CrashReportIntake(storage::Database& db, const core::Clock& clock, CrashReportLimits limits)
    : db_(db), clock_(clock), limits_(limits), rate_(clock, limits.per_address_per_minute), writer_([this] { run(); })
{
}

CrashReportIntake::~CrashReportIntake()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

core::Response CrashReportIntake::accept(core::Request& r)
{
    if (auto wait = rate_.take(r.client_address)) {
        core::ApiError refused(429, "crash_reports.too_many");
        refused.headers.emplace_back("Retry-After", std::to_string(*wait));
        throw refused;
    }
    auto report = make_crash_report(r, core::unix_seconds(clock_.now()), limits_.max_kept_bytes);
    bool full = false;
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(report));
        // More than the ring holds would be trimmed right after the write.
        if (waiting_.size() > static_cast<std::size_t>(limits_.kept))
            waiting_.erase(waiting_.begin(), waiting_.end() - limits_.kept);
        full = waiting_.size() >= limits_.batch_size;
    }
    if (full) wake_.notify_all();
    return core::Response::data(boost::json::object{{"accepted", true}}, 202);
}

void CrashReportIntake::flush()
{
    std::lock_guard write_lock(write_mutex_);
    std::vector<CrashReport> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(waiting_);
    }
    write(batch);
}

void CrashReportIntake::write(std::vector<CrashReport>& batch)
{
    if (batch.empty()) return;
    try {
        db_.transaction([&](storage::Connection& c) {
            for (const auto& e : batch)
                c.execute("INSERT INTO crash_events (received_at, level, message, release, platform, url, payload) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)",
                          {e.received_at, e.level, e.message, e.release, e.platform, e.url, e.payload});
            c.execute("DELETE FROM crash_events WHERE id NOT IN "
                      "(SELECT id FROM crash_events ORDER BY id DESC LIMIT ?)",
                      {limits_.kept});
        });
    } catch (const std::exception& e) {
        // The database is away: keep the reports for the next write, still
        // no more than the ring holds.
        core::log::warn(std::string("crash reports not written, kept for the next try: ") + e.what());
        std::lock_guard lock(mutex_);
        waiting_.insert(waiting_.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        if (waiting_.size() > static_cast<std::size_t>(limits_.kept))
            waiting_.erase(waiting_.begin(), waiting_.end() - limits_.kept);
    }
}

void CrashReportIntake::run()
{
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, limits_.flush_interval, [&] { return stop_ || waiting_.size() >= limits_.batch_size; });
            stopping = stop_;
        }
        flush();
        if (stopping) {
            // One more try for what a failed write put back; then give up.
            flush();
            return;
        }
    }
}

void register_crash_report_routes(core::Router& router, CrashReportIntake& intake)
{
    router.add(core::Method::post, "/api/crash-reports", core::Access::open(),
               [&intake](core::Request& r) { return intake.accept(r); });
}

}  // namespace veltra::platform
