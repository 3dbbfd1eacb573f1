#pragma once
#include <memory>

#include "core/router.hpp"
#include "objects/objects_service.hpp"

namespace veltra::objects {

// POST /api/objects/presign (signed in), PUT /objects/upload/{key} (the
// signed address is the authority: no bearer), GET /objects/{key}.
void register_object_routes(core::Router& router, std::shared_ptr<Objects> objects);

}  // namespace veltra::objects
