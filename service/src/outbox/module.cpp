/*
 * Defines the outbox module. Its single migration creates the notice table after the users table.
 * Its start step builds a DatabaseOutbox and provides it to other modules, and it adds the dev
 * route only when dev_outbox is set.
 */
#include "outbox/module.hpp"

#include "core/log.hpp"
#include "core/settings.hpp"
#include "outbox/dev_routes.hpp"
#include "outbox/outbox.hpp"

namespace veltra::outbox {

namespace {

class OutboxModule final : public core::Module {
public:
    std::string_view name() const override { return "outbox"; }

    std::vector<core::ModuleMigration> migrations() const override
    {
        // A notice goes with its recipient's account.
        return {{"001_outbox_notices",
                 R"sql(
CREATE TABLE outbox_notices (
  id INTEGER PRIMARY KEY,
  recipient_user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  payload TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX outbox_notices_recipient ON outbox_notices(recipient_user_id, id);
CREATE INDEX outbox_notices_kind ON outbox_notices(kind, id);
)sql",
                 {"accounts/001_users"}}};
    }

    void start(core::ModuleContext& context) override
    {
        auto outbox = std::make_shared<DatabaseOutbox>(context.db, context.clock);
        // The route receives the same shared instance that is provided, so it lists exactly what
        // features notify through.
        context.services.provide<Outbox>(outbox);
        if (context.settings.dev_outbox) {
            // The warning is logged on every start with the setting on.
            core::log::warn("dev-outbox is on: GET /api/dev/outbox shows every notice to anyone who can reach the service");
            register_dev_outbox_route(context.router, outbox);
        }
    }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<OutboxModule>(); }

}  // namespace veltra::outbox
