// The local object store, the type sniffer and the purpose registry: the
// pieces that keep client input away from paths and trust only the bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "accounts/crypto.hpp"
#include "core/settings.hpp"
#include "objects/address_signer.hpp"
#include "objects/content_types.hpp"
#include "objects/local_object_store.hpp"
#include "objects/purposes.hpp"
#include "test_support.hpp"

using namespace veltra;
using namespace std::string_literals;

namespace {

// Counts only regular files, recursively, so any subdirectories the store creates do not change
// the count.
std::size_t files_under(const std::filesystem::path& dir)
{
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

}  // namespace

TEST(LocalObjectStore, StoresReplacesAndRemovesBytesPrivately)
{
    test_support::TempDir dir;
    objects::LocalObjectStore store(dir.path() / "objects");
    // Keys come only from new_object_key; the store accepts no client-chosen names.
    const auto key = objects::new_object_key();
    ASSERT_TRUE(objects::is_object_key(key));

    // Before any put, read yields an empty result rather than throwing.
    EXPECT_FALSE(store.read(key));
    // The s suffix keeps the embedded NUL and the 0xFF byte in the std::string, so the round trip
    // checks that storage is byte-exact.
    const std::string bytes = "\x00\x01binary\xff"s;
    store.put(key, bytes);
    EXPECT_EQ(store.read(key), bytes);
    // A second put to the same key replaces the content.
    store.put(key, "second");
    EXPECT_EQ(store.read(key), "second");
    // One file: the temporary copy was renamed, not left behind.
    EXPECT_EQ(files_under(dir.path() / "objects"), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(store.path_of(key).c_str(), &st), 0);
    // 0600 means owner read and write only; group and others get nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600);

    store.remove(key);
    EXPECT_FALSE(store.read(key));
    EXPECT_NO_THROW(store.remove(key));  // already gone
}

TEST(LocalObjectStore, RefusesAnythingButServiceMadeKeys)
{
    test_support::TempDir dir;
    objects::LocalObjectStore store(dir.path() / "objects");
    const std::string valid = objects::new_object_key();
    // Each variant starts from a real key: it is cut to 42 or 40 characters and given a path
    // piece, or gets one extra character. Together with the plain traversal strings and the empty
    // key, each must fail is_object_key and make put, read and remove throw before touching the
    // disk.
    for (const std::string& key : {"../../escape"s, ".."s, "/etc/passwd"s, ""s, valid.substr(0, 42) + "/",
                                   valid.substr(0, 40) + "/.."s, valid + "x", valid.substr(0, 42) + "."}) {
        EXPECT_FALSE(objects::is_object_key(key)) << key;
        EXPECT_THROW(store.put(key, "x"), std::invalid_argument) << key;
        EXPECT_THROW((void)store.read(key), std::invalid_argument) << key;
        EXPECT_THROW(store.remove(key), std::invalid_argument) << key;
    }
    // Neither the traversal target nor any file anywhere under the temporary directory was
    // written.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape"));
    EXPECT_EQ(files_under(dir.path()), 0u);
}

TEST(ContentTypes, AreToldByTheBytesNotTheName)
{
    struct Case {
        std::string bytes;
        std::optional<std::string_view> type;
    };
    const std::vector<Case> cases = {
        {"\xFF\xD8\xFF\xE0\x00\x10JFIF"s, "image/jpeg"},
        {"\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"s, "image/png"},
        {"GIF89a\x01\x00"s, "image/gif"},
        {"GIF87a"s, "image/gif"},
        {"RIFF\x24\x00\x00\x00WEBPVP8 "s, "image/webp"},
        {"%PDF-1.7\n"s, "application/pdf"},
        {"RIFF\x24\x00\x00\x00WAVEfmt "s, std::nullopt},  // a RIFF that is not WebP
        {"RIFF"s, std::nullopt},                          // cut short
        {"\x89PNG\r\n"s, std::nullopt},                   // cut short
        {"This is a text file named photo.png\n"s, std::nullopt},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>"s, std::nullopt},
        {""s, std::nullopt},
    };
    // The failure message shows at most 12 bytes of the input.
    for (const auto& c : cases) EXPECT_EQ(objects::sniff_content_type(c.bytes), c.type) << c.bytes.substr(0, 12);

    // The media type is trimmed and lowercased, and its parameters are dropped: " Image/JPEG ;
    // charset=binary" becomes "image/jpeg".
    EXPECT_EQ(objects::media_type(" Image/JPEG ; charset=binary"), "image/jpeg");
    EXPECT_EQ(objects::media_type(""), "");
}

TEST(PurposeRegistry, RefusesPoliciesItCannotEnforce)
{
    objects::PurposeRegistry registry;
    const objects::PurposePolicy good{.name = "profile_photo", .types = {"image/jpeg"}, .max_bytes = 1000};
    registry.add(good);
    ASSERT_NE(registry.find("profile_photo"), nullptr);
    EXPECT_EQ(registry.find("other"), nullptr);

    // Copies the valid policy under the new name "another", so each bad policy breaks exactly one
    // rule; without the rename the duplicate name alone would make every case throw.
    auto with = [&](auto change) {
        auto p = good;
        p.name = "another";
        change(p);
        return p;
    };
    const std::vector<std::pair<const char*, objects::PurposePolicy>> bad = {
        {"duplicate", good},
        {"bad name", with([](auto& p) { p.name = "../photos"; })},
        {"no types", with([](auto& p) { p.types.clear(); })},
        {"type not checkable", with([](auto& p) { p.types = {"image/svg+xml"}; })},
        {"no cap", with([](auto& p) { p.max_bytes = 0; })},
        {"no lifetime", with([](auto& p) { p.upload_ttl = std::chrono::seconds(0); })},
    };
    // "duplicate" reuses good unchanged, so it throws only because the name profile_photo was
    // already added above.
    for (const auto& [why, policy] : bad) EXPECT_THROW(registry.add(policy), std::logic_error) << why;
}

TEST(ObjectSettings, BackendAndSigningKeyAreCheckedNeverDefaulted)
{
    using core::Settings;
    // An unknown backend, a short signing key, and a base URL without a scheme each throw instead
    // of falling back to a default.
    EXPECT_THROW(Settings::load({"--objects-backend", "s3"}, {}), core::SettingsError);
    EXPECT_THROW(Settings::load({"--objects-signing-key", "abc"}, {}), core::SettingsError);
    EXPECT_THROW(Settings::load({"--objects-base-url", "files.example.org"}, {}), core::SettingsError);
    // The trailing slash is removed, so addresses can be built by appending "/objects/...".
    EXPECT_EQ(Settings::load({"--objects-base-url", "https://files.example.org/"}, {}).objects_base_url,
              "https://files.example.org");

    // Without a signing key the key comes from the service's own secret,
    // never from a constant: two services with different secrets disagree.
    accounts::crypto::initialize();
    const auto settings = Settings::load({}, {});
    const auto a = objects::address_signing_key(settings, accounts::crypto::random_key());
    const auto b = objects::address_signing_key(settings, accounts::crypto::random_key());
    EXPECT_NE(a, b);
    const auto secret = accounts::crypto::random_key();
    EXPECT_NE(objects::address_signing_key(settings, secret), secret);  // derived, not the secret itself
    // 64 hex characters encode a 32-byte key; the explicit key must decode and round-trip through
    // to_hex unchanged, with the secret ignored.
    const auto hex = std::string(64, 'a');
    const auto explicit_key = objects::address_signing_key(Settings::load({"--objects-signing-key", hex}, {}), secret);
    EXPECT_EQ(accounts::crypto::to_hex(explicit_key.data(), explicit_key.size()), hex);
}
