#include <gtest/gtest.h>

#include "credential_keys.hpp"

namespace veltra::credentials {
namespace {

using nlohmann::json;

struct KeyCase {
  const char* name;
  json key;
  bool ok;
};

class KeyRules : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRules, Decide) { EXPECT_EQ(check_key(GetParam().key).empty(), GetParam().ok); }

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRules,
    ::testing::Values(KeyCase{"session_record", "veltra-auth-storage", true},
                      KeyCase{"unicode", "cl\xC3\xA9", true},
                      KeyCase{"longest", std::string(kMaxKeyBytes, 'k'), true},
                      KeyCase{"too_long", std::string(kMaxKeyBytes + 1, 'k'), false},
                      KeyCase{"empty", "", false}, KeyCase{"number", 42, false},
                      KeyCase{"null", nullptr, false}, KeyCase{"newline", "a\nb", false},
                      KeyCase{"delete_char", "a\x7f", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueRules, StringsUpToTheLimit) {
  EXPECT_TRUE(check_value("{\"state\":{}}").empty());
  EXPECT_TRUE(check_value("").empty());
  EXPECT_FALSE(check_value(std::string(kMaxValueBytes + 1, 'v')).empty());
  EXPECT_FALSE(check_value(json::object()).empty());
  EXPECT_FALSE(check_value(nullptr).empty());
  // The store takes C strings: a NUL would silently cut what is kept.
  EXPECT_FALSE(check_value(std::string("tok\0en", 6)).empty());
}

}  // namespace
}  // namespace veltra::credentials
