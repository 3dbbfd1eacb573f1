#include "application.hpp"

#include <webkit/webkit.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "app_config.hpp"
#include "bridge.hpp"
#include "bridge_script.hpp"
#include "content_policy.hpp"
#include "embedded_content.hpp"
#include "pending_work.hpp"
#include "scheme.hpp"

namespace veltra::host {
namespace {

std::string random_token()
{
    std::random_device device;
    std::string token;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        const unsigned v = device() & 0xffu;
        token.push_back(kHex[v >> 4]);
        token.push_back(kHex[v & 0xf]);
    }
    return token;
}

void replace_all(std::string& s, std::string_view from, const std::string& to)
{
    for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
        s.replace(pos, from.size(), to);
    }
}

struct Host {
    const AppContext* app = nullptr;
    GtkApplication* gtk = nullptr;
    WebKitWebContext* web = nullptr;
    WebKitNetworkSession* session = nullptr;
    WebKitWebView* main_view = nullptr;
    bool test_started = false;
    int status = 0;
};

std::string app_dir(const char* base)
{
    char* dir = g_build_filename(base, std::string(config::kIdentifier).c_str(), nullptr);
    std::string out(dir);
    g_free(dir);
    return out;
}

// --- menus ---------------------------------------------------------------------

void editing_action(GSimpleAction* action, GVariant*, gpointer data)
{
    auto* view = WEBKIT_WEB_VIEW(data);
    const char* name = g_action_get_name(G_ACTION(action));
    const std::string_view n(name);
    const char* command = n == "undo"    ? WEBKIT_EDITING_COMMAND_UNDO
                          : n == "redo"  ? WEBKIT_EDITING_COMMAND_REDO
                          : n == "cut"   ? WEBKIT_EDITING_COMMAND_CUT
                          : n == "copy"  ? WEBKIT_EDITING_COMMAND_COPY
                          : n == "paste" ? WEBKIT_EDITING_COMMAND_PASTE
                                         : WEBKIT_EDITING_COMMAND_SELECT_ALL;
    webkit_web_view_execute_editing_command(view, command);
}

void window_action(GSimpleAction* action, GVariant*, gpointer data)
{
    auto* window = GTK_WINDOW(data);
    const std::string_view n(g_action_get_name(G_ACTION(action)));
    if (n == "minimize") {
        gtk_window_minimize(window);
    } else if (n == "toggle-maximize") {
        if (gtk_window_is_maximized(window)) {
            gtk_window_unmaximize(window);
        } else {
            gtk_window_maximize(window);
        }
    } else {
        gtk_window_close(window);
    }
}

void add_window_actions(GtkWindow* window, WebKitWebView* view)
{
    for (const char* name : {"undo", "redo", "cut", "copy", "paste", "select-all"}) {
        GSimpleAction* a = g_simple_action_new(name, nullptr);
        g_signal_connect(a, "activate", G_CALLBACK(editing_action), view);
        g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(a));
        g_object_unref(a);
    }
    for (const char* name : {"minimize", "toggle-maximize", "close"}) {
        GSimpleAction* a = g_simple_action_new(name, nullptr);
        g_signal_connect(a, "activate", G_CALLBACK(window_action), window);
        g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(a));
        g_object_unref(a);
    }
}

void about_action(GSimpleAction*, GVariant*, gpointer data)
{
    auto* gtk = GTK_APPLICATION(data);
    GtkWindow* parent = gtk_application_get_active_window(gtk);
    gtk_show_about_dialog(parent, "program-name", std::string(config::kProductName).c_str(), "version",
                          std::string(config::kVersion).c_str(), "comments", std::string(config::kDescription).c_str(),
                          "logo-icon-name", "application-x-executable", nullptr);
}

void quit_action(GSimpleAction*, GVariant*, gpointer data) { g_application_quit(G_APPLICATION(data)); }

