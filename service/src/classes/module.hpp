#pragma once
// The academy's timetable: recurrence rules and the classes materialised from
// them. Tables: recurrence_rules, recurrence_rule_assistants, class_assistants;
// the module adds its columns to classes (attendance's table) and the
// academies' time_zone.
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::classes {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();

}  // namespace veltra::classes
