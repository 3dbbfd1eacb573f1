#pragma once
// The embedded content table: path keys, brotli-compressed file bodies stored
// once per distinct content, and the perfect-hash layout that finds a key.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "perfect_hash.hpp"
#include "result.hpp"

namespace veltra::content {

struct Entry {
    std::string_view key;  // absolute path, with the leading '/'
    std::uint32_t blob;
};

struct Blob {
    std::uint64_t offset;  // into TableData::data
    std::uint32_t compressed_size;
    std::uint32_t size;  // decompressed size
};

// A read-only view over a table; entries are in slot order.
struct TableData {
    std::uint64_t seed = 0;
    std::span<const phf::Displacement> disps;
    std::span<const Entry> entries;
    std::span<const Blob> blobs;
    std::span<const std::uint8_t> data;
};

// The entry stored under `key`, or nullptr.
const Entry* find(const TableData& table, std::string_view key);

// Decompressed body of an entry; fails when the stored data is damaged.
Result<std::string> read(const TableData& table, const Entry& entry);

struct Response {
    int status = 200;
    std::string mime;
    std::string body;
    std::string key;  // the key that answered; empty on failure
};

// Serves a request path (the part after scheme and host, without query).
Response serve(const TableData& table, std::string_view request_path);

// The four keys tried for a request path, in order.
std::vector<std::string> lookup_candidates(std::string_view request_path);

// A table built in memory: what the build-time generator writes out, and
// what tests serve from directly.
struct OwnedTable {
    std::uint64_t seed = 0;
    std::vector<phf::Displacement> disps;
    std::vector<std::string> keys;  // slot order
    std::vector<std::uint32_t> key_blob;
    std::vector<Blob> blobs;
    std::vector<std::uint8_t> data;
    std::vector<Entry> entries;  // views into `keys`, filled by view()

    TableData view();
};

// Builds a table from (key, bytes) pairs. Identical bodies are stored once.
// Fails on duplicate keys (naming one) or keys without a leading '/'.
Result<OwnedTable> build(std::vector<std::pair<std::string, std::string>> files);

}  // namespace veltra::content