// The usual application, edit and window menus with their standard items.
void install_default_menu(GtkApplication* gtk)
{
    GSimpleAction* about = g_simple_action_new("about", nullptr);
    g_signal_connect(about, "activate", G_CALLBACK(about_action), gtk);
    g_action_map_add_action(G_ACTION_MAP(gtk), G_ACTION(about));
    g_object_unref(about);
    GSimpleAction* quit = g_simple_action_new("quit", nullptr);
    g_signal_connect(quit, "activate", G_CALLBACK(quit_action), gtk);
    g_action_map_add_action(G_ACTION_MAP(gtk), G_ACTION(quit));
    g_object_unref(quit);

    GMenu* bar = g_menu_new();
    GMenu* app_menu = g_menu_new();
    const std::string about_label = "About " + std::string(config::kProductName);
    g_menu_append(app_menu, about_label.c_str(), "app.about");
    g_menu_append(app_menu, "Quit", "app.quit");
    g_menu_append_submenu(bar, std::string(config::kProductName).c_str(), G_MENU_MODEL(app_menu));

    GMenu* edit = g_menu_new();
    GMenu* history = g_menu_new();
    g_menu_append(history, "Undo", "win.undo");
    g_menu_append(history, "Redo", "win.redo");
    g_menu_append_section(edit, nullptr, G_MENU_MODEL(history));
    GMenu* clipboard = g_menu_new();
    g_menu_append(clipboard, "Cut", "win.cut");
    g_menu_append(clipboard, "Copy", "win.copy");
    g_menu_append(clipboard, "Paste", "win.paste");
    g_menu_append(clipboard, "Select All", "win.select-all");
    g_menu_append_section(edit, nullptr, G_MENU_MODEL(clipboard));
    g_menu_append_submenu(bar, "Edit", G_MENU_MODEL(edit));

    GMenu* window = g_menu_new();
    g_menu_append(window, "Minimize", "win.minimize");
    g_menu_append(window, "Maximize", "win.toggle-maximize");
    g_menu_append(window, "Close Window", "win.close");
    g_menu_append_submenu(bar, "Window", G_MENU_MODEL(window));

    gtk_application_set_menubar(gtk, G_MENU_MODEL(bar));
    for (GMenu* m : {bar, app_menu, edit, history, clipboard, window}) g_object_unref(m);

    struct Accel {
        const char* action;
        const char* keys[2];
    };
    // Undo, redo, cut, copy, paste and select-all keep their keys: the web
    // view already handles those inside editable content.
    const Accel accels[] = {
        {"app.quit", {"<Control>q", nullptr}},
        {"win.minimize", {"<Control>m", nullptr}},
        {"win.close", {"<Control>w", nullptr}},
    };
    for (const auto& a : accels) gtk_application_set_accels_for_action(gtk, a.action, a.keys);
}

// --- windows and views ---------------------------------------------------------

std::string scheme_of(const char* uri)
{
    char* scheme = uri ? g_uri_parse_scheme(uri) : nullptr;
    std::string s = scheme ? scheme : "";
    g_free(scheme);
    return s;
}

// Links for the system's own apps: mail, phone and messages.
bool is_app_link(const std::string& scheme)
{
    return scheme == "mailto" || scheme == "tel" || scheme == "sms" || scheme == "whatsapp";
}

void open_outside(const char* uri)
{
    const std::string scheme = scheme_of(uri);
    if (scheme == "http" || scheme == "https" || is_app_link(scheme)) {
        g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
    }
}

// The window shows the host's own content only: a page elsewhere opens in the
// system browser (so a remote page never runs in the window), new windows
// too, and mail/phone/message links go to their apps. Frames inside the page
// (video embeds, payment forms) load as usual.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !is_app_link(scheme_of(uri))) return FALSE;
        webkit_policy_decision_ignore(decision);
        open_outside(uri);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (is_host_origin(uri)) return FALSE;
        webkit_policy_decision_ignore(decision);
        open_outside(uri);
        return TRUE;
    }
    default: return FALSE;
    }
}

// window.open: the host never opens a second window of its own.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer)
{
    open_outside(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    return nullptr;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer)
{
    if (!is_host_origin(uri)) {
        // A page elsewhere that never answered (offline, say) still belongs to
        // the system browser; no error page replaces the application.
        if (!g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
            open_outside(uri);
        }
        return TRUE;
    }
    std::fprintf(stderr, "failed to load %s: %s\n", uri, error ? error->message : "unknown error");
    return FALSE;
}

WebKitWebView* create_view(Host& h, GtkWindow* window, WebKitNetworkSession* session, bool automation)
{
    WebKitUserContentManager* ucm = create_bridge_content_manager(*h.app);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", h.web, "network-session", session,
                                              "user-content-manager", ucm, "is-controlled-by-automation", automation, nullptr));
    attach_view(ucm, view, window, *h.app);
    g_object_unref(ucm);
    // Only a click opens a window (which goes to the system browser): a page
    // or frame cannot send the user elsewhere on its own.
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view), FALSE);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
    return view;
}

