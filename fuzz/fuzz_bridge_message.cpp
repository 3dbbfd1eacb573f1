// What the page posts through the bridge, through the host's message check:
// a message passes only with the run's token, a command of the permission set
// and arguments that are an object; channel markers read back as the id sent.
#include <cstdint>
#include <string_view>

#include "bridge_message.hpp"
#include "check.hpp"
#include "permissions.hpp"

namespace {
// The page's copy of the per-run secret, as the seeds carry it.
constexpr std::string_view kToken = "f3c1a9d07e5b42c8a6d1e0b97c3f5a21";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace veltra;
    using fuzz::require;
    const std::string_view message(reinterpret_cast<const char*>(data), size);

    auto result = bridge::validate(message, kToken);
    // No token configured: nothing passes, whatever the message says.
    require(!bridge::validate(message, "").ok(), "nothing passes without a token");
    if (!result) return 0;

    require(result->args.is_object(), "arguments are an object");
    require(permissions::is_allowed(result->command), "only permitted commands pass");
    require(!result->command.empty() && result->command.size() <= bridge::kMaxCommandLength, "command of a valid length");
    const auto doc = nlohmann::json::parse(message, nullptr, false);
    require(doc.is_object() && doc.value("token", std::string()) == kToken, "the token was the run's");

    for (const auto& [key, value] : result->args.items()) {
        if (auto id = bridge::channel_id(value)) {
            require(value.at(bridge::kChannelMember).get<std::int64_t>() == static_cast<std::int64_t>(*id),
                    "a channel id reads back as sent");
        }
    }
    return 0;
}
