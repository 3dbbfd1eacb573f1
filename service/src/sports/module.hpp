#pragma once
// Sports and belt grades: reference data in nine languages, read by every
// subsystem that names a sport or a grade. Tables: sports, sport_names,
// grades, grade_names.
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::sports {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();
const char* reference_data_sql();

}  // namespace veltra::sports
