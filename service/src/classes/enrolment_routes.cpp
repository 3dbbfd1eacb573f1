// Enrolment in a stored class, on its student_classes rows: a member joins or
// leaves, staff enrol a member. A row is booked, attended, absent or canceled;
// leaving cancels the row and never erases attendance.
#include "academies/membership.hpp"
#include "classes/records.hpp"
#include "classes/service.hpp"
#include "core/dates.hpp"
#include "core/errors.hpp"
#include "core/time.hpp"

namespace veltra::classes {

namespace json = boost::json;

namespace {

// A refusal with a stable code beside its message.
core::ApiError refusal(int status, const char* key, const char* code)
{
    core::ApiError e(status, key);
    e.code = code;
    return e;
}

struct Place {
    std::int64_t academy_id = 0;
    bool canceled = false;
    bool ended = false;
    std::optional<std::int64_t> capacity;
    bool need_subscription = false;
};

// A class has ended once its effective start (the actual date of a moved
// class) plus its length (60 minutes when it has none) has gone by.
Place read_place(storage::Connection& c, std::int64_t class_id, std::int64_t now)
{
    const auto row = c.query_one("SELECT academy_id, status, original_date, actual_date, duration_min, max_capacity, "
                                 "need_subscription FROM classes WHERE id = ?",
                                 {class_id});
    if (!row) throw core::ApiError(404, "error.not_found");
    const auto actual = row->optional_text(3);
    const auto start = core::parse_iso8601(row->text(1) == "moved" && actual ? *actual : row->text(2));
    const auto minutes = row->optional_integer(4).value_or(60);
    return {row->integer(0), row->text(1) == "canceled", start && *start + minutes * 60 <= now, row->optional_integer(5),
            row->integer(6) != 0};
}

struct Enrolment {
    std::int64_t id = 0;
    std::string status;
};

std::optional<Enrolment> enrolment_of(storage::Connection& c, std::int64_t class_id, std::int64_t student_id)
{
    const auto row =
        c.query_one("SELECT id, status FROM student_classes WHERE class_id = ? AND student_id = ?", {class_id, student_id});
    if (!row) return std::nullopt;
    return Enrolment{row->integer(0), row->text(1)};
}

// Books the student; false when he was enrolled already (nothing changes).
// Runs inside the write transaction, so the capacity it counts is the one
// the booking meets: of two joins for the last place one is refused.
bool book(storage::Connection& c, std::int64_t class_id, std::int64_t student_id, bool check_subscription, std::int64_t now)
{
    const auto existing = enrolment_of(c, class_id, student_id);
    if (existing && existing->status != "canceled") return false;
    const auto place = read_place(c, class_id, now);
    if (place.canceled) throw refusal(409, "class.join_canceled", "class_canceled");
    if (place.ended) throw refusal(409, "class.ended", "class_ended");
    // No subscription exists yet, so a class that needs one refuses every
    // member who joins by himself.
    if (check_subscription && place.need_subscription) throw refusal(403, "class.subscription_required", "subscription_required");
    if (place.capacity) {
        const auto taken =
            c.query_one("SELECT COUNT(*) FROM student_classes WHERE class_id = ? AND status <> 'canceled'", {class_id})
                ->integer(0);
        if (taken >= *place.capacity) throw refusal(409, "class.full", "class_full");
    }
    const auto stamp = core::iso8601_utc(now);
    if (existing) c.execute("UPDATE student_classes SET status = 'booked', updated_at = ? WHERE id = ?", {stamp, existing->id});
    else
        c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                  "VALUES (?, ?, 'booked', ?, ?)",
                  {class_id, student_id, stamp, stamp});
    return true;
}

}  // namespace

// 201 when this call booked the caller, 200 when he was enrolled already.
core::Response ClassesService::join_class(core::Request& r)
{
    const auto id = r.param_int("classId");
    const auto viewer = viewer_of(r);
    const auto now = core::unix_seconds(clock_.now());
    json::object answer;
    bool booked = false;
    db_.transaction([&](storage::Connection& c) {
        booked = book(c, id, viewer.user_id(), true, now);
        answer = load_class(c, id, viewer);
    });
    return core::Response::data(std::move(answer), booked ? 201 : 200);
}

core::Response ClassesService::leave_class(core::Request& r)
{
    const auto id = r.param_int("classId");
    const auto viewer = viewer_of(r);
    const auto now = core::unix_seconds(clock_.now());
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        const auto place = read_place(c, id, now);
        const auto existing = enrolment_of(c, id, viewer.user_id());
        if (!existing || existing->status == "canceled") throw refusal(409, "class.not_enrolled", "not_enrolled");
        if (existing->status != "booked") throw refusal(409, "class.attendance_recorded", "attendance_recorded");
        if (place.ended) throw refusal(409, "class.ended", "class_ended");
        c.execute("UPDATE student_classes SET status = 'canceled', updated_at = ? WHERE id = ?",
                  {core::iso8601_utc(now), existing->id});
        answer = load_class(c, id, viewer);
    });
    return core::Response::data(std::move(answer));
}

// Staff book a member of the class's academy (validated or managed by the
// owner). Capacity, cancellation and the end apply as to a member joining;
// the subscription a class needs does not: enrolling someone is the
// manager's decision.
core::Response ClassesService::enrol_member(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    const auto id = r.param_int("classId");
    const auto student = r.param_int("userId");
    const auto viewer = viewer_of(r);
    const auto now = core::unix_seconds(clock_.now());
    json::object answer;
    bool booked = false;
    db_.transaction([&](storage::Connection& c) {
        if (read_place(c, id, now).academy_id != academy_id) throw core::ApiError(404, "error.not_found");
        const auto m = academies::membership(c, student, academy_id);
        if (!m || (m->status != "validated" && m->status != "owner_managed"))
            throw core::validation_error({{"userId", "validation.not_member"}});
        booked = book(c, id, student, false, now);
        answer = load_class(c, id, viewer);
    });
    return core::Response::data(std::move(answer), booked ? 201 : 200);
}

}  // namespace veltra::classes
