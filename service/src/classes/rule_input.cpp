/*
 * Checks the recurrence fields of a JSON body and builds a RecurrenceRule from them, collecting
 * each problem with its field and message key. Some problems leave the rule unbuildable: a missing
 * or malformed frequency or start, a number that is not whole, a bad day code. These clear
 * readable, and then no rule is returned. Range problems (below 1, until with count, until before
 * start) are reported, but the rule is still built.
 */
#include "classes/rule_input.hpp"

#include <boost/json/value.hpp>
#include <limits>

namespace veltra::classes {

namespace {

const boost::json::value* field(const boost::json::object& fields, const char* name)
{
    const auto* value = fields.if_contains(name);
    // Absent and null are treated alike.
    return value && !value->is_null() ? value : nullptr;
}

// A whole number, or nullopt when the value is another kind.
std::optional<std::int64_t> whole_number(const boost::json::value& value)
{
    // A double such as 2.0 is not taken, and neither is a uint64 above the int64 maximum.
    if (value.is_int64()) return value.as_int64();
    if (value.is_uint64() && value.as_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(value.as_uint64());
    return std::nullopt;
}

}  // namespace

RuleInput read_rule(const boost::json::object& fields, const date::time_zone& zone)
{
    RuleInput in;
    RecurrenceRule rule;
    bool readable = true;
    // blocks_reading marks problems after which no rule is returned.
    const auto problem = [&](const char* name, const char* key, bool blocks_reading) {
        in.problems.push_back({name, key});
        if (blocks_reading) readable = false;
    };

    if (const auto* v = field(fields, "frequency")) {
        // A value that is not a string, or an unknown name, blocks the rule.
        const auto frequency = v->is_string() ? parse_frequency(v->as_string()) : std::nullopt;
        if (frequency) rule.frequency = *frequency;
        else problem("frequency", "validation.unknown_frequency", true);
    } else {
        problem("frequency", "validation.required", true);
    }

    const auto number = [&](const char* name) -> std::optional<std::int64_t> {
        const auto* v = field(fields, name);
        if (!v) return std::nullopt;
        const auto n = whole_number(*v);
        // A value that is not whole blocks the rule; one below 1 is reported but kept, so interval
        // 0 stays in the rule.
        if (!n) problem(name, "validation.integer", true);
        else if (*n < 1) problem(name, "validation.positive_integer", false);
        return n;
    };
    // interval stays 1 when absent.
    if (const auto interval = number("interval")) rule.interval = *interval;
    rule.count = number("count");
    in.duration_min = number("duration_min");

    const auto moment = [&](const char* name) -> std::optional<Moment> {
        const auto* v = field(fields, name);
        if (!v) return std::nullopt;
        auto parsed = v->is_string() ? parse_moment(v->as_string()) : std::nullopt;
        if (!parsed) problem(name, "validation.date", true);
        return parsed;
    };
    if (const auto start = moment("start_date")) {
        // An instant is placed on the academy's wall clock: the rule keeps that time.
        if (const auto* wall = std::get_if<date::local_seconds>(&*start)) rule.start = *wall;
        else rule.start = zone.to_local(std::get<date::sys_seconds>(*start));
    } else if (!field(fields, "start_date")) {
        // A malformed start_date was already reported by moment, so required is added only when it
        // is absent.
        problem("start_date", "validation.required", true);
    }
    // until is kept as sent, wall time or instant, and resolved in the zone when the rule is
    // walked.
    rule.until = moment("until");

    if (const auto* v = field(fields, "by_day")) {
        if (!v->is_array()) {
            problem("by_day", "validation.unknown_day", true);
        } else {
            for (const auto& code : v->as_array()) {
                const auto bit = code.is_string() ? parse_day_code(code.as_string()) : std::nullopt;
                if (!bit) {
                    problem("by_day", "validation.unknown_day", true);
                    break;
                }
                // Codes are OR-ed, so repeats are harmless; an empty list leaves 0, as if none
                // were given.
                rule.by_day |= *bit;
            }
        }
    }

    // Reported but not blocking; walk ignores count when until is set.
    if (rule.until && rule.count) problem("count", "validation.until_with_count", false);
    // Checked only when readable, since start may be unset otherwise; an until equal to the start
    // passes.
    if (readable && rule.until && to_instant(*rule.until, zone) < to_instant(rule.start, zone))
        problem("until", "validation.until_before_start", false);

    if (readable) in.rule = rule;
    return in;
}

}  // namespace veltra::classes
