/*
 * Serialises a notice as one kind letter followed by length-prefixed fields, and parses that text
 * back, refusing anything that does not match exactly. A marker carries only its id, a stored
 * notice adds the topic, and an event adds its name and data.
 */
#include "live/notice.hpp"

#include <charconv>

namespace veltra::live {

namespace {

char kind_letter(Notice::Kind kind)
{
    switch (kind) {
    case Notice::Kind::event: return 'e';
    case Notice::Kind::stored: return 's';
    case Notice::Kind::marker: return 'm';
    }
    // Reached only for a value outside the enum; decode refuses '?' as an unknown kind.
    return '?';
}

void put(std::string& out, std::string_view field)
{
    // Example: the field "ab" appends "2:ab".
    out += std::to_string(field.size());
    out += ':';
    out += field;
}

// Reads one "<length>:<text>" field from the front of `in`.
std::optional<std::string> take(std::string_view& in)
{
    const auto colon = in.find(':');
    // No colon, or a colon with no length before it, is not a field.
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::size_t length = 0;
    auto [end, ec] = std::from_chars(in.data(), in.data() + colon, length);
    // Refuses non-digits or an overflowing number before the colon, and lengths past the remaining
    // text: for "5:abc" only 3 bytes follow the colon, so it fails.
    if (ec != std::errc{} || end != in.data() + colon || length > in.size() - colon - 1) return std::nullopt;
    std::string field(in.substr(colon + 1, length));
    in.remove_prefix(colon + 1 + length);
    return field;
}

}  // namespace

std::string encode(const Notice& notice)
{
    std::string out(1, kind_letter(notice.kind));
    put(out, notice.id);
    if (notice.kind == Notice::Kind::marker) return out;
    put(out, notice.event.topic);
    if (notice.kind == Notice::Kind::stored) return out;
    put(out, notice.event.event);
    put(out, notice.event.data_json);
    return out;
}

std::optional<Notice> decode(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    Notice notice;
    switch (text.front()) {
    case 'e': notice.kind = Notice::Kind::event; break;
    case 's': notice.kind = Notice::Kind::stored; break;
    case 'm': notice.kind = Notice::Kind::marker; break;
    default: return std::nullopt;
    }
    text.remove_prefix(1);
    auto id = take(text);
    // An empty id is refused, since ids are what keep otherwise identical notifications apart.
    if (!id || id->empty()) return std::nullopt;
    notice.id = std::move(*id);
    if (notice.kind != Notice::Kind::marker) {
        auto topic = take(text);
        if (!topic) return std::nullopt;
        notice.event.topic = std::move(*topic);
    }
    if (notice.kind == Notice::Kind::event) {
        auto event = take(text);
        auto data = event ? take(text) : std::nullopt;
        if (!data) return std::nullopt;
        notice.event.event = std::move(*event);
        notice.event.data_json = std::move(*data);
    }
    // Leftover bytes after the fields of this kind mean the text was not a notice.
    if (!text.empty()) return std::nullopt;
    return notice;
}

}  // namespace veltra::live
