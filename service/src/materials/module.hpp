#pragma once
// Learning materials and their technique tags. Tables so far: material_tags
// (an academy's own tags, or system tags without an academy) and
// class_material_tags (a class's tags); attendance figures count classes by
// tag.
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::materials {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();

}  // namespace veltra::materials
