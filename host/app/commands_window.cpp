// Read-only queries about the window. Sizes and positions are in physical
// pixels, as {width, height} / {x, y}.
#include <webkit/webkit.h>

#include "app_config.hpp"
#include "bridge.hpp"

namespace veltra::host {
namespace {

using nlohmann::json;

// Multiplies the widget's logical size by its integer scale factor to give physical pixels; for
// example a 1024×768 widget at scale 2 reports {width 2048, height 1536}.
json size_of(GtkWidget* widget)
{
    const int scale = gtk_widget_get_scale_factor(widget);
    return {{"width", gtk_widget_get_width(widget) * scale}, {"height", gtk_widget_get_height(widget) * scale}};
}

// Before the window is realized there is no surface, or it may not be a toplevel; an empty state
// is returned then, so every flag reads as unset.
GdkToplevelState toplevel_state(GtkWindow* window)
{
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    return surface && GDK_IS_TOPLEVEL(surface) ? gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) : GdkToplevelState(0);
}

using Query = json (*)(GtkWindow*, WebKitWebView*);

// Wraps a query function into a command that ignores its arguments, rejects when the context has
// no window, and otherwise resolves with whatever JSON the query returns.
void add_query(CommandTable& t, const char* command, Query query)
{
    t.add(command, [query](CommandContext& ctx, const json&, ReplyPtr reply) {
        if (!ctx.window) return reply->reject("the window is gone");
        reply->resolve(query(ctx.window, ctx.view));
    });
}

}  // namespace

void register_window_commands(CommandTable& t)
{
    // A window without a title answers with an empty string rather than null.
    add_query(t, "plugin:window|title", [](GtkWindow* w, WebKitWebView*) -> json {
        const char* title = gtk_window_get_title(w);
        return title ? title : "";
    });
    // Only the single main window label is reported, whatever windows exist.
    add_query(t, "plugin:window|get_all_windows",
              [](GtkWindow*, WebKitWebView*) -> json { return json::array({std::string(config::kMainWindowLabel)}); });
    // Inner size measures the web view and outer size the whole window, both turned into physical
    // pixels by size_of.
    add_query(t, "plugin:window|inner_size", [](GtkWindow*, WebKitWebView* v) -> json { return size_of(GTK_WIDGET(v)); });
    add_query(t, "plugin:window|outer_size", [](GtkWindow* w, WebKitWebView*) -> json { return size_of(GTK_WIDGET(w)); });
    add_query(t, "plugin:window|scale_factor",
              [](GtkWindow* w, WebKitWebView*) -> json { return gtk_widget_get_scale_factor(GTK_WIDGET(w)); });
    add_query(t, "plugin:window|is_maximized",
              [](GtkWindow* w, WebKitWebView*) -> json { return bool(gtk_window_is_maximized(w)); });
    add_query(t, "plugin:window|is_fullscreen",
              [](GtkWindow* w, WebKitWebView*) -> json { return bool(gtk_window_is_fullscreen(w)); });
    // The minimized state comes from the GDK toplevel flags through toplevel_state; an unrealized
    // window therefore reports false.
    add_query(t, "plugin:window|is_minimized",
              [](GtkWindow* w, WebKitWebView*) -> json { return (toplevel_state(w) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0; });
    add_query(t, "plugin:window|is_focused", [](GtkWindow* w, WebKitWebView*) -> json { return bool(gtk_window_is_active(w)); });
    add_query(t, "plugin:window|is_visible",
              [](GtkWindow* w, WebKitWebView*) -> json { return bool(gtk_widget_get_visible(GTK_WIDGET(w))); });
    add_query(t, "plugin:window|is_resizable",
              [](GtkWindow* w, WebKitWebView*) -> json { return bool(gtk_window_get_resizable(w)); });
    // Maximizability is answered with the resizable flag, while minimizable and always-on-top are
    // fixed answers that never consult the window.
    add_query(t, "plugin:window|is_maximizable",
              [](GtkWindow* w, WebKitWebView*) -> json { return bool(gtk_window_get_resizable(w)); });
    add_query(t, "plugin:window|is_minimizable", [](GtkWindow*, WebKitWebView*) -> json { return true; });
    add_query(t, "plugin:window|is_closable",
              [](GtkWindow* w, WebKitWebView*) -> json { return bool(gtk_window_get_deletable(w)); });
    add_query(t, "plugin:window|is_decorated",
              [](GtkWindow* w, WebKitWebView*) -> json { return bool(gtk_window_get_decorated(w)); });
    add_query(t, "plugin:window|is_enabled",
              [](GtkWindow* w, WebKitWebView*) -> json { return bool(gtk_widget_get_sensitive(GTK_WIDGET(w))); });
    add_query(t, "plugin:window|is_always_on_top", [](GtkWindow*, WebKitWebView*) -> json { return false; });
    // Follows the global GTK preference for a dark theme rather than anything set on this window;
    // when that setting is false the answer is "light".
    add_query(t, "plugin:window|theme", [](GtkWindow*, WebKitWebView*) -> json {
        gboolean dark = FALSE;
        g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
        return dark ? "dark" : "light";
    });
}

}  // namespace veltra::host
