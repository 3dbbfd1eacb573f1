/*
 * Builds and serves the embedded content table. build checks every key, gets a perfect-hash layout
 * for the keys, brotli-compresses each distinct body once into one shared byte buffer, and stores
 * the keys in slot order, each with the index of its blob. OwnedTable::view turns that storage
 * into the TableData that find, read and serve take. serve tries the candidate keys of a request
 * path in turn, finds each through the hash and a key compare, then decompresses the body and
 * picks a MIME type for it.
 */
#include "content_table.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <map>

#include "mime.hpp"
#include "url_path.hpp"

namespace veltra::content {
namespace {

constexpr std::string_view kIndex = "index.html";
// Large bundles compress at a lower quality so that the build stays quick.
constexpr std::size_t kMaxQualityLimit = 1u << 20;

Result<std::vector<std::uint8_t>> compress(std::string_view bytes)
{
    const int quality = bytes.size() <= kMaxQualityLimit ? BROTLI_MAX_QUALITY : 9;
    std::size_t out_size = BrotliEncoderMaxCompressedSize(bytes.size());
    // A zero bound falls back to the input size plus 1024 bytes.
    if (out_size == 0) out_size = bytes.size() + 1024;
    std::vector<std::uint8_t> out(out_size);
    // out_size goes in as the buffer's capacity and comes back as the number of bytes written,
    // which the resize below keeps.
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size, out.data())) {
        return fail("brotli compression failed");
    }
    out.resize(out_size);
    return out;
}

}  // namespace

const Entry* find(const TableData& table, std::string_view key)
{
    // An empty table has no slot to probe, and slot() takes both sizes as divisors, so it must not
    // be reached with zero.
    if (table.entries.empty() || table.disps.empty()) return nullptr;
    const auto h = phf::hash(key, table.seed);
    const Entry& e = table.entries[phf::slot(h, table.disps, table.entries.size())];
    // The perfect hash sends any key, even one never stored, to some occupied slot, so only an
    // equal key counts as found.
    return e.key == key ? &e : nullptr;
}

Result<std::string> read(const TableData& table, const Entry& entry)
{
    if (entry.blob >= table.blobs.size()) return fail("content entry refers to a missing body");
    const Blob& b = table.blobs[entry.blob];
    // The offset is checked first so that data.size() - offset cannot wrap, and no offset + size
    // sum is formed that could overflow.
    if (b.offset > table.data.size() || b.compressed_size > table.data.size() - b.offset) {
        return fail("content body lies outside the table");
    }
    // The output is sized to the recorded length, and a decode that yields any other length is
    // treated as damage.
    std::string out(b.size, '\0');
    std::size_t decoded = b.size;
    const auto result = BrotliDecoderDecompress(b.compressed_size, table.data.data() + b.offset, &decoded,
                                                reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != b.size) {
        return fail("failed to decompress content for " + std::string(entry.key));
    }
    return out;
}

// Example: "/docs/" loses one trailing slash, decodes to "/docs", then to "docs", and gives
// "/docs", "/docs.html", "/docs/index.html", "/index.html". An empty path or "/" becomes
// "index.html", so "/index.html" is the first candidate.
std::vector<std::string> lookup_candidates(std::string_view request_path)
{
    std::string_view raw = request_path;
    if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
    std::string path = url::percent_decode_lossy(raw);
    if (path.empty()) {
        path = std::string(kIndex);
    } else if (path.front() == '/') {
        path.erase(0, 1);
    }
    // The root index comes last, so a path that matches nothing is answered with index.html.
    return {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/" + std::string(kIndex)};
}

Response serve(const TableData& table, std::string_view request_path)
{
    for (const std::string& key : lookup_candidates(request_path)) {
        const Entry* entry = find(table, key);
        if (!entry) continue;
        auto body = read(table, *entry);
        // A damaged body ends the search with a 500 and does not fall through to later candidates.
        if (!body) return {500, "text/plain", body.error().message, {}};
        Response r;
        r.status = 200;
        // The type comes from the key that matched, not from the request: "/docs" answered by
        // "/docs.html" is served as text/html.
        r.mime = std::string(mime::for_file(key, *body));
        r.body = std::move(body).value();
        r.key = key;
        return r;
    }
    // Reached only when even "/index.html" is absent.
    return {500, "text/plain", "no content entry for index.html", {}};
}

TableData OwnedTable::view()
{
    // The entries are string_views into keys, so view() rebuilds them on each call. The returned
    // spans point into this object's vectors.
    entries.clear();
    entries.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) entries.push_back({keys[i], key_blob[i]});
    return TableData{seed, disps, entries, blobs, data};
}

Result<OwnedTable> build(std::vector<std::pair<std::string, std::string>> files)
{
    std::vector<std::string_view> keys;
    keys.reserve(files.size());
    for (const auto& [key, bytes] : files) {
        if (key.empty() || key.front() != '/') return fail("content key without a leading '/': " + key);
        keys.push_back(key);
    }
    // phf::build is also what rejects duplicate keys.
    auto layout = phf::build(keys);
    if (!layout) return fail("content table: " + layout.error().message);

    OwnedTable t;
    t.seed = layout->seed;
    t.disps = std::move(layout->disps);
    // Maps body bytes, viewed inside files, which outlives this loop, to the blob that holds them.
    // Two files with identical bytes therefore share one blob.
    std::map<std::string_view, std::uint32_t> blob_of_body;
    std::vector<std::uint32_t> blob_of_file(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& bytes = files[i].second;
        // Blob stores sizes as 32-bit values.
        if (bytes.size() > UINT32_MAX) return fail("content file too large: " + files[i].first);
        if (auto it = blob_of_body.find(bytes); it != blob_of_body.end()) {
            blob_of_file[i] = it->second;
            continue;
        }
        auto packed = compress(bytes);
        if (!packed) return fail(packed.error().message + " for " + files[i].first);
        const auto index = static_cast<std::uint32_t>(t.blobs.size());
        // The new blob's offset is the buffer length before its bytes are appended.
        t.blobs.push_back({t.data.size(), static_cast<std::uint32_t>(packed->size()), static_cast<std::uint32_t>(bytes.size())});
        t.data.insert(t.data.end(), packed->begin(), packed->end());
        blob_of_body.emplace(bytes, index);
        blob_of_file[i] = index;
    }
    // layout->order maps each slot to an input index, so keys and key_blob end up in slot order,
    // which is the order find indexes entries by.
    for (std::uint32_t file : layout->order) {
        t.keys.push_back(files[file].first);
        t.key_blob.push_back(blob_of_file[file]);
    }
    return t;
}

}  // namespace veltra::content
