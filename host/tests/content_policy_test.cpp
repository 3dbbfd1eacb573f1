/*
 * Checks origin_of on accepted and rejected URLs, inline_styles on mixed markup, and the
 * directives that build writes. The directives are read out of the header by a small slicing
 * helper.
 */
#include <gtest/gtest.h>

#include "content_policy.hpp"

namespace veltra::content_policy {
namespace {

struct OriginCase {
    const char* url;
    const char* origin;
};

class OriginOf : public ::testing::TestWithParam<OriginCase> {};

TEST_P(OriginOf, Derives) { EXPECT_EQ(origin_of(GetParam().url), GetParam().origin) << GetParam().url; }

// Accepted cases show lower-casing, dropping 443 for https and 80 for http, keeping any other
// port, and keeping bracketed IPv6 hosts. Every rejected case, including a port that is empty,
// non-numeric or above 65535, yields an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, OriginOf,
    ::testing::Values(OriginCase{"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
                      OriginCase{"http://127.0.0.1:8787/", "http://127.0.0.1:8787"},
                      OriginCase{"HTTPS://Api.Example.COM/v1/?x#y", "https://api.example.com"},
                      OriginCase{"https://api.example.com:443/", "https://api.example.com"},
                      OriginCase{"http://api.example.com:80", "http://api.example.com"},
                      OriginCase{"https://api.example.com:8443", "https://api.example.com:8443"},
                      OriginCase{"http://[::1]:8787/api", "http://[::1]:8787"}, OriginCase{"http://[::1]", "http://[::1]"},
                      // Nothing that could smuggle another source into the policy.
                      OriginCase{"http://a.example 'unsafe-inline'", ""}, OriginCase{"http://a.example;script-src *", ""},
                      OriginCase{"http://user@a.example", ""}, OriginCase{"http://a.example:", ""},
                      OriginCase{"http://a.example:99999", ""}, OriginCase{"http://a.example:8x", ""},
                      OriginCase{"http://::1/", ""}, OriginCase{"http://[::1/", ""}, OriginCase{"http:///path", ""},
                      OriginCase{"ftp://a.example", ""}, OriginCase{"javascript:alert(1)", ""}, OriginCase{"", ""}));

// The tag match ignores case and allows attributes, while "<styles>" does not count. Each body is
// returned exactly as written, newlines included, and an empty block yields an empty string.
TEST(InlineStyles, FindsEachBlockAsWritten)
{
    const std::string_view html = "<head><STYLE>a{b:c}</STYLE><style media=\"print\">\n p { x: y }\n</style>"
                                  "<styles>not one</styles><link rel=stylesheet href=/a.css><style></style></head>";
    const auto found = inline_styles(html);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], "a{b:c}");
    EXPECT_EQ(found[1], "\n p { x: y }\n");
    EXPECT_EQ(found[2], "");
}

// A block without a closing tag is not reported.
TEST(InlineStyles, UnclosedBlockIsNotReported) { EXPECT_TRUE(inline_styles("<style>a{}").empty()); }

// Takes the first "name " in the header up to the next ';'. For the last directive, find returns
// npos and substr keeps the rest of the header.
std::string directive(const std::string& policy, const std::string& name)
{
    const auto start = policy.find(name + " ");
    if (start == std::string::npos) return {};
    return policy.substr(start, policy.find(';', start) - start);
}

TEST(Build, BundleOnlyForCodeAndServiceForData)
{
    // "not a url" is dropped, the path "/v1/" is cut to the origin, and each hash becomes a
    // 'sha256-…' source.
    const std::string policy = build({{"http://127.0.0.1:8787", "https://api.example.com/v1/", "not a url"}, {"abc=", "def="}});
    EXPECT_EQ(directive(policy, "script-src"), "script-src 'self'");
    EXPECT_EQ(directive(policy, "style-src"), "style-src 'self' 'sha256-abc=' 'sha256-def='");
    EXPECT_EQ(directive(policy, "font-src"), "font-src 'self'");
    // Each http(s) origin is followed by its ws or wss form, listed after all the http(s) ones.
    EXPECT_EQ(directive(policy, "connect-src"), "connect-src 'self' http://127.0.0.1:8787 https://api.example.com "
                                                "ws://127.0.0.1:8787 wss://api.example.com");
    EXPECT_EQ(directive(policy, "img-src"), "img-src 'self' data: blob: http://127.0.0.1:8787 https://api.example.com");
    EXPECT_EQ(directive(policy, "object-src"), "object-src 'none'");
    EXPECT_EQ(directive(policy, "default-src"), "default-src 'self'");
    // No 'unsafe-…' keyword may appear anywhere in the header.
    EXPECT_EQ(policy.find("unsafe"), std::string::npos);
    EXPECT_EQ(policy.find("not a url"), std::string::npos);
}

TEST(Build, SameServiceTwiceIsListedOnce)
{
    // A trailing slash gives the same origin, which is listed once. With no hashes, style-src is
    // just 'self'.
    const std::string policy = build({{"http://127.0.0.1:8787", "http://127.0.0.1:8787/"}, {}});
    EXPECT_EQ(directive(policy, "connect-src"), "connect-src 'self' http://127.0.0.1:8787 ws://127.0.0.1:8787");
    EXPECT_EQ(directive(policy, "style-src"), "style-src 'self'");
}

}  // namespace
}  // namespace veltra::content_policy
