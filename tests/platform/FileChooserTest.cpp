// The desktop's file chooser through the portal: a private session bus (dbus-daemon) with a
// stand-in portal on its own thread answers OpenFile as a desktop does, with the request's
// Response signal carrying the chosen files; without a bus the chooser says no portal answered.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileChooser.h"

namespace {

// GDBus checks incoming calls against this XML before it dispatches them, so a method or argument
// type that is absent here never reaches onCall(). The arguments have to match its format strings:
// "(ssa{sv})" in and "(o)" out.
const char* kIntrospection =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

// A dbus-daemon of this test, and a portal on it that answers every OpenFile with `uris`
// (response 0) or a cancel (response 1, when `uris` is empty).
struct PrivateBus {
    // Stays -1 when start() fails before or at the fork. The destructor tests for it because
    // kill() with -1 would signal every process the user may signal.
    pid_t daemon = -1;
    std::string address;
    std::thread portal;
    // Created on the portal thread and released by the destructor on the test thread. Both are
    // null when start() returned before that thread existed.
    GMainContext* ctx = nullptr;
    GMainLoop* loop = nullptr;
    std::vector<std::string> uris;
    std::string title;  // what the game asked with
    std::atomic<bool> ready{false};

    bool start() {
        int out[2];
        if (::pipe(out) != 0) return false;
        daemon = ::fork();
        if (daemon == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address", nullptr);
            // Reached only when execlp() fails. _Exit() leaves the forked copy of the test without
            // running its exit handlers or flushing its buffers, and the parent then reads end of
            // file.
            std::_Exit(127);
        }
        ::close(out[1]);
        char buf[512] = {};
        // Blocks until the daemon prints its address. The parent has closed its own write end, so
        // a child that dies gives 0 here instead of a read that never returns.
        ssize_t n = ::read(out[0], buf, sizeof buf - 1);
        ::close(out[0]);
        if (n <= 0) return false;
        address.assign(buf, static_cast<size_t>(n));
        while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        // The address has to be complete before the thread starts, because serve() connects with
        // it.
        portal = std::thread([this] { serve(); });
        for (int i = 0; i < 200 && !ready.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ready.load();
    }

    static void onCall(GDBusConnection* c, const gchar* sender, const gchar*, const gchar*, const gchar*,
                       GVariant* params, GDBusMethodInvocation* inv, gpointer self) {
        auto* bus = static_cast<PrivateBus*>(self);
        const gchar *parent = nullptr, *title = nullptr;
        GVariant* options = nullptr;
        // "&s" borrows the strings from `params`, while "@a{sv}" hands out a new reference, so
        // only `options` is released below.
        g_variant_get(params, "(&s&s@a{sv})", &parent, &title, &options);
        bus->title = title;
        const gchar* token = "t";
        g_variant_lookup(options, "handle_token", "&s", &token);
        // The request path holds the caller's unique name without its colon and with dots as
        // underscores: ":1.5" with token "t" ends in "request/1_5/t".
        std::string s = sender + 1;
        for (char& ch : s)
            if (ch == '.') ch = '_';
        std::string handle = "/org/freedesktop/portal/desktop/request/" + s + "/" + token;
        g_variant_unref(options);
        // The reply goes out before the signal on the same connection, so the caller has the
        // handle by the time Response arrives.
        g_dbus_method_invocation_return_value(inv, g_variant_new("(o)", handle.c_str()));
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        if (!bus->uris.empty()) {
            GVariantBuilder list;
            g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
            for (const auto& u : bus->uris) g_variant_builder_add(&list, "s", u.c_str());
            g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&list));
        }
        // Addressed to the caller alone, not broadcast. Building the "(ua{sv})" value also
        // consumes `results`, so the builder needs no clearing.
        g_dbus_connection_emit_signal(c, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(ua{sv})", bus->uris.empty() ? 1u : 0u, &results), nullptr);
    }

    void serve() {
        ctx = g_main_context_new();
        // Has to come before the object is registered: GDBus delivers method calls to the context
        // that was the thread's default at registration, and `loop` runs only this one.
        g_main_context_push_thread_default(ctx);
        loop = g_main_loop_new(ctx, FALSE);
        GDBusConnection* c = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
        g_dbus_connection_register_object(c, "/org/freedesktop/portal/desktop", info->interfaces[0], &vtable, this,
                                          nullptr, nullptr);
        // The name is claimed after the object is registered, so a client that can find the portal
        // can also call it.
        GVariant* r =
            g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u),
                                        nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (r) g_variant_unref(r);
        ready = r != nullptr;
        g_main_loop_run(loop);
        g_dbus_node_info_unref(info);
        g_object_unref(c);
        g_main_context_pop_thread_default(ctx);
    }

    ~PrivateBus() {
        // Quitting lets serve() fall out of its loop and drop its connection. The join comes
        // before the unrefs because the thread uses the loop and context until it ends.
        if (loop) g_main_loop_quit(loop);
        if (portal.joinable()) portal.join();
        if (loop) g_main_loop_unref(loop);
        if (ctx) g_main_context_unref(ctx);
        if (daemon > 0) {
            ::kill(daemon, SIGTERM);
            ::waitpid(daemon, nullptr, 0);
        }
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
};

// Polls as the page does each frame, for at most two seconds.
std::optional<std::vector<std::string>> answer(const std::string& title) {
    // Stays empty when open() refuses or when no answer comes in time. A cancel is different: it
    // gives a present but empty list.
    std::optional<std::vector<std::string>> got;
    if (!plat::FileChooser::open(title, [&](std::vector<std::string> files) { got = std::move(files); })) return got;
    for (int i = 0; i < 200 && !got; ++i) {
        plat::FileChooser::poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
}

}  // namespace

TEST(FileChooserTest, ThePortalsAnswerGivesTheChosenFilesOrNoneWhenCancelled) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << "dbus-daemon is installed by scripts/install-deps.sh";
    bus.uris = {"file:///home/parent/Pictures/Grandma%20and%20Dog.jpg", "file:///tmp/b.png"};
    auto files = answer("Add a photo");
    ASSERT_TRUE(files);
    EXPECT_EQ(*files, (std::vector<std::string>{"/home/parent/Pictures/Grandma and Dog.jpg", "/tmp/b.png"}));
    EXPECT_EQ(bus.title, "Add a photo");
    EXPECT_FALSE(plat::FileChooser::waiting());

    bus.uris.clear();
    files = answer("Add a photo");
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->empty());
}

TEST(FileChooserTest, WithoutASessionBusNoPortalAnswers) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    bool called = false;
    EXPECT_FALSE(plat::FileChooser::open("Add a photo", [&](std::vector<std::string>) { called = true; }));
    // Polling after the refusal shows that no late callback follows it.
    plat::FileChooser::poll();
    EXPECT_FALSE(called);
}
