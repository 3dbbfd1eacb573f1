/*
 * Carries commands from page script to native handlers and carries their answers back.
 * create_bridge_content_manager injects the bridge script into the host's top frame and registers
 * a message handler with reply; attach_view then connects on_message for one view. on_message
 * checks the page origin, the message shape and this run's token, finds the handler in the command
 * table, collects the channel ids among the arguments and wraps WebKit's reply in a WebKitReply.
 * Handlers may answer or emit from any thread: WebKitReply queues each step on the main loop in
 * order and closes the call's channels before it settles the promise.
 */
#include "bridge.hpp"

#include <webkit/webkit.h>

#include <cstdio>
#include <thread>

#include "app_config.hpp"
#include "bridge_message.hpp"
#include "origin.hpp"
#include "pending_work.hpp"

namespace veltra::host {
namespace {

// Registered as the message handler in create_bridge_content_manager and matched by the signal
// detail connected in attach_view; the two must stay equal.
constexpr const char* kHandlerName = "veltra";

// Per-view data handed to on_message; freed by the destroy notify set in attach_view when the
// signal is disconnected.
struct ViewBridge {
    const AppContext* app;
    WebKitWebView* view;  // weak: the view owns the manager that owns this
    GtkWindow* window;
};

// Passes id, kind and payload as named arguments to a small function body that calls the page's
// global deliverer. It does nothing when the weak view pointer has been cleared or the page
// defines no deliverer, and no callback is given, so the call's result or error is ignored.
void emit_to_page(WebKitWebView* view, std::uint32_t channel, const char* kind, const std::string& payload)
{
    if (!view) return;
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&b, "{sv}", "id", g_variant_new_uint32(channel));
    g_variant_builder_add(&b, "{sv}", "kind", g_variant_new_string(kind));
    g_variant_builder_add(&b, "{sv}", "payload", g_variant_new_string(payload.c_str()));
    webkit_web_view_call_async_javascript_function(
        view, "const deliver = globalThis.__VELTRA_CHANNEL__; if (deliver) deliver(id, kind, payload);", -1,
        g_variant_builder_end(&b), nullptr, nullptr, nullptr, nullptr, nullptr);
}

// True on the thread that owns the default main context, the one running the GTK main loop.
bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

// Runs `fn` on the main loop: at once when already there, else queued in order.
void on_main(std::function<void()> fn)
{
    // On the main thread the function runs synchronously, before on_main returns.
    if (on_main_thread()) return fn();
    // The GLib callback only receives a pointer, so the function is moved to the heap; the destroy
    // notify deletes it once the one-shot source is done.
    auto* heap = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// WebKit objects are touched on the main loop only; answers and events from
// worker threads are queued there in the order they were given.
class WebKitReply final : public Reply, public std::enable_shared_from_this<WebKitReply> {
public:
    // Takes its own references on the reply and the JS context so they outlive the signal
    // emission; the view is held weakly, so a destroyed view turns later events into no-ops. State
    // lives apart from the object so the destructor can hand it to the main loop after this object
    // is gone.
    WebKitReply(WebKitScriptMessageReply* reply, JSCContext* js, WebKitWebView* view, std::vector<std::uint32_t> channels)
        : state_(new State{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(js)), nullptr, std::move(channels),
                           false})
    {
        g_set_weak_pointer(&state_->view, view);
    }
    ~WebKitReply() override
    {
        // The last reference may go on a worker thread: finish on the main loop.
        on_main([state = state_] {
            // A reply dropped unanswered still rejects, so the page promise always settles.
            if (!state->answered) answer(*state, nullptr, "the host dropped the command without an answer");
            webkit_script_message_reply_unref(state->reply);
            g_object_unref(state->js);
            g_clear_weak_pointer(&state->view);
            delete state;
        });
    }

    void resolve(const nlohmann::json& value) override
    {
        // Serialised compactly on the calling thread; invalid UTF-8 is replaced instead of
        // throwing.
        auto text = std::make_shared<std::string>(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        // shared_from_this keeps the object, and with it the state, alive until the queued answer
        // has run; it needs the object to be owned by a shared_ptr, as on_message does.
        on_main([self = shared_from_this(), text] { answer(*self->state_, text->c_str(), nullptr); });
    }

    void reject(const std::string& message) override
    {
        on_main([self = shared_from_this(), message] { answer(*self->state_, nullptr, message.c_str()); });
    }

    // Not part of Reply; handlers reach it only through ctx.emit.
    void emit(std::uint32_t channel, const nlohmann::json& event)
    {
        auto text = std::make_shared<std::string>(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        on_main([self = shared_from_this(), channel, text] {
            // Events after the answer would reach a closed channel.
            if (!self->state_->answered) emit_to_page(self->state_->view, channel, "event", *text);
        });
    }

private:
    struct State {
        WebKitScriptMessageReply* reply;
        JSCContext* js;
        WebKitWebView* view;
        std::vector<std::uint32_t> channels;
        // Set once by answer; it turns a second resolve or reject into a no-op and stops further
        // events.
        bool answered;
    };

    // Main loop only. Closes the call's channels first: the page settles the
    // promise once they are closed, after every event sent before.
    static void answer(State& s, const char* json_text, const char* error)
    {
        if (s.answered) return;
        s.answered = true;
        // Every channel is closed before the promise settles, and all run on the main loop in
        // queue order, so events queued earlier reach the page first.
        for (auto id : s.channels) emit_to_page(s.view, id, "close", "null");
        if (error) {
            webkit_script_message_reply_return_error_message(s.reply, error);
            return;
        }
        // The value goes back to the page as a string holding the JSON text, not as a JS object.
        JSCValue* v = jsc_value_new_string(s.js, json_text);
        webkit_script_message_reply_return_value(s.reply, v);
        g_object_unref(v);
    }

    State* state_;
};

// Always returns TRUE so WebKit treats the reply as taken; every early exit answers with an error
// first.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* vb = static_cast<ViewBridge*>(data);
    // WebKit delivers messages from any page and frame of the view; only the
    // host's own content, holding this run's token, may command it.
    if (!vb->view || !is_host_origin(webkit_web_view_get_uri(vb->view))) {
        webkit_script_message_reply_return_error_message(reply, "the bridge is only available to the host's own pages");
        return TRUE;
    }
    if (!jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(reply, "malformed message");
        return TRUE;
    }
    char* text = jsc_value_to_string(value);
    // Checks the token and splits the message into command and args; failures reject with its
    // message.
    auto checked = bridge::validate(text, vb->app->bridge_token);
    g_free(text);
    if (!checked) {
        webkit_script_message_reply_return_error_message(reply, checked.error().message.c_str());
        return TRUE;
    }
    auto& call = *checked;
    const Handler* handler = commands().find(call.command);
    if (!handler) {
        const std::string msg = call.command + " is not supported by this host";
        webkit_script_message_reply_return_error_message(reply, msg.c_str());
        return TRUE;
    }

    // Any top-level argument that bridge::channel_id accepts becomes a channel this call closes
    // when it answers.
    std::vector<std::uint32_t> channels;
    for (const auto& [key, v] : call.args.items()) {
        if (auto id = bridge::channel_id(v)) channels.push_back(*id);
    }
    auto answer = std::make_shared<WebKitReply>(reply, jsc_value_get_context(value), vb->view, std::move(channels));
    CommandContext ctx;
    ctx.app = vb->app;
    ctx.window = vb->window;
    ctx.view = vb->view;
    // Holds the reply weakly, so a handler that keeps emit around does not keep the reply alive;
    // once it is gone, events are dropped.
    ctx.emit = [weak = std::weak_ptr<WebKitReply>(answer)](std::uint32_t channel, const nlohmann::json& event) {
        if (auto reply = weak.lock()) reply->emit(channel, event);
    };
    // A handler that throws before answering is rejected with the exception text; work it has
    // already handed off must answer on its own.
    try {
        (*handler)(ctx, call.args, answer);
    } catch (const std::exception& e) {
        answer->reject(e.what());
    }
    return TRUE;
}

}  // namespace

// A null URI, as before any page has loaded, never counts as host content.
bool is_host_origin(const char* uri) { return uri && origin::is_host_content(uri); }

void run_in_background(std::function<void()> task)
{
    // The pending_work hold is kept for the thread's whole life, so the work counts as outstanding
    // until the steps below.
    std::thread([task = std::move(task), pending = pending_work::hold()]() mutable {
        try {
            task();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "background command failed: %s\n", e.what());
        }
        // Destroying the task drops its captured replies; a last reference queues the default
        // rejection on the main loop before the hold is released.
        task = nullptr;  // its replies queue their answers before the work counts as done
        pending.reset();
    }).detach();
}

