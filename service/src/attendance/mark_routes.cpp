// Staff marking students present or absent, one at a time or the whole
// sheet at once, and the class's records.
#include <boost/json.hpp>

#include <set>

#include "attendance/service.hpp"
#include "core/errors.hpp"

namespace veltra::attendance {

namespace json = boost::json;

namespace {

// Staff set a student's record in a class to attended or absent, one student at a time or as a
// whole list, and can read back the class's marked records. Each write runs in one transaction
// that first calls class_open_for_marking, so a missing, canceled or not-yet-open class is refused
// before any student is checked. Field errors are gathered and thrown together as one 422. Every
// answer row goes through kRecordColumns and record_of, so the marking answers and the listing
// share one JSON shape. Mark carries a checked student and status from mark_many's check pass to
// its write pass.
struct Mark {
    std::int64_t student_id = 0;
    std::string status;
};

// Only the two marking statuses pass. A null pointer (the field is missing), a non-string value,
// or any other text such as "booked" fails.
bool known_status(const json::value* v)
{
    return v && v->is_string() && (v->as_string() == "attended" || v->as_string() == "absent");
}

// Enrolled: a row that is not canceled (booked, or marked already).
bool enrolled(storage::Connection& c, std::int64_t class_id, std::int64_t student_id)
{
    // A canceled row counts as not enrolled, so marking cannot turn a canceled booking back into
    // attendance.
    return c
        .query_one("SELECT 1 FROM student_classes WHERE class_id = ? AND student_id = ? AND status <> 'canceled'",
                   {class_id, student_id})
        .has_value();
}

// The column order fixes the indexes record_of reads: 0 to 7 come from student_classes, and 8 and
// 9 are the student's names. Callers append their WHERE clause after the trailing space.
const char* kRecordColumns = "SELECT sc.id, sc.class_id, sc.student_id, sc.status, sc.marked_by, sc.marked_via, sc.marked_at, "
                             "sc.updated_at, u.first_name, u.last_name FROM student_classes sc "
                             "JOIN users u ON u.id = sc.student_id ";

json::object record_of(const storage::Row& row)
{
    json::object student{{"id", row.integer(2)}, {"firstName", row.text(8)}, {"lastName", row.text(9)}};
    json::object out{{"id", row.integer(0)},
                     {"class_id", row.integer(1)},
                     {"student_id", row.integer(2)},
                     {"student", std::move(student)},
                     {"status", row.text(3)}};
    // The three marking columns stay null until a student is marked, and they come out as JSON
    // null rather than 0 or an empty text.
    out["marked_by"] = row.is_null(4) ? json::value(nullptr) : json::value(row.integer(4));
    out["marked_via"] = row.is_null(5) ? json::value(nullptr) : json::value(row.text(5));
    out["marked_at"] = row.is_null(6) ? json::value(nullptr) : json::value(row.text(6));
    out["updated_at"] = row.text(7);
    return out;
}

// Both callers run this right after updating that same class and student in the same transaction,
// where enrolled() has already found the row. UNIQUE (class_id, student_id) makes that row the
// only match.
json::object read_record(storage::Connection& c, std::int64_t class_id, std::int64_t student_id)
{
    auto row = c.query_one(std::string(kRecordColumns) + "WHERE sc.class_id = ? AND sc.student_id = ?", {class_id, student_id});
    return record_of(*row);
}

}  // namespace

core::Response AttendanceService::mark_one(core::Request& r)
{
    const auto class_id = r.param_int("classId");
    const auto student_id = r.param_int("studentId");
    // A body that is not an object leaves status null. known_status then reports it as a
    // validation error.
    const json::value* status = r.body.is_object() ? r.body.as_object().if_contains("status") : nullptr;
    const auto by = r.signed_in().id;
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        class_open_for_marking(c, class_id);
        std::vector<core::FieldError> errors;
        // Both checks run before anything is thrown, so one 422 can name status and studentId
        // together.
        if (!known_status(status)) errors.push_back({"status", "validation.attendance_status"});
        if (!enrolled(c, class_id, student_id)) errors.push_back({"studentId", "validation.student_not_enrolled"});
        if (!errors.empty()) throw core::validation_error(std::move(errors));
        const auto now = now_iso();
        // marked_via 'manual' sets these marks apart from 'bulk' and 'qr' ones. marked_at and
        // updated_at get the same millisecond timestamp.
        c.execute("UPDATE student_classes SET status = ?, marked_by = ?, marked_via = 'manual', marked_at = ?, updated_at = ? "
                  "WHERE class_id = ? AND student_id = ?",
                  {std::string(status->as_string()), by, now, now, class_id, student_id});
        answer = read_record(c, class_id, student_id);
    });
    return core::Response::data(std::move(answer));
}

