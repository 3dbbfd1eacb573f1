#pragma once
#include "core/router.hpp"
#include "storage/database.hpp"

namespace veltra::platform {

// GET /api/health, for load balancers: the engine and whether the database
// answers a trivial query. 200 {"engine", "database": "ok"} or 503 with
// "database": "unavailable"; never an error text, a URL or a setting.
void register_health_routes(core::Router& router, storage::Database& db);

}  // namespace veltra::platform
