#pragma once
// GET /api/academies/{academyId}/addresses and …/addresses/{addressId}, for
// the academy's validated members (administrators too). Writes come with the
// owner's address screens.
#include "core/router.hpp"
#include "storage/database.hpp"

namespace veltra::addresses {

void register_address_routes(core::Router& router, storage::Database& db);

}  // namespace veltra::addresses
