#pragma once
// The text a viewer receives: {"event": name, "seq": n, "data": ...}.
#include <cstdint>
#include <string>
#include <string_view>

namespace veltra::live {

// data_json is already JSON text; it is spliced in, not parsed again.
std::string wire_message(std::string_view event, std::uint64_t seq, std::string_view data_json);

}  // namespace veltra::live