// All or nothing: one refused row refuses the list, and the 422 names each
// refused row (attendance.2.status, attendance.2.studentId).
core::Response AttendanceService::mark_many(core::Request& r)
{
    const auto class_id = r.param_int("classId");
    const json::value* list = r.body.is_object() ? r.body.as_object().if_contains("attendance") : nullptr;
    // A missing field, a non-array field and an empty array are all refused before any transaction
    // opens.
    if (!list || !list->is_array()) throw core::validation_error({{"attendance", "validation.list"}});
    if (list->as_array().empty()) throw core::validation_error({{"attendance", "validation.attendance_empty"}});
    const auto by = r.signed_in().id;
    json::array records;
    db_.transaction([&](storage::Connection& c) {
        // records is emptied each time the lambda starts, so no rows from an earlier run of it
        // remain.
        records.clear();
        class_open_for_marking(c, class_id);
        std::vector<core::FieldError> errors;
        std::vector<Mark> marks;
        std::set<std::int64_t> seen;
        const auto& items = list->as_array();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto prefix = "attendance." + std::to_string(i) + ".";
            const auto* item = items[i].is_object() ? &items[i].as_object() : nullptr;
            const auto* id = item ? item->if_contains("studentId") : nullptr;
            const auto* status = item ? item->if_contains("status") : nullptr;
            if (!known_status(status)) errors.push_back({prefix + "status", "validation.attendance_status"});
            // Without an integer id there is nothing to check for duplicates or enrollment, so the
            // item stops here. Its status error, if any, is already recorded.
            if (!id || !id->is_int64()) {
                errors.push_back({prefix + "studentId", "validation.integer"});
                continue;
            }
            // The second mention of an id is the one refused. For [{7, attended}, {7, absent}],
            // item 1 gets attendance.1.studentId duplicate_student, while item 0 is still checked
            // for enrollment.
            if (!seen.insert(id->as_int64()).second) errors.push_back({prefix + "studentId", "validation.duplicate_student"});
            else if (!enrolled(c, class_id, id->as_int64()))
                errors.push_back({prefix + "studentId", "validation.student_not_enrolled"});
            // Marks are collected even for items refused on studentId. Any recorded error throws
            // at the next step, so nothing is written unless every item passed.
            if (known_status(status)) marks.push_back({id->as_int64(), std::string(status->as_string())});
        }
        if (!errors.empty()) throw core::validation_error(std::move(errors));
        const auto now = now_iso();
        for (const auto& m : marks) {
            c.execute("UPDATE student_classes SET status = ?, marked_by = ?, marked_via = 'bulk', marked_at = ?, "
                      "updated_at = ? WHERE class_id = ? AND student_id = ?",
                      {m.status, by, now, now, class_id, m.student_id});
            records.push_back(read_record(c, class_id, m.student_id));
        }
    });
    // One record is read back per mark, so on success updated equals the length of the submitted
    // list.
    const auto updated = static_cast<std::int64_t>(records.size());
    return core::Response::data(json::object{{"updated", updated}, {"records", std::move(records)}});
}

// Only marked records are listed, in row id order. Booked and canceled rows are left out.
core::Response AttendanceService::class_attendance(core::Request& r)
{
    const auto class_id = r.param_int("classId");
    json::array out;
    db_.read([&](storage::Connection& c) {
        out.clear();
        for (const auto& row :
             c.query(std::string(kRecordColumns) + "WHERE sc.class_id = ? AND sc.status IN ('attended', 'absent') ORDER BY sc.id",
                     {class_id}))
            out.push_back(record_of(row));
    });
    return core::Response::data(std::move(out));
}

}  // namespace veltra::attendance
