#pragma once
// Members' graduations, and the academies' graduation paths with their
// statistics, students' progress and analytics. Tables: graduations,
// graduation_paths, graduation_path_criteria. Reads attendance and
// competitions through their reads.hpp.
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::training {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();

}  // namespace veltra::training
