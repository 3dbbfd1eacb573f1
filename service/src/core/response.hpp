#pragma once
#include <boost/json/value.hpp>

#include <string>
#include <utility>
#include <vector>

namespace veltra::core {

struct Response {
    int status = 200;
    boost::json::value body;  // null: no body
    std::vector<std::pair<std::string, std::string>> headers;
    // Bytes sent as they are, for answers that are not JSON (stored objects).
    // Used when content_type is set; body is then ignored.
    std::string content_type;
    std::string bytes;

    // The usual success answer: {"data": payload}.
    static Response data(boost::json::value payload, int status = 200);
    // A body sent as it is (for answers whose fields sit at the top level).
    static Response json(boost::json::value body, int status = 200);
    static Response empty(int status = 204);
    static Response raw(std::string bytes, std::string content_type, int status = 200);

    Response& header(std::string name, std::string value);
};

}  // namespace veltra::core
