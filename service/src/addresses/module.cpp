#include "addresses/module.hpp"

#include "addresses/demo_seed.hpp"
#include "addresses/dev_maps.hpp"
#include "addresses/routes.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"

namespace veltra::addresses {

namespace {

class AddressesModule final : public core::Module {
public:
    std::string_view name() const override { return "addresses"; }
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }

    void start(core::ModuleContext& ctx) override
    {
        register_address_routes(ctx.router, ctx.db);
        if (ctx.settings.dev_maps) {
            core::log::warn("dev-maps is on: GET /api/dev/maps/search/ answers a local stand-in of the maps search");
            register_dev_maps_route(ctx.router);
        }
    }

    std::string seed_demo(core::DemoSeedContext& ctx) override { return seed_demo_addresses(ctx.db, ctx.now_iso); }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<AddressesModule>(); }

}  // namespace veltra::addresses
