#include "bridge.hpp"

#include <webkit/webkit.h>

#include <cstdio>

#include "app_config.hpp"
#include "bridge_message.hpp"

namespace veltra::host {
namespace {

constexpr const char* kHandlerName = "veltra";

struct ViewBridge {
  const AppContext* app;
  WebKitWebView* view;  // weak: the view owns the manager that owns this
  GtkWindow* window;
};

void emit_to_page(WebKitWebView* view, std::uint32_t channel, const char* kind, const std::string& payload) {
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

class WebKitReply final : public Reply {
 public:
  WebKitReply(WebKitScriptMessageReply* reply, JSCContext* js, WebKitWebView* view, std::vector<std::uint32_t> channels)
      : reply_(webkit_script_message_reply_ref(reply)),
        js_(JSC_CONTEXT(g_object_ref(js))),
        channels_(std::move(channels)) {
    g_set_weak_pointer(&view_, view);
  }
  ~WebKitReply() override {
    if (!answered_) reject("the host dropped the command without an answer");
    webkit_script_message_reply_unref(reply_);
    g_object_unref(js_);
    g_clear_weak_pointer(&view_);
  }

  void resolve(const nlohmann::json& value) override {
    if (answered_) return;
    answered_ = true;
    close_channels();
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    JSCValue* v = jsc_value_new_string(js_, text.c_str());
    webkit_script_message_reply_return_value(reply_, v);
    g_object_unref(v);
  }

  void reject(const std::string& message) override {
    if (answered_) return;
    answered_ = true;
    close_channels();
    webkit_script_message_reply_return_error_message(reply_, message.c_str());
  }

 private:
  void close_channels() {
    for (auto id : channels_) emit_to_page(view_, id, "close", "null");
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* js_;
  WebKitWebView* view_ = nullptr;
  std::vector<std::uint32_t> channels_;
  bool answered_ = false;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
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
  auto checked = bridge::validate(text, vb->app->bridge_token);
  g_free(text);
  if (auto* refusal = std::get_if<bridge::Refusal>(&checked)) {
    webkit_script_message_reply_return_error_message(reply, refusal->message.c_str());
    return TRUE;
  }
  auto& call = std::get<bridge::Invocation>(checked);
  const Handler* handler = commands().find(call.command);
  if (!handler) {
    const std::string msg = call.command + " is not supported by this host";
    webkit_script_message_reply_return_error_message(reply, msg.c_str());
    return TRUE;
  }

  std::vector<std::uint32_t> channels;
  for (const auto& [key, v] : call.args.items()) {
    if (auto id = bridge::channel_id(v)) channels.push_back(*id);
  }
  auto answer = std::make_shared<WebKitReply>(reply, jsc_value_get_context(value), vb->view, std::move(channels));
  CommandContext ctx;
  ctx.app = vb->app;
  ctx.window = vb->window;
  ctx.view = vb->view;
  WebKitWebView* view = vb->view;
  ctx.emit = [view](std::uint32_t channel, const nlohmann::json& event) {
    emit_to_page(view, channel, "event", event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  };
  try {
    (*handler)(ctx, call.args, answer);
  } catch (const std::exception& e) {
    answer->reject(e.what());
  }
  return TRUE;
}

}  // namespace

bool is_host_origin(const char* uri) {
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const bool ok = scheme && host && config::kScheme == scheme && std::string_view("localhost") == host &&
                  g_uri_get_port(parsed) == -1 && g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return ok;
}

const CommandTable& commands() {
  static const CommandTable table = [] {
    CommandTable t;
    register_app_commands(t);
    register_window_commands(t);
    register_dialog_commands(t);
    register_process_commands(t);
    register_credential_commands(t);
    return t;
  }();
  return table;
}

WebKitUserContentManager* create_bridge_content_manager(const AppContext& app) {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  const std::string allow = std::string(config::kOrigin) + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(app.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandlerName, nullptr);
  return ucm;
}

void attach_view(WebKitUserContentManager* manager, WebKitWebView* view, GtkWindow* window, const AppContext& app) {
  auto* vb = new ViewBridge{&app, nullptr, window};
  g_set_weak_pointer(&vb->view, view);
  g_signal_connect_data(manager, "script-message-with-reply-received::veltra", G_CALLBACK(on_message), vb,
                        [](gpointer data, GClosure*) {
                          auto* b = static_cast<ViewBridge*>(data);
                          g_clear_weak_pointer(&b->view);
                          delete b;
                        },
                        GConnectFlags(0));
}

}  // namespace veltra::host
