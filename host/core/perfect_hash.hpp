#pragma once
// Minimal perfect hashing (hash, displace and compress): keys are spread into
// buckets of about five, and each bucket gets a displacement pair that sends
// all of its keys to free slots. Lookup costs one hash and one probe.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace veltra::phf {

struct Hashes {
    std::uint32_t g;
    std::uint32_t f1;
    std::uint32_t f2;
};

struct Displacement {
    std::uint32_t d1;
    std::uint32_t d2;
};

inline constexpr std::size_t kBucketSize = 5;

Hashes hash(std::string_view key, std::uint64_t seed);

// Slot of a key in a table of `len` slots (len > 0, disps not empty).
std::uint32_t slot(const Hashes& h, std::span<const Displacement> disps, std::size_t len);

struct Layout {
    std::uint64_t seed = 0;
    std::vector<Displacement> disps;
    // slot -> index of the key (in the input order) stored there
    std::vector<std::uint32_t> order;
};

// Finds a layout for distinct keys. Fails naming a key that occurs twice, or
// when no seed worked within the attempt limit.
Result<Layout> build(std::span<const std::string_view> keys);

}  // namespace veltra::phf
