// Runs scripts/release against a stand-in build folder and checks that its output is exactly
// what the updater accepts: a manifest it parses, a signature that verifies with the key the
// build was configured with, an archive whose root is the install tree.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "install.hpp"
#include "manifest.hpp"
#include "minisign.hpp"
#include "release_comment.hpp"
#include "support/fixtures.hpp"
#include "updater.hpp"

// posix_spawn below passes this environment, so the node process inherits the test's own
// environment.
extern char** environ;

namespace veltra::updater {
namespace {
namespace fs = std::filesystem;
using namespace veltra::updater::testing;

class ReleaseScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests pass tmp_/release.key as the secret key. The "stranger" key further down
        // follows the same naming.
        key_ = std::make_unique<MinisignKey>(tmp_.path(), "release");
        build_ = tmp_.path() / "build";
        fs::create_directories(build_ / "host");
        // This cache supplies the version and the trusted public key. The script checks the
        // release against both.
        writeText(build_ / "CMakeCache.txt",
                  "CMAKE_PROJECT_VERSION:STATIC=1.0.851\nVELTRA_UPDATER_PUBKEY:STRING=" + key_->pubFileBase64() + "\n");
        // The file contents are compared byte for byte after installation.
        writeText(build_ / "host" / "veltra-academy", "#!/bin/sh\necho 1.0.851\n");
        // The owner execute bit must survive into the installed copy, as checked further down.
        fs::permissions(build_ / "host" / "veltra-academy", fs::perms::owner_all | fs::perms::group_read);
    }

    // Paths are single-quoted, but extra is passed as given, so callers quote their own arguments.
    // Output is discarded. The result is std::system's status, where 0 means the script succeeded.
    int release(const std::string& extra, const fs::path& secret, const std::string& baseUrl = "https://cdn.example/dev/")
    {
        std::string command = std::string("'") + VELTRA_RELEASE_SCRIPT + "' --build-dir '" + build_.string() + "' --base-url '" +
                              baseUrl + "' --secret-key '" + secret.string() + "' " + extra + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }

    TempDir tmp_;
    std::unique_ptr<MinisignKey> key_;
    fs::path build_;
};

TEST_F(ReleaseScriptTest, OutputIsAcceptedByTheUpdater)
{
    // Notes with double quotes must come through JSON encoding unchanged.
    ASSERT_EQ(release("--notes 'Corrections \"rapides\"'", tmp_.path() / "release.key"), 0);
    const fs::path dir = build_ / "release" / "dev";
    auto manifest = parseManifest(readText(dir / "latest.json"));
    ASSERT_TRUE(manifest) << manifest.error().message;
    EXPECT_EQ(manifest->versionText, "1.0.851");
    EXPECT_EQ(manifest->notes, "Corrections \"rapides\"");
    ASSERT_TRUE(manifest->pubDate.has_value());
    auto entry = selectDownload(*manifest, "linux-x86_64");
    ASSERT_TRUE(entry) << entry.error().message;
    // The download URL is the base URL followed by a file name built from the product, version and
    // target key.
    EXPECT_EQ(entry->url, "https://cdn.example/dev/VeltraAcademy_1.0.851_linux-x86_64.tar.gz");

    auto archive = toBytes(readText(dir / "VeltraAcademy_1.0.851_linux-x86_64.tar.gz"));
    auto verified = verifySignature(archive, *entry->signature, key_->keyLine());
    ASSERT_TRUE(verified) << verified.error().message;
    // The signed trusted comment names the release in the form the updater reads.
    auto comment = verifiedTrustedComment(*entry->signature, key_->keyLine());
    ASSERT_TRUE(comment) << comment.error().message;
    auto named = parseReleaseComment(*comment);
    ASSERT_TRUE(named) << named.error().message;
    EXPECT_EQ(named->version.toString(), "1.0.851");
    EXPECT_EQ(named->targetKey, "linux-x86_64");
    // The archive is a marked install tree.
    auto names = checkArchiveEntries(archive);
    ASSERT_TRUE(names) << names.error().message;
    std::sort(names->begin(), names->end());
    // The archive root holds only the marker and the executable from the build's host folder.
    EXPECT_EQ(*names, (std::vector<std::string>{std::string(kInstallMarker), "veltra-academy"}));

    const fs::path install = tmp_.path() / "installed";
    writeInstallTree(install, {{"veltra-academy", "old"}});
    auto installed = installArchive(archive, install);
    ASSERT_TRUE(installed) << installed.error().message;
    EXPECT_EQ(readText(install / "veltra-academy"), "#!/bin/sh\necho 1.0.851\n");
    EXPECT_NE(fs::status(install / "veltra-academy").permissions() & fs::perms::owner_exec, fs::perms::none);
    // readInstallTree reads the marker now in place, which lists only the executable.
    auto tree = readInstallTree(install);
    ASSERT_TRUE(tree) << tree.error().message;
    EXPECT_EQ(tree->entries, std::vector<std::string>{"veltra-academy"});
}

