// The settings fixed at configure time. Compiled once into veltra_updater (test overrides as
// VELTRA_UPDATER_TEST_OVERRIDES says, off unless asked for) and once, with them on, into the
// test-only veltra_updater_test_overrides.
#include <cstdlib>
#include <string>

#include "updater.hpp"
#include "veltra_updater_config.hpp"

#ifndef VELTRA_UPDATER_ALLOW_TEST_OVERRIDES
#error "VELTRA_UPDATER_ALLOW_TEST_OVERRIDES must be defined (0 or 1) by the build"
#endif

namespace veltra::updater {

UpdaterConfig compiledConfig(bool allowTestOverrides)
{
    UpdaterConfig config;
    if (*build::kEndpoint) config.endpoints.emplace_back(build::kEndpoint);
    config.pubkey = build::kPubkey;
    if (allowTestOverrides && kTestOverridesCompiledIn) {
        if (const char* endpoint = std::getenv("VELTRA_UPDATER_ENDPOINT_OVERRIDE"); endpoint && *endpoint) {
            config.endpoints = {endpoint};
            config.log(LogLevel::Warning, std::string("test override of the release feed: ") + endpoint);
        }
        if (const char* pubkey = std::getenv("VELTRA_UPDATER_PUBKEY_OVERRIDE"); pubkey && *pubkey) {
            config.pubkey = pubkey;
            config.log(LogLevel::Warning, "test override of the release-signing public key");
        }
    }
    return config;
}

const bool kTestOverridesCompiledIn = VELTRA_UPDATER_ALLOW_TEST_OVERRIDES != 0;

}  // namespace veltra::updater
