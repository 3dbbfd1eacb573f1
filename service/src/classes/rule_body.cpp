/*
 * Reads a create or update body into a RuleWrite. The recurrence fields go through read_rule and
 * the others through a BodyReader. The checks that need the database run as queries against the
 * academy: its addresses, its sports, and whether the professor and the assistants are validated
 * members. The problems of every field are gathered in the one reader before finish.
 */
#include "classes/rule_body.hpp"

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>

#include "academies/membership.hpp"
#include "addresses/reads.hpp"
#include "classes/rule_input.hpp"
#include "core/body_reader.hpp"

namespace veltra::classes {

namespace json = boost::json;

namespace {

// True only for a membership whose status is exactly "validated"; no membership gives false.
bool validated_member(storage::Connection& c, std::int64_t user_id, std::int64_t academy_id)
{
    const auto m = academies::membership(c, user_id, academy_id);
    return m && m->status == "validated";
}

}  // namespace

RuleWrite read_rule_write(const core::Request& r, storage::Connection& c, std::int64_t academy_id, const date::time_zone& zone)
{
    core::BodyReader in(r);
    static const json::object no_fields;
    // A body that is not an object reads as empty, so the required recurrence fields are reported
    // missing.
    const auto& fields = r.body.is_object() ? r.body.as_object() : no_fields;

    RuleWrite out;
    const auto recurrence = read_rule(fields, zone);
    // The recurrence problems go into the same reader so that finish reports them with the others.
    for (const auto& p : recurrence.problems) in.add_error(p.field, p.message_key);
    // Without a readable rule, out.rule keeps its defaults; duration_min is copied either way.
    if (recurrence.rule) out.rule = *recurrence.rule;
    out.duration_min = recurrence.duration_min;

    out.title = in.text("title", false, 200).value_or("");
    out.description = in.text("description", false, 5000);
    out.max_capacity = in.integer("max_capacity", false, 0, "validation.non_negative");
    out.need_subscription = in.boolean("need_subscription").value_or(false);

    // Absent or null: the rule names no address.
    if (const auto address = in.integer("address_id", false, 1, "validation.unknown_address")) {
        // The id must name one of this academy's addresses; another academy's address fails like
        // an unknown one.
        if (addresses::academy_address(c, academy_id, *address)) out.address_id = address;
        else in.add_error("address_id", "validation.unknown_address");
    }

    // Null or absent leaves difficulty unset; any other value must be exactly one of the four
    // level names.
    if (const auto* v = in.raw("difficulty"); v && !v->is_null()) {
        static const char* const kLevels[] = {"all_levels", "beginner", "intermediate", "advanced"};
        const bool known = v->is_string() && std::any_of(std::begin(kLevels), std::end(kLevels),
                                                         [&](const char* l) { return v->as_string() == l; });
        if (known) out.difficulty = std::string(v->as_string());
        else in.add_error("difficulty", "validation.unknown_difficulty");
    }

    json::array materials;
    if (const auto* v = in.raw("required_materials"); v && !v->is_null()) {
        if (!v->is_array()) in.add_error("required_materials", "validation.list");
        else
            for (const auto& item : v->as_array()) {
                // The first non-string item records one error and ends the loop; the items read so
                // far are kept.
                if (!item.is_string()) {
                    in.add_error("required_materials", "validation.string");
                    break;
                }
                materials.push_back(item);
            }
    }
    // Always set: absent or null materials serialize to an empty JSON list.
    out.required_materials = json::serialize(materials);

    if (const auto sport = in.integer("sport_id", false, 1)) {
        // The sport must be linked to this academy in academy_sports.
        if (c.query_one("SELECT 1 FROM academy_sports WHERE academy_id = ? AND sport_id = ?", {academy_id, *sport}))
            out.sport_id = sport;
        else in.add_error("sport_id", "validation.sport_not_in_academy");
    }
    if (const auto professor = in.integer("professor_id", false, 1)) {
        if (validated_member(c, *professor, academy_id)) out.professor_id = professor;
        else in.add_error("professor_id", "validation.not_member");
    }
    if (const auto assistants = in.integer_list("assistant_ids")) {
        for (const auto id : *assistants) {
            // The first assistant who is not a validated member ends the loop with one error;
            // repeated ids are dropped, keeping the first order.
            if (!validated_member(c, id, academy_id)) {
                in.add_error("assistant_ids", "validation.not_member");
                break;
            }
            if (std::find(out.assistant_ids.begin(), out.assistant_ids.end(), id) == out.assistant_ids.end())
                out.assistant_ids.push_back(id);
        }
    }
    // It comes after every check, so the errors of all fields are gathered before it runs.
    in.finish();
    return out;
}

}  // namespace veltra::classes
