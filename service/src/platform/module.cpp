/*
 * Builds the platform module. At start it registers the config, crash-report and health routes,
 * and creates the crash-report intake from the settings, which the module then keeps.
 */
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

    std::vector<core::ModuleMessage> messages() const override
    {
        // Each entry gives a key, then its French and English text.
        return {
            {"crash_reports.too_many", "Trop de rapports d'erreur envoyés. Réessayez plus tard.",
             "Too many error reports sent. Try again later."},
        };
    }

    void start(core::ModuleContext& ctx) override
    {
        register_config_routes(ctx.router, ctx.settings);
        const auto& s = ctx.settings;
        // Only the three settings-driven limits are set; batch_size and flush_interval keep their
        // defaults of 100 reports and one second.
        crash_reports_ =
            std::make_unique<CrashReportIntake>(ctx.db, ctx.clock,
                                                CrashReportLimits{.max_kept_bytes = s.crash_report_max_bytes,
                                                                  .per_address_per_minute = s.crash_reports_per_address,
                                                                  .kept = s.crash_reports_kept});
        // The routes take the intake by reference, so it must be built first and must outlive
        // them; crash_reports_ holds it.
        register_crash_report_routes(ctx.router, *crash_reports_);
        register_health_routes(ctx.router, ctx.db);
    }

private:
    // Destroyed with the module, before the database: writes what still waits.
    std::unique_ptr<CrashReportIntake> crash_reports_;
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<PlatformModule>(); }

}  // namespace veltra::platform
