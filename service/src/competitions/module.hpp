#pragma once
// Competitions and who takes part. Tables: competitions,
// competition_participations. Their screens and endpoints come with the
// competitions feature; today other subsystems read them through
// competitions/reads.hpp.
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::competitions {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();

}  // namespace veltra::competitions
