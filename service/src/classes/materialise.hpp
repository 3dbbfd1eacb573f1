#pragma once
// A rule's instance stored as a class, as the materialise route and the demo
// data make it: one class per (rule, instance).
#include <cstdint>
#include <string>

#include "classes/recurrence.hpp"
#include "storage/database.hpp"

namespace veltra::classes {

struct StoredInstance {
    std::int64_t class_id = 0;
    bool created = false;  // false: the class was there already
};

// The class of that instance of the rule (a row of kRuleColumns), made with
// the rule's fields and assistants when missing. original_date is the
// instance's start; the unique index on (rule, original_date) makes a
// concurrent writer meet the class the other made.
StoredInstance store_instance(storage::Connection& c, const storage::Row& rule_row, const Instance& instance,
                              const std::string& now_iso);

}  // namespace veltra::classes
