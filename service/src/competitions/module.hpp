#pragma once
// Competitions and who takes part. Tables: competitions,
// competition_participations. The read endpoints (an academy's competitions, a
// user's participations) are in read_routes.cpp; writing them comes with the
// competition screens. Other subsystems read them through competitions/reads.hpp.
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::competitions {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();
void register_read_routes(core::Router& router, storage::Database& db);

}  // namespace veltra::competitions
