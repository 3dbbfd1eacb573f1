#pragma once
// The objects module: the one store of uploaded files. It provides, through
// the service registry, the PurposeRegistry (features register their
// purposes in their own start()) and Objects (presign, read addresses,
// confirmation, removal).
#include <memory>

#include "core/module.hpp"

namespace veltra::objects {

std::unique_ptr<core::Module> make_module();

}  // namespace veltra::objects
