#pragma once
// The places where an academy trains (a main dojo, an annex room), one of them
// its primary address. Table: academy_addresses. Endpoints: an academy's
// addresses and one of them, read by its validated members; classes and
// rules name one by address_id (see reads.hpp). With the dev-maps setting on,
// it also serves the maps stand-in page (dev_maps.hpp).
#include <memory>
#include <vector>

#include "core/module.hpp"

namespace veltra::addresses {

std::unique_ptr<core::Module> make_module();

// Internal to the module.
std::vector<core::ModuleMigration> schema_steps();

}  // namespace veltra::addresses
