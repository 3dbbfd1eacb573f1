// plugin:updater|check and plugin:updater|download_and_install: the signed
// self-update. Network and disk work runs on a worker thread; answers and
// progress events are carried to the main loop by the bridge.
// (plugin:updater|download and |install are allowed but not offered: the page
// only ever installs in one step.)
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app_config.hpp"
#include "bridge.hpp"
#include "bridge_message.hpp"
#include "updater.hpp"
#include "updater_service.hpp"

namespace veltra::host {
namespace {

using nlohmann::json;

void log(updater::LogLevel level, const std::string& message) { updater::logToStderr(level, message); }

}  // namespace

void prepare_updater(AppContext& ctx)
{
    auto location = updater::locateRunningInstall();
    if (!location) {
        ctx.updater = location.error();
        log(updater::LogLevel::Warning, "updates are unavailable: " + location.error().message);
        return;
    }
    ctx.install_executable = location->executable.string();
    // The feed and key overrides exist for tests: honoured only when the host was
    // started for one (and the build allows them at all).
    const bool test_run = ctx.options.automation || !ctx.options.test_script.empty();
    ctx.updater = std::make_shared<updater::UpdaterService>(updater::compiledConfig(test_run), std::string(config::kVersion),
                                                            location->installDir);
}

void register_updater_commands(CommandTable& t)
{
    t.add("plugin:updater|check", [](CommandContext& ctx, const json& args, ReplyPtr reply) {
        if (!ctx.app->updater) return reply->reject("updates are unavailable: " + ctx.app->updater.error().message);
        auto service = *ctx.app->updater;
        run_in_background([service, args, reply] {
            auto offer = service->check(args);  // failures are logged by the service
            if (!offer) return reply->reject(offer.error().message);
            log(updater::LogLevel::Info, offer->is_null() ? "no newer release than " + std::string(config::kVersion)
                                                          : "release " + offer->value("version", "") + " offered");
            reply->resolve(*offer);
        });
    });

    t.add("plugin:updater|download_and_install", [](CommandContext& ctx, const json& args, ReplyPtr reply) {
        if (!ctx.app->updater) return reply->reject("updates are unavailable: " + ctx.app->updater.error().message);
        auto service = *ctx.app->updater;
        const std::optional<std::uint32_t> channel =
            args.contains("onEvent") ? bridge::channel_id(args["onEvent"]) : std::nullopt;
        run_in_background([service, args, reply, channel, emit = ctx.emit] {
            std::function<void(const json&)> progress;
            if (channel && emit) progress = [&](const json& event) { emit(*channel, event); };
            auto done = service->downloadAndInstall(args, progress);
            if (!done) {
                log(updater::LogLevel::Error, "update not installed: " + done.error().message);
                return reply->reject(done.error().message);
            }
            log(updater::LogLevel::Info, "update installed; it runs after the restart");
            reply->resolve(nullptr);
        });
    });
}

}  // namespace veltra::host
