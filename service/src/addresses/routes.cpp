#include "addresses/routes.hpp"

#include <boost/json/array.hpp>

#include "academies/membership.hpp"
#include "addresses/reads.hpp"
#include "core/errors.hpp"

namespace veltra::addresses {

void register_address_routes(core::Router& router, storage::Database& db)
{
    const auto members = core::Access::in_academy("academyId", core::roles::members);
    const std::string list = "/api/academies/{academyId}/addresses";

    router.add(core::Method::get, list, members, [&db](core::Request& r) {
        const auto academy_id = r.param_int("academyId");
        boost::json::array out;
        db.read([&](storage::Connection& c) {
            // Only an administrator passes the access rule for an academy that does not exist.
            if (!academies::academy_exists(c, academy_id)) throw core::ApiError(404, "error.not_found");
            for (auto& address : academy_addresses(c, academy_id)) out.push_back(std::move(address));
        });
        return core::Response::data(std::move(out));
    });

    router.add(core::Method::get, list + "/{addressId}", members, [&db](core::Request& r) {
        std::optional<boost::json::object> found;
        db.read([&](storage::Connection& c) { found = academy_address(c, r.param_int("academyId"), r.param_int("addressId")); });
        if (!found) throw core::ApiError(404, "error.not_found");
        return core::Response::data(std::move(*found));
    });
}

}  // namespace veltra::addresses
