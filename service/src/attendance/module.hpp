#pragma once
// Classes and who attended them. Tables: classes, student_classes. Their
// screens and endpoints come with the attendance feature; today other
// subsystems read them through attendance/reads.hpp.
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::attendance {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();

}  // namespace veltra::attendance
