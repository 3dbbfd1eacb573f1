/*
 * Parses, prints and orders semantic versions: major.minor.patch, an optional "-" pre-release and
 * an optional "+" build, each a list of dot-separated identifiers, with a leading 'v' also
 * accepted. parse splits off the build at the first '+', then the pre-release at the first '-',
 * and then reads exactly three numbers; identifiers are limited to ASCII letters, digits and '-'.
 * Ordering compares the numbers, ranks a version without pre-release above one with, and compares
 * the identifier lists, using build identifiers as the last tie-breaker.
 */
#include "version.hpp"

#include <algorithm>
#include <charconv>

namespace veltra::updater {
namespace {

bool isDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifierChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

std::optional<std::uint64_t> parseNumber(std::string_view s)
{
    // Leading zeros are not allowed in version numbers ("01" is ambiguous).
    if (!isDigits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars reports values past 2^64-1 as out of range, so such numbers fail instead of
    // wrapping.
    if (ec != std::errc{} || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<std::vector<std::string>> parseIdentifiers(std::string_view s, bool numericNoLeadingZero)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = s.find('.', start);
        std::string_view part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Empty parts are refused, so "rc..1" and a leading or trailing dot fail.
        if (part.empty() || !std::all_of(part.begin(), part.end(), isIdentifierChar)) return std::nullopt;
        // Only pre-release numeric parts reject leading zeros; a build part such as "001" is kept.
        if (numericNoLeadingZero && isDigits(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
        out.emplace_back(part);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

std::strong_ordering compareIdentifier(const std::string& a, const std::string& b)
{
    bool an = isDigits(a), bn = isDigits(b);
    if (an && bn) {
        // Compare numerically without overflow: strip leading zeros, then length, then digits.
        auto strip = [](const std::string& s) {
            std::size_t i = s.find_first_not_of('0');
            return i == std::string::npos ? std::string_view{} : std::string_view(s).substr(i);
        };
        auto sa = strip(a), sb = strip(b);
        // Example: "10" against "9": the stripped lengths are 2 and 1, so 10 is greater.
        if (sa.size() != sb.size()) return sa.size() <=> sb.size();
        if (auto c = sa.compare(sb); c != 0) return c <=> 0;
        // Numerically equal parts, possible only in builds such as "01" and "1", are ordered by
        // raw length, so "01" comes after "1".
        return a.size() <=> b.size();
    }
    // Numeric identifiers sort before alphanumeric ones, and two alphanumeric ones compare
    // bytewise in ASCII.
    if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

std::strong_ordering compareIdentifiers(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (auto c = compareIdentifier(a[i], b[i]); c != 0) return c;
    }
    // With a shared prefix the longer list is greater: rc.1 < rc.1.1.
    return a.size() <=> b.size();
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text)
{
    if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    Version v;
    std::string_view core = text;
    // '+' is handled first, so a '-' inside the build is not taken for a pre-release. Example:
    // "1.2.3-rc.1+b-7" gives build ["b-7"] and pre ["rc", "1"].
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        auto build = parseIdentifiers(core.substr(plus + 1), false);
        if (!build) return std::nullopt;
        v.build = std::move(*build);
        core = core.substr(0, plus);
    }
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        auto pre = parseIdentifiers(core.substr(dash + 1), true);
        if (!pre) return std::nullopt;
        v.pre = std::move(*pre);
        core = core.substr(0, dash);
    }
    std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = core.find('.', start);
        if ((i < 2) != (dot != std::string_view::npos)) return std::nullopt;
        auto number = parseNumber(core.substr(start, i < 2 ? dot - start : std::string_view::npos));
        if (!number) return std::nullopt;
        *fields[i] = *number;
        start = dot + 1;
    }
    return v;
}

std::string Version::toString() const
{
    // Prints without the 'v', so "v1.2.3-rc.1+b5" prints as "1.2.3-rc.1+b5".
    std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    auto join = [&s](char lead, const std::vector<std::string>& ids) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            s += i == 0 ? lead : '.';
            s += ids[i];
        }
    };
    join('-', pre);
    join('+', build);
    return s;
}

std::strong_ordering operator<=>(const Version& a, const Version& b)
{
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    // A pre-release ranks below its release: 1.0.0-rc.1 < 1.0.0.
    if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    if (auto c = compareIdentifiers(a.pre, b.pre); c != 0) return c;
    // Build identifiers take part in ordering here, so 1.0.0+a and 1.0.0+b are unequal.
    return compareIdentifiers(a.build, b.build);
}

}  // namespace veltra::updater