GtkWindow* create_window(Host& h, WebKitNetworkSession* session, bool automation, WebKitWebView** view_out)
{
    auto* window = GTK_WINDOW(gtk_application_window_new(h.gtk));
    gtk_window_set_title(window, std::string(config::kProductName).c_str());
    WebKitWebView* view = create_view(h, window, session, automation);
    // Sizes are those of the page area: the menu bar comes on top of them.
    GtkWidget* bar = gtk_popover_menu_bar_new_from_model(gtk_application_get_menubar(h.gtk));
    int bar_height = 0;
    gtk_widget_measure(bar, GTK_ORIENTATION_VERTICAL, -1, nullptr, &bar_height, nullptr, nullptr);
    gtk_widget_set_size_request(GTK_WIDGET(view), config::kMinWidth, config::kMinHeight);
    gtk_widget_set_vexpand(GTK_WIDGET(view), TRUE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(box), bar);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(view));
    gtk_window_set_child(window, box);
    gtk_window_set_default_size(window, config::kInitialWidth, config::kInitialHeight + bar_height);
    add_window_actions(window, view);
    *view_out = view;
    return window;
}

void on_test_script_done(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* h = static_cast<Host*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (!value) {
        std::fprintf(stderr, "test script failed: %s\n", error ? error->message : "unknown error");
        g_clear_error(&error);
        h->status = 1;
    } else {
        char* json = jsc_value_to_json(value, 0);
        std::printf("%s\n", json ? json : "null");
        std::fflush(stdout);
        g_free(json);
        g_object_unref(value);
    }
    g_application_quit(G_APPLICATION(h->gtk));
}

Result<std::string> read_file(const std::string& path)
{
    char* body = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(path.c_str(), &body, &length, &error)) {
        Error failure{error->message};
        g_clear_error(&error);
        return failure;
    }
    std::string text(body, length);
    g_free(body);
    return text;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto* h = static_cast<Host*>(data);
    if (event != WEBKIT_LOAD_FINISHED || h->app->options.test_script.empty() || h->test_started) return;
    h->test_started = true;
    const auto body = read_file(h->app->options.test_script);
    if (!body) {
        std::fprintf(stderr, "cannot read test script: %s\n", body.error().message.c_str());
        h->status = 1;
        g_application_quit(G_APPLICATION(h->gtk));
        return;
    }
    webkit_web_view_call_async_javascript_function(view, body->c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_test_script_done, h);
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data)
{
    auto* h = static_cast<Host*>(data);
    // Driven sessions start from empty storage and leave the user's data alone.
    WebKitNetworkSession* ephemeral = webkit_network_session_new_ephemeral();
    WebKitWebView* view = nullptr;
    GtkWindow* window = create_window(*h, ephemeral, true, &view);
    g_object_unref(ephemeral);
    gtk_window_present(window);
    return view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(config::kProductName).c_str());
    webkit_application_info_set_version(info, 1, 0, 850);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

void on_startup(GApplication* app, gpointer) { install_default_menu(GTK_APPLICATION(app)); }

void on_activate(GApplication*, gpointer data)
{
    auto* h = static_cast<Host*>(data);
    if (h->main_view) return;
    if (h->app->options.automation) {
        // The driver asks for its own views; keep running until it ends the session.
        g_application_hold(G_APPLICATION(h->gtk));
        return;
    }
    GtkWindow* window = create_window(*h, h->session, false, &h->main_view);
    g_signal_connect(h->main_view, "load-changed", G_CALLBACK(on_load_changed), h);
    webkit_web_view_load_uri(h->main_view, std::string(config::kStartUrl).c_str());
    gtk_window_present(window);
}

