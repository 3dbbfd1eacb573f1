/*
 * Builds the wire text by joining fixed JSON fragments around the quoted event name, the sequence
 * number and the already serialised data.
 */
#include "live/message.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

namespace veltra::live {

std::string wire_message(std::string_view event, std::uint64_t seq, std::string_view data_json)
{
    // Serialising as a JSON string adds the quotes and escapes the name.
    const auto name = boost::json::serialize(boost::json::string(event));
    std::string text;
    text.reserve(name.size() + data_json.size() + 48);
    text += R"({"event":)";
    text += name;
    text += R"(,"seq":)";
    text += std::to_string(seq);
    text += R"(,"data":)";
    text += data_json;
    text += '}';
    return text;
}

}  // namespace veltra::live
