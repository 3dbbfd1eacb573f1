/*
 * Connects the object store to HTTP. A signed-in POST gets an upload address, an open PUT sends
 * the bytes to that address, and an open GET reads them back. The PUT and GET hand their expires
 * and signature query values to Objects instead of relying on a bearer token.
 */
#include "objects/routes.hpp"

#include <boost/json/object.hpp>

#include "core/body_reader.hpp"
#include "core/time.hpp"

namespace veltra::objects {

void register_object_routes(core::Router& router, std::shared_ptr<Objects> objects)
{
    router.add(core::Method::post, "/api/objects/presign", core::Access::signed_in(), [objects](core::Request& r) {
        core::BodyReader in(r);
        const auto purpose = in.required_string("purpose");
        const auto content_type = in.required_string("contentType");
        const auto size = in.integer("size", true, 1, "validation.positive_integer");
        // The whole body is read and finished before the purpose is looked up, so a malformed body
        // fails before any purpose or access check.
        in.finish();
        const PurposePolicy* policy = objects->purposes().find(purpose);
        // An unknown purpose is a validation error on the purpose field, reported before any
        // access rule can run.
        if (!policy) throw core::validation_error({{"purpose", "validation.unknown_purpose"}});
        // An empty may_presign lets any signed-in user through, while own_endpoint_only always
        // answers false and so always gives 403 here.
        if (policy->may_presign && !policy->may_presign(r)) throw core::ApiError(403, "error.forbidden");

        // The owner always comes from the signed-in user and never from the body.
        const auto address = objects->presign(r.signed_in().id, purpose, content_type, *size);
        // The client must PUT with the returned Content-Type header. fields stays empty because
        // the upload is a plain PUT.
        return core::Response::data(
            boost::json::object{
                {"id", address.object_id},
                {"key", address.key},
                {"presignedUrl", address.url},
                {"method", "PUT"},
                {"headers", boost::json::object{{"Content-Type", address.content_type}}},
                {"fields", boost::json::object{}},  // a plain PUT: no form fields
                {"expiresAt", core::iso8601_utc(address.expires_at)},
            },
            201);
    });

    router.add(
        core::Method::put, "/objects/upload/{key}", core::Access::open(),
        [objects](core::Request& r) {
            // A missing expires or signature arrives as an empty string, which leaves the refusal
            // to Objects::upload. With raw_body set, the bytes arrive unparsed.
            const auto record = objects->upload(r.param("key"), r.query_value("expires").value_or(""),
                                                r.query_value("signature").value_or(""), r.content_type, r.raw_body);
            return core::Response::data(boost::json::object{
                {"id", record.id}, {"key", record.key}, {"contentType", record.content_type}, {"size", record.size}});
        },
        core::RouteOptions{.raw_body = true});

    router.add(
        core::Method::get, "/objects/{key}", core::Access::open(),
        [objects](core::Request& r) {
            // The optionals pass through unchanged, so serve can tell an unsigned public read from
            // a signed one.
            return objects->serve(r.param("key"), r.query_value("expires"), r.query_value("signature"));
        },
        core::RouteOptions{.raw_body = true});
}

}  // namespace veltra::objects
