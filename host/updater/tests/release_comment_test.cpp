/*
 * Tests the signed trusted comment that names a release: product name, version and target key,
 * separated by single spaces. The test round-trips a pre-release version with build metadata. It
 * refuses extra or missing spaces, trailing text, a leading v or a two-part version, and a target
 * lacking either half or written in capitals. It also refuses another product name and minisign's
 * default comment.
 */
#include <gtest/gtest.h>

#include "release_comment.hpp"

namespace veltra::updater {
namespace {

TEST(ReleaseCommentTest, ReadsOnlyTheExactForm)
{
    auto parsed = parseReleaseComment("VeltraAcademy 1.0.851-rc.1+7 linux-x86_64");
    ASSERT_TRUE(parsed) << parsed.error().message;
    // The pre-release and build parts survive parsing and are printed back unchanged.
    EXPECT_EQ(parsed->version.toString(), "1.0.851-rc.1+7");
    EXPECT_EQ(parsed->targetKey, "linux-x86_64");
    EXPECT_EQ(formatReleaseComment(parsed->version, parsed->targetKey), "VeltraAcademy 1.0.851-rc.1+7 linux-x86_64");

    for (const char* comment : {
             "",
             "release",
             "timestamp:1765000000\tfile:VeltraAcademy_1.0.851_linux-x86_64.tar.gz",  // minisign's default
             "VeltraAcademy 1.0.851",
             "VeltraAcademy v1.0.851 linux-x86_64",
             "VeltraAcademy 1.0 linux-x86_64",
             "VeltraAcademy  1.0.851 linux-x86_64",
             "VeltraAcademy 1.0.851 linux-x86_64 ",
             "VeltraAcademy 1.0.851 linux-x86_64 extra",
             "VeltraAcademy 1.0.851 linux",
             "VeltraAcademy 1.0.851 -x86_64",
             "VeltraAcademy 1.0.851 Linux-x86_64",
             "OtherProduct 1.0.851 linux-x86_64",
             " VeltraAcademy 1.0.851 linux-x86_64",
         }) {
        EXPECT_FALSE(parseReleaseComment(comment).ok()) << '"' << comment << '"';
    }
}

}  // namespace
}  // namespace veltra::updater
