#pragma once
// The service's subsystems, in the order they start (see modules.cpp).
#include <memory>
#include <vector>

#include "core/module.hpp"
#include "storage/migrator.hpp"

namespace veltra {

using ModuleList = std::vector<std::unique_ptr<core::Module>>;

// Every module, in start order: a module may use the services of those before it.
ModuleList all_modules();

// The modules' schema steps, for the migrator.
std::vector<storage::ModuleSteps> schema_of(const ModuleList& modules);

// The versions of the numbered migration list the service had before
// modules, and the steps each one created. Never grows.
const std::vector<storage::LegacyVersion>& legacy_schema_versions();

}  // namespace veltra
