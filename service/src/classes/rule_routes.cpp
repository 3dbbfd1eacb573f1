// An academy's recurrence rules: list, create, update, delete.
#include <boost/json/array.hpp>

#include "classes/records.hpp"
#include "classes/rule_body.hpp"
#include "classes/service.hpp"
#include "core/errors.hpp"
#include "core/time.hpp"

namespace veltra::classes {

namespace json = boost::json;

namespace {

// Resolves the academy's time zone through academy_zone; a null result answers 404 before anything
// is read or written, so each handler that calls this first also gets its academy check from it.
const date::time_zone& zone_of(storage::Connection& c, std::int64_t academy_id)
{
    const auto* zone = academy_zone(c, academy_id);
    if (!zone) throw core::ApiError(404, "error.not_found");
    return *zone;
}

// Builds the sixteen rule values in the order the column lists of the INSERT in create_rule and
// the UPDATE in update_rule expect (title through address_id), so changing the order here
// misaligns both statements.
std::vector<storage::Value> rule_values(const RuleWrite& w)
{
    const auto& rule = w.rule;
    storage::Value until = nullptr;
    // until holds either a wall-clock time, written with local_text, or an instant, written with
    // instant_text; without an until the column stays NULL.
    if (rule.until) {
        if (const auto* wall = std::get_if<date::local_seconds>(&*rule.until)) until = local_text(*wall);
        else until = instant_text(std::get<date::sys_seconds>(*rule.until));
    }
    const auto opt = [](const std::optional<std::int64_t>& v) { return v ? storage::Value(*v) : storage::Value(nullptr); };
    const auto opt_text = [](const std::optional<std::string>& v) { return v ? storage::Value(*v) : storage::Value(nullptr); };
    // The cast of rule.frequency indexes this table, so its values 0 to 3 must match these names
    // in this order.
    static const char* const kFrequencies[] = {"daily", "weekly", "monthly", "yearly"};
    std::vector<storage::Value> values;
    values.reserve(16);
    values.emplace_back(w.title);
    values.push_back(opt_text(w.description));
    values.emplace_back(std::string(kFrequencies[static_cast<int>(rule.frequency)]));
    values.emplace_back(rule.interval);
    values.emplace_back(local_text(rule.start));
    values.emplace_back(day_codes(rule.by_day));
    values.push_back(until);
    values.push_back(opt(rule.count));
    values.push_back(opt(w.duration_min));
    values.push_back(opt(w.max_capacity));
    values.push_back(opt(w.professor_id));
    values.emplace_back(w.required_materials);
    values.push_back(opt_text(w.difficulty));
    // need_subscription is stored as 0 or 1 in an INTEGER column.
    values.emplace_back(std::int64_t{w.need_subscription ? 1 : 0});
    values.push_back(opt(w.sport_id));
    values.push_back(opt(w.address_id));
    return values;
}

// Delete-then-insert leaves the rule's assistants exactly equal to `ids`; an empty list removes
// them all, and because this runs in the caller's transaction, a failed insert rolls back the
// delete too.
void replace_assistants(storage::Connection& c, std::int64_t rule_id, const std::vector<std::int64_t>& ids)
{
    c.execute("DELETE FROM recurrence_rule_assistants WHERE rule_id = ?", {rule_id});
    for (const auto id : ids) c.execute("INSERT INTO recurrence_rule_assistants (rule_id, user_id) VALUES (?, ?)", {rule_id, id});
}

// The row is dereferenced without a check because each caller has just inserted or verified this
// id in the same transaction.
json::object load_rule_json(storage::Connection& c, std::int64_t rule_id, const date::time_zone& zone)
{
    const auto row = c.query_one(std::string(kRuleColumns) + "WHERE r.id = ?", {rule_id});
    return rule_json(c, *row, zone);
}

// 404 unless the rule belongs to the path's academy.
void require_rule(storage::Connection& c, std::int64_t rule_id, std::int64_t academy_id)
{
    // Matching both id and academy_id makes a rule of another academy answer 404, the same as a
    // missing one.
    if (!c.query_one("SELECT 1 FROM recurrence_rules WHERE id = ? AND academy_id = ?", {rule_id, academy_id}))
        throw core::ApiError(404, "error.not_found");
}

}  // namespace

core::Response ClassesService::list_rules(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    json::array out;
    db_.read([&](storage::Connection& c) {
        const auto& zone = zone_of(c, academy_id);
        // Ordering by start_date and then id keeps rules that share a start in a stable order.
        for (const auto& row :
             c.query(std::string(kRuleColumns) + "WHERE r.academy_id = ? ORDER BY r.start_date, r.id", {academy_id}))
            out.push_back(rule_json(c, row, zone));
    });
    return core::Response::data(std::move(out));
}

core::Response ClassesService::create_rule(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    json::object answer;
    // One transaction covers validation, the insert and the assistants, so a failure at any step
    // leaves no partly written rule.
    db_.transaction([&](storage::Connection& c) {
        const auto& zone = zone_of(c, academy_id);
        const auto w = read_rule_write(r, c, academy_id, zone);
        const auto now = now_iso();
        auto values = rule_values(w);
        // With academy_id prepended and now appended twice, there are 1 + 16 + 2 = 19 values,
        // matching the nineteen placeholders: academy_id, the rule values, created_at, updated_at.
        values.emplace(values.begin(), academy_id);
        values.emplace_back(now);
        values.emplace_back(now);
        const auto id = c.query("INSERT INTO recurrence_rules (academy_id, title, description, frequency, "
                                "repeat_interval, start_date, by_day, until, repeat_count, duration_min, max_capacity, "
                                "professor_id, required_materials, difficulty, need_subscription, sport_id, address_id, "
                                "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                "RETURNING id",
                                values)
                            .at(0)
                            .integer(0);
        replace_assistants(c, id, w.assistant_ids);
        // Rereading the rule makes the response show it as stored, assistants included.
        answer = load_rule_json(c, id, zone);
    });
    return core::Response::data(std::move(answer), 201);
}

// The form sends every field: an update replaces the rule's definition. Classes
// already materialised keep theirs (their dates and bookings stand).
core::Response ClassesService::update_rule(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    const auto rule_id = r.param_int("ruleId");
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        const auto& zone = zone_of(c, academy_id);
        // The ownership check runs before read_rule_write, so a rule from another academy answers
        // 404 before its body is validated.
        require_rule(c, rule_id, academy_id);
        const auto w = read_rule_write(r, c, academy_id, zone);
        auto values = rule_values(w);
        // updated_at and then the id for WHERE give 16 + 2 = 18 values; created_at is left as it
        // was.
        values.emplace_back(now_iso());
        values.emplace_back(rule_id);
        c.execute("UPDATE recurrence_rules SET title = ?, description = ?, frequency = ?, repeat_interval = ?, "
                  "start_date = ?, by_day = ?, until = ?, repeat_count = ?, duration_min = ?, max_capacity = ?, "
                  "professor_id = ?, required_materials = ?, difficulty = ?, need_subscription = ?, sport_id = ?, "
                  "address_id = ?, updated_at = ? WHERE id = ?",
                  values);
        replace_assistants(c, rule_id, w.assistant_ids);
        answer = load_rule_json(c, rule_id, zone);
    });
    return core::Response::data(std::move(answer));
}

// The rule goes with its classes still to come (their bookings too); classes
// that already started stay, as one-off classes, so attendance history holds.
core::Response ClassesService::delete_rule(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    const auto rule_id = r.param_int("ruleId");
    db_.transaction([&](storage::Connection& c) {
        // No zone is needed here, and require_rule supplies the 404 for a rule that is not this
        // academy's.
        require_rule(c, rule_id, academy_id);
        // The order matters: future instances (original_date compared as text with now) are
        // deleted first, the remaining ones are detached, and then the rule goes; detaching first
        // would leave nothing for this delete to match.
        c.execute("DELETE FROM classes WHERE recurrence_rule_id = ? AND original_date >= ?", {rule_id, now_iso()});
        c.execute("UPDATE classes SET recurrence_rule_id = NULL WHERE recurrence_rule_id = ?", {rule_id});
        c.execute("DELETE FROM recurrence_rules WHERE id = ?", {rule_id});
    });
    return core::Response::empty();
}

}  // namespace veltra::classes
