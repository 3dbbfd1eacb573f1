/*
 * Tests installArchive, which unpacks a gzip tar release into an existing install folder.
 * InstallTest builds a marked install tree that holds old release files and the user's own files.
 * On success, the release files must be replaced and the user's files carried over, with the old
 * tree parked beside the folder. On any refusal, the old tree, the user's files and the temporary
 * root must stay exactly as they were. The file also covers checkArchiveEntries, forced rename
 * failures through InstallHooks, and strict parsing of the marker file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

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
        // install_ sits directly under the temporary root, so strayEntries can see anything the
        // installer leaves beside it.
        install_ = tmp_.path() / "VeltraAcademy";
        // The tests below rely on this tree counting as an install tree, which a bare folder with
        // the same executable does not.
        writeInstallTree(install_, {{"veltra-academy", "old executable"}, {"lib/old.so", "old library"}});
        // The user's own files, in the tree's root and inside a folder the release brought.
        writeText(install_ / "notes.txt", "mine");
        // plugin.so is inside lib, a folder the old release brought. It must survive even though
        // lib/old.so, a release file, is removed.
        writeText(install_ / "lib" / "plugin.so", "mine too");
    }

    // Everything in the temporary root except the install folder itself: leftovers or escapes.
    std::vector<std::string> strayEntries() const
    {
        std::vector<std::string> out;
        // Only the top level is listed, since leftovers such as a previous-version folder would
        // appear beside install_.
        for (const auto& e : fs::directory_iterator(tmp_.path())) {
            if (e.path() != install_) out.push_back(e.path().filename().string());
        }
        return out;
    }

    // Checked after every refusal: the old contents, the user's files and an otherwise empty
    // temporary root.
    void expectOldTreeUntouched() const
    {
        EXPECT_EQ(readText(install_ / "veltra-academy"), "old executable");
        EXPECT_EQ(readText(install_ / "lib" / "old.so"), "old library");
        expectUserFilesKept();
        EXPECT_TRUE(strayEntries().empty());
    }

    void expectUserFilesKept() const
    {
        EXPECT_EQ(readText(install_ / "notes.txt"), "mine");
        EXPECT_EQ(readText(install_ / "lib" / "plugin.so"), "mine too");
    }

    static std::vector<std::uint8_t> release()
    {
        // withMarker adds the marker entry. That is why checkArchiveEntries later reports
        // kInstallMarker together with share, share/data.txt and veltra-academy, while "./" itself
        // is not reported.
        return makeTarGz(withMarker({
            {"./", Type::Directory, "", "", 0755},
            {"./veltra-academy", Type::File, "new executable", "", 0755},
            {"./share/", Type::Directory, "", "", 0755},
            {"./share/data.txt", Type::File, "data"},
        }));
    }

    TempDir tmp_;
    fs::path install_;
};

TEST_F(InstallTest, ReplacesTheReleaseFilesAndKeepsTheUsersOwn)
{
    auto result = installArchive(release(), install_);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(readText(install_ / "veltra-academy"), "new executable");
    // Mode 0755 on the archive entry must reach the installed file as the owner execute bit.
    EXPECT_TRUE((fs::status(install_ / "veltra-academy").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(readText(install_ / "share" / "data.txt"), "data");
    EXPECT_FALSE(fs::exists(install_ / "lib" / "old.so")) << "files of the old version must not linger";
    expectUserFilesKept();
    // The old tree waits beside the install folder until the new version has started; nothing else is left.
    EXPECT_EQ(strayEntries(), std::vector<std::string>{".VeltraAcademy.previous"});
    // previousVersionFolder(install_) is the hidden sibling .VeltraAcademy.previous, and the old
    // tree is kept under its "tree" subfolder.
    EXPECT_EQ(readText(previousVersionFolder(install_) / "tree" / "veltra-academy"), "old executable");
}

TEST_F(InstallTest, InstallsOnlyIntoAnInstallTree)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare;
    };
    // Three near misses: the executable alone, the executable next to a build folder's CMakeFiles,
    // and a marker file whose first line is not the expected header.
    const Case cases[] = {
        {"a folder of downloads", [](const fs::path& dir) { writeText(dir / "veltra-academy", "old executable"); }},
        {"a build folder",
         [](const fs::path& dir) {
             writeText(dir / "veltra-academy", "old executable");
             fs::create_directories(dir / "CMakeFiles" / "veltra-academy.dir");
         }},
        {"a marker that is not ours",
         [](const fs::path& dir) { writeText(dir / std::string(kInstallMarker), "something else\nveltra-academy\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh TempDir, so the count of exactly one entry below proves nothing
        // was created beside Downloads.
        TempDir tmp;
        const fs::path dir = tmp.path() / "Downloads";
        fs::create_directories(dir);
        writeText(dir / "holiday.jpg", "photo");
        c.prepare(dir);
        auto result = installArchive(release(), dir);
        ASSERT_FALSE(result);
        // The refusal message must name the folder, so the user can tell which folder was refused.
        EXPECT_NE(result.error().message.find(dir.string()), std::string::npos) << result.error().message;
        EXPECT_EQ(readText(dir / "holiday.jpg"), "photo");
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator{}), 1) << "nothing beside it";
    }
    // The message says how to install so that updates work.
    TempDir tmp;
    // The empty temporary root itself is not an install tree either. This case checks the wording
    // of the refusal.
    auto result = installArchive(release(), tmp.path());
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("unpack a release archive"), std::string::npos) << result.error().message;
}

TEST_F(InstallTest, RefusesArchivesWithLinksEscapesOrSpecialFiles)
{
    struct Case {
        const char* what;
        std::vector<TarEntry> entries;
    };
    const fs::path outside = tmp_.path() / "escaped";
    // Every case is wrapped by withMarker. Only the entries themselves make an archive
    // unacceptable, never a missing marker.
    const Case cases[] = {
        {"absolute path", {{outside.string(), Type::File, "x"}}},
        {"parent path", {{"../escaped", Type::File, "x"}}},
        {"parent path inside", {{"share/../../escaped", Type::File, "x"}}},
        {"absolute symlink", {{"link", Type::Symlink, "", outside.string()}}},
        {"symlink to parent", {{"link", Type::Symlink, "", "../escaped"}}},
        {"symlink inside the tree", {{"data.txt", Type::File, "x"}, {"link.txt", Type::Symlink, "", "data.txt"}}},
        // Each link taken alone stays inside; followed in order, "b" is the tree's parent.
        {"chain of links", {{"a", Type::Symlink, "", "."}, {"b", Type::Symlink, "", "a/.."}}},
        {"file through a chain of links",
         {{"a", Type::Symlink, "", "."}, {"b", Type::Symlink, "", "a/.."}, {"b/escaped", Type::File, "x"}}},
        {"hard link inside the tree", {{"data.txt", Type::File, "x"}, {"copy.txt", Type::Hardlink, "", "data.txt"}}},
        {"hard link to parent", {{"link", Type::Hardlink, "", "../escaped"}}},
        {"special file", {{"fifo", Type::Fifo}}},
        {"valid entries then an escape", {{"veltra-academy", Type::File, "new"}, {"../escaped", Type::File, "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto archive = makeTarGz(withMarker(c.entries));
        // checkArchiveEntries alone must already refuse, and installArchive must refuse as well.
        EXPECT_FALSE(checkArchiveEntries(archive).ok());
        auto result = installArchive(archive, install_);
        ASSERT_FALSE(result.ok());
        // symlink_status makes a dangling link left at outside count as an escape too.
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
        expectOldTreeUntouched();
    }
    auto names = checkArchiveEntries(release());
    ASSERT_TRUE(names) << names.error().message;
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{std::string(kInstallMarker), "share", "share/data.txt", "veltra-academy"}));
}

TEST_F(InstallTest, RefusesArchivesThatAreNotAnInstallTree)
{
    // The cases are: non-archive bytes, an empty archive, an archive holding only its root, an
    // archive with no marker, and two archives whose marker lists fewer or more entries than the
    // archive holds.
    const std::vector<std::uint8_t> cases[] = {
        toBytes("not an archive at all"),
        makeTarGz({}),
        makeTarGz({{"./", Type::Directory, "", "", 0755}}),
        makeTarGz({{"veltra-academy", Type::File, "new"}}),  // no marker
        // The marker must list exactly what the archive brings: what it lists is what a later update removes.
        makeTarGz({{"veltra-academy", Type::File, "new"},
                   {"extra.txt", Type::File, "x"},
                   {std::string(kInstallMarker), Type::File, "veltra-install-tree 1\nveltra-academy\n"}}),
        makeTarGz({{"veltra-academy", Type::File, "new"},
                   {std::string(kInstallMarker), Type::File, "veltra-install-tree 1\nveltra-academy\nmissing.so\n"}}),
    };
    for (const auto& archive : cases) {
        EXPECT_FALSE(installArchive(archive, install_).ok());
        expectOldTreeUntouched();
    }
}

TEST_F(InstallTest, RefusesAUserFileInTheWayOfTheNewVersion)
{
    // A user file named share blocks the folder the release needs. It is neither a release file
    // nor overwritten.
    writeText(install_ / "share", "a file of the user's where the new version puts a folder");
    auto result = installArchive(release(), install_);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("share"), std::string::npos) << result.error().message;
    EXPECT_EQ(readText(install_ / "share"), "a file of the user's where the new version puts a folder");
    expectOldTreeUntouched();
}

TEST_F(InstallTest, PutsEverythingBackWhenATreeCannotMove)
{
    struct Case {
        const char* what;
        int failingCall;
    };
    // failingCall 1 fails the first hooked rename, which moves the old tree aside. failingCall 2
    // fails the second, which moves the new tree in.
    for (const Case c : {Case{"old tree cannot move aside", 1}, Case{"new tree cannot move in", 2}}) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        InstallHooks hooks;
        // Only the chosen call fails, with permission_denied. Every other call goes to the real
        // fs::rename.
        hooks.rename = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
            if (++calls == c.failingCall) {
                ec = std::make_error_code(std::errc::permission_denied);
                return;
            }
            fs::rename(from, to, ec);
        };
        auto result = installArchive(release(), install_, hooks);
        ASSERT_FALSE(result);
        // calls equals failingCall here. So after the failure, the put-back steps do not go
        // through hooks.rename.
        EXPECT_EQ(calls, c.failingCall);
        // rfind with position 0 returning 0 means the message starts with this text.
        EXPECT_EQ(result.error().message.rfind("Failed to move the new app into place", 0), 0u) << result.error().message;
        expectOldTreeUntouched();  // the user's files carried into the new tree came back
    }
}

TEST_F(InstallTest, RefusesAMissingFolderAndASecondUpdateBeforeTheFirstStarted)
{
    // A folder that does not exist is refused and is not created.
    EXPECT_FALSE(installArchive(release(), tmp_.path() / "absent").ok());
    EXPECT_FALSE(fs::exists(tmp_.path() / "absent"));

    ASSERT_TRUE(installArchive(release(), install_).ok());
    // The first install left its previous-version folder behind. A second install while that
    // folder exists is refused, and the message mentions a restart.
    auto second = installArchive(release(), install_);
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().message.find("restart"), std::string::npos) << second.error().message;
    // The refused second install must not overwrite the parked tree of the first.
    EXPECT_EQ(readText(previousVersionFolder(install_) / "tree" / "veltra-academy"), "old executable");
}

TEST(InstallMarkerTest, ParsesStrictly)
{
    auto tree = parseInstallMarker("veltra-install-tree 1\nveltra-academy\nshare/data.txt\n");
    ASSERT_TRUE(tree) << tree.error().message;
    // entries comes back sorted. brought() adds each listed path's parent folders, so share
    // appears although it is not listed.
    EXPECT_EQ(tree->entries, (std::vector<std::string>{"share/data.txt", "veltra-academy"}));
    EXPECT_EQ(tree->brought(), (std::set<std::string>{"share", "share/data.txt", "veltra-academy"}));
    // Formatting sorts the names, so the output does not depend on input order.
    EXPECT_EQ(formatInstallMarker({"veltra-academy", "share/data.txt"}),
              "veltra-install-tree 1\nshare/data.txt\nveltra-academy\n");

    // Each of these is refused: an empty text, another header version, no header, a blank line, an
    // absolute path, a parent step, a dot step, a trailing slash, a doubled slash, a CR before the
    // newline, a duplicate, and the marker listing itself.
    for (const char* text : {
             "",
             "veltra-install-tree 2\nveltra-academy\n",
             "veltra-academy\n",
             "veltra-install-tree 1\n\nveltra-academy\n",
             "veltra-install-tree 1\n/etc/passwd\n",
             "veltra-install-tree 1\n../x\n",
             "veltra-install-tree 1\nshare/../x\n",
             "veltra-install-tree 1\n./x\n",
             "veltra-install-tree 1\nshare/\n",
             "veltra-install-tree 1\nshare//x\n",
             "veltra-install-tree 1\nx\r\n",
             "veltra-install-tree 1\nx\nx\n",
             "veltra-install-tree 1\n.veltra-install-tree\n",
         }) {
        EXPECT_FALSE(parseInstallMarker(text).ok()) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace veltra::updater
