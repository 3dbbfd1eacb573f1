/*
 * Serves requests for the compiled-in scheme by handing each one to a GTask worker thread, which
 * builds the response from the content table, and then turns that response into a WebKit reply
 * back on the main loop. A Job carries the table, the policy text and the path into the thread and
 * the response back out. Its pending_work holder keeps shutdown waiting until the task data is
 * freed, after the answer has been given.
 */
#include "scheme.hpp"

#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "app_config.hpp"
#include "pending_work.hpp"

namespace veltra::host {
namespace {

// Decompressing a large bundle takes a while: it happens on a worker thread
// (the table is read-only), and the answer is given back on the main loop,
// where WebKit objects live.
struct Job {
    const content::TableData* table;
    const std::string* policy;  // the context outlives every request (see pending_work)
    std::string path;
    content::Response response;
    // Being a default member initializer, the hold is taken by every Job at construction,
    // including the one created in on_request.
    std::shared_ptr<void> pending = pending_work::hold();  // shutdown waits for the answer
};

void serve_in_thread(GTask* task, gpointer, gpointer data, GCancellable*)
{
    auto* job = static_cast<Job*>(data);
    job->response = content::serve(*job->table, job->path);
    g_task_return_boolean(task, TRUE);
}

void finish(GObject* source, GAsyncResult* result, gpointer)
{
    auto* request = WEBKIT_URI_SCHEME_REQUEST(source);
    auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    content::Response& r = job->response;

    // The body moves into a heap string owned by the GBytes; its free function deletes the string
    // when the last reference to the bytes goes, so the data outlives this function without being
    // copied.
    auto* body = new std::string(std::move(r.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(r.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, r.mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(config::kOrigin).c_str());
    soup_message_headers_append(headers, "Content-Type", r.mime.c_str());
    // Only responses whose type starts with "text/html" carry the content policy header.
    if (r.mime.rfind("text/html", 0) == 0) soup_message_headers_append(headers, "Content-Security-Policy", job->policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Drops the local references taken by the _new calls above.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void on_request(WebKitURISchemeRequest* request, gpointer data)
{
    const char* path = webkit_uri_scheme_request_get_path(request);
    const auto* app = static_cast<const AppContext*>(data);
    // A null path becomes an empty string, which is then what content::serve receives.
    auto* job = new Job{app->content, &app->content_policy, path ? path : "", {}};
    // finish runs later with the request as the source object; the Job is freed together with the
    // task, which releases its hold.
    GTask* task = g_task_new(request, nullptr, finish, nullptr);
    g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<Job*>(p); });
    g_task_run_in_thread(task, serve_in_thread);
    // Dropping this reference is allowed because g_task_run_in_thread keeps the task alive until
    // its callback has run.
    g_object_unref(task);
}

}  // namespace

void register_content_scheme(WebKitWebContext* context, const AppContext& app)
{
    const std::string scheme(config::kScheme);
    // The context is passed as user data with no destroy notify, so the AppContext must outlive
    // the web context; the const_cast only fits the untyped slot, and on_request reads it back as
    // const.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, const_cast<AppContext*>(&app), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace veltra::host
