// Native message and file dialogs (GTK 4.8: GtkMessageDialog and
// GtkFileChooserNative; their successors arrive with GTK 4.10).
#include <gtk/gtk.h>

#include <string>

#include "bridge.hpp"

// Both dialog families are deprecated in newer GTK; warnings are suppressed until the marker at
// the end of this file.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace veltra::host {
namespace {

using nlohmann::json;

// Returns the first listed member whose value is a string, skipping other types; empty when none
// matches. For example names {"yesButtonLabel", "okButtonLabel"} on {"okButtonLabel": "Go"} give
// "Go".
std::string text_arg(const json& args, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (auto it = args.find(name); it != args.end() && it->is_string()) return it->get<std::string>();
    }
    return {};
}

// A missing or unknown kind gives an information dialog.
GtkMessageType message_type(const json& args)
{
    const std::string kind = text_arg(args, {"kind"});
    if (kind == "warning") return GTK_MESSAGE_WARNING;
    if (kind == "error") return GTK_MESSAGE_ERROR;
    return GTK_MESSAGE_INFO;
}

enum class Buttons { YesNo, OkCancel, Ok };

// Owned by on_message_response, which deletes it once the dialog answers.
struct PendingDialog {
    ReplyPtr reply;
    Buttons buttons;
};

void on_message_response(GtkDialog* dialog, int response, gpointer data)
{
    auto* pending = static_cast<PendingDialog*>(data);
    // Closing the window or any other response counts as not confirmed.
    const bool confirmed = response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK;
    // A plain message resolves to null whatever the response; ask and confirm resolve true or
    // false.
    if (pending->buttons == Buttons::Ok) {
        pending->reply->resolve(nullptr);
    } else {
        pending->reply->resolve(confirmed);
    }
    delete pending;
    gtk_window_destroy(GTK_WINDOW(dialog));
}

void show_message(CommandContext& ctx, const json& args, ReplyPtr reply, Buttons buttons)
{
    const std::string message = text_arg(args, {"message"});
    const std::string title = text_arg(args, {"title"});
    // Labels given by the page replace the system's own (translated) buttons.
    std::string accept, decline;
    GtkButtonsType standard = GTK_BUTTONS_OK;
    int accept_response = GTK_RESPONSE_OK, decline_response = GTK_RESPONSE_CANCEL;
    // Each kind falls back to the other family's labels, so confirm also accepts yes/no labels and
    // ask accepts ok/cancel labels.
    switch (buttons) {
    case Buttons::YesNo:
        accept = text_arg(args, {"yesButtonLabel", "okButtonLabel"});
        decline = text_arg(args, {"noButtonLabel", "cancelButtonLabel"});
        standard = GTK_BUTTONS_YES_NO;
        accept_response = GTK_RESPONSE_YES;
        decline_response = GTK_RESPONSE_NO;
        break;
    case Buttons::OkCancel:
        accept = text_arg(args, {"okButtonLabel", "yesButtonLabel"});
        decline = text_arg(args, {"cancelButtonLabel", "noButtonLabel"});
        standard = GTK_BUTTONS_OK_CANCEL;
        break;
    case Buttons::Ok: accept = text_arg(args, {"okButtonLabel"}); break;
    }
    // Any custom label drops GTK's standard buttons; both are then added by hand, the side without
    // a label getting an English default. For example ask with only yesButtonLabel "Sure" shows
    // "No" and "Sure".
    const bool custom = !accept.empty() || !decline.empty();
    // The "%s" format keeps the page's message from being read as a printf format.
    GtkWidget* dialog = gtk_message_dialog_new(ctx.window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               message_type(args), custom ? GTK_BUTTONS_NONE : standard, "%s", message.c_str());
    if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    if (custom) {
        if (buttons != Buttons::Ok) {
            // Decline is added before accept, so accept comes last in the button row.
            gtk_dialog_add_button(GTK_DIALOG(dialog),
                                  decline.empty() ? (buttons == Buttons::YesNo ? "No" : "Cancel") : decline.c_str(),
                                  decline_response);
        }
        gtk_dialog_add_button(GTK_DIALOG(dialog), accept.empty() ? (buttons == Buttons::YesNo ? "Yes" : "OK") : accept.c_str(),
                              accept_response);
    }
    // Enter triggers the accepting response.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), accept_response);
    auto* pending = new PendingDialog{std::move(reply), buttons};
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), pending);
    gtk_window_present(GTK_WINDOW(dialog));
}

