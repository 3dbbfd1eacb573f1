/*
 * Builds ApiError with the message key as its what() text; validation_error wraps field errors in
 * a 422 under error.validation.
 */
#include "core/errors.hpp"

namespace veltra::core {

ApiError::ApiError(int status, std::string message_key, std::map<std::string, std::string> args, std::vector<FieldError> fields)
    : std::runtime_error(message_key), status_(status), key_(std::move(message_key)), args_(std::move(args)),
      fields_(std::move(fields))
{
}

ApiError validation_error(std::vector<FieldError> fields) { return ApiError(422, "error.validation", {}, std::move(fields)); }

}  // namespace veltra::core
