/*
 * Recognises five file formats by their leading bytes and checks whether a declared type is one of
 * them. It also reduces Content-Type headers to a bare lower-case media type so they can be
 * compared.
 */
#include "objects/content_types.hpp"

#include <array>

namespace veltra::objects {

namespace {

// substr clamps to the input's length, so input shorter than the magic simply fails to match.
bool starts_with(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

using namespace std::string_view_literals;

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view b)
{
    if (starts_with(b, "\xFF\xD8\xFF"sv)) return "image/jpeg";
    if (starts_with(b, "\x89PNG\r\n\x1A\n"sv)) return "image/png";
    if (starts_with(b, "GIF87a"sv) || starts_with(b, "GIF89a"sv)) return "image/gif";
    // RIFF container: "RIFF", four bytes of length, then the form type.
    if (b.size() >= 12 && starts_with(b, "RIFF"sv) && b.substr(8, 4) == "WEBP"sv) return "image/webp";
    if (starts_with(b, "%PDF-"sv)) return "application/pdf";
    return std::nullopt;
}

bool is_sniffable_type(std::string_view content_type)
{
    static constexpr std::array<std::string_view, 5> known = {"image/jpeg", "image/png", "image/webp", "image/gif",
                                                              "application/pdf"};
    // An exact, case-sensitive match, so pass a type that has already gone through media_type.
    for (auto k : known)
        if (k == content_type) return true;
    return false;
}

std::string media_type(std::string_view header)
{
    // find returns npos when there is no ';', and substr then keeps the whole header.
    header = header.substr(0, header.find(';'));
    std::string out;
    for (char c : header) {
        if (c == ' ' || c == '\t') continue;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

}  // namespace veltra::objects