TEST_F(ReleaseScriptTest, RefusesReleasesTheBuildCannotTrust)
{
    // This key pair exists on disk, but the build cache names a different public key.
    MinisignKey stranger(tmp_.path(), "stranger");
    EXPECT_NE(release("", tmp_.path() / "stranger.key"), 0) << "signed with a key the build does not trust";
    // Each failure case must make the script exit non-zero: a version differing from the build, a
    // missing secret key, and a symlink in the tree.
    EXPECT_NE(release("--version 1.0.852", tmp_.path() / "release.key"), 0) << "version differs from the build";
    EXPECT_NE(release("", tmp_.path() / "absent.key"), 0);
    // The updater refuses links in archives, so a release never holds one.
    fs::rename(build_ / "host" / "veltra-academy", build_ / "host" / "veltra-academy.real");
    fs::create_symlink("veltra-academy.real", build_ / "host" / "veltra-academy");
    EXPECT_NE(release("", tmp_.path() / "release.key"), 0) << "the install tree holds a link";
    // After these failures, no manifest may be left published.
    EXPECT_FALSE(fs::exists(build_ / "release" / "dev" / "latest.json"));
}

// The feed server of tools/ on a free loopback port, stopped with the test.
class FeedServer {
public:
    // Starts the node feed server on port 0 and takes the base URL from the first line it prints.
    explicit FeedServer(const fs::path& root)
    {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout goes to the pipe's write end, and the child does not keep the read
        // end.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string script = VELTRA_FEED_SERVER, rootArg = root.string();
        const char* argv[] = {VELTRA_NODE, script.c_str(), "--root", rootArg.c_str(), "--port", "0", nullptr};
        int rc = posix_spawn(&pid_, VELTRA_NODE, &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) throw std::runtime_error("spawn node");
        FILE* stream = ::fdopen(out[0], "r");
        char line[256] = {};
        if (!std::fgets(line, sizeof line, stream)) throw std::runtime_error("feed server did not start");
        std::fclose(stream);
        std::string text(line);
        base_ = text.substr(text.find("http://"));
        base_.erase(base_.find_last_not_of("\r\n") + 1);
    }
    // Sends SIGTERM and then reaps the child, so no server outlives the test.
    ~FeedServer()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& base() const { return base_; }

private:
    pid_t pid_ = -1;
    std::string base_;
};

// Release, publish on the local feed, then check and install as the host does.
TEST_F(ReleaseScriptTest, PublishedReleaseInstallsThroughTheFeed)
{
    fs::create_directories(build_ / "release");
    FeedServer feed(build_ / "release");
    // The server's root is build_/release, so the manifest the script writes under dev is served
    // at base + /dev/latest.json.
    ASSERT_EQ(release("--notes 'Nouveautés'", tmp_.path() / "release.key", feed.base() + "/dev"), 0);

    UpdaterConfig config;
    config.endpoints = {feed.base() + "/dev/latest.json"};
    config.pubkey = key_->pubFileBase64();
    config.log = nullptr;
    // check yields an optional update. The empty optional means the feed offers nothing newer than
    // the given version.
    auto same = check(config, "1.0.851");
    ASSERT_TRUE(same) << same.error().message;
    EXPECT_FALSE(same->has_value()) << "the installed version is not offered again";

    auto update = check(config, "1.0.850");
    ASSERT_TRUE(update) << update.error().message;
    ASSERT_TRUE(update->has_value());
    // The update's body carries the release notes given to the script.
    EXPECT_EQ((*update)->body, "Nouveautés");

    const fs::path install = tmp_.path() / "VeltraAcademy";
    writeInstallTree(install, {{"veltra-academy", "old"}});
    // Fetches the archive, verifies it with config.pubkey, and installs it into the prepared tree.
    auto installed = downloadAndInstall(config, **update, install, nullptr);
    ASSERT_TRUE(installed) << installed.error().message;
    EXPECT_EQ(readText(install / "veltra-academy"), "#!/bin/sh\necho 1.0.851\n");
}

}  // namespace
}  // namespace veltra::updater
