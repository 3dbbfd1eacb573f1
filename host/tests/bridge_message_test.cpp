/*
 * Checks validate against a table of messages covering token matching, the command allow-list, the
 * shape of args, broken JSON and the size limit. Further tests cover the refusal text, an empty
 * expected token, and which channel markers channel_id accepts.
 */
#include <gtest/gtest.h>

#include "bridge_message.hpp"

namespace veltra::bridge {
namespace {

// A 32-character token that matching messages carry.
constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";

struct MessageCase {
    const char* name;
    std::string message;
    bool accepted;
};

class Validate : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Validate, Decides)
{
    auto result = validate(GetParam().message, kToken);
    EXPECT_EQ(result.ok(), GetParam().accepted) << (result ? "accepted" : result.error().message);
}

// rest is spliced in unescaped, so each case writes its fields as raw JSON after the token.
std::string msg(const std::string& token, const std::string& rest) { return "{\"token\":\"" + token + "\"," + rest + "}"; }
const std::string kTok(kToken);

// Each case's name becomes its test name. A null args is accepted, while an array or a string is
// not. The truncated case cuts the text 20 characters in, inside the token's value, so it is not
// complete JSON.
INSTANTIATE_TEST_SUITE_P(
    Cases, Validate,
    ::testing::Values(MessageCase{"allowed_with_args", msg(kTok, R"("cmd":"plugin:dialog|ask","args":{"message":"m"})"), true},
                      MessageCase{"allowed_without_args", msg(kTok, R"("cmd":"plugin:process|restart")"), true},
                      MessageCase{"null_args", msg(kTok, R"("cmd":"plugin:process|restart","args":null)"), true},
                      MessageCase{"refused_command", msg(kTok, R"("cmd":"plugin:process|exit","args":{})"), false},
                      MessageCase{"unknown_family", msg(kTok, R"("cmd":"plugin:shell|execute","args":{})"), false},
                      MessageCase{"wrong_token", msg("ffffffffffffffffffffffffffffffff", R"("cmd":"plugin:app|version")"), false},
                      MessageCase{"short_token", msg("0123", R"("cmd":"plugin:app|version")"), false},
                      MessageCase{"no_token", R"({"cmd":"plugin:app|version"})", false},
                      MessageCase{"token_not_string", R"({"token":1,"cmd":"plugin:app|version"})", false},
                      MessageCase{"args_array", msg(kTok, R"("cmd":"plugin:app|version","args":[1])"), false},
                      MessageCase{"args_string", msg(kTok, R"("cmd":"plugin:app|version","args":"x")"), false},
                      MessageCase{"cmd_number", msg(kTok, R"("cmd":5)"), false},
                      MessageCase{"not_json", "plugin:app|version", false}, MessageCase{"json_array", "[]", false},
                      MessageCase{"truncated", msg(kTok, R"("cmd":"plugin:app|version")").substr(0, 20), false},
                      MessageCase{"script_in_command", msg(kTok, R"("cmd":"plugin:app|version');alert(1)//")"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Validate, RefusalNamesTheCommand)
{
    auto r = validate(msg(kTok, R"("cmd":"plugin:process|exit")"), kToken);
    ASSERT_FALSE(r);
    // The refusal text must name the command exactly as sent.
    EXPECT_EQ(r.error().message, "command plugin:process|exit is not allowed");
}

TEST(Validate, EmptyExpectedTokenRefusesEverything)
{
    // Even a message whose empty token equals the empty expected one is refused.
    auto r = validate(R"({"token":"","cmd":"plugin:app|version"})", "");
    EXPECT_FALSE(r);
}

TEST(Validate, OversizedMessageIsRefused)
{
    // The padding alone is kMaxMessageBytes long, so the whole message is over the limit by the
    // JSON around it.
    std::string big = msg(kTok, R"("cmd":"plugin:app|version","args":{"pad":")" + std::string(kMaxMessageBytes, 'x') + "\"}");
    EXPECT_FALSE(validate(big, kToken));
}

TEST(ChannelId, ReadsOnlyWellFormedMarkers)
{
    using nlohmann::json;
    // Only a non-negative number in range is read. A negative value, a string, a value as large as
    // 2^40, a non-object and an object without the marker all give nothing.
    EXPECT_EQ(channel_id(json{{"__veltraChannel", 7}}), 7u);
    EXPECT_FALSE(channel_id(json{{"__veltraChannel", -1}}));
    EXPECT_FALSE(channel_id(json{{"__veltraChannel", "7"}}));
    EXPECT_FALSE(channel_id(json{{"__veltraChannel", 1ull << 40}}));
    EXPECT_FALSE(channel_id(json(7)));
    EXPECT_FALSE(channel_id(json::object()));
}

}  // namespace
}  // namespace veltra::bridge
