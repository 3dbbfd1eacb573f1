// One stored class: read, edit (moving it and back), cancel, reactivate,
// delete; and an academy's classes in a window.
#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include <limits>

#include "academies/membership.hpp"
#include "addresses/reads.hpp"
#include "classes/records.hpp"
#include "classes/service.hpp"
#include "core/body_reader.hpp"
#include "core/dates.hpp"
#include "core/errors.hpp"
#include "core/time.hpp"
#include "outbox/outbox.hpp"

namespace veltra::classes {

namespace json = boost::json;

namespace {

// 0 when the request carries no user.
std::int64_t caller(const core::Request& r) { return r.user ? r.user->id : 0; }

// The stored fields that the write routes compare against. Dates are the stored text, and
// actual_date is absent when the column is null.
struct StoredClass {
    std::int64_t academy_id = 0;
    std::string status;
    std::string original_date;
    std::optional<std::string> actual_date;
};

// Every single-class route starts here, so an unknown id answers 404 before anything is written.
StoredClass require_class(storage::Connection& c, std::int64_t class_id)
{
    const auto row = c.query_one("SELECT academy_id, status, original_date, actual_date FROM classes WHERE id = ?", {class_id});
    if (!row) throw core::ApiError(404, "error.not_found");
    return {row->integer(0), row->text(1), row->text(2), row->optional_text(3)};
}

// Students booked into the class hear of its move or cancellation.
void notify_students(storage::Connection& c, outbox::Outbox& outbox, std::int64_t class_id, std::string_view kind,
                     const json::object& payload)
{
    // DISTINCT gives a student with several booked rows one notice. The outbox gets the caller's
    // connection, so the notices are written in the same transaction as the change.
    for (const auto& row :
         c.query("SELECT DISTINCT student_id FROM student_classes WHERE class_id = ? AND status = 'booked'", {class_id}))
        outbox.notify(c, row.integer(0), kind, payload);
}

// An instant as clients send it, stored as UTC text; nullopt when malformed.
std::optional<std::string> instant_of(std::string_view text)
{
    // Normalising to UTC text matters because stored dates are compared as strings. update_class
    // compares actual_date with original_date, and the window query compares ranges. An instant
    // sent with an offset would otherwise never equal its UTC form.
    const auto t = core::parse_iso8601(text);
    if (!t) return std::nullopt;
    return core::iso8601_utc(*t);
}

}  // namespace

core::Response ClassesService::get_class(core::Request& r)
{
    json::object answer;
    db_.read([&](storage::Connection& c) {
        const auto id = r.param_int("classId");
        // Existence is checked first so an unknown id answers 404 rather than whatever load_class
        // would do.
        require_class(c, id);
        answer = load_class(c, id, viewer_of(r));
    });
    return core::Response::data(std::move(answer));
}

// status: "normal" or "moved". Moving needs actual_date; a date equal to the
// scheduled one, or "normal", brings the class back and clears actual_date.
// A canceled class is reactivated before it can move.
core::Response ClassesService::update_class(core::Request& r)
{
    const auto id = r.param_int("classId");
    core::BodyReader in(r);
    const auto title = in.text("title", false, 200);
    const auto description = in.text("description", false, 5000);
    const auto professor_id = in.integer("professor_id", false, 1);
    // address_id: absent keeps the class's address, null clears it.
    const bool address_sent = in.raw("address_id") != nullptr;
    // Parsed whether sent or not; address_sent above is what decides whether the column is touched
    // at all.
    const auto address_id = in.integer("address_id", false, 1, "validation.unknown_address");
    std::optional<std::string> status;
    // A null status counts as not sent. Any value other than the two strings, including a
    // non-string, is a validation error.
    if (const auto* v = in.raw("status"); v && !v->is_null()) {
        if (v->is_string() && (v->as_string() == "normal" || v->as_string() == "moved")) status = std::string(v->as_string());
        else in.add_error("status", "validation.class_status");
    }
    std::optional<std::string> actual;
    if (const auto text = in.text("actual_date", false, 40)) {
        actual = instant_of(*text);
        if (!actual) in.add_error("actual_date", "validation.date");
    }
    // Moving needs a date. The required error is skipped when actual_date already failed to parse,
    // so the field gets one message.
    if (status == "moved" && !actual && !in.has_error("actual_date")) in.add_error("actual_date", "validation.required");
    std::optional<std::string> materials;
    // Must be an array of strings. It is stored as its serialized JSON text, and an empty array is
    // accepted and stored as [].
    if (const auto* v = in.raw("required_materials"); v && !v->is_null()) {
        bool ok = v->is_array();
        if (ok)
            for (const auto& item : v->as_array()) ok = ok && item.is_string();
        if (ok) materials = json::serialize(*v);
        else in.add_error("required_materials", "validation.list");
    }

    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        const auto cls = require_class(c, id);
        // Checked inside the transaction against the stored class's academy. These errors join the
        // body's own, and finish() below reports them together.
        const auto professor = professor_id ? academies::membership(c, *professor_id, cls.academy_id) : std::nullopt;
        if (professor_id && (!professor || professor->status != "validated"))
            in.add_error("professor_id", "validation.not_member");
        if (address_id && !addresses::academy_address(c, cls.academy_id, *address_id))
            in.add_error("address_id", "validation.unknown_address");
        in.finish();

        // An actual_date sent without a status also counts as a move; only an explicit "normal"
        // ignores the date.
        const bool moving = status == "moved" || (!status && actual);
        // On a canceled class only plain edits pass (title, description and so on); any status or
        // date change is refused with 409 until reactivation.
        if (cls.status == "canceled" && (moving || status)) throw core::ApiError(409, "class.canceled");
        std::string new_status = cls.status;
        std::optional<std::string> new_actual = cls.actual_date;
        // Example: original_date is stored as T. A request with actual_date T, with or without
        // status "moved", lands here. The class becomes normal and actual_date is cleared, instead
        // of being stored as moved to its own slot.
        if (status == "normal" || (moving && actual == cls.original_date)) {
            new_status = "normal";
            new_actual.reset();
        } else if (moving) {
            new_status = "moved";
            new_actual = actual;
        }
        const auto now = now_iso();
        // An absent field binds SQL NULL, so the COALESCE calls below keep the stored value.
        const auto text_or_null = [](const std::optional<std::string>& v) {
            return v ? storage::Value(*v) : storage::Value(nullptr);
        };
        c.execute("UPDATE classes SET title = COALESCE(?, title), description = COALESCE(?, description), "
                  "professor_id = COALESCE(?, professor_id), required_materials = COALESCE(?, required_materials), "
                  "status = ?, actual_date = ?, updated_at = ? WHERE id = ?",
                  {text_or_null(title), text_or_null(description),
                   professor_id ? storage::Value(*professor_id) : storage::Value(nullptr), text_or_null(materials), new_status,
                   text_or_null(new_actual), now, id});
        // A separate statement because COALESCE cannot tell "clear the address" from "keep it": an
        // explicit null must be written as null.
        if (address_sent)
            c.execute("UPDATE classes SET address_id = ? WHERE id = ?",
                      {address_id ? storage::Value(*address_id) : storage::Value(nullptr), id});
        // Notifies only when the effective date changed: a new move, a different date, or a return
        // to schedule (actualDate null). Title-only edits and re-sending the same date notify
        // nobody.
        if (new_actual != cls.actual_date)
            notify_students(c, outbox_, id, "classes.moved",
                            {{"classId", id},
                             {"originalDate", cls.original_date},
                             {"actualDate", new_actual ? json::value(*new_actual) : json::value(nullptr)}});
        answer = load_class(c, id, viewer_of(r));
    });
    return core::Response::data(std::move(answer));
}

