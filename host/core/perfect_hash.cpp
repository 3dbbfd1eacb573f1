/*
 * Builds and queries a minimal perfect hash. build rejects duplicate keys, then tries up to
 * kSeedAttempts seeds. Each seed is derived from the attempt number, so the same keys always give
 * the same layout. For each seed, try_seed hashes every key into three 32-bit values, groups the
 * keys into buckets by g, and places the largest buckets first. It searches for a displacement
 * pair that sends each key of a bucket to a distinct free slot. slot() is shared by the build and
 * by lookups, so the stored displacements reproduce the positions found here.
 */
#include "perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

namespace veltra::phf {
namespace {

// Xor-shifts and multiplies that spread every input bit across the whole 64-bit result.
constexpr std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

constexpr int kSeedAttempts = 64;

}  // namespace

Hashes hash(std::string_view key, std::uint64_t seed)
{
    // The seed is folded into the starting value, so each seed hashes the same key differently.
    std::uint64_t h = 0xcbf29ce484222325ULL ^ mix(seed);
    for (unsigned char c : key) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    // The length is folded in after the byte loop.
    h ^= key.size();
    const std::uint64_t a = mix(h);
    const std::uint64_t b = mix(h ^ 0x9e3779b97f4a7c15ULL);
    // g is the high half of a, f1 is its low half, and f2 is the low half of a second mix of h.
    return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
}

std::uint32_t slot(const Hashes& h, std::span<const Displacement> disps, std::size_t len)
{
    // In a built layout disps has one entry per bucket, so g % disps.size() picks the same bucket
    // that try_seed assigned.
    const Displacement& d = disps[h.g % disps.size()];
    // Wrapping 32-bit arithmetic on purpose: the build and the lookup agree on it.
    const std::uint32_t v = d.d2 + h.f1 * d.d1 + h.f2;
    // Example: d1=2, d2=3, f1=10, f2=4 and len=7 give 3+20+4=27, and 27 % 7 = 6.
    return static_cast<std::uint32_t>(v % len);
}

namespace {

std::optional<Layout> try_seed(std::span<const std::string_view> keys, std::uint64_t seed)
{
    const std::size_t len = keys.size();
    // Rounds up, so 12 keys make 3 buckets.
    const std::size_t bucket_count = (len + kBucketSize - 1) / kBucketSize;
    std::vector<Hashes> hashes;
    hashes.reserve(len);
    for (auto k : keys) hashes.push_back(hash(k, seed));

    std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
    for (std::uint32_t i = 0; i < len; ++i) buckets[hashes[i].g % bucket_count].push_back(i);
    std::vector<std::size_t> by_size(bucket_count);
    std::iota(by_size.begin(), by_size.end(), 0);
    // Largest first while most slots are still free. The stable sort keeps equal-sized buckets in
    // index order, so the result stays deterministic.
    std::stable_sort(by_size.begin(), by_size.end(),
                     [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    constexpr std::uint32_t kFree = UINT32_MAX;
    Layout layout;
    layout.seed = seed;
    layout.disps.assign(bucket_count, {0, 0});
    layout.order.assign(len, kFree);
    // try_gen[slot] == generation marks slots taken by the bucket being placed.
    std::vector<std::uint64_t> try_gen(len, 0);
    // Moving to a new generation replaces clearing try_gen before each attempt, and it also
    // catches two keys of the same bucket landing on one slot.
    std::uint64_t generation = 0;
    std::vector<std::uint32_t> placed;

    for (std::size_t b : by_size) {
        const auto& bucket = buckets[b];
        // Buckets are sorted by size, so the first empty one means all the rest are empty. Their
        // displacements stay {0, 0}.
        if (bucket.empty()) break;
        bool done = false;
        // Up to len × len pairs per bucket: 144 for 12 keys.
        for (std::uint32_t d1 = 0; d1 < len && !done; ++d1) {
            for (std::uint32_t d2 = 0; d2 < len && !done; ++d2) {
                ++generation;
                placed.clear();
                bool ok = true;
                for (std::uint32_t key : bucket) {
                    const Displacement d{d1, d2};
                    // With a one-element span, g % 1 selects the candidate pair itself.
                    const std::uint32_t s = slot(hashes[key], std::span(&d, 1), len);
                    if (layout.order[s] != kFree || try_gen[s] == generation) {
                        ok = false;
                        break;
                    }
                    try_gen[s] = generation;
                    placed.push_back(s);
                }
                if (!ok) continue;
                // placed was filled in bucket order, so placed[i] is the slot of bucket[i].
                for (std::size_t i = 0; i < bucket.size(); ++i) layout.order[placed[i]] = bucket[i];
                layout.disps[b] = {d1, d2};
                done = true;
            }
        }
        // One bucket that cannot be placed rejects the whole seed.
        if (!done) return std::nullopt;
    }
    return layout;
}

}  // namespace

Result<Layout> build(std::span<const std::string_view> keys)
{
    // A single zero displacement keeps disps non-empty for slot(), and order stays empty.
    if (keys.empty()) return Layout{0, {{0, 0}}, {}};
    std::vector<std::string_view> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    // Duplicates are checked on a sorted copy, while try_seed gets the caller's order, so order
    // indexes the caller's input.
    if (auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end()) {
        return fail("duplicate key " + std::string(*twice));
    }
    for (int attempt = 0; attempt < kSeedAttempts; ++attempt) {
        const std::uint64_t seed = mix(0x5eed0000ULL + static_cast<std::uint64_t>(attempt));
        if (auto layout = try_seed(keys, seed)) return std::move(*layout);
    }
    return fail("no perfect-hash layout found for " + std::to_string(keys.size()) + " keys after " +
                std::to_string(kSeedAttempts) + " seeds");
}

}  // namespace veltra::phf
