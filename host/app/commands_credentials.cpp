// The credential store: one secret per key under the application
// identifier, kept by the Secret Service (libsecret). Without a running
// Secret Service the commands fail; nothing is ever written elsewhere.
#include <libsecret/secret.h>

#include "app_config.hpp"
#include "bridge.hpp"
#include "credential_keys.hpp"

namespace veltra::host {
namespace {

using nlohmann::json;

// Items are matched on two string attributes, application and key; the entry with a null name ends
// the attribute list. With SECRET_SCHEMA_NONE the schema name is stored and matched too.
const SecretSchema* schema()
{
    static const SecretSchema s = {"com.veltra.academy.desktop",
                                   SECRET_SCHEMA_NONE,
                                   {
                                       {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// A function-local static, so the returned C string stays valid for the whole run.
const char* app_id()
{
    static const std::string id(config::kIdentifier);
    return id.c_str();
}

// Carries the reply through GLib's user data; each completion callback takes ownership with
// unique_ptr and frees it on every path.
struct Pending {
    ReplyPtr reply;
};

// For example failure("read", error) with error message "X" gives "credential store: read failed:
// X"; without an error the colon part is left out.
std::string failure(const char* what, GError* error)
{
    std::string message = std::string("credential store: ") + what + " failed";
    if (error) message += std::string(": ") + error->message;
    return message;
}

void lookup_done(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_finish(result, &error);
    if (error) {
        p->reply->reject(failure("read", error));
        g_error_free(error);
        return;
    }
    // No stored item resolves to null; a found secret resolves to a copy of its text, and the
    // original is freed after.
    if (!secret) return p->reply->resolve(nullptr);
    p->reply->resolve(std::string(secret));
    secret_password_free(secret);
}

void store_done(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    GError* error = nullptr;
    // The call may return false with no GError; the rejection then carries no detail.
    if (!secret_password_store_finish(result, &error)) {
        p->reply->reject(failure("write", error));
        if (error) g_error_free(error);
        return;
    }
    p->reply->resolve(nullptr);
}

void clear_done(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    GError* error = nullptr;
    // Deleting a key that was never stored therefore resolves to null, as a real delete does.
    secret_password_clear_finish(result, &error);  // false without error: nothing was stored
    if (error) {
        p->reply->reject(failure("delete", error));
        g_error_free(error);
        return;
    }
    p->reply->resolve(nullptr);
}

// A missing member yields a shared null value instead of throwing; on a non-object args, find also
// returns end, so the result is null.
const json& member(const json& args, const char* name)
{
    static const json absent;
    const auto it = args.find(name);
    return it == args.end() ? absent : *it;
}

}  // namespace

void register_credential_commands(CommandTable& t)
{
    t.add("plugin:credentials|get", [](CommandContext&, const json& args, ReplyPtr reply) {
        const auto key = credentials::check_key(member(args, "key"));
        if (!key) return reply->reject(key.error().message);
        // No cancellable is passed, so a lookup runs to completion; attribute pairs end with
        // nullptr.
        secret_password_lookup(schema(), nullptr, lookup_done, new Pending{reply}, "application", app_id(), "key", key->c_str(),
                               nullptr);
    });
    t.add("plugin:credentials|set", [](CommandContext&, const json& args, ReplyPtr reply) {
        const auto key = credentials::check_key(member(args, "key"));
        if (!key) return reply->reject(key.error().message);
        const auto value = credentials::check_value(member(args, "value"));
        if (!value) return reply->reject(value.error().message);
        // Writes into the default collection with a per-key label; storing again under the same
        // attributes replaces the earlier secret.
        secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, credentials::label_for(*key).c_str(), value->c_str(), nullptr,
                              store_done, new Pending{reply}, "application", app_id(), "key", key->c_str(), nullptr);
    });
    t.add("plugin:credentials|delete", [](CommandContext&, const json& args, ReplyPtr reply) {
        const auto key = credentials::check_key(member(args, "key"));
        if (!key) return reply->reject(key.error().message);
        secret_password_clear(schema(), nullptr, clear_done, new Pending{reply}, "application", app_id(), "key", key->c_str(),
                              nullptr);
    });
}

}  // namespace veltra::host
