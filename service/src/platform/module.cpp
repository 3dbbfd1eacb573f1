#include "platform/module.hpp"

#include "platform/config_routes.hpp"
#include "platform/crash_reports.hpp"
#include "platform/health.hpp"

namespace veltra::platform {

namespace {

class PlatformModule final : public core::Module {
public:
    std::string_view name() const override { return "platform"; }
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }

    void start(core::ModuleContext& ctx) override
    {
        register_config_routes(ctx.router, ctx.settings);
        register_crash_report_routes(ctx.router, ctx.db, ctx.clock);
        register_health_routes(ctx.router, ctx.db);
    }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<PlatformModule>(); }

}  // namespace veltra::platform
