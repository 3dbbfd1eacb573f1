/*
 * Serves the public client configuration: maintenance state, Android versions and the maps search
 * URL.
 */
#include "platform/config_routes.hpp"

#include <boost/json/object.hpp>

namespace veltra::platform {

void register_config_routes(core::Router& router, const core::Settings& settings)
{
    // settings is captured by reference, so it must outlive the router. Its values are read on
    // every request.
    router.add(core::Method::get, "/api/config", core::Access::open(), [&settings](core::Request&) {
        return core::Response::data(boost::json::object{
            {"maintenance", settings.maintenance},
            {"maintenanceMessage", settings.maintenance_message},
            {"androidAppLastVersion", settings.android_last_version},
            {"androidAppLastMandatoryVersion", settings.android_last_mandatory_version},
            {"mapsSearchUrl", settings.maps_search_url},
        });
    });
}

}  // namespace veltra::platform
