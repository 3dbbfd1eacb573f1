/*
 * Tests the update feed manifest. parseManifest reads a JSON body into a version, optional notes
 * and publication date, and the raw JSON. selectDownload then picks the url and signature for a
 * target key. Two forms are supported: a platforms object keyed by target, or a top-level url and
 * signature that serve every target. Parse errors and selection errors are tested apart, and
 * selection errors must carry exact message texts.
 */
#include <gtest/gtest.h>

#include "manifest.hpp"

namespace veltra::updater {
namespace {

TEST(ManifestParse, PlatformsForm)
{
    auto m = parseManifest(R"({
    "version": "1.0.851", "notes": "Corrections", "pub_date": "2026-12-01T10:00:00Z",
    "platforms": {
      "linux-x86_64": {"url": "https://cdn.example/linux.tar.gz", "signature": "U0lH"},
      "darwin-aarch64": {"url": "https://cdn.example/mac.tar.gz", "signature": "TUFD"}
    }})");
    ASSERT_TRUE(m) << m.error().message;
    EXPECT_EQ(m->versionText, "1.0.851");
    EXPECT_EQ(m->notes, "Corrections");
    EXPECT_EQ(m->pubDate, "2026-12-01T10:00:00Z");
    auto entry = selectDownload(*m, "linux-x86_64");
    ASSERT_TRUE(entry) << entry.error().message;
    EXPECT_EQ(entry->url, "https://cdn.example/linux.tar.gz");
    EXPECT_EQ(entry->signature, "U0lH");
    // raw keeps the whole document, including platforms that were not selected.
    EXPECT_EQ(m->raw["platforms"]["darwin-aarch64"]["signature"], "TUFD");
}

TEST(ManifestParse, TopLevelFormServesEveryTarget)
{
    auto m = parseManifest(R"({"version": "1.0.851", "url": "https://cdn.example/all.tar.gz", "signature": "U0lH",
                            "platforms": {"linux-x86_64": {"url": "https://cdn.example/ignored", "signature": "x"}}})");
    ASSERT_TRUE(m) << m.error().message;
    // Absent notes and pub_date give empty optionals rather than errors.
    EXPECT_FALSE(m->notes.has_value());
    EXPECT_FALSE(m->pubDate.has_value());
    for (const char* target : {"linux-x86_64", "windows-x86_64"}) {
        auto entry = selectDownload(*m, target);
        ASSERT_TRUE(entry) << entry.error().message;
        EXPECT_EQ(entry->url, "https://cdn.example/all.tar.gz");
    }
}

TEST(ManifestParse, RejectsWhatIsNotAManifest)
{
    // version must be text in three-part semantic form. Either url or platforms must be present,
    // and platforms must be an object of objects. A url given inside a platform must be text,
    // notes must be text, and pub_date must be a valid RFC 3339 time.
    const char* cases[] = {
        "",
        "not json",
        "[]",
        R"("1.0.851")",
        R"({"platforms": {}})",                    // no version
        R"({"version": 1.0, "platforms": {}})",    // version not text
        R"({"version": "1.0", "platforms": {}})",  // not semantic
        R"({"version": "1.0.851"})",               // neither url nor platforms
        R"({"version": "1.0.851", "platforms": []})",
        R"({"version": "1.0.851", "platforms": {"linux-x86_64": "x"}})",
        R"({"version": "1.0.851", "platforms": {"linux-x86_64": {"url": 5, "signature": "x"}}})",
        R"({"version": "1.0.851", "url": "u", "signature": "s", "notes": 3})",
        R"({"version": "1.0.851", "url": "u", "signature": "s", "pub_date": "yesterday"})",
        R"({"version": "1.0.851", "url": "u", "signature": "s", "pub_date": "2026-13-01T00:00:00Z"})",
    };
    for (const char* body : cases) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(parseManifest(body).ok());
    }
}

TEST(ManifestParse, AcceptsRfc3339Dates)
{
    // These are accepted: fractional seconds, a numeric offset, and a space in place of T.
    for (const char* date : {"2026-12-01T10:00:00Z", "2026-12-01T10:00:00.123+01:00", "2026-02-28 23:59:59-05:30"}) {
        SCOPED_TRACE(date);
        EXPECT_TRUE(isRfc3339(date));
    }
    // These are refused: a date alone, missing seconds, hour 24, and a different layout.
    for (const char* date : {"2026-12-01", "2026-12-01T10:00Z", "2026-12-01T24:00:00Z", "01/12/2026 10:00"}) {
        SCOPED_TRACE(date);
        EXPECT_FALSE(isRfc3339(date));
    }
}

TEST(ManifestSelect, MissingPiecesFailWithTheirTexts)
{
    struct Case {
        const char* body;
        const char* error;
    };
    // Each body parses without error and fails only at selection. A null url counts as not set,
    // and a top-level url with no signature fails on the signature.
    const Case cases[] = {
        {R"({"version": "1.0.851", "platforms": {"darwin-aarch64": {"url": "u", "signature": "s"}}})",
         "the platform `linux-x86_64` was not found on the response `platforms` object"},
        {R"({"version": "1.0.851", "platforms": {"linux-x86_64": {"signature": "s"}}})",
         "the `url` field was not set on the updater response"},
        {R"({"version": "1.0.851", "platforms": {"linux-x86_64": {"url": "u"}}})",
         "the `signature` field was not set on the updater response"},
        {R"({"version": "1.0.851", "url": "u"})", "the `signature` field was not set on the updater response"},
        {R"({"version": "1.0.851", "url": null, "signature": "s"})", "the `url` field was not set on the updater response"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto m = parseManifest(c.body);
        ASSERT_TRUE(m) << m.error().message;
        auto entry = selectDownload(*m, "linux-x86_64");
        ASSERT_FALSE(entry);
        EXPECT_EQ(entry.error().message, c.error);
    }
}

}  // namespace
}  // namespace veltra::updater
