// plugin:process|restart: start a fresh copy of the host, then end this one.
// (plugin:process|exit is not in the permission set.)
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "bridge.hpp"

namespace veltra::host {

void register_process_commands(CommandTable& t) {
  t.add("plugin:process|restart", [](CommandContext& ctx, const nlohmann::json&, ReplyPtr reply) {
    // The executable at the path this run was started from, as read at start:
    // after an update that path holds the new version, while /proc/self/exe
    // now names the old file in the moved-aside (and removed) folder.
    std::string exe = ctx.app->install_executable;
    if (exe.empty()) exe = ctx.app->options.argv.empty() ? "" : ctx.app->options.argv[0];
    if (exe.empty()) return reply->reject("restart failed: the host's own path is unknown");
    std::vector<char*> argv;
    argv.push_back(exe.data());
    for (std::size_t i = 1; i < ctx.app->options.argv.size(); ++i) {
      argv.push_back(const_cast<char*>(ctx.app->options.argv[i].c_str()));
    }
    argv.push_back(nullptr);
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
      const std::string message = std::string("restart failed: ") + error->message;
      g_clear_error(&error);
      return reply->reject(message);
    }
    reply->resolve(nullptr);
    g_application_quit(g_application_get_default());
  });
}

}  // namespace veltra::host
