/*
 * Checks one bridge message in a fixed order (size, parse, token, command form, arguments,
 * permission) and stops at the first failure, returning its text. channel_id reads an integer id
 * from a channel marker object.
 */
#include "bridge_message.hpp"

#include "permissions.hpp"

namespace veltra::bridge {

// A length mismatch returns at once; otherwise byte differences are ORed over every position, so
// the time taken depends only on the length and not on where the first mismatch sits.
bool same_token(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

Result<Invocation> validate(std::string_view message, std::string_view expected_token)
{
    if (message.size() > kMaxMessageBytes) return fail("message too large");
    // Bad JSON yields a discarded value instead of an exception.
    nlohmann::json doc = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return fail("malformed message");

    const auto token = doc.find("token");
    // An empty expected token rejects every message, so an unset secret can never be matched by an
    // empty token.
    if (expected_token.empty() || token == doc.end() || !token->is_string() ||
        !same_token(token->get_ref<const std::string&>(), expected_token)) {
        return fail("message from an unknown sender");
    }
    const auto cmd = doc.find("cmd");
    if (cmd == doc.end() || !cmd->is_string()) return fail("missing command identifier");
    const auto& command = cmd->get_ref<const std::string&>();
    if (command.empty() || command.size() > kMaxCommandLength) return fail("invalid command identifier");

    nlohmann::json args = nlohmann::json::object();
    // Missing or null args become an empty object, keeping Invocation::args an object.
    if (const auto a = doc.find("args"); a != doc.end() && !a->is_null()) {
        if (!a->is_object()) return fail("command arguments must be an object");
        args = std::move(*a);
    }
    if (!permissions::is_allowed(command)) {
        return fail("command " + command + " is not allowed");
    }
    return Invocation{command, std::move(args)};
}

std::optional<std::uint32_t> channel_id(const nlohmann::json& value)
{
    if (!value.is_object()) return std::nullopt;
    const auto it = value.find(kChannelMember);
    if (it == value.end() || !it->is_number_integer()) return std::nullopt;
    const auto id = it->get<std::int64_t>();
    // Accepts 0 through 4294967295; for example -1 or 4294967296 give no channel.
    if (id < 0 || id > INT64_C(0xffffffff)) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

}  // namespace veltra::bridge
