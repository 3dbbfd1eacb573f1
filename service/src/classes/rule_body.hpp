#pragma once
// A rule's fields as a create or update sends them, checked against the
// academy (its sports, its members). Throws the 422 listing every field's
// problem.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "classes/recurrence.hpp"
#include "core/request.hpp"
#include "storage/database.hpp"

namespace veltra::classes {

struct RuleWrite {
    RecurrenceRule rule;
    std::string title;
    std::optional<std::string> description;
    std::optional<std::int64_t> duration_min;
    std::optional<std::int64_t> max_capacity;
    std::optional<std::int64_t> professor_id;
    std::vector<std::int64_t> assistant_ids;
    std::string required_materials;  // JSON list of texts
    std::optional<std::string> difficulty;
    bool need_subscription = false;
    std::optional<std::int64_t> sport_id;
    std::optional<std::int64_t> address_id;  // one of the academy's addresses
};

RuleWrite read_rule_write(const core::Request& r, storage::Connection& c, std::int64_t academy_id, const date::time_zone& zone);

}  // namespace veltra::classes