const CommandTable& commands()
{
    // Built once on first use; a later add for the same identifier replaces the earlier handler.
    static const CommandTable table = [] {
        CommandTable t;
        register_app_commands(t);
        register_window_commands(t);
        register_dialog_commands(t);
        register_process_commands(t);
        register_credential_commands(t);
        register_updater_commands(t);
        return t;
    }();
    return table;
}

WebKitUserContentManager* create_bridge_content_manager(const AppContext& app)
{
    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    // The script is injected only into top frames whose URL matches the host origin, at document
    // start, before the page's own scripts run.
    const std::string allow = std::string(config::kOrigin) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(app.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
    // A null world name registers the handler in the default script world.
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandlerName, nullptr);
    return ucm;
}

void attach_view(WebKitUserContentManager* manager, WebKitWebView* view, GtkWindow* window, const AppContext& app)
{
    // The view pointer starts null and is then set as a weak pointer, so it is cleared when the
    // view is finalised.
    auto* vb = new ViewBridge{&app, nullptr, window};
    g_set_weak_pointer(&vb->view, view);
    g_signal_connect_data(
        manager, "script-message-with-reply-received::veltra", G_CALLBACK(on_message), vb,
        [](gpointer data, GClosure*) {
            auto* b = static_cast<ViewBridge*>(data);
            g_clear_weak_pointer(&b->view);
            delete b;
        },
        GConnectFlags(0));
}

}  // namespace veltra::host
