#include <gtest/gtest.h>

#include "core/cors.hpp"
#include "core/i18n.hpp"
#include "core/time.hpp"

using namespace veltra::core;

TEST(Lang, NormalisesToACatalogueLanguage)
{
    const std::pair<const char*, const char*> cases[] = {
        {"en", "en"}, {"EN", "en"},    {"en-GB", "en"},   {"fr", "fr"}, {"", "fr"},
        {"de", "fr"}, {"pt-BR", "fr"}, {"english", "fr"}, {"e", "fr"},
    };
    for (auto [in, want] : cases) EXPECT_EQ(normalize_lang(in), want) << in;
}

TEST(Lang, FillsPlaceholdersAndKeepsUnknownKeys)
{
    add_messages("test", {{"test.locked", "Trop de tentatives. Compte verrouillé pour {lock}.",
                           "Too many attempts. Account locked for {lock}."}});
    EXPECT_EQ(translate("test.locked", "en", {{"lock", "15m"}}), "Too many attempts. Account locked for 15m.");
    EXPECT_EQ(translate("test.locked", "fr", {{"lock", "1h"}}), "Trop de tentatives. Compte verrouillé pour 1h.");
    EXPECT_EQ(translate("no.such.key", "en"), "no.such.key");
}

TEST(Lang, AKeyOfTwoOwnersIsAStartUpError)
{
    add_messages("first", {{"test.twice", "Un", "One"}});
    EXPECT_NO_THROW(add_messages("first", {{"test.twice", "Un", "One"}}));  // the same owner again
    EXPECT_THROW(add_messages("second", {{"test.twice", "Deux", "Two"}}), std::logic_error);
    EXPECT_THROW(add_messages("second", {{"error.not_found", "x", "x"}}), std::logic_error);  // core's own
    EXPECT_EQ(translate("test.twice", "en"), "One");
}

TEST(Cors, OnlyListedOriginsGetCredentialHeaders)
{
    CorsPolicy p({"veltra://localhost", "http://localhost:5173"});
    auto allowed = p.preflight_headers("http://localhost:5173");
    auto has = [](const HeaderList& h, const std::string& k, const std::string& v) {
        for (auto& [a, b] : h)
            if (a == k && b == v) return true;
        return false;
    };
    EXPECT_TRUE(has(allowed, "Access-Control-Allow-Origin", "http://localhost:5173"));
    EXPECT_TRUE(has(allowed, "Access-Control-Allow-Credentials", "true"));
    EXPECT_TRUE(has(p.response_headers("veltra://localhost"), "Access-Control-Expose-Headers", "Date, X-Total-Count"));
    for (const char* foreign : {"http://evil.example", "", "http://localhost:5174", "null"}) {
        for (auto& [k, v] : p.preflight_headers(foreign)) EXPECT_EQ(k.rfind("Access-Control-", 0), std::string::npos) << foreign;
        for (auto& [k, v] : p.response_headers(foreign)) EXPECT_EQ(k.rfind("Access-Control-", 0), std::string::npos) << foreign;
    }
}

TEST(Time, FormatsUtcIso8601)
{
    EXPECT_EQ(iso8601_utc(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(iso8601_utc(951782400), "2000-02-29T00:00:00Z");
    EXPECT_EQ(iso8601_utc(1800000000), "2027-01-15T08:00:00Z");
}
