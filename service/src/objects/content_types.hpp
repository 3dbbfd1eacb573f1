#pragma once
// File types told by their bytes. Uploads are accepted by what they are,
// not by what a client calls them: a declared type is only a claim to check.
#include <optional>
#include <string>
#include <string_view>

namespace veltra::objects {

// "image/jpeg", "image/png", "image/webp", "image/gif" or "application/pdf"
// when the leading bytes are one of those formats; nothing otherwise.
std::optional<std::string_view> sniff_content_type(std::string_view bytes);

// True for the types sniff_content_type can recognise (the only ones a
// purpose may allow).
bool is_sniffable_type(std::string_view content_type);

// A Content-Type header's media type: lower case, parameters and spaces dropped
// ("Image/JPEG; charset=x" -> "image/jpeg").
std::string media_type(std::string_view header);

}  // namespace veltra::objects
