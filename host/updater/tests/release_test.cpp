// Runs scripts/release against a stand-in build folder and checks that its output is exactly
// what the updater accepts: a manifest it parses, a signature that verifies with the key the
// build was configured with, an archive whose root is the install tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "install.hpp"
#include "manifest.hpp"
#include "minisign.hpp"
#include "support/fixtures.hpp"

namespace veltra::updater {
namespace {
namespace fs = std::filesystem;
using namespace veltra::updater::testing;

class ReleaseScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = std::make_unique<MinisignKey>(tmp_.path(), "release");
    build_ = tmp_.path() / "build";
    fs::create_directories(build_ / "host");
    writeText(build_ / "CMakeCache.txt", "CMAKE_PROJECT_VERSION:STATIC=1.0.851\nVELTRA_UPDATER_PUBKEY:STRING=" +
                                             key_->pubFileBase64() + "\n");
    writeText(build_ / "host" / "veltra-academy", "#!/bin/sh\necho 1.0.851\n");
    fs::permissions(build_ / "host" / "veltra-academy", fs::perms::owner_all | fs::perms::group_read);
  }

  int release(const std::string& extra, const fs::path& secret) {
    std::string command = std::string("'") + VELTRA_RELEASE_SCRIPT + "' --build-dir '" + build_.string() +
                          "' --base-url https://cdn.example/dev/ --secret-key '" + secret.string() + "' " + extra +
                          " >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  TempDir tmp_;
  std::unique_ptr<MinisignKey> key_;
  fs::path build_;
};

TEST_F(ReleaseScriptTest, OutputIsAcceptedByTheUpdater) {
  ASSERT_EQ(release("--notes 'Corrections \"rapides\"'", tmp_.path() / "release.key"), 0);
  const fs::path dir = build_ / "release" / "dev";
  auto manifest = parseManifest(readText(dir / "latest.json"));
  ASSERT_TRUE(manifest) << manifest.error().message;
  EXPECT_EQ(manifest->versionText, "1.0.851");
  EXPECT_EQ(manifest->notes, "Corrections \"rapides\"");
  ASSERT_TRUE(manifest->pubDate.has_value());
  auto entry = selectDownload(*manifest, "linux-x86_64");
  ASSERT_TRUE(entry) << entry.error().message;
  EXPECT_EQ(entry->url, "https://cdn.example/dev/VeltraAcademy_1.0.851_linux-x86_64.tar.gz");

  auto archive = toBytes(readText(dir / "VeltraAcademy_1.0.851_linux-x86_64.tar.gz"));
  auto verified = verifySignature(archive, *entry->signature, key_->keyLine());
  ASSERT_TRUE(verified) << verified.error().message;

  const fs::path install = tmp_.path() / "installed";
  fs::create_directories(install);
  auto installed = installArchive(archive, install);
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(readText(install / "veltra-academy"), "#!/bin/sh\necho 1.0.851\n");
  EXPECT_NE(fs::status(install / "veltra-academy").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(ReleaseScriptTest, RefusesReleasesTheBuildCannotTrust) {
  MinisignKey stranger(tmp_.path(), "stranger");
  EXPECT_NE(release("", tmp_.path() / "stranger.key"), 0) << "signed with a key the build does not trust";
  EXPECT_NE(release("--version 1.0.852", tmp_.path() / "release.key"), 0) << "version differs from the build";
  EXPECT_NE(release("", tmp_.path() / "absent.key"), 0);
  EXPECT_FALSE(fs::exists(build_ / "release" / "dev" / "latest.json"));
}

}  // namespace
}  // namespace veltra::updater
