/*
 * Tests the checks on credential keys and values. check_key takes a JSON value and accepts a
 * nonempty string of at most kMaxKeyBytes bytes, refusing non-strings and the newline and DEL
 * bytes tested here; an accepted key comes back unchanged. check_value accepts any string up to
 * kMaxValueBytes, the empty one included, and refuses non-strings, oversize text and embedded NUL
 * with fixed messages.
 */
#include <gtest/gtest.h>

#include "credential_keys.hpp"

namespace veltra::credentials {
namespace {

using nlohmann::json;

// key is a JSON value so that numbers and null can be offered as keys.
struct KeyCase {
    const char* name;
    json key;
    bool ok;
};

class KeyRules : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRules, Decide)
{
    const auto key = check_key(GetParam().key);
    ASSERT_EQ(key.ok(), GetParam().ok) << (key ? "accepted" : key.error().message);
    // An accepted key is stored exactly as the page sent it.
    if (key) {
        EXPECT_EQ(*key, GetParam().key.get<std::string>());
    }
}

// The length limit is tested on both sides: kMaxKeyBytes bytes pass, one more fails.
INSTANTIATE_TEST_SUITE_P(Cases, KeyRules,
                         ::testing::Values(KeyCase{"session_record", "veltra-auth-storage", true},
                                           KeyCase{"unicode", "cl\xC3\xA9", true},
                                           KeyCase{"longest", std::string(kMaxKeyBytes, 'k'), true},
                                           KeyCase{"too_long", std::string(kMaxKeyBytes + 1, 'k'), false},
                                           KeyCase{"empty", "", false}, KeyCase{"number", 42, false},
                                           KeyCase{"null", nullptr, false}, KeyCase{"newline", "a\nb", false},
                                           KeyCase{"delete_char", "a\x7f", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValueRules, StringsUpToTheLimit)
{
    // The empty string is accepted as a value, though an empty key is refused.
    for (const std::string& accepted : {std::string("{\"state\":{}}"), std::string(), std::string(kMaxValueBytes, 'v')}) {
        const auto value = check_value(accepted);
        ASSERT_TRUE(value) << value.error().message;
        EXPECT_EQ(*value, accepted);
    }
    struct Refused {
        json value;
        const char* message;
    };
    const Refused refused[] = {
        {std::string(kMaxValueBytes + 1, 'v'), "credential value is too large"},
        {json::object(), "credential value must be a string"},
        {nullptr, "credential value must be a string"},
        // The store takes C strings: a NUL would silently cut what is kept.
        {std::string("tok\0en", 6), "credential value must not contain NUL characters"},
    };
    // Each refusal must carry its exact message.
    for (const auto& r : refused) {
        const auto value = check_value(r.value);
        ASSERT_FALSE(value) << r.message;
        EXPECT_EQ(value.error().message, r.message);
    }
}

}  // namespace
}  // namespace veltra::credentials
