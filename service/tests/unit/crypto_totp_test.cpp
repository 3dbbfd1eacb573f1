/*
 * Checks the account crypto and TOTP helpers: random tokens with their stored hashes, Argon2id
 * password hashing, sealing secrets under a key, and six-digit time codes with drift, replay
 * refusal and provisioning URIs. The fixture initialises both modules once for the suite, and each
 * test calls the helpers directly.
 */
#include <gtest/gtest.h>

#include <set>

#include "accounts/crypto.hpp"
#include "accounts/totp.hpp"

using namespace veltra::accounts;

class CryptoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once for the whole suite, so every test may assume both modules are ready.
        crypto::initialize();
        totp::initialize();
    }
};

TEST_F(CryptoTest, TokensAreLongRandomAndStoredOnlyAsHashes)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        auto t = crypto::random_token();
        EXPECT_EQ(t.size(), 43u);  // 256 bits in unpadded base64
        EXPECT_TRUE(seen.insert(t).second);
        EXPECT_NE(crypto::token_hash(t), t);
        // The hash is deterministic, so a presented token can be matched against the stored hash.
        EXPECT_EQ(crypto::token_hash(t), crypto::token_hash(t));
    }
}

TEST_F(CryptoTest, PasswordsUseArgon2idAndVerify)
{
    auto h = crypto::hash_password("correct horse");
    EXPECT_EQ(h.rfind("$argon2id$", 0), 0u);
    EXPECT_NE(h.find("m=19456,t=2,p=1"), std::string::npos);
    EXPECT_TRUE(crypto::verify_password(h, "correct horse"));
    EXPECT_FALSE(crypto::verify_password(h, "correct horsE"));
    EXPECT_FALSE(crypto::verify_password("not a hash", "x"));
}

TEST_F(CryptoTest, SealedSecretsOpenOnlyWithTheirKeyAndUntouched)
{
    auto key = crypto::random_key();
    auto sealed = crypto::seal(key, "raw secret");
    EXPECT_EQ(sealed.find("raw secret"), std::string::npos);
    EXPECT_EQ(crypto::open(key, sealed), "raw secret");
    EXPECT_FALSE(crypto::open(crypto::random_key(), sealed));
    auto tampered = sealed;
    // Toggling between '0' and '1' changes the last character whatever it was, so the sealed text
    // is always altered.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    EXPECT_FALSE(crypto::open(key, tampered));
    EXPECT_FALSE(crypto::open(key, "zz"));
}

TEST_F(CryptoTest, TotpMatchesTheRfc6238Vector)
{
    // RFC 6238 appendix B, SHA-1 key, T = 59 s: 94287082 (8 digits) -> 287082.
    const std::string key = "12345678901234567890";
    EXPECT_EQ(totp::code_at(key, 59), "287082");
    // The expected code starts with 0, so codes keep leading zeros to stay six digits.
    EXPECT_EQ(totp::code_at(key, 1111111109), "081804");
}

TEST_F(CryptoTest, TotpAcceptsOneStepOfDriftAndEachStepOnce)
{
    const std::string key = totp::generate_secret();
    const std::int64_t now = 1'800'000'015;
    // now is 1,800,000,015, so step is 60,000,000; now-30 and now+30 fall in steps 59,999,999 and
    // 60,000,001, while now±60 are two steps away.
    const std::int64_t step = now / 30;
    struct Case {
        std::int64_t at;
        bool accepted;
    };
    const Case cases[] = {{now - 60, false}, {now - 30, true}, {now, true}, {now + 30, true}, {now + 60, false}};
    for (const auto& c : cases) {
        auto r = totp::verify(key, totp::code_at(key, c.at), now, std::nullopt);
        EXPECT_EQ(r.has_value(), c.accepted) << c.at - now;
        if (r) {
            EXPECT_EQ(*r, c.at / 30);
        }
    }
    // A code already used (or one of an earlier step) is refused.
    EXPECT_FALSE(totp::verify(key, totp::code_at(key, now), now, step));
    EXPECT_FALSE(totp::verify(key, totp::code_at(key, now - 30), now, step));
    EXPECT_TRUE(totp::verify(key, totp::code_at(key, now + 30), now, step));
    EXPECT_FALSE(totp::verify(key, "12345", now, std::nullopt));
}

TEST_F(CryptoTest, ProvisioningUriCarriesSecretAndIssuer)
{
    auto uri = totp::provisioning_uri("JBFHX9CSUMMI2IFV", "ana@x.test", "Veltra Academy");
    EXPECT_EQ(uri, "otpauth://totp/Veltra%20Academy:ana@x.test?secret=JBFHX9CSUMMI2IFV&issuer=Veltra%20Academy"
                   "&algorithm=SHA1&digits=6&period=30");
    // Twenty bytes encode to exactly 32 base32 characters, so no padding appears.
    EXPECT_EQ(totp::base32("12345678901234567890"), "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
}
