#include <gtest/gtest.h>

#include <filesystem>

#include "install.hpp"
#include "support/fixtures.hpp"

namespace veltra::updater {
namespace {
namespace fs = std::filesystem;
using namespace veltra::updater::testing;
using Type = TarEntry::Type;

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_ = tmp_.path() / "VeltraAcademy";
        fs::create_directories(install_ / "lib");
        writeText(install_ / "veltra-academy", "old executable");
        writeText(install_ / "lib" / "old.so", "old library");
    }

    // Everything in the temporary root except the install folder itself: leftovers or escapes.
    std::vector<std::string> strayEntries() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(tmp_.path())) {
            if (e.path() != install_) out.push_back(e.path().filename().string());
        }
        return out;
    }

    void expectOldTreeUntouched() const
    {
        EXPECT_EQ(readText(install_ / "veltra-academy"), "old executable");
        EXPECT_EQ(readText(install_ / "lib" / "old.so"), "old library");
        EXPECT_TRUE(strayEntries().empty());
    }

    TempDir tmp_;
    fs::path install_;
};

TEST_F(InstallTest, ReplacesTheTreeWithTheArchiveContents)
{
    auto archive = makeTarGz({
        {"./", Type::Directory, "", "", 0755},
        {"./veltra-academy", Type::File, "new executable", "", 0755},
        {"./share/", Type::Directory, "", "", 0755},
        {"./share/data.txt", Type::File, "data"},
        {"./share/link.txt", Type::Symlink, "", "data.txt", 0777},
        {"./share/sub/up.txt", Type::Symlink, "", "../data.txt", 0777},
        {"./copy.txt", Type::Hardlink, "", "./share/data.txt"},
    });
    auto result = installArchive(archive, install_);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(readText(install_ / "veltra-academy"), "new executable");
    EXPECT_TRUE((fs::status(install_ / "veltra-academy").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(readText(install_ / "share" / "link.txt"), "data");
    EXPECT_EQ(readText(install_ / "share" / "sub" / "up.txt"), "data");
    EXPECT_EQ(readText(install_ / "copy.txt"), "data");
    EXPECT_FALSE(fs::exists(install_ / "lib" / "old.so")) << "files of the old version must not linger";
    EXPECT_TRUE(strayEntries().empty()) << "temporary folders are removed";
}

TEST_F(InstallTest, RefusesEntriesThatLeaveTheTree)
{
    struct Case {
        const char* what;
        std::vector<TarEntry> entries;
    };
    const fs::path outside = tmp_.path() / "escaped";
    const Case cases[] = {
        {"absolute path", {{outside.string(), Type::File, "x"}}},
        {"parent path", {{"../escaped", Type::File, "x"}}},
        {"parent path inside", {{"share/../../escaped", Type::File, "x"}}},
        {"absolute symlink", {{"link", Type::Symlink, "", outside.string()}}},
        {"symlink to parent", {{"link", Type::Symlink, "", "../escaped"}}},
        {"nested symlink to parent", {{"a/b/link", Type::Symlink, "", "../../../escaped"}}},
        {"hard link to parent", {{"link", Type::Hardlink, "", "../escaped"}}},
        {"hard link absolute", {{"link", Type::Hardlink, "", outside.string()}}},
        // "l" points at the tree's root, so a link written through it would climb one level higher
        // than its name suggests.
        {"link through a link", {{"l", Type::Symlink, "", "."}, {"l/s", Type::Symlink, "", "../escaped"}}},
        {"file through a link", {{"l", Type::Symlink, "", ".."}, {"l/escaped", Type::File, "x"}}},
        {"special file", {{"fifo", Type::Fifo}}},
        {"valid entries then an escape", {{"veltra-academy", Type::File, "new"}, {"../escaped", Type::File, "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = installArchive(makeTarGz(c.entries), install_);
        ASSERT_FALSE(result.ok());
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
        expectOldTreeUntouched();
    }
}

TEST_F(InstallTest, RefusesUnreadableAndEmptyArchives)
{
    const std::vector<std::uint8_t> cases[] = {toBytes("not an archive at all"), makeTarGz({}),
                                               makeTarGz({{"./", Type::Directory, "", "", 0755}})};
    for (const auto& archive : cases) {
        EXPECT_FALSE(installArchive(archive, install_).ok());
        expectOldTreeUntouched();
    }
}

TEST_F(InstallTest, PutsTheOldTreeBackWhenTheNewOneCannotMove)
{
    auto archive = makeTarGz({{"veltra-academy", Type::File, "new executable", "", 0755}});
    int calls = 0;
    InstallHooks hooks;
    hooks.rename = [&calls](const fs::path& from, const fs::path& to, std::error_code& ec) {
        if (++calls == 2) {
            ec = std::make_error_code(std::errc::permission_denied);
            return;
        }
        fs::rename(from, to, ec);
    };
    auto result = installArchive(archive, install_, hooks);
    ASSERT_FALSE(result);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(result.error().message.rfind("Failed to move the new app into place", 0), 0u) << result.error().message;
    expectOldTreeUntouched();
}

TEST_F(InstallTest, FailsCleanlyWhenTheRunningTreeCannotMoveAside)
{
    auto archive = makeTarGz({{"veltra-academy", Type::File, "new executable", "", 0755}});
    InstallHooks hooks;
    hooks.rename = [](const fs::path&, const fs::path&, std::error_code& ec) {
        ec = std::make_error_code(std::errc::device_or_resource_busy);
    };
    auto result = installArchive(archive, install_, hooks);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message.rfind("Failed to move the new app into place", 0), 0u);
    expectOldTreeUntouched();
}

TEST_F(InstallTest, NeverReplacesABuildFolder)
{
    fs::create_directories(install_ / "CMakeFiles" / "veltra-academy.dir");
    auto result = installArchive(makeTarGz({{"veltra-academy", Type::File, "new"}}), install_);
    ASSERT_FALSE(result);
    EXPECT_TRUE(fs::exists(install_ / "CMakeFiles" / "veltra-academy.dir"));
    expectOldTreeUntouched();
}

TEST_F(InstallTest, RefusesAMissingInstallFolder)
{
    auto archive = makeTarGz({{"veltra-academy", Type::File, "new"}});
    EXPECT_FALSE(installArchive(archive, tmp_.path() / "absent").ok());
    EXPECT_FALSE(fs::exists(tmp_.path() / "absent"));
}

}  // namespace
}  // namespace veltra::updater
