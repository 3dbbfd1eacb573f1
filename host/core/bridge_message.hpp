#pragma once
// Validation of what the page sends through the bridge:
//   {"token": "<per-run secret>", "cmd": "plugin:family|name", "args": {...}}
// A progress channel travels inside args as {"__veltraChannel": <id>}.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace veltra::bridge {

inline constexpr std::size_t kMaxMessageBytes = 8u << 20;
inline constexpr std::size_t kMaxCommandLength = 128;
inline constexpr std::string_view kChannelMember = "__veltraChannel";

struct Invocation {
    std::string command;
    nlohmann::json args;  // always an object
};

// Parses and checks one message: size, JSON shape, the token, the command's
// form and its presence in the permission set. A failure's text is what the
// page's promise is rejected with.
Result<Invocation> validate(std::string_view message, std::string_view expected_token);

// Channel id of a channel marker value, e.g. args["onEvent"].
std::optional<std::uint32_t> channel_id(const nlohmann::json& value);

// Constant-time comparison, so a token cannot be guessed byte by byte.
bool same_token(std::string_view a, std::string_view b);

}  // namespace veltra::bridge
