// The library the host ships (veltra_updater), linked alone: the feed and key come from the
// environment only when the build was configured to allow it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "updater.hpp"

namespace veltra::updater {
namespace {

TEST(ShippedConfigTest, EnvironmentOverridesOnlyWhenConfigured)
{
    EXPECT_EQ(kTestOverridesCompiledIn, VELTRA_UPDATER_OVERRIDES_OPTION != 0);
    const auto compiled = compiledConfig(false);
    ::setenv("VELTRA_UPDATER_ENDPOINT_OVERRIDE", "http://127.0.0.1:9/feed.json", 1);
    ::setenv("VELTRA_UPDATER_PUBKEY_OVERRIDE", "RWQtestkey", 1);
    const auto asked = compiledConfig(true);
    ::unsetenv("VELTRA_UPDATER_ENDPOINT_OVERRIDE");
    ::unsetenv("VELTRA_UPDATER_PUBKEY_OVERRIDE");
    if (VELTRA_UPDATER_OVERRIDES_OPTION) {
        EXPECT_EQ(asked.pubkey, "RWQtestkey");
    } else {
        EXPECT_EQ(asked.endpoints, compiled.endpoints);
        EXPECT_EQ(asked.pubkey, compiled.pubkey);
    }
}

}  // namespace
}  // namespace veltra::updater
