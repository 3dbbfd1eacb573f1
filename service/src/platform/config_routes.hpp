#pragma once
#include "core/router.hpp"
#include "core/settings.hpp"

namespace veltra::platform {

// GET /api/config: maintenance state and client versions, from settings.
void register_config_routes(core::Router& router, const core::Settings& settings);

}  // namespace veltra::platform