struct PendingChooser {
    ReplyPtr reply;
    bool multiple;
};

// On accept, files without a local path are skipped. Multiple selection resolves to an array,
// possibly empty; single selection to the first path or null; cancel resolves to null.
void on_chooser_response(GtkNativeDialog* native, int response, gpointer data)
{
    auto* pending = static_cast<PendingChooser*>(data);
    json result = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(native));
        json paths = json::array();
        for (guint i = 0; i < g_list_model_get_n_items(files); ++i) {
            // get_item returns a new reference, released below.
            auto* file = G_FILE(g_list_model_get_item(files, i));
            if (char* path = g_file_get_path(file)) {
                paths.push_back(path);
                g_free(path);
            }
            g_object_unref(file);
        }
        g_object_unref(files);
        if (pending->multiple) {
            result = paths;
        } else if (!paths.empty()) {
            result = paths.front();
        }
    }
    pending->reply->resolve(result);
    delete pending;
    // Releases the reference taken by gtk_file_chooser_native_new once the answer is sent.
    g_object_unref(native);
}

void show_chooser(CommandContext& ctx, const json& args, ReplyPtr reply, bool save)
{
    // Options come from an "options" object when present, otherwise from the arguments themselves.
    const json options = args.contains("options") && args["options"].is_object() ? args["options"] : args;
    const bool directory = options.value("directory", false);
    // Multiple selection is never used when saving.
    const bool multiple = !save && options.value("multiple", false);
    // Save wins over directory; directory only turns open into folder selection.
    const GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string title = text_arg(options, {"title"});
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), ctx.window, action, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    auto* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, multiple);

    if (auto it = options.find("filters"); it != options.end() && it->is_array()) {
        for (const auto& f : *it) {
            if (!f.is_object()) continue;
            GtkFileFilter* filter = gtk_file_filter_new();
            // A filter without a string name gets an empty name.
            gtk_file_filter_set_name(filter, text_arg(f, {"name"}).c_str());
            if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
                for (const auto& e : *ext) {
                    if (e.is_string()) gtk_file_filter_add_suffix(filter, e.get<std::string>().c_str());
                }
            }
            gtk_file_chooser_add_filter(chooser, filter);
            // The chooser holds its own reference, so the local one is dropped.
            g_object_unref(filter);
        }
    }
    const std::string default_path = text_arg(options, {"defaultPath"});
    if (!default_path.empty()) {
        GFile* file = g_file_new_for_path(default_path.c_str());
        // When saving to a path that is not a directory, its parent becomes the folder and its
        // base name the proposed name: "/tmp/notes.txt" opens "/tmp" with "notes.txt". When
        // opening, a path that is not a directory is ignored.
        if (save && !g_file_test(default_path.c_str(), G_FILE_TEST_IS_DIR)) {
            GFile* parent = g_file_get_parent(file);
            if (parent) {
                gtk_file_chooser_set_current_folder(chooser, parent, nullptr);
                g_object_unref(parent);
            }
            char* base = g_file_get_basename(file);
            gtk_file_chooser_set_current_name(chooser, base);
            g_free(base);
        } else if (g_file_test(default_path.c_str(), G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(chooser, file, nullptr);
        }
        g_object_unref(file);
    }
    auto* pending = new PendingChooser{std::move(reply), multiple};
    g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

// Five commands: ask and confirm resolve booleans, message resolves null, open and save resolve a
// path, a list of paths or null.
void register_dialog_commands(CommandTable& t)
{
    t.add("plugin:dialog|ask", [](CommandContext& c, const json& a, ReplyPtr r) { show_message(c, a, r, Buttons::YesNo); });
    t.add("plugin:dialog|confirm",
          [](CommandContext& c, const json& a, ReplyPtr r) { show_message(c, a, r, Buttons::OkCancel); });
    t.add("plugin:dialog|message", [](CommandContext& c, const json& a, ReplyPtr r) { show_message(c, a, r, Buttons::Ok); });
    t.add("plugin:dialog|open", [](CommandContext& c, const json& a, ReplyPtr r) { show_chooser(c, a, r, false); });
    t.add("plugin:dialog|save", [](CommandContext& c, const json& a, ReplyPtr r) { show_chooser(c, a, r, true); });
}

}  // namespace veltra::host

G_GNUC_END_IGNORE_DEPRECATIONS
