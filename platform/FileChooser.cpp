/*
 * Asks the desktop portal over D-Bus for picture files and hands their local paths to a callback.
 * open() records the request in gPending, subscribes to the answer and then makes the OpenFile
 * call. The answer is a signal that GLib delivers to onResponse() while poll() runs; finish() then
 * releases the request and calls back. gPending is non-null only while a request is out.
 */
#include "platform/FileChooser.h"

#include <gio/gio.h>

#include <cstdlib>
#include <random>

#include "engine/core/Log.h"

namespace plat {

namespace {

struct Pending {
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
    std::string handle;
    FileChooser::Done done;
};
Pending* gPending = nullptr;

// Clears gPending before calling `done`, so the callback may open() the next request at once.
void finish(std::vector<std::string> files) {
    Pending* p = gPending;
    gPending = nullptr;
    if (!p) return;
    if (p->subscription) g_dbus_connection_signal_unsubscribe(p->bus, p->subscription);
    g_object_unref(p->bus);
    FileChooser::Done done = std::move(p->done);
    delete p;
    if (done) done(std::move(files));
}

void onResponse(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant* params,
                gpointer) {
    // The subscription names no object path, so answers to other requests can arrive here too;
    // only the one whose path matches our handle counts.
    if (!gPending || gPending->handle != path) return;
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get(params, "(u@a{sv})", &response, &results);
    std::vector<std::string> files;
    const gchar** uris = nullptr;
    // "^a&s" allocates the array alone; its strings belong to `results`, which must therefore
    // outlive the loop. A nonzero response leaves `files` empty.
    if (response == 0 && results && g_variant_lookup(results, "uris", "^a&s", &uris)) {
        for (const gchar** u = uris; u && *u; ++u)
            if (gchar* file = g_filename_from_uri(*u, nullptr, nullptr)) {
                files.emplace_back(file);
                g_free(file);
            }
        g_free(uris);
    }
    if (results) g_variant_unref(results);
    finish(std::move(files));
}

}  // namespace

bool FileChooser::open(const std::string& title, Done done) {
    if (gPending) return true;  // one request at a time: the open one answers
    // Without a session bus address GLib would try to start a bus of its own: not for a game.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
    GError* err = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!bus) {
        eng::Log::info(std::string("No session bus for the file chooser: ") + (err ? err->message : "?"));
        if (err) g_error_free(err);
        return false;
    }
    std::string token = "pp" + std::to_string(std::random_device{}() % 1000000000u);
    // The portal builds the request path from the caller's bus name and the token: ":1.42" with
    // token "pp7" gives ".../request/1_42/pp7". Knowing it beforehand lets the subscription
    // precede the call, so a quick answer isn't missed.
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without the ':'
    for (char& c : sender)
        if (c == '.') c = '_';
    auto* p = new Pending{bus, 0, "/org/freedesktop/portal/desktop/request/" + sender + "/" + token, std::move(done)};
    gPending = p;
    p->subscription = g_dbus_connection_signal_subscribe(bus, "org.freedesktop.portal.Desktop",
                                                         "org.freedesktop.portal.Request", "Response", nullptr, nullptr,
                                                         G_DBUS_SIGNAL_FLAGS_NONE, onResponse, nullptr, nullptr);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "filters",
                          g_variant_new_parsed("[('Pictures', [(uint32 1, 'image/jpeg'), (uint32 1, 'image/png'), "
                                               "(uint32 1, 'image/webp'), (uint32 1, 'image/heic')])]"));
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.FileChooser",
        "OpenFile", g_variant_new("(ssa{sv})", "", title.c_str(), &options), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &err);
    if (!reply) {
        eng::Log::info(std::string("No file-chooser portal: ") + (err ? err->message : "?"));
        if (err) g_error_free(err);
        // Dropping the callback first makes finish() a pure cleanup: the caller learns of the
        // failure from the false return alone.
        p->done = nullptr;
        finish({});
        return false;
    }
    const gchar* handle = nullptr;
    g_variant_get(reply, "(&o)", &handle);
    if (handle) p->handle = handle;  // older portals answer with a path of their own
    g_variant_unref(reply);
    return true;
}

void FileChooser::poll() {
    if (!gPending) return;
    // Handles whatever is ready without blocking the frame, and stops when nothing is left.
    while (g_main_context_iteration(nullptr, FALSE)) {}
}

bool FileChooser::waiting() { return gPending != nullptr; }

}  // namespace plat
