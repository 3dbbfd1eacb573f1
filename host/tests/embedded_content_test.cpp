// Checks over the table generated from the actual client build.
#include <gtest/gtest.h>

#include <set>

#include "embedded_content.hpp"

namespace veltra::content {
namespace {

// Recomputing each key's slot from the table's seed and displacements must give its own index. The
// entries are therefore stored in slot order, and find() returns that very entry.
TEST(EmbeddedContent, EveryKeyIsFoundInItsOwnSlot)
{
    const TableData& t = embedded();
    ASSERT_FALSE(t.entries.empty());
    for (std::size_t i = 0; i < t.entries.size(); ++i) {
        const Entry& e = t.entries[i];
        EXPECT_EQ(phf::slot(phf::hash(e.key, t.seed), t.disps, t.entries.size()), i) << e.key;
        EXPECT_EQ(find(t, e.key), &e) << e.key;
    }
}

TEST(EmbeddedContent, EveryBodyDecompressesToItsRecordedSize)
{
    const TableData& t = embedded();
    std::set<std::uint32_t> used;
    // Each decompressed length must match the recorded size. The set of used blob indices must
    // also cover every blob, so no stored body is orphaned.
    for (const Entry& e : t.entries) {
        auto body = read(t, e);
        ASSERT_TRUE(body) << e.key << ": " << body.error().message;
        EXPECT_EQ(body->size(), t.blobs[e.blob].size);
        used.insert(e.blob);
    }
    EXPECT_EQ(used.size(), t.blobs.size()) << "every stored body belongs to a key";
}

TEST(EmbeddedContent, HoldsTheStartPageAndAssociationFiles)
{
    const TableData& t = embedded();
    for (const char* key : {"/index.html", "/.well-known/assetlinks.json", "/.well-known/apple-app-site-association"}) {
        EXPECT_NE(find(t, key), nullptr) << key;
    }
    Response r = serve(t, "/");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.mime, "text/html");
    EXPECT_NE(r.body.find("<div id=\"root\">"), std::string::npos);
    EXPECT_EQ(serve(t, "/.well-known/apple-app-site-association").mime, "application/json");
}

TEST(EmbeddedContent, UnknownKeysAreNotFound)
{
    const TableData& t = embedded();
    // Near misses return nullptr: find() is an exact lookup with no fallback, which serve() adds.
    for (const char* key : {"/nope", "", "index.html", "/index.htm"}) EXPECT_EQ(find(t, key), nullptr) << key;
}

}  // namespace
}  // namespace veltra::content