// Cancelling a canceled class changes nothing and notifies nobody again.
core::Response ClassesService::cancel_class(core::Request& r)
{
    const auto id = r.param_int("classId");
    core::BodyReader in(r);
    const auto reason = in.text("reason", false, 1000);
    in.finish();
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        const auto cls = require_class(c, id);
        // The guard keeps a second cancel from overwriting the first reason and from notifying
        // students again.
        if (cls.status != "canceled") {
            c.execute("UPDATE classes SET status = 'canceled', cancel_reason = ?, updated_at = ? WHERE id = ?",
                      {reason ? storage::Value(*reason) : storage::Value(nullptr), now_iso(), id});
            notify_students(c, outbox_, id, "classes.canceled",
                            {{"classId", id},
                             {"originalDate", cls.original_date},
                             {"reason", reason ? json::value(*reason) : json::value(nullptr)}});
        }
        answer = load_class(c, id, viewer_of(r));
    });
    return core::Response::data(std::move(answer));
}

// A reactivated class that had been moved stays moved.
core::Response ClassesService::reactivate_class(core::Request& r)
{
    const auto id = r.param_int("classId");
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        const auto cls = require_class(c, id);
        if (cls.status == "canceled") {
            // Moved means a stored actual_date that differs from original_date. actual_date itself
            // is left as it was.
            const bool moved = cls.actual_date && *cls.actual_date != cls.original_date;
            c.execute("UPDATE classes SET status = ?, cancel_reason = NULL, updated_at = ? WHERE id = ?",
                      {std::string(moved ? "moved" : "normal"), now_iso(), id});
        }
        answer = load_class(c, id, viewer_of(r));
    });
    return core::Response::data(std::move(answer));
}

