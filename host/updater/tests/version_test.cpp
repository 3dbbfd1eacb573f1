#include <gtest/gtest.h>

#include "version.hpp"

namespace veltra::updater {
namespace {

struct OrderCase {
    const char* lower;
    const char* higher;
};

// Each pair must sort strictly lower < higher (and not the other way round).
const OrderCase kOrder[] = {
    {"1.0.850", "1.0.851"},
    {"1.0.851", "1.1.0"},
    {"1.9.0", "1.10.0"},  // numeric, not textual
    {"1.0.999", "2.0.0"},
    {"1.0.851-alpha", "1.0.851"},  // a pre-release precedes its release
    {"1.0.850", "1.0.851-alpha"},  // but follows the previous release
    {"1.0.0-alpha", "1.0.0-alpha.1"},
    {"1.0.0-alpha.1", "1.0.0-alpha.beta"},  // numeric identifiers before alphanumeric
    {"1.0.0-alpha.beta", "1.0.0-beta"},
    {"1.0.0-beta.2", "1.0.0-beta.11"},  // numeric identifiers compare as numbers
    {"1.0.0-beta.11", "1.0.0-rc.1"},
    {"1.0.0-rc.1", "1.0.0"},
    {"1.0.850", "1.0.850+1"},  // build identifiers: none sorts first
    {"1.0.850+1", "1.0.850+2"},
    {"1.0.850+9", "1.0.850+10"},
    {"1.0.850+build.1", "1.0.850+build.1.1"},
    {"1.0.850-rc.1+zzz", "1.0.850"},  // pre-release decides before build
    {"18446744073709551614.0.0", "18446744073709551615.0.0"},
    {"1.0.0-99999999999999999998", "1.0.0-99999999999999999999"},  // beyond 64 bits
};

TEST(VersionOrder, PairsSortAsSemanticVersions)
{
    for (const auto& c : kOrder) {
        SCOPED_TRACE(std::string(c.lower) + " < " + c.higher);
        auto a = Version::parse(c.lower);
        auto b = Version::parse(c.higher);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(*a < *b);
        EXPECT_TRUE(*b > *a);
        EXPECT_FALSE(*a == *b);
    }
}

TEST(VersionOrder, EqualVersionsAreNotAnUpdate)
{
    for (const char* text : {"1.0.850", "1.0.850-rc.1", "1.0.850+7", "v1.0.850"}) {
        SCOPED_TRACE(text);
        auto a = Version::parse(text);
        ASSERT_TRUE(a);
        auto b = Version::parse(a->toString());
        ASSERT_TRUE(b);
        EXPECT_EQ(*a, *b);
        EXPECT_FALSE(*a > *b);
    }
    EXPECT_EQ(*Version::parse("v1.0.850"), *Version::parse("1.0.850"));
}

TEST(VersionParse, KeepsEveryPart)
{
    auto v = Version::parse("2.13.4-rc.1.x-y+b.7");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->major, 2u);
    EXPECT_EQ(v->minor, 13u);
    EXPECT_EQ(v->patch, 4u);
    EXPECT_EQ(v->pre, (std::vector<std::string>{"rc", "1", "x-y"}));
    EXPECT_EQ(v->build, (std::vector<std::string>{"b", "7"}));
    EXPECT_EQ(v->toString(), "2.13.4-rc.1.x-y+b.7");
}

TEST(VersionParse, RejectsMalformedText)
{
    for (const char* text : {"",           "1",        "1.0",       "1.0.850.1", "1.0.",
                             ".1.0",       "01.0.0",   "1.00.0",    "1.0.0-",    "1.0.0+",
                             "1.0.0-a..b", "1.0.0-01", "1.0.0-a_b", "1.0.0+a b", "a.b.c",
                             "1.0.0 ",     " 1.0.0",   "-1.0.0",    "1.0.x",     "18446744073709551616.0.0",
                             "vv1.0.0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Version::parse(text).has_value());
    }
    // Leading zeros are fine in build identifiers.
    EXPECT_TRUE(Version::parse("1.0.0+001").has_value());
}

}  // namespace
}  // namespace veltra::updater
