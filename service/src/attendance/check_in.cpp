// A student checking in with a class's code. The code is checked before the
// database is read (form, MAC, expiry), then its row, the class and the
// student's enrolment, all in one transaction that writes nothing unless the
// check-in is accepted. Codes never reach the logs: refusals name no code.
#include <boost/json.hpp>

#include "attendance/check_in_code.hpp"
#include "attendance/service.hpp"
#include "core/errors.hpp"
#include "core/i18n.hpp"

namespace veltra::attendance {

namespace json = boost::json;

namespace {

[[noreturn]] void refuse(int status, const char* key, const char* code)
{
    core::ApiError e(status, key);
    e.code = code;
    throw e;
}

}  // namespace

core::Response AttendanceService::validate(core::Request& r)
{
    const json::value* token = r.body.is_object() ? r.body.as_object().if_contains("token") : nullptr;
    if (!token || !token->is_string() || token->as_string().empty())
        throw core::validation_error({{"token", "validation.required"}});
    const auto parts = read_code(code_key_, std::string_view(token->as_string()));
    if (!parts) refuse(404, "attendance.code_not_found", "qr_token_not_found");
    // The service's clock alone decides; the leeway covers a scan sent just
    // before the expiry.
    const auto now = now_seconds();
    if (now > static_cast<std::int64_t>(parts->expires_at) + settings_.qr_expiry_leeway.count())
        refuse(409, "attendance.code_expired", "qr_token_expired");

    const auto student = r.signed_in().id;
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        auto row = c.query_one("SELECT class_id, expires_at, random_part, active FROM attendance_qr_tokens WHERE id = ?",
                               {static_cast<std::int64_t>(parts->token_id)});
        // Replaced, deactivated or from another database: unknown.
        if (!row || row->integer(3) != 1 || row->integer(1) != static_cast<std::int64_t>(parts->expires_at) ||
            row->text(2) != random_part_hex(parts->random))
            refuse(404, "attendance.code_not_found", "qr_token_not_found");
        const auto class_id = row->integer(0);
        const auto facts = load_class(c, class_id);
        if (!facts) refuse(404, "attendance.code_not_found", "qr_token_not_found");
        if (facts->canceled) refuse(409, "attendance.class_canceled", "class_canceled");
        if (now < facts->start - kCheckInMargin || now > facts->end + kCheckInMargin)
            refuse(409, "attendance.outside_window", "outside_window");
        auto enrolment =
            c.query_one("SELECT status FROM student_classes WHERE class_id = ? AND student_id = ?", {class_id, student});
        if (!enrolment) refuse(403, "attendance.not_enrolled", "not_enrolled");
        const auto status = enrolment->text(0);
        if (status == "canceled") refuse(409, "attendance.enrollment_canceled", "enrollment_canceled");
        if (status == "attended") refuse(409, "attendance.already_validated", "already_validated");

        const auto at = now_iso();
        c.execute("UPDATE student_classes SET status = 'attended', marked_by = ?, marked_via = 'qr', marked_at = ?, "
                  "updated_at = ? WHERE class_id = ? AND student_id = ?",
                  {student, at, at, class_id, student});
        c.execute("UPDATE attendance_qr_tokens SET usage_count = usage_count + 1, last_scan_at = ? WHERE id = ?",
                  {at, static_cast<std::int64_t>(parts->token_id)});
        hub_.publish(c, scan_topic(class_id), scan_count(c, class_id));
        answer = {
            {"message", core::translate("attendance.validated", r.lang)}, {"class_id", class_id}, {"class_title", facts->title}};
    });
    return core::Response::data(std::move(answer));
}

}  // namespace veltra::attendance
