// Occurrences of a rule become stored classes on demand (someone opens, joins
// or is enrolled into one), and a rule's stored classes.
#include <boost/json/array.hpp>

#include "classes/materialise.hpp"
#include "classes/records.hpp"
#include "classes/service.hpp"
#include "core/body_reader.hpp"
#include "core/errors.hpp"
#include "core/time.hpp"

namespace veltra::classes {

namespace json = boost::json;

namespace {

// Binds the viewer's id to the one placeholder in kClassColumns' enrolment subquery; a request
// without a user binds 0.
std::int64_t caller(const core::Request& r) { return r.user ? r.user->id : 0; }

}  // namespace

// Looks the class up by (rule, original_date) first. Only when it is missing does it insert one,
// copying the rule row's fields by column position. The RETURNING row comes back empty when the
// unique index refuses the insert, and the lookup then runs again.
StoredInstance store_instance(storage::Connection& c, const storage::Row& rule_row, const Instance& instance,
                              const std::string& now_iso)
{
    const auto& rr = rule_row;
    const auto rule_id = rr.integer(0);
    // One UTC text serves as lookup key, original_date and start_time, so a later lookup compares
    // exactly the string an earlier insert stored.
    const auto original = instant_text(instance.start);
    const auto existing = [&] {
        return c.query_one("SELECT id FROM classes WHERE recurrence_rule_id = ? AND original_date = ?", {rule_id, original});
    };
    if (const auto id_row = existing()) return {id_row->integer(0), false};
    const auto duration = rr.optional_integer(10);
    // For example, a start of 18:00Z with a duration of 90 gives an end_time of 19:30Z. A rule
    // without a duration leaves end_time null.
    const auto end =
        duration ? storage::Value(instant_text(instance.start + std::chrono::minutes(*duration))) : storage::Value(nullptr);
    // Copies a nullable integer column of the rule row. Positions used below: 10 duration, 11
    // capacity, 12 professor, 17 sport, 13 address.
    const auto opt = [&](std::size_t i) { return rr.is_null(i) ? storage::Value(nullptr) : storage::Value(rr.integer(i)); };
    const auto id_row =
        c.query_one("INSERT INTO classes (academy_id, recurrence_rule_id, title, description, status, original_date, "
                    "start_time, end_time, duration_min, max_capacity, professor_id, sport_id, address_id, required_materials, "
                    "difficulty, need_subscription, created_at, updated_at) "
                    "VALUES (?, ?, ?, ?, 'normal', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                    "ON CONFLICT DO NOTHING RETURNING id",
                    {rr.integer(1), rule_id, rr.text(2), rr.is_null(3) ? storage::Value(nullptr) : storage::Value(rr.text(3)),
                     original, original, end, opt(10), opt(11), opt(12), opt(17), opt(13), rr.text(14),
                     rr.is_null(15) ? storage::Value(nullptr) : storage::Value(rr.text(15)), rr.integer(16), now_iso, now_iso});
    if (!id_row) {
        // Another writer made it between our read and our insert.
        const auto theirs = existing();
        // A conflict whose row the second lookup cannot see leaves no class to return, so the call
        // answers 503.
        if (!theirs) throw core::ApiError(503, "error.unavailable");
        return {theirs->integer(0), false};
    }
    // Assistants are copied only by the call that inserted the class, so a class met again keeps
    // its assistants as they are now.
    c.execute(
        "INSERT INTO class_assistants (class_id, user_id) SELECT ?, user_id FROM recurrence_rule_assistants WHERE rule_id = ?",
        {id_row->integer(0), rule_id});
    return {id_row->integer(0), true};
}

// The clock's current time as UTC text, used for created_at and updated_at.
std::string ClassesService::now_iso() const { return core::iso8601_utc(core::unix_seconds(clock_.now())); }

// class_date names the instance by its local calendar day in the academy's
// zone (the client sends the occurrence's start); the stored original_date is
// the instant the rule schedules that day. The unique index on (rule,
// original_date) makes a repeated or concurrent call meet the existing class:
// 201 when this call made it, 200 when it was there.
core::Response ClassesService::materialise(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    const auto rule_id = r.param_int("ruleId");
    core::BodyReader in(r);
    const auto text = in.text("class_date", true, 40);
    in.finish();
    // Either a wall-clock time without an offset or an instant with one; both are handled below.
    const auto moment = parse_moment(*text);
    if (!moment) throw core::validation_error({{"class_date", "validation.date"}});

    json::object answer;
    bool created = false;
    db_.transaction([&](storage::Connection& c) {
        // Each run of the transaction body starts from false, so a value left by an earlier run
        // cannot mark the class as created.
        created = false;
        const auto* zone = academy_zone(c, academy_id);
        const auto rule_row =
            c.query_one(std::string(kRuleColumns) + "WHERE r.id = ? AND r.academy_id = ?", {rule_id, academy_id});
        // A missing academy and a rule from another academy both answer 404, so the route reveals
        // no rule outside the path's academy.
        if (!zone || !rule_row) throw core::ApiError(404, "error.not_found");
        // A wall-clock moment is floored to its day as sent. An instant is first moved into the
        // academy's zone, so 23:30Z in a zone one hour ahead becomes 00:30 and picks the next
        // local day.
        const auto day = std::holds_alternative<date::local_seconds>(*moment)
                             ? date::floor<date::days>(std::get<date::local_seconds>(*moment))
                             : date::floor<date::days>(zone->to_local(std::get<date::sys_seconds>(*moment)));
        // instance_on yields nothing when the rule schedules no class on that local day, and the
        // request fails validation.
        const auto instance = instance_on(stored_rule(*rule_row), day, *zone);
        if (!instance) throw core::validation_error({{"class_date", "validation.no_instance"}});

        const auto stored = store_instance(c, *rule_row, *instance, now_iso());
        created = stored.created;
        // The class is read back through kClassColumns so the answer carries counts and the
        // caller's enrolment, whether it was made or found.
        const auto row = c.query_one(std::string(kClassColumns) + "WHERE cl.id = ?", {caller(r), stored.class_id});
        answer = class_json(c, *row, viewer_of(r));
    });
    return core::Response::data(std::move(answer), created ? 201 : 200);
}

core::Response ClassesService::list_rule_classes(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    const auto rule_id = r.param_int("ruleId");
    json::array out;
    const auto viewer = viewer_of(r);
    db_.read([&](storage::Connection& c) {
        // The rule must belong to the path's academy; an id from another academy answers 404.
        if (!c.query_one("SELECT 1 FROM recurrence_rules WHERE id = ? AND academy_id = ?", {rule_id, academy_id}))
            throw core::ApiError(404, "error.not_found");
        // Only stored classes are listed, canceled and moved ones included, ordered by
        // original_date with id breaking ties. Occurrences never materialised do not appear.
        for (const auto& row :
             c.query(std::string(kClassColumns) + "WHERE cl.recurrence_rule_id = ? ORDER BY cl.original_date, cl.id",
                     {caller(r), rule_id}))
            out.push_back(class_json(c, row, viewer));
    });
    return core::Response::data(std::move(out));
}

}  // namespace veltra::classes
