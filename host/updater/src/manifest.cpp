/*
 * Turns the JSON body of an update feed response into a Manifest, then picks the download for one
 * target from it. parseManifest checks the whole shape up front: a string `version` that parses as
 * a semantic version, optional string `notes`, an optional RFC 3339 `pub_date`, and either a
 * top-level `url`/`signature` pair or a `platforms` object whose members are all objects.
 * selectDownload relies on that validation. Only then does it insist that the chosen entry has
 * both a url and a signature, so a manifest can parse and still be unusable for a given target.
 */
#include "manifest.hpp"

#include <regex>

namespace veltra::updater {
namespace {

constexpr const char* kMissingUrl = "the `url` field was not set on the updater response";
constexpr const char* kMissingSignature = "the `signature` field was not set on the updater response";

// Reads an optional string member; a present member of another type makes the manifest invalid.
Result<std::optional<std::string>> optionalString(const nlohmann::json& obj, const char* key)
{
    auto it = obj.find(key);
    // An absent member and an explicit null are treated alike; both give an empty optional.
    if (it == obj.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return fail(std::string("`") + key + "` is not a string");
    return std::optional<std::string>{it->get<std::string>()};
}

Result<DownloadEntry> readEntry(const nlohmann::json& obj)
{
    auto url = optionalString(obj, "url");
    if (!url) return url.error();
    auto signature = optionalString(obj, "signature");
    if (!signature) return signature.error();
    // Either field may still be empty here. Requiring them is left to selectDownload, so platform
    // entries for other targets need not be complete.
    return DownloadEntry{*url, *signature};
}

}  // namespace

bool isRfc3339(std::string_view text)
{
    // A function-local static, so the pattern is compiled once, on first use. It takes a full
    // date, 'T', 't' or a space, a time whose seconds may reach 60, an optional fraction and a
    // mandatory Z or ±hh:mm offset. Only field ranges are checked, so day 31 passes for every
    // month.
    static const std::regex pattern(
        R"(^\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])[Tt ]([01]\d|2[0-3]):[0-5]\d:([0-5]\d|60)(\.\d+)?([Zz]|[+-]([01]\d|2[0-3]):[0-5]\d)$)");
    return std::regex_match(text.begin(), text.end(), pattern);
}

Result<Manifest> parseManifest(std::string_view body)
{
    // With allow_exceptions false, malformed input yields a discarded value instead of throwing.
    auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return fail("the answer is not JSON");
    if (!json.is_object()) return fail("the answer is not a JSON object");

    Manifest m;
    auto version = json.find("version");
    if (version == json.end() || !version->is_string()) return fail("missing `version`");
    m.versionText = version->get<std::string>();
    // The text is kept in versionText so the offer echoes it exactly, while version is used for
    // ordering.
    auto parsed = Version::parse(m.versionText);
    if (!parsed) return fail("`version` is not a semantic version: " + m.versionText);
    m.version = *parsed;

    auto notes = optionalString(json, "notes");
    if (!notes) return notes.error();
    m.notes = *notes;
    auto date = optionalString(json, "pub_date");
    if (!date) return date.error();
    if (*date && !isRfc3339(**date)) return fail("`pub_date` is not an RFC 3339 date-time");
    m.pubDate = *date;

    // Any `url` key, even a null one, selects the single-entry form, and `platforms` is then
    // ignored. A null url surfaces later as kMissingUrl in selectDownload.
    if (json.contains("url")) {
        auto entry = readEntry(json);
        if (!entry) return entry.error();
        m.staticEntry = *entry;
    } else {
        auto platforms = json.find("platforms");
        if (platforms == json.end() || !platforms->is_object()) return fail("neither `url` nor a `platforms` object");
        // Each platform entry is read only to validate it and the result is discarded. The raw
        // object is stored and re-read by selectDownload.
        for (const auto& [key, member] : platforms->items()) {
            if (!member.is_object()) return fail("platform entry `" + key + "` is not an object");
            auto entry = readEntry(member);
            if (!entry) return entry.error();
        }
        m.platforms = *platforms;
    }
    m.raw = std::move(json);
    return m;
}

Result<DownloadEntry> selectDownload(const Manifest& manifest, std::string_view targetKey)
{
    DownloadEntry entry;
    if (manifest.staticEntry) {
        entry = *manifest.staticEntry;
    } else {
        auto it = manifest.platforms.find(std::string(targetKey));
        if (it == manifest.platforms.end()) {
            return fail("the platform `" + std::string(targetKey) + "` was not found on the response `platforms` object");
        }
        // value() cannot fail here, because parseManifest already ran readEntry on every platform
        // member.
        entry = readEntry(*it).value();  // validated by parseManifest
    }
    if (!entry.url) return fail(kMissingUrl);
    if (!entry.signature) return fail(kMissingSignature);
    return entry;
}

}  // namespace veltra::updater
