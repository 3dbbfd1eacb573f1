// Read-only queries about the application.
#include <webkit/webkit.h>

#include "app_config.hpp"
#include "bridge.hpp"

namespace veltra::host {

// Every handler here answers at once on the calling thread and ignores its arguments.
void register_app_commands(CommandTable& t)
{
    // Each handler captures its own copy of the value fixed at registration and resolves with it.
    auto constant = [](std::string value) {
        return [value](CommandContext&, const nlohmann::json&, ReplyPtr reply) { reply->resolve(value); };
    };
    t.add("plugin:app|version", constant(std::string(config::kVersion)));
    t.add("plugin:app|name", constant(std::string(config::kProductName)));
    t.add("plugin:app|identifier", constant(std::string(config::kIdentifier)));
    t.add("plugin:app|host_version", [](CommandContext&, const nlohmann::json&, ReplyPtr reply) {
        // Reports the major.minor.micro version of the WebKitGTK library loaded at run time, not
        // the one built against.
        reply->resolve("WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
                       std::to_string(webkit_get_minor_version()) + "." + std::to_string(webkit_get_micro_version()));
    });
}

}  // namespace veltra::host
