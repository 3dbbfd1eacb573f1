#pragma once
// The outbox module: provides outbox::Outbox through the service registry
// and, when the dev-outbox setting is on, GET /api/dev/outbox.
#include <memory>

#include "core/module.hpp"

namespace veltra::outbox {

std::unique_ptr<core::Module> make_module();

}  // namespace veltra::outbox
