// A JSON request body through the service's body reader: every typed read the
// handlers use, on the top-level object and on the objects of a list, checked
// against what each read promises.
#include <boost/json/parse.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "core/body_reader.hpp"
#include "core/text.hpp"

namespace {

using namespace veltra;
using fuzz::require;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void read_fields(core::BodyReader& in)
{
    if (auto name = in.text("name", true, 100)) {
        require(!name->empty(), "required text not blank");
        require(!is_space(name->front()) && !is_space(name->back()), "text trimmed");
        require(core::utf8_length(*name) <= 100, "text within its length");
    }
    if (auto title = in.text("title", false, 3, "validation.title_too_long")) {
        require(core::utf8_length(*title) <= 3, "short text within its length");
    }
    if (auto size = in.integer("size", false, 1)) require(*size >= 1, "integer at least its minimum");
    if (auto offset = in.integer("offset", true, -5)) require(*offset >= -5, "integer at least a negative minimum");
    in.boolean("public");
    if (auto ids = in.integer_list("ids")) {
        const auto* raw = in.raw("ids");
        require(raw && raw->is_array() && raw->get_array().size() == ids->size(), "one number per list item");
    }
    const auto code = in.required_code("code", {6, 8}, "validation.code");
    if (!code.empty()) {
        require(code.size() == 6 || code.size() == 8, "code of an allowed length");
        require(code.find_first_not_of("0123456789") == std::string::npos, "code of digits");
    }
    const auto email = in.required_string("email");
    require(email.empty() || in.has("email"), "a string read from a present field");
    in.optional_string("note");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    core::Request request;
    request.raw_body.assign(reinterpret_cast<const char*>(data), size);
    boost::system::error_code ec;
    request.body = boost::json::parse(request.raw_body, ec);
    if (ec) return 0;  // the router answers 400 before any handler runs

    try {
        core::BodyReader in(request);
        read_fields(in);
        // Lists of objects (the items of a schedule, say) are read item by item.
        if (const auto* items = in.raw("items"); items && items->is_array()) {
            for (const auto& item : items->get_array()) {
                if (!item.is_object()) continue;
                core::BodyReader nested(item.get_object());
                read_fields(nested);
                try {
                    nested.finish();
                } catch (const core::ApiError& e) {
                    require(e.status() == 422 && !e.fields().empty(), "a nested refusal lists its fields");
                }
            }
        }
        const bool ok = in.ok();
        try {
            in.finish();
            require(ok, "finish passes only without errors");
        } catch (const core::ApiError& e) {
            require(!ok && e.status() == 422 && !e.fields().empty(), "a refusal is a 422 listing its fields");
        }
    } catch (const core::ApiError& e) {
        // Only the body's shape may refuse before any field is read.
        require(e.status() == 400 && !request.body.is_object(), "400 only for a body that is not an object");
    }
    return 0;
}
