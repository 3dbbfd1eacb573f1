/*
 * Checks what happens at startup after an update. SetUp writes a version 1 tree that also holds a
 * file of the user's, then installs a version 2 archive over it, which keeps the previous release
 * at previousVersionFolder(install_). The tests call beginStartup and confirmStartup in a set
 * order. A recorded first start followed by a confirm deletes the previous release. A second start
 * with no confirm between restores version 1 and keeps files that were not part of either release.
 * A folder without an install record stays unchanged however many times it starts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "install.hpp"
#include "rollback.hpp"
#include "support/fixtures.hpp"

namespace veltra::updater {
namespace {
namespace fs = std::filesystem;
using namespace veltra::updater::testing;
using Type = TarEntry::Type;

// An install of version 2 over version 1, with a file of the user's in the tree.
class RollbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_ = tmp_.path() / "VeltraAcademy";
        // This only computes a path. The tests check later whether the install created it or
        // removed it.
        previous_ = previousVersionFolder(install_);
        writeInstallTree(install_, {{"veltra-academy", "version 1"}, {"lib/v1.so", "v1"}});
        // notes.txt is not in the tree's marker, so it plays the part of a user's file that
        // install, confirm and rollback must all leave alone.
        writeText(install_ / "notes.txt", "mine");
        // withMarker adds the marker file that lists the archive's entries. The ASSERT stops the
        // test early, because every test depends on version 2 being in place.
        auto installed = installArchive(
            makeTarGz(withMarker({{"veltra-academy", Type::File, "version 2", "", 0755}, {"lib/v2.so", Type::File, "v2"}})),
            install_);
        ASSERT_TRUE(installed) << installed.error().message;
    }

    // Counts the entries in the temporary folder that holds the install. A result of 1 means
    // nothing is left there except the install folder.
    std::size_t entriesBeside() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator{}));
    }

    TempDir tmp_;
    fs::path install_;
    fs::path previous_;
};

TEST_F(RollbackTest, AConfirmedStartRemovesOnlyThePreviousReleaseFiles)
{
    // Confirming before the first start was recorded removes nothing.
    ASSERT_TRUE(confirmStartup(install_).ok());
    // No start has been recorded yet, so the confirm above leaves the previous release in place.
    EXPECT_TRUE(fs::exists(previous_ / "tree" / "veltra-academy"));

    auto first = beginStartup(install_);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(*first, StartupOutcome::FirstStart);
    EXPECT_TRUE(fs::exists(previous_ / "started"));
    ASSERT_TRUE(confirmStartup(install_).ok());

    // After a recorded first start, the confirm deletes the whole previous-version folder, while
    // version 2 and the user's notes stay.
    EXPECT_FALSE(fs::exists(previous_));
    EXPECT_EQ(entriesBeside(), 1u);
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 2");
    EXPECT_EQ(readText(install_ / "notes.txt"), "mine");
    // Once the previous release is gone, there is nothing to roll back to, so every later start
    // reports Settled.
    auto later = beginStartup(install_);
    ASSERT_TRUE(later);
    EXPECT_EQ(*later, StartupOutcome::Settled);
}

TEST_F(RollbackTest, AStartThatNeverConfirmedBringsThePreviousVersionBack)
{
    // This first start is recorded but never confirmed, so the next beginStartup treats it as a
    // failed start.
    ASSERT_EQ(*beginStartup(install_), StartupOutcome::FirstStart);
    // The new version wrote something of the user's before it went down.
    writeText(install_ / "lib" / "made-by-v2.txt", "user data");

    auto next = beginStartup(install_);
    ASSERT_TRUE(next) << next.error().message;
    EXPECT_EQ(*next, StartupOutcome::RolledBack);
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1");
    EXPECT_EQ(readText(install_ / "lib" / "v1.so"), "v1");
    EXPECT_FALSE(fs::exists(install_ / "lib" / "v2.so"));
    EXPECT_EQ(readText(install_ / "notes.txt"), "mine");
    // made-by-v2.txt is absent from both releases' markers, so the rollback keeps it as user data
    // even though it sits inside lib.
    EXPECT_EQ(readText(install_ / "lib" / "made-by-v2.txt"), "user data");
    EXPECT_FALSE(fs::exists(previous_));
    EXPECT_EQ(entriesBeside(), 1u);

    // The rollback uses up the previous release as well. The next start is Settled and version 1
    // stays.
    auto after = beginStartup(install_);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, StartupOutcome::Settled);
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1");
}

TEST(RollbackWithoutUpdateTest, StartsOfAnOrdinaryFolderChangeNothing)
{
    TempDir tmp;
    const fs::path dir = tmp.path() / "build" / "host";
    fs::create_directories(dir);
    writeText(dir / "veltra-academy", "built here");
    // Two rounds show that neither a start nor a confirm leaves state behind that changes the next
    // round's outcome.
    for (int i = 0; i < 2; ++i) {
        auto outcome = beginStartup(dir);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(*outcome, StartupOutcome::Settled);
        ASSERT_TRUE(confirmStartup(dir).ok());
    }
    // Only "host" sits in build, so no previous-version folder was created beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path() / "build"), fs::directory_iterator{}), 1);
}

}  // namespace
}  // namespace veltra::updater
