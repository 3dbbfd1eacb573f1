#pragma once
#include <string_view>

namespace veltra::mime {

// MIME type for a path by its extension; empty when the extension is unknown.
std::string_view from_extension(std::string_view path);

// MIME type guessed from the first bytes of a body.
std::string_view sniff(std::string_view body);

// The type a response gets: by extension, else by content.
std::string_view for_file(std::string_view path, std::string_view body);

}  // namespace veltra::mime
