#include "platform/crash_reports.hpp"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "core/body_reader.hpp"
#include "core/errors.hpp"

namespace veltra::platform {

namespace {

std::string cut(std::string text, std::size_t max_chars)
{
    if (text.size() <= max_chars) return text;
    // Cut on a UTF-8 character boundary.
    std::size_t end = max_chars;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::string level_of(const std::optional<std::string>& level)
{
    return level && (*level == "warning" || *level == "error") ? *level : "error";
}

}  // namespace

void register_crash_report_routes(core::Router& router, storage::Database& db, const core::Clock& clock, CrashReportLimits limits)
{
    router.add(core::Method::post, "/api/crash-reports", core::Access::open(), [&db, &clock, limits](core::Request& r) {
        if (r.raw_body.size() > limits.max_event_bytes) throw core::ApiError(413, "error.body_too_large");
        core::BodyReader in(r);
        const auto message = in.required_string("message");
        const auto level = in.optional_string("level");
        const auto release = in.optional_string("release");
        const auto platform = in.optional_string("platform");
        const auto url = in.optional_string("url");
        in.finish();

        std::int64_t id = 0;
        db.transaction([&](storage::Connection& c) {
            auto row = c.query_one("INSERT INTO crash_events (received_at, level, message, release, platform, url, payload) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id",
                                   {core::unix_seconds(clock.now()), level_of(level), cut(message, limits.max_text_chars),
                                    cut(release.value_or(""), 64), cut(platform.value_or(""), 32),
                                    cut(url.value_or(""), limits.max_text_chars), r.raw_body});
            id = row ? row->integer(0) : 0;
            c.execute("DELETE FROM crash_events WHERE id NOT IN "
                      "(SELECT id FROM crash_events ORDER BY id DESC LIMIT ?)",
                      {limits.max_stored_events});
        });
        return core::Response::data(boost::json::object{{"id", id}}, 202);
    });
}

}  // namespace veltra::platform
