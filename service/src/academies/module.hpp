#pragma once
// Academies and membership: reading academies, joining by code, creating and
// editing academies, admitting and blocking members. Tables: academies,
// user_roles, academy_sports. Adds the router lookups "member" and
// "admitted_member" (see academies/membership.hpp).
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::academies {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();

}  // namespace veltra::academies