bool ends_with(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string sha256_base64(std::string_view text)
{
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(sum, digest, &length);
    g_checksum_free(sum);
    char* encoded = g_base64_encode(digest, length);
    std::string out(encoded);
    g_free(encoded);
    return out;
}

// Inline <style> elements of the bundle's documents (the start page's font
// faces, the icon sprite's fill rules, which the page places inside itself)
// are allowed by their hashes; every other style and script must come from
// the bundle's own files.
std::string page_policy(const content::TableData& table, const std::string& api_base_url)
{
    content_policy::Inputs inputs;
    inputs.service_urls = {std::string(config::kDefaultApiBaseUrl)};
    if (!api_base_url.empty()) inputs.service_urls.push_back(api_base_url);
    if (const char* url = std::getenv(std::string(config::kObjectsUrlEnv).c_str()); url && *url)
        inputs.service_urls.push_back(url);
    for (const auto& entry : table.entries) {
        if (!ends_with(entry.key, ".html") && !ends_with(entry.key, ".svg")) continue;
        const auto text = content::read(table, entry);
        if (!text) continue;
        for (std::string_view style : content_policy::inline_styles(*text))
            inputs.inline_style_hashes.push_back(sha256_base64(style));
    }
    return content_policy::build(inputs);
}

// How long quitting waits for answers still being worked on off the main loop.
constexpr std::chrono::seconds kShutdownWait{5};

// The loop has stopped, but answers may still be on their way: content being
// decompressed for the page, background commands, replies queued for the
// main loop. Let them land while the context and the views still exist, then
// close the windows (ending their web processes) and deliver what closing
// queued, so nothing runs against freed state once run_application returns.
// False when some worker did not finish in time.
bool shut_down(Host& h)
{
    // The user asked to quit: the windows go at once, whatever still runs.
    for (GList* w = gtk_application_get_windows(h.gtk); w; w = w->next) gtk_widget_set_visible(GTK_WIDGET(w->data), FALSE);
    const bool settled = pending_work::drain(kShutdownWait);
    h.main_view = nullptr;
    while (GList* windows = gtk_application_get_windows(h.gtk)) gtk_window_destroy(GTK_WINDOW(windows->data));
    return pending_work::drain(kShutdownWait) && settled;
}

}  // namespace

Result<AppContext> build_context(Options options)
{
    AppContext ctx;
    ctx.options = std::move(options);
    ctx.content = &content::embedded();
    if (!content::find(*ctx.content, "/index.html")) return fail("the embedded content has no start page /index.html");
    ctx.bridge_token = random_token();
    if (const char* url = std::getenv(std::string(config::kApiBaseUrlEnv).c_str()); url && *url) {
        ctx.api_base_url = url;
    }
    ctx.bridge_script = kBridgeScript;
    replace_all(ctx.bridge_script, "__VELTRA_TOKEN__", ctx.bridge_token);
    replace_all(ctx.bridge_script, "__VELTRA_API_BASE_URL__",
                ctx.api_base_url.empty()
                    ? std::string("null")
                    : nlohmann::json(ctx.api_base_url).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    ctx.content_policy = page_policy(*ctx.content, ctx.api_base_url);
    prepare_updater(ctx);
    return ctx;
}

int run_application(const AppContext& context)
{
    Host h;
    h.app = &context;
    // Several copies may run side by side (a restart overlaps the old process).
    h.gtk = gtk_application_new(std::string(config::kIdentifier).c_str(), G_APPLICATION_NON_UNIQUE);
    g_set_application_name(std::string(config::kProductName).c_str());
    g_set_prgname(std::string(config::kIdentifier).c_str());

    h.web = webkit_web_context_new();
    register_content_scheme(h.web, context);
    if (context.options.automation) {
        webkit_web_context_set_automation_allowed(h.web, TRUE);
        g_signal_connect(h.web, "automation-started", G_CALLBACK(on_automation_started), &h);
    }
    // Local storage lives per user under the application identifier.
    const std::string data_dir = app_dir(g_get_user_data_dir());
    const std::string cache_dir = app_dir(g_get_user_cache_dir());
    h.session = webkit_network_session_new(data_dir.c_str(), cache_dir.c_str());

    g_signal_connect(h.gtk, "startup", G_CALLBACK(on_startup), &h);
    g_signal_connect(h.gtk, "activate", G_CALLBACK(on_activate), &h);
    // Options are ours; GTK sees only the program name.
    char* gtk_argv[] = {const_cast<char*>(context.options.argv.empty() ? "veltra-academy" : context.options.argv[0].c_str()),
                        nullptr};
    const int run_status = g_application_run(G_APPLICATION(h.gtk), 1, gtk_argv);
    const int status = run_status != 0 ? run_status : h.status;
    const bool settled = shut_down(h);
    g_object_unref(h.gtk);
    g_object_unref(h.session);
    g_object_unref(h.web);
    if (!settled) {
        // A worker still runs (a download, say) and would race the process's
        // exit-time destructors: leave without running them.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

}  // namespace veltra::host
