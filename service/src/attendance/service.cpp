/*
 * Reads a class's facts, names its live topic, builds the marking service, and registers its
 * routes behind one access rule. load_class feeds class_open_for_marking, which mark_one and
 * mark_many call first inside their transactions. Every class route except validate uses
 * class_staff, and the live channel is served with that same rule. now_iso gives the millisecond
 * timestamps written into marking rows.
 */
#include "attendance/service.hpp"

#include "attendance/check_in_code.hpp"
#include "core/dates.hpp"
#include "core/errors.hpp"
#include "core/time.hpp"

namespace veltra::attendance {

std::optional<ClassFacts> load_class(storage::Connection& c, std::int64_t class_id)
{
    // The start is the actual date if one is set, otherwise the original date.
    auto row = c.query_one("SELECT id, academy_id, title, status, COALESCE(actual_date, original_date), duration_min "
                           "FROM classes WHERE id = ?",
                           {class_id});
    if (!row) return std::nullopt;
    ClassFacts f;
    f.id = row->integer(0);
    f.academy_id = row->integer(1);
    f.title = row->text(2);
    f.canceled = row->text(3) == "canceled";
    // An unparsable date gives a start of 0.
    f.start = core::parse_iso8601(row->text(4)).value_or(0);
    const auto minutes = row->optional_integer(5).value_or(0);
    // A null or non-positive duration counts as 60 minutes. For example, a class at 18:00 with
    // duration 0 ends at 19:00.
    f.end = f.start + (minutes > 0 ? minutes : 60) * 60;
    return f;
}

// live_channel reads the id back from position 6, right after "class:", so the prefix must keep
// that length.
std::string scan_topic(std::int64_t class_id) { return "class:" + std::to_string(class_id) + ":attendance"; }

AttendanceService::AttendanceService(storage::Database& db, const core::Clock& clock, const core::Settings& settings,
                                     live::LiveHub& hub, const accounts::crypto::Key& service_key)
    : db_(db), clock_(clock), settings_(settings), hub_(hub), code_key_(code_key(service_key))
{
}

void AttendanceService::register_routes(core::Router& router)
{
    using core::Access;
    using core::Method;
    namespace roles = core::roles;
    // Turns a member-function pointer into a route handler bound to this service.
    auto h = [this](core::Response (AttendanceService::*fn)(core::Request&)) {
        return [this, fn](core::Request& r) { return (this->*fn)(r); };
    };
    // A class's staff: the academy's owners and professors, and the class's
    // own professor and assistants while they are validated members.
    auto& db = db_;
    // Runs its own read on each request and answers only whether the caller is the class's
    // professor or one of its assistants.
    const auto own_staff = Access::when([&db](const core::Request& r) {
        bool found = false;
        db.read([&](storage::Connection& c) {
            const auto class_id = r.param_int("classId");
            const auto user = r.signed_in().id;
            found = c.query_one("SELECT 1 FROM classes WHERE id = ? AND professor_id = ? "
                                "UNION ALL SELECT 1 FROM class_assistants WHERE class_id = ? AND user_id = ?",
                                {class_id, user, class_id, user})
                        .has_value();
        });
        return found;
    });
    // A missing class is 404 for everybody, administrators included (their
    // role rules pass without reading the class).
    const auto class_exists = Access::when([&db](const core::Request& r) {
        bool found = false;
        db.read([&](storage::Connection& c) {
            found = c.query_one("SELECT 1 FROM classes WHERE id = ?", {r.param_int("classId")}).has_value();
        });
        // This rule either throws 404 or passes; it never refuses on its own.
        if (!found) throw core::ApiError(404, "error.not_found");
        return true;
    });
    // Academy staff pass on their role alone. Other academy members pass only when own_staff finds
    // them on the class.
    const auto class_staff = class_exists && (Access::in_record_academy("class", "classId", roles::staff) ||
                                              (Access::in_record_academy("class", "classId", roles::members) && own_staff));
    const std::string one = "/api/classes/{classId}";

    router.add(Method::post, one + "/students/{studentId}/attendance", class_staff, h(&AttendanceService::mark_one));
    router.add(Method::post, one + "/attendance/bulk", class_staff, h(&AttendanceService::mark_many));
    router.add(Method::get, one + "/attendance", class_staff, h(&AttendanceService::class_attendance));
    router.add(Method::post, one + "/attendance/qr-token", class_staff, h(&AttendanceService::generate_code));
    router.add(Method::get, one + "/attendance/qr-token", class_staff, h(&AttendanceService::active_code));
    router.add(Method::del, one + "/attendance/qr-token/{tokenId}", class_staff, h(&AttendanceService::deactivate_code));
    // Validation by code is open to any signed-in user, and its own checks decide the rest.
    router.add(Method::post, "/api/classes/attendance/validate", Access::signed_in(), h(&AttendanceService::validate));
    serve_live(router, class_staff);
}

ClassFacts AttendanceService::class_open_for_marking(storage::Connection& c, std::int64_t class_id) const
{
    auto found = load_class(c, class_id);
    if (!found) throw core::ApiError(404, "error.not_found");
    const auto& facts = *found;
    if (facts.canceled) {
        core::ApiError e(409, "attendance.class_canceled");
        e.code = "class_canceled";
        throw e;
    }
    // Marking opens kMarkingOpensBefore seconds before the start and has no closing time here, so
    // past classes can still be marked.
    if (now_seconds() < facts.start - kMarkingOpensBefore) {
        core::ApiError e(409, "attendance.not_open");
        e.code = "attendance_not_open";
        throw e;
    }
    return facts;
}

std::string AttendanceService::now_iso() const
{
    // To the millisecond: scans a few hundred ms apart stay in order.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now().time_since_epoch()).count();
    auto text = core::iso8601_utc(ms / 1000);
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%03d", static_cast<int>(ms % 1000));
    // The milliseconds go in just before the last character: 1700000000123 ms gives the text for
    // 1700000000 seconds with ".123" inserted there.
    text.insert(text.size() - 1, frac);
    return text;
}

}  // namespace veltra::attendance
