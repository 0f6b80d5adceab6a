/*
 * Keeps reminders in one JSON file and shows them when their time comes. Nothing is cached:
 * scheduling, listing and delivery each start by reading the file, and the changed list is written
 * back whole. A reminder appears when deliverDue() is called at or after its time. That call
 * splits off the due entries, saves the rest, and then shows or expires what it took out.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/Files.h"
#include "platform/Toast.h"
#include "platform/internal/DesktopServices.h"

extern char** environ;

namespace plat::internal {

namespace {

std::filesystem::path scheduleFile() { return eng::DataFolder::path() / DesktopNotifications::kFileName; }

std::vector<LocalNotification> readSchedule() {
    std::vector<LocalNotification> list;
    auto text = eng::Files::readText(scheduleFile());
    if (!text) return list;
    // The last argument turns a parse error into a discarded value instead of an exception; that
    // value fails is_object() and takes the same path as JSON of the wrong shape.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("pending") || !j["pending"].is_array()) {
        auto aside = scheduleFile();
        aside += ".corrupt";
        std::error_code ec;
        // Moving the file away keeps its content from being overwritten by the next write. With
        // the error_code overload a failed rename doesn't throw.
        std::filesystem::rename(scheduleFile(), aside, ec);
        eng::Log::warning(scheduleFile().string() + " is not a notification schedule; set aside as " + aside.string());
        return list;
    }
    for (auto& e : j["pending"]) {
        // The null default makes a missing key fail the type test just as a wrong type does. A
        // skipped entry also disappears from the file at the next write, which stores just the
        // returned list.
        if (!e.is_object() || !e.value("id", nlohmann::json()).is_number_integer() ||
            !e.value("fireAt", nlohmann::json()).is_number_integer()) {
            eng::Log::warning(scheduleFile().string() + ": an entry without a whole id and fireAt is skipped");
            continue;
        }
        LocalNotification n;
        n.id = e["id"].get<int>();
        n.fireAt = e["fireAt"].get<int64_t>();
        if (e.value("title", nlohmann::json()).is_string()) n.title = e["title"];
        if (e.value("text", nlohmann::json()).is_string()) n.text = e["text"];
        list.push_back(std::move(n));
    }
    return list;
}

void writeSchedule(const std::vector<LocalNotification>& list) {
    nlohmann::json arr = nlohmann::json::array();
    for (auto& n : list) arr.push_back({{"id", n.id}, {"title", n.title}, {"text", n.text}, {"fireAt", n.fireAt}});
    eng::Files::writeAtomic(scheduleFile(), nlohmann::json{{"pending", arr}}.dump(2));
}

// The desktop's notification service, when there is one (notify-send, started without a shell).
void notifyDesktop(const LocalNotification& n) {
    eng::Frame* e = eng::Frame::current();
    if (!e || e->headless()) return;
    // The argument array takes writable char pointers, hence the local copies, and must end with a
    // null pointer.
    std::string prog = "notify-send", app = "--app-name=Puzzle Parade", title = n.title, text = n.text;
    std::vector<char*> argv = {prog.data(), app.data(), title.data(), text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "notify-send", nullptr, nullptr, argv.data(), environ) != 0) {
        static bool warned = false;
        if (!warned) eng::Log::info("No desktop notification service (notify-send); reminders show in the game only");
        warned = true;
        return;
    }
    // Reaps the child when it ends, without making the game wait for it.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

void DesktopNotifications::schedule(const LocalNotification& n) {
    auto list = readSchedule();
    // Scheduling an id again replaces its earlier entry.
    std::erase_if(list, [&](const LocalNotification& p) { return p.id == n.id; });
    list.push_back(n);
    writeSchedule(list);
    eng::Trace::record(
        "notification",
        {{"event", "scheduled"}, {"id", n.id}, {"title", n.title}, {"text", n.text}, {"fireAt", n.fireAt}});
}

std::vector<LocalNotification> DesktopNotifications::pending() { return readSchedule(); }

void DesktopNotifications::deliverDue(int64_t now) {
    auto list = readSchedule();
    std::vector<LocalNotification> due;
    // An entry at exactly now is due: with now = 1000, fireAt 990 and 1000 move to due and 1010
    // stays.
    std::erase_if(list, [&](const LocalNotification& n) {
        if (n.fireAt > now) return false;
        due.push_back(n);
        return true;
    });
    if (due.empty()) return;
    // Saved before showing, so a run that stops in the middle doesn't show the same reminders
    // again next time.
    writeSchedule(list);
    for (auto& n : due) {
        // A reminder whose time passed long before this run is stale: the child is here already.
        if (now - n.fireAt > kStaleSeconds) {
            eng::Trace::record("notification",
                               {{"event", "expired"}, {"id", n.id}, {"title", n.title}, {"text", n.text}});
            continue;
        }
        eng::Trace::record("notification", {{"event", "shown"}, {"id", n.id}, {"title", n.title}, {"text", n.text}});
        notifyDesktop(n);
        Toast::show(n.text, true);
    }
}

}  // namespace plat::internal
