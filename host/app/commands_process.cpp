// plugin:process|restart: start a fresh copy of the host, then end this one.
// (plugin:process|exit is not in the permission set.)
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "bridge.hpp"

namespace veltra::host {
namespace {

// Starts a copy of the host with this run's arguments, without waiting for it.
Result<void> start_copy(const AppContext& app)
{
    // The executable at the path this run was started from, as read at start:
    // after an update that path holds the new version, while /proc/self/exe
    // now names the old file in the moved-aside (and removed) folder.
    std::string exe = app.install_executable;
    if (exe.empty()) exe = app.options.argv.empty() ? "" : app.options.argv[0];
    if (exe.empty()) return fail("restart failed: the host's own path is unknown");
    std::vector<char*> argv;
    argv.push_back(exe.data());
    for (std::size_t i = 1; i < app.options.argv.size(); ++i) {
        argv.push_back(const_cast<char*>(app.options.argv[i].c_str()));
    }
    argv.push_back(nullptr);
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
        Error failure{std::string("restart failed: ") + error->message};
        g_clear_error(&error);
        return failure;
    }
    return {};
}

}  // namespace

void register_process_commands(CommandTable& t)
{
    t.add("plugin:process|restart", [](CommandContext& ctx, const nlohmann::json&, ReplyPtr reply) {
        if (auto started = start_copy(*ctx.app); !started) return reply->reject(started.error().message);
        reply->resolve(nullptr);
        g_application_quit(g_application_get_default());
    });
}

}  // namespace veltra::host
