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

    // The usual success answer: {"data": payload}.
    static Response data(boost::json::value payload, int status = 200);
    // A body sent as it is (for answers whose fields sit at the top level).
    static Response json(boost::json::value body, int status = 200);
    static Response empty(int status = 204);

    Response& header(std::string name, std::string value);
};

}  // namespace veltra::core
