/*
 * Tests the perfect hash builder on generated key sets. Every key must land in its own slot, and
 * the layout's order must map each slot back to the key's input index.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "perfect_hash.hpp"

namespace veltra::phf {
namespace {

void expect_perfect(const std::vector<std::string>& keys)
{
    std::vector<std::string_view> views(keys.begin(), keys.end());
    auto layout = build(views);
    ASSERT_TRUE(layout) << layout.error().message;
    ASSERT_EQ(layout->order.size(), keys.size());
    // One displacement per bucket: the count is the number of keys divided by kBucketSize, rounded
    // up.
    EXPECT_EQ(layout->disps.size(), (keys.size() + kBucketSize - 1) / kBucketSize);
    std::set<std::uint32_t> slots;
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        const std::uint32_t s = slot(hash(keys[i], layout->seed), layout->disps, keys.size());
        ASSERT_LT(s, keys.size());
        EXPECT_EQ(layout->order[s], i) << keys[i];
        slots.insert(s);
    }
    EXPECT_EQ(slots.size(), keys.size());
}

TEST(PerfectHash, SmallAndOddSizes)
{
    // Sizes run from a single key upward, so the last bucket may be only partly filled.
    for (std::size_t n : {1u, 2u, 5u, 6u, 69u, 342u}) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < n; ++i) keys.push_back("/route/" + std::to_string(i) + ".html");
        expect_perfect(keys);
    }
}

TEST(PerfectHash, ManySimilarKeys)
{
    std::vector<std::string> keys;
    // 3000 keys share a long prefix and suffix and differ only in a multiple of 7919.
    for (int i = 0; i < 3000; ++i) keys.push_back("/(app)/owner/classes/" + std::to_string(i * 7919) + "/index.html");
    expect_perfect(keys);
}

TEST(PerfectHash, DuplicateKeysAreRefusedByName)
{
    std::vector<std::string_view> keys{"/b", "/a", "/c", "/a"};
    auto layout = build(keys);
    ASSERT_FALSE(layout);
    EXPECT_EQ(layout.error().message, "duplicate key /a");
}

TEST(PerfectHash, SeedChangesTheHash) { EXPECT_NE(hash("/index.html", 1).f1, hash("/index.html", 2).f1); }

}  // namespace
}  // namespace veltra::phf
