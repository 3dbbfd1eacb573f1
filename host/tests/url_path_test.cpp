/*
 * Tests percent decoding and UTF-8 checks on URL paths. percent_decode_lossy turns valid %XX
 * escapes into bytes and leaves malformed escapes and + as written. It replaces invalid UTF-8 in
 * the result with U+FFFD.
 */
#include <gtest/gtest.h>

#include "url_path.hpp"

namespace veltra::url {
namespace {

struct DecodeCase {
    const char* name;
    std::string in;
    std::string out;
};

class PercentDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecodeTest, Decodes) { EXPECT_EQ(percent_decode_lossy(GetParam().in), GetParam().out); }

// U+FFFD, the replacement character, encoded in UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

// Each maximal invalid piece becomes one replacement, so %E2%82 is a single truncated sequence.
// %C0%AF, %ED%A0%80 and %F4%90%80%80 give one per byte, because no valid sequence starts with
// their first two bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PercentDecodeTest,
    ::testing::Values(DecodeCase{"plain", "/owner/classes", "/owner/classes"}, DecodeCase{"parentheses", "/%28app%29", "/(app)"},
                      DecodeCase{"mixed_case_hex", "%2f%2F", "//"}, DecodeCase{"plus_is_not_space", "a+b", "a+b"},
                      DecodeCase{"space", "a%20b", "a b"}, DecodeCase{"lone_percent", "100%", "100%"},
                      DecodeCase{"percent_one_digit", "%4", "%4"}, DecodeCase{"percent_bad_digits", "%zz", "%zz"},
                      DecodeCase{"utf8_two_bytes", "%C3%A9", "\xC3\xA9"}, DecodeCase{"truncated_sequence", "%C3", kFffd},
                      DecodeCase{"truncated_then_ascii", "%E2%82x", kFffd + "x"},
                      DecodeCase{"lone_continuation", "%80%80", kFffd + kFffd},
                      DecodeCase{"overlong_slash", "%C0%AF", kFffd + kFffd},
                      DecodeCase{"surrogate", "%ED%A0%80", kFffd + kFffd + kFffd},
                      DecodeCase{"above_max", "%F4%90%80%80", kFffd + kFffd + kFffd + kFffd},
                      DecodeCase{"four_bytes", "%F0%9F%A5%8B", "\xF0\x9F\xA5\x8B"},
                      DecodeCase{"raw_invalid_byte",
                                 "a\xFF"
                                 "b",
                                 "a" + kFffd + "b"},
                      DecodeCase{"nul_byte_kept", "a%00b", std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, ValidityMatchesLossyConversion)
{
    for (std::string s : {std::string("abc"), std::string("\xC3\xA9"), std::string("\xC3"), std::string("\xED\xA0\x80"),
                          std::string("\xF0\x9F\xA5\x8B")}) {
        // A string is valid exactly when lossy conversion leaves it unchanged.
        EXPECT_EQ(is_valid_utf8(s), utf8_lossy(s) == s) << s;
    }
}

}  // namespace
}  // namespace veltra::url
