#pragma once
// The platform itself: GET /api/config, GET /api/health and the crash-report
// intake. Table: crash_events.
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::platform {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();

}  // namespace veltra::platform
