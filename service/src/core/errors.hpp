#pragma once
// Failures a handler reports. The router turns them into the JSON error body
// {message, errors, code} in the caller's language (errors and code only when
// set); any other exception becomes a
// plain 500 without internals.
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace veltra::core {

struct FieldError {
    std::string field;
    std::string message_key;  // looked up in the catalogue
};

class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string message_key, std::map<std::string, std::string> args = {},
             std::vector<FieldError> fields = {});

    int status() const { return status_; }
    const std::string& message_key() const { return key_; }
    const std::map<std::string, std::string>& args() const { return args_; }
    const std::vector<FieldError>& fields() const { return fields_; }

    // Extra headers of the answer (for example Allow on a 405).
    std::vector<std::pair<std::string, std::string>> headers;
    // A stable name of the failure, answered as "code" beside the message,
    // for clients that act on the kind of refusal rather than its text.
    std::string code;

private:
    int status_;
    std::string key_;
    std::map<std::string, std::string> args_;
    std::vector<FieldError> fields_;
};

// A shared resource (the database) stayed busy past its time-out: 503, and
// the client may retry.
class TemporarilyUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 422 with per-field details.
ApiError validation_error(std::vector<FieldError> fields);

}  // namespace veltra::core
