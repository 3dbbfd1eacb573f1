#pragma once
// Applies the modules' schema steps, engine-independently, over the Database
// interface. Each applied step is recorded by (module, step id) with the
// position it was applied at, so steps written by two modules at the same
// time never collide on a number:
//
//   schema_steps (module, step, position, applied_at)
//
// Order: modules in list order, each module's steps in its own order, every
// step after the steps its `after` names (and after their module's earlier
// steps). A database made before steps existed recorded numbered versions in
// schema_migrations; those versions count as the steps they map to.
#include <string>
#include <vector>

#include "core/module.hpp"
#include "storage/database.hpp"

namespace veltra::storage {

struct ModuleSteps {
    std::string module;
    std::vector<core::ModuleMigration> steps;
};

// One step, named "<module>/<id>".
struct PlannedStep {
    std::string module;
    core::ModuleMigration step;
    std::string name() const { return module + "/" + step.id; }
};

// A version of the former numbered list and the steps it created.
struct LegacyVersion {
    int version = 0;
    std::vector<std::string> steps;  // "<module>/<id>"
};

// The order steps apply in. Throws std::logic_error for a duplicate step, an
// `after` naming an unknown step, or a cycle.
std::vector<PlannedStep> plan_steps(const std::vector<ModuleSteps>& modules);

struct MigrationReport {
    int applied = 0;  // steps applied by this run
    int total = 0;    // steps recorded afterwards
};

// Records the legacy versions' steps as applied (once), then applies every
// planned step not yet recorded, each in its own transaction with its record.
MigrationReport migrate(Database& db, const std::vector<ModuleSteps>& modules, const std::vector<LegacyVersion>& legacy = {});

// Recorded steps as "<module>/<id>", in applied order.
std::vector<std::string> applied_steps(Database& db);

}  // namespace veltra::storage
