#pragma once
// Reading a recurrence rule's fields as a client sends them (snake_case JSON).
#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <vector>

#include "classes/recurrence.hpp"

namespace veltra::classes {

struct RuleProblem {
    std::string field;
    std::string message_key;
};

struct RuleInput {
    // Present whenever the fields can be read at all (frequency, start_date,
    // until, by_day and whole numbers): a rule that `problems` refuses may still
    // be expanded, and then schedules nothing.
    std::optional<RecurrenceRule> rule;
    std::optional<std::int64_t> duration_min;
    // What a write must refuse (422), one entry per field.
    std::vector<RuleProblem> problems;
};

// Reads frequency, interval (default 1), start_date, by_day, until, count and
// duration_min. `zone` is the academy's: it places until against the start.
RuleInput read_rule(const boost::json::object& fields, const date::time_zone& zone);

}  // namespace veltra::classes
