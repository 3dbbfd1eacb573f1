// Signature files from the feed through the updater's minisign verifier. The
// input is the .minisig file itself; the feed carries it Base64-encoded, which
// the target does, so mutations reach the file's lines. The key is a fuzzing
// key whose signatures of kSigned are the seeds. A trusted comment that
// verifies goes on through the release comment parser.
#include <sodium.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "check.hpp"
#include "minisign.hpp"
#include "release_comment.hpp"

namespace {

using veltra::fuzz::require;

// fuzz/keys/fuzz.pub's key line (its secret key is not kept).
constexpr std::string_view kPublicKey = "RWTdBrTRBbPQsova56aZGvjBJq6+3X5ZVtH5WnXo0lNwvf7tKp3WJSlq";
constexpr std::string_view kSigned = "VeltraAcademy_1.0.851_linux-x86_64.tar.gz\n";
constexpr std::string_view kOther = "VeltraAcademy_1.0.852_linux-x86_64.tar.gz\n";

std::span<const std::uint8_t> bytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

std::string base64(std::string_view raw)
{
    std::string out(sodium_base64_encoded_len(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace veltra::updater;
    const std::string_view file(reinterpret_cast<const char*>(data), size);

    // The same bytes as Base64 text and as a public key, as a build setting may give them.
    (void)base64Decode(file);
    (void)decodePublicKey(file);

    const std::string signature = base64(file);
    const bool verified = verifySignature(bytes(kSigned), signature, kPublicKey).ok();
    // A signature speaks for one content only.
    if (verified) require(!verifySignature(bytes(kOther), signature, kPublicKey).ok(), "a signature verifies one content");

    // The signed release comment is read before the download, without the data.
    auto comment = verifiedTrustedComment(signature, kPublicKey);
    if (verified) require(comment.ok(), "a verified signature has a verified comment");
    if (!comment) return 0;
    require(file.find("trusted comment: " + *comment) != std::string_view::npos, "the comment is the file's");
    if (auto release = parseReleaseComment(*comment)) {
        require(formatReleaseComment(release->version, release->targetKey) == *comment, "a release comment reads back");
    }
    return 0;
}
