#pragma once
// The commands the page may invoke through the bridge. Anything not listed
// is refused before a handler is looked up.
#include <span>
#include <string_view>

namespace veltra::permissions {

// The window's capability: the fixed list of plug-in commands.
std::span<const std::string_view> capability_commands();

// Commands of the host's own credential-store family.
std::span<const std::string_view> credential_commands();

bool is_allowed(std::string_view command);

}  // namespace veltra::permissions
