#pragma once
// The academy's timetable: recurrence rules and the classes materialised from
// them. Tables: recurrence_rules, recurrence_rule_assistants, class_assistants;
// the module adds its columns to classes (attendance's table) and the
// academies' time_zone.
//
// Checks the route rules cannot make, done in the handlers: a rule (or a rule's
// class) outside the path's academy is 404; professors and assistants must be
// validated members of the academy; a canceled class cannot move (409); a
// class's time fields stay what materialising set (original_date is the
// instant the rule schedules on that local day, in the academy's zone).
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::classes {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();

}  // namespace veltra::classes
