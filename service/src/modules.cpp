// The one list of modules. Adding a subsystem: its folder under src/, and one
// line here (plus its include).
#include "modules.hpp"

#include "academies/module.hpp"
#include "accounts/module.hpp"
#include "addresses/module.hpp"
#include "attendance/module.hpp"
#include "classes/module.hpp"
#include "competitions/module.hpp"
#include "live/module.hpp"
#include "materials/module.hpp"
#include "objects/module.hpp"
#include "outbox/module.hpp"
#include "platform/module.hpp"
#include "sports/module.hpp"
#include "training/module.hpp"

namespace veltra {

// Builds the module list in start order. A module may rely on services provided by modules earlier
// in this list, so where a new line goes matters, not just that it is there.
ModuleList all_modules()
{
    ModuleList list;
    list.push_back(accounts::make_module());
    list.push_back(live::make_module());
    list.push_back(objects::make_module());
    list.push_back(outbox::make_module());
    list.push_back(platform::make_module());
    list.push_back(sports::make_module());
    list.push_back(academies::make_module());
    list.push_back(addresses::make_module());
    list.push_back(attendance::make_module());
    list.push_back(materials::make_module());
    list.push_back(classes::make_module());
    list.push_back(competitions::make_module());
    list.push_back(training::make_module());
    return list;
}

// Pairs each module's name with its schema steps, keeping list order, for the migrator.
std::vector<storage::ModuleSteps> schema_of(const ModuleList& modules)
{
    std::vector<storage::ModuleSteps> out;
    // The name is copied into a std::string because name() returns a string_view.
    for (const auto& m : modules) out.push_back({std::string(m->name()), m->migrations()});
    return out;
}

}  // namespace veltra