core::Response ClassesService::delete_class(core::Request& r)
{
    const auto id = r.param_int("classId");
    db_.transaction([&](storage::Connection& c) {
        // 404 for an unknown id rather than a silent delete of nothing.
        require_class(c, id);
        c.execute("DELETE FROM classes WHERE id = ?", {id});
    });
    return core::Response::empty();
}

// A class is in the window when its scheduled or its actual date is. With
// per_page, the list comes in pages (page from 1); meta carries the number of
// classes in the window, so a client knows when it has them all.
core::Response ClassesService::list_academy_classes(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    const auto from = r.query_date("start_date");
    const auto to = r.query_date("end_date");
    const auto per_page = r.query_integer("per_page");
    // Pages count from 1; an absent page is the first.
    const auto page = r.query_integer("page").value_or(1);
    if (per_page && *per_page < 1) throw core::validation_error({{"per_page", "validation.positive_integer"}});
    if (page < 1) throw core::validation_error({{"page", "validation.positive_integer"}});
    // With no bound, "0000" and "9999" act as open ends, because they sort before and after any
    // ISO timestamp text in the string comparisons of the window query.
    const auto lo = from ? core::iso8601_utc(*from) : std::string("0000");
    const auto hi = to ? core::iso8601_utc(*to) : std::string("9999");
    // No page size: every class (a page as large as the count).
    const std::int64_t limit = per_page.value_or(std::numeric_limits<std::int32_t>::max());
    const std::string in_window = "WHERE cl.academy_id = ? AND ((cl.original_date >= ? AND cl.original_date <= ?) "
                                  "OR (cl.actual_date >= ? AND cl.actual_date <= ?)) ";
    const auto viewer = viewer_of(r);
    json::array out;
    std::int64_t total = 0;
    db_.read([&](storage::Connection& c) {
        // The count uses the same window and bounds as the page query, so total counts the whole
        // window, not the page. The page query's parameters start with the viewer id, which the
        // selected columns consume before the WHERE.
        total = c.query_one("SELECT COUNT(*) FROM classes cl " + in_window, {academy_id, lo, hi, lo, hi})->integer(0);
        for (const auto& row :
             c.query(std::string(kClassColumns) + in_window + "ORDER BY cl.original_date, cl.id LIMIT ? OFFSET ?",
                     {viewer.user_id(), academy_id, lo, hi, lo, hi, limit, (page - 1) * limit}))
            out.push_back(class_json(c, row, viewer));
    });
    // per_page is echoed as null when the client sent none. The total is repeated in
    // X-Total-Count.
    json::object meta{{"total", total}, {"page", page}, {"per_page", per_page ? json::value(*per_page) : json::value(nullptr)}};
    return core::Response::json(json::object{{"data", std::move(out)}, {"meta", std::move(meta)}})
        .header("X-Total-Count", std::to_string(total));
}

// Classes of every academy where the caller is a validated member (the
// schedule when no academy is chosen); an administrator's are all classes.
core::Response ClassesService::list_my_classes(core::Request& r)
{
    const auto user = caller(r);
    const bool admin = r.user && r.user->is_admin;
    const auto viewer = viewer_of(r);
    json::array out;
    db_.read([&](storage::Connection& c) {
        // The caller's id is passed twice on the member path: once for the column list, once for
        // the role subquery. Only validated roles count.
        const auto rows =
            admin ? c.query(std::string(kClassColumns) + "ORDER BY cl.original_date, cl.id", {user})
                  : c.query(std::string(kClassColumns) +
                                "WHERE cl.academy_id IN (SELECT academy_id FROM user_roles WHERE user_id = ? AND status = "
                                "'validated') ORDER BY cl.original_date, cl.id",
                            {user, user});
        for (const auto& row : rows) out.push_back(class_json(c, row, viewer));
    });
    return core::Response::data(std::move(out));
}

core::Response ClassesService::update_rule_class(core::Request& r)
{
    // Checks that the class belongs to the rule and the rule to the academy in the path, then
    // edits it as an ordinary class.
    require_rule_class(r);
    return update_class(r);
}

core::Response ClassesService::cancel_rule_class(core::Request& r)
{
    require_rule_class(r);
    // The cancel's class body is discarded; this route answers empty.
    cancel_class(r);
    return core::Response::empty();
}

void ClassesService::require_rule_class(const core::Request& r)
{
    db_.read([&](storage::Connection& c) {
        // The rule check runs in its own read, before the delegated route opens its transaction; a
        // mismatch of any of the three ids answers 404.
        if (!c.query_one("SELECT 1 FROM classes cl JOIN recurrence_rules rr ON rr.id = cl.recurrence_rule_id "
                         "WHERE cl.id = ? AND rr.id = ? AND rr.academy_id = ?",
                         {r.param_int("classId"), r.param_int("ruleId"), r.param_int("academyId")}))
            throw core::ApiError(404, "error.not_found");
    });
}

}  // namespace veltra::classes
