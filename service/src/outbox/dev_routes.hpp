#pragma once
#include <memory>

#include "core/router.hpp"
#include "outbox/outbox.hpp"

namespace veltra::outbox {

// GET /api/dev/outbox?recipient=&kind=&limit= : every notice, newest first.
// Open (no sign-in): it is how a developer or a test reads the e-mail sent to
// an account that cannot sign in yet. Only declared when the dev-outbox
// setting is on; otherwise the path does not exist (404).
void register_dev_outbox_route(core::Router& router, std::shared_ptr<Outbox> outbox);

}  // namespace veltra::outbox
