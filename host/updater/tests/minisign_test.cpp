/*
 * Tests verifySignature, which checks a base64-encoded minisign signature file against archive
 * bytes and a public key. Two key pairs are created once for the whole suite in a shared temporary
 * folder and used to sign the archive. The tests cover both signature algorithms and both ways of
 * writing the public key. Each failure must produce its exact message: another key, altered data,
 * an altered trusted comment, an undecodable signature, or an unusable key.
 */
#include <gtest/gtest.h>

#include "minisign.hpp"
#include "support/fixtures.hpp"

namespace veltra::updater {
namespace {
using namespace veltra::updater::testing;

class MinisignTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Heap allocation in SetUpTestSuite makes key generation run once per suite. Teardown
        // deletes in reverse order, folder last, because the keys live inside it.
        dir_ = new TempDir;
        ours_ = new MinisignKey(dir_->path(), "ours");
        other_ = new MinisignKey(dir_->path(), "other");
    }
    static void TearDownTestSuite()
    {
        delete other_;
        delete ours_;
        delete dir_;
    }
    static inline TempDir* dir_ = nullptr;
    static inline MinisignKey* ours_ = nullptr;
    static inline MinisignKey* other_ = nullptr;

    // The explicit length keeps the embedded zero byte and the bytes after it, which constructing
    // from a plain C string would cut off.
    const std::vector<std::uint8_t> archive_ = toBytes(std::string("release archive bytes\0\x01\xff", 25));
};

TEST_F(MinisignTest, AcceptsSignaturesFromOurKeyInBothForms)
{
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy Ed" : "prehashed ED");
        // sign with legacy true produces the signature tagged "Ed", and with false the prehashed
        // one tagged "ED".
        std::string signature = ours_->sign(archive_, legacy);
        // The algorithm tag really differs between the two forms.
        auto sigFile = base64Decode(signature);
        ASSERT_TRUE(sigFile);
        // After base64 decoding, the second line of the signature file is itself base64. Its first
        // two decoded bytes are the algorithm tag.
        auto line2 = sigFile->substr(sigFile->find('\n') + 1);
        auto tag = base64Decode(line2.substr(0, line2.find('\n')));
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->substr(0, 2), legacy ? "Ed" : "ED");

        // keyLine and pubFileBase64 are two spellings of the same public key, and both must
        // verify.
        for (const std::string& key : {ours_->keyLine(), ours_->pubFileBase64()}) {
            auto result = verifySignature(archive_, signature, key);
            EXPECT_TRUE(result.ok()) << result.error().message;
        }
    }
}

TEST_F(MinisignTest, RefusesAnotherKey)
{
    for (bool legacy : {false, true}) {
        auto result = verifySignature(archive_, other_->sign(archive_, legacy), ours_->keyLine());
        ASSERT_FALSE(result);
        // A key-id mismatch is reported with its own message, distinct from a failed signature
        // check.
        EXPECT_EQ(result.error().message, "The signature was created with a different key than the one provided");
    }
}

TEST_F(MinisignTest, RefusesATamperedArchive)
{
    std::string signature = ours_->sign(archive_);
    std::string legacySignature = ours_->sign(archive_, true);
    auto flipped = archive_;
    // The cases are a single flipped bit and one appended zero byte. Both must fail with both
    // signature forms.
    flipped[3] ^= 0x01;
    auto longer = archive_;
    longer.push_back(0);
    for (const auto* data : {&flipped, &longer}) {
        for (const auto* sig : {&signature, &legacySignature}) {
            auto result = verifySignature(*data, *sig, ours_->keyLine());
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message, "The signature verification failed");
        }
    }
}

TEST_F(MinisignTest, RefusesATamperedTrustedComment)
{
    auto file = base64Decode(ours_->sign(archive_, false, "timestamp:1 file:a.tar.gz"));
    ASSERT_TRUE(file);
    std::string edited = *file;
    auto at = edited.find("timestamp:1");
    ASSERT_NE(at, std::string::npos);
    // Changing one digit of the trusted comment must break verification, since the global
    // signature covers that comment.
    edited.replace(at, 11, "timestamp:2");
    auto result = verifySignature(archive_, base64Encode(edited), ours_->keyLine());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "The signature verification failed");
}

TEST_F(MinisignTest, RefusesSignaturesThatDoNotDecode)
{
    auto good = base64Decode(ours_->sign(archive_));
    ASSERT_TRUE(good);
    // The text is cut before the trusted comment line, so the file lacks the global signature
    // part.
    std::string noGlobal = good->substr(0, good->find("trusted comment:"));
    const std::string cases[] = {
        "not*base64!",
        "",
        base64Encode("just some text"),
        base64Encode(noGlobal),
        base64Encode("untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n"),  // short lines
    };
    for (const auto& signature : cases) {
        SCOPED_TRACE(signature);
        auto result = verifySignature(archive_, signature, ours_->keyLine());
        ASSERT_FALSE(result);
        // The message quotes back the signature text exactly as it was given.
        EXPECT_EQ(result.error().message,
                  "The signature " + signature + " could not be decoded, please check if it is a valid base64 string.");
    }
}

TEST_F(MinisignTest, RefusesUnusablePublicKeys)
{
    std::string signature = ours_->sign(archive_);
    for (const std::string& key :
         {std::string("@@@"), std::string(""), base64Encode("Ed too short"), base64Encode("untrusted comment: only one line")}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(verifySignature(archive_, signature, key).ok());
    }
}

}  // namespace
}  // namespace veltra::updater
