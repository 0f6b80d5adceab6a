/*
 * Turns one-line JSON requests into actions on the running game and answers each with a line of
 * JSON. Lines arrive from the server's queue, taken by driveHeadless or serveEndOfFrame, or
 * straight from a caller of serveNow; serveOne parses them, dispatch runs the command, and reply
 * sends the result to the server or back to serveNow. A command that needs frames leaves a Job in
 * job_, which pumpJob moves on between frames, and the queue is not read again until that job has
 * answered. While driving_ is set, some loop here is stepping the frames itself and the
 * end-of-frame hook does nothing.
 */
#include "engine/automation/Automation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "engine/automation/AutomationServer.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Focus.h"

namespace eng {

using json = nlohmann::json;

// A request that spans frames. Frame table, with F the frame at which it is taken:
//   before frame F+1+i   beforeFrame(i)   (input injected here is read in that frame)
//   after each frame     until() checked; done after `frames` frames, or earlier once it holds
// Headless the frames run at once; in a window they are the next frames of the game.
struct Automation::Job {
    // A job that starts with 0 is answered by the first pumpJob call, before any frame runs.
    int frames = 0;                        // frames still to run
    // Passed to beforeFrame as its index, so a two-frame job sees 0 and then 1.
    int done = 0;                          // frames run so far
    // The first pumpJob call comes before any frame has run; without this flag it would count a
    // frame that never happened.
    bool scheduled = false;                // a frame was asked for and has not been counted yet
    std::function<void(int)> beforeFrame;  // may be empty
    // Also checked once before the first frame, so a condition that already holds costs no frames.
    std::function<bool()> until;           // may be empty
    std::function<json(bool)> answer;      // argument: `until` held (true when there is none)
};

namespace {

constexpr int kMaxStepFrames = 100000;   // one request; about half an hour of game time
constexpr int kDefaultWaitFrames = 600;  // "wait" gives up after 10 s of game time by default
// Requests carry doubles that are later cast to float; this bound keeps a value such as 1e300,
// which no float can hold, away from the cast.
constexpr double kMaxCoordinate = 1e6;

// A request the client got wrong; answered as {"ok":false,"error":what()}.
struct RequestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Errors echo what the client sent (a path, a name): never more than kMaxError bytes of it, cut
// on a character boundary, so a huge request never comes back whole.
constexpr size_t kMaxError = 300;

// Short errors pass unchanged. A longer one keeps at most its first kMaxError bytes, followed by
// its full size, so the client can tell that it was cut.
json fail(const std::string& error) {
    if (error.size() <= kMaxError) return {{"ok", false}, {"error", error}};
    // error[cut] is the first byte left out. If it is a UTF-8 continuation byte, the cut lies
    // inside a character and moves back to its lead byte: with a three-byte character at 299..301
    // the cut goes from 300 to 299 and the whole character is dropped.
    size_t cut = kMaxError;
    while (cut > 0 && (static_cast<unsigned char>(error[cut]) & 0xC0) == 0x80) --cut;
    return {{"ok", false}, {"error", error.substr(0, cut) + "… (" + std::to_string(error.size()) + " bytes)"}};
}

// A JSON null counts as absent, so {"path":null} behaves as if "path" were not sent. The pointer
// leads into req and is good only as long as req is.
const json* field(const json& req, const char* name) {
    auto it = req.find(name);
    return it == req.end() || it->is_null() ? nullptr : &*it;
}

// The fallback covers only an absent or null field; a value of the wrong type is an error even
// when there is a fallback. The other typed readers below follow the same rule.
std::string stringField(const json& req, const char* name, std::optional<std::string> fallback = std::nullopt) {
    const json* v = field(req, name);
    if (!v) {
        if (fallback) return *fallback;
        throw RequestError(std::string("missing \"") + name + "\"");
    }
    if (!v->is_string()) throw RequestError(std::string("\"") + name + "\" must be a string");
    return v->get<std::string>();
}

double numberField(const json& req, const char* name, std::optional<double> fallback = std::nullopt) {
    const json* v = field(req, name);
    if (!v) {
        if (fallback) return *fallback;
        throw RequestError(std::string("missing \"") + name + "\"");
    }
    if (!v->is_number()) throw RequestError(std::string("\"") + name + "\" must be a number");
    double d = v->get<double>();
    if (!std::isfinite(d)) throw RequestError(std::string("\"") + name + "\" must be finite");
    return d;
}

// Only numbers written as integers pass: 3 is accepted, 3.0 is refused. The fallback is returned
// without a range check.
long long intField(const json& req, const char* name, long long lo, long long hi, std::optional<long long> fallback) {
    const json* v = field(req, name);
    if (!v) {
        if (fallback) return *fallback;
        throw RequestError(std::string("missing \"") + name + "\"");
    }
    if (!v->is_number_integer() && !v->is_number_unsigned())
        throw RequestError(std::string("\"") + name + "\" must be a whole number");
    // Compared as unsigned first, because a value above the long long range would turn negative in
    // the conversion below: 18446744073709551615 would read as -1. The cast of hi means that hi
    // must not be negative.
    if (v->is_number_unsigned() && v->get<unsigned long long>() > static_cast<unsigned long long>(hi))
        throw RequestError(std::string("\"") + name + "\" must be at most " + std::to_string(hi));
    long long n = v->get<long long>();
    if (n < lo || n > hi)
        throw RequestError(std::string("\"") + name + "\" must be in " + std::to_string(lo) + ".." +
                           std::to_string(hi));
    return n;
}

double coordinate(double v, const char* name) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
        throw RequestError(std::string("\"") + name + "\" is out of range");
    return v;
}

// Request point (top-left origin, y down) -> engine screen space (bottom-left origin, y up).
Vec2 toEngine(Vec2 p) { return {p.x, Screen::size().y - p.y}; }

// Works in double so that 12.3456 goes out as 12.35 without float noise. JSON has no notation for
// infinity or NaN, so those become 0.
double rounded(float v) { return std::isfinite(v) ? std::round(static_cast<double>(v) * 100.0) / 100.0 : 0.0; }

// "text" is the first text shown by a live component, in component order, and null when no
// component shows one. "rect" is null when the object has no rect on screen.
json describe(const Frame& engine, const SceneObject* o) {
    json components = json::array();
    json text = nullptr;
    for (auto& c : o->components()) {
        // A component marked as destroyed can still be in the list; skipping it keeps its type and
        // its text out of the answer.
        if (c->engineState().destroyed) continue;
        components.push_back(c->typeName());
        if (text.is_null())
            if (const std::string* t = c->shownText()) text = *t;
    }
    json rect = nullptr;
    if (auto r = engine.screenRectOf(o)) rect = {rounded(r->x), rounded(r->y), rounded(r->w), rounded(r->h)};
    return {{"path", o->path()},       {"name", o->name()},
            {"tag", o->tag()},         {"active", o->activeInHierarchy()},
            {"rect", std::move(rect)}, {"components", std::move(components)},
            {"text", std::move(text)}};
}

// Exact path match over every loaded object, inactive ones included (tests look at hidden panels).
SceneObject* objectAt(const std::string& path) {
    // With no world the result is the same as for an unknown path. When several objects share a
    // path, the first in the order of allObjects is returned.
    World* world = World::current();
    if (!world) return nullptr;
    for (auto* o : world->allObjects(true))
        if (!o->isDestroyed() && o->path() == path) return o;
    return nullptr;
}

// The centre of an object's rect, in request coordinates.
Vec2 centreOf(const Frame& engine, const std::string& path) {
    // Failures are thrown, not returned, so a command stops before it injects input at a made-up
    // point; serveOne turns the exception into the answer.
    SceneObject* o = objectAt(path);
    if (!o) throw RequestError("no object at \"" + path + "\"");
    auto r = engine.screenRectOf(o);
    if (!r) throw RequestError("\"" + path + "\" has no rect on screen");
    return r->center();
}

// "x","y" or "path" (centre of its rect), in request coordinates.
Vec2 targetPoint(const Frame& engine, const json& req) {
    // "path" wins when "x" and "y" are sent as well.
    if (field(req, "path")) return centreOf(engine, stringField(req, "path"));
    return {static_cast<float>(coordinate(numberField(req, "x"), "x")),
            static_cast<float>(coordinate(numberField(req, "y"), "y"))};
}

// [x, y] under `name`, or the centre of the object named by `pathName`.
Vec2 pointField(const Frame& engine, const json& req, const char* name, const char* pathName) {
    if (field(req, pathName)) return centreOf(engine, stringField(req, pathName));
    const json* v = field(req, name);
    if (!v) throw RequestError(std::string("missing \"") + name + "\" or \"" + pathName + "\"");
    // The size test must come before the indexing, since reading a missing element of a const JSON
    // array is undefined behaviour.
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        throw RequestError(std::string("\"") + name + "\" must be [x, y]");
    return {static_cast<float>(coordinate((*v)[0].get<double>(), name)),
            static_cast<float>(coordinate((*v)[1].get<double>(), name))};
}

// Names are matched exactly, lower case only. Both spellings of "cancelled" lead to the same
// phase.
std::optional<TouchPhase> phaseNamed(const std::string& s) {
    static const std::map<std::string, TouchPhase> kPhases = {
        {"began", TouchPhase::Began}, {"moved", TouchPhase::Moved},        {"stationary", TouchPhase::Stationary},
        {"ended", TouchPhase::Ended}, {"cancelled", TouchPhase::Canceled}, {"canceled", TouchPhase::Canceled}};
    auto it = kPhases.find(s);
    return it == kPhases.end() ? std::nullopt : std::optional(it->second);
}

std::optional<Key> keyNamed(const std::string& s) {
    static const std::map<std::string, Key> kKeys = {
        {"escape", Key::Escape}, {"space", Key::Space},         {"return", Key::Return}, {"back", Key::Back},
        {"f11", Key::F11},       {"left", Key::Left},           {"right", Key::Right},   {"up", Key::Up},
        {"down", Key::Down},     {"backspace", Key::Backspace}, {"tab", Key::Tab},       {"shift", Key::Shift},
        {"plus", Key::Plus},     {"minus", Key::Minus}};
    // Relies on the ten digit keys being consecutive in Key: "7" becomes Digit0 + 7.
    if (s.size() == 1 && s[0] >= '0' && s[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (s[0] - '0'));
    auto it = kKeys.find(s);
    return it == kKeys.end() ? std::nullopt : std::optional(it->second);
}

// Fields of an object payload are lifted to the top level of the event, any other payload goes
// under "data", and a null one is left out.
json traceEvent(const Trace::Event& e) {
    json o = json::object();
    if (e.data.is_object()) {
        for (auto& [k, v] : e.data.items()) o[k] = v;
    } else if (!e.data.is_null()) {
        o["data"] = e.data;
    }
    // Written after the payload, so a payload field that is itself called "kind" or "mark" cannot
    // replace the event's own.
    o["kind"] = e.kind;
    o["mark"] = e.mark;
    return o;
}

// Guards the map in tokens(), which the whole process shares. tokens() hands out a reference, so
// the lock has to be held for as long as the map is used, not just for the call.
std::mutex gTokensMutex;
std::map<int, std::string>& tokens() {
    static std::map<int, std::string> t;
    return t;
}

// Sole owner of a file descriptor, with -1 for none; it is closed when the owner goes out of
// scope, which covers the early returns in capture().
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Swapping hands the old descriptor to the source, whose destructor then closes it.
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
};

// write() may store fewer bytes than asked, so the loop goes on from where the last call ended. An
// interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
// spinning.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// `requested` as components below `root`: relative, or absolute and inside root. Empty (with a
// reason) when it would leave the folder.
std::vector<std::string> partsBelow(const std::filesystem::path& root, const std::filesystem::path& requested,
                                    std::string& why) {
    namespace fs = std::filesystem;
    fs::path rel = requested;
    if (requested.is_absolute()) {
        rel.clear();
        std::error_code ec;
        // Two spellings of the root are tried, as given and with its links resolved, so an
        // absolute request may use either one.
        for (const fs::path& base : {root.lexically_normal(), fs::weakly_canonical(root, ec)}) {
            // Compares text only and touches no files. With root /tmp/out, /tmp/out/a/b.png gives
            // a/b.png and is accepted, while /tmp/x.png gives ../x.png and is refused for its
            // leading "..".
            fs::path r = requested.lexically_normal().lexically_relative(base);
            if (!r.empty() && *r.begin() != "..") {
                rel = r;
                break;
            }
        }
        if (rel.empty()) {
            why = "outside the output folder " + root.string();
            return {};
        }
    }
    std::vector<std::string> parts;
    for (const fs::path& part : rel) {
        std::string s = part.string();
        if (s.empty() || s == "." || s == "/") continue;
        // Only absolute requests were normalised above, so a relative one still has its ".." here.
        // It is refused even where it would stay inside, as in a/../b.png.
        if (s == "..") {
            why = "\"..\" is not allowed";
            return {};
        }
        parts.push_back(s);
    }
    // Reached for a request that names the root itself: its relative form is ".", which the loop
    // skips.
    if (parts.empty()) why = "no file name";
    return parts;
}

}  // namespace

// server_ exists from here on, so port() may be called before start() and after a failed one.
Automation::Automation(Frame& engine) : engine_(engine), server_(std::make_unique<AutomationServer>()) {}

Automation::~Automation() {
    // The hook holds a pointer to this object, so it goes first. system_ is unset when start() was
    // never called or failed.
    if (system_) engine_.removeSystem(system_);
    // A client is still waiting for this job, so its answer has to be handed over before the
    // server stops.
    if (job_) reply(fail("the game is shutting down"));
    server_->stop();
    std::lock_guard lock(gTokensMutex);
    tokens().erase(server_->port());  // writes an answer already given (a "quit" reply) before it returns
}

bool Automation::start(int port, const std::filesystem::path& outputFolder) {
    std::string error;
    std::error_code ec;
    // Made absolute once, so a later change of the working directory does not move the captures.
    // An empty argument means the current folder.
    outputFolder_ =
        std::filesystem::absolute(outputFolder.empty() ? std::filesystem::current_path(ec) : outputFolder, ec);
    if (ec || outputFolder_.empty()) {
        Log::error("Automation: no output folder: " + ec.message());
        return false;
    }
    if (!server_->start(port, error)) {
        Log::error("Automation: " + error);
        return false;
    }
    // Registered only once the server runs, so a failed start leaves no hook behind.
    system_ = engine_.addSystem(Phase::EndOfFrame, [this] { serveEndOfFrame(); });
    {
        std::lock_guard lock(gTokensMutex);
        // Keyed by the port the server reports, the same value the destructor erases by, and not
        // by the argument.
        tokens()[server_->port()] = server_->token();
    }
    // Straight to stderr, which only the user who started the game reads: the token stays out of
    // the log sinks and the trace.
    std::fprintf(stderr, "[log] Automation listening on 127.0.0.1:%d token %s\n", server_->port(),
                 server_->token().c_str());
    std::fflush(stderr);
    Log::info("Automation: captures go below " + outputFolder_.string());
    return true;
}

// Returns a copy, which stays usable after the lock is released, and an empty string when no token
// is stored for the port.
std::string Automation::tokenFor(int port) {
    std::lock_guard lock(gTokensMutex);
    auto it = tokens().find(port);
    return it == tokens().end() ? std::string() : it->second;
}

// Works in four stages: check the name, walk to the target folder through directory descriptors,
// render into a scratch folder, then write the bytes beside the target and rename them into place.
// A reader therefore sees the old picture or the complete new one, not half a file.
json Automation::capture(const std::string& path) {
    namespace fs = std::filesystem;
    // Five bytes is the shortest name with something before the extension, as in a.png. A NUL byte
    // would end the name early in the C calls below, so the file opened would differ from the name
    // checked here.
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".png") != 0 || path.find('\0') != std::string::npos)
        return fail("\"path\" must name a .png file");
    std::string why;
    std::vector<std::string> parts = partsBelow(outputFolder_, fs::path(path), why);
    if (parts.empty()) return fail("cannot write " + path + ": " + why);

    // Walked one folder at a time from the output folder, never following a link, so nothing
    // written can land outside it whatever links sit inside.
    Fd dir(::open(outputFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) return fail("cannot write " + path + ": output folder: " + std::strerror(errno));
    // Covers every part but the last: for a/b/c.png it opens a and b and leaves c.png as the file
    // name.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const char* name = parts[i].c_str();
        Fd next(::openat(dir.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0 && errno == ENOENT) {
            // EEXIST is no failure: another process may have made the folder since the openat
            // above. The second openat then decides whether it really is a folder.
            if (::mkdirat(dir.fd, name, 0755) != 0 && errno != EEXIST)
                return fail("cannot write " + path + ": " + parts[i] + ": " + std::strerror(errno));
            next = Fd(::openat(dir.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (next.fd < 0) {
            // A link refused by O_NOFOLLOW shows up as one of these two codes; ENOTDIR also covers
            // a plain file in the middle of the path.
            bool link = errno == ELOOP || errno == ENOTDIR;
            return fail("cannot write " + path + ": " + parts[i] +
                        (link ? ": not a folder (links are not followed)" : std::string(": ") + std::strerror(errno)));
        }
        // The parent's descriptor ends up in next and is closed at the end of this pass, so the
        // walk holds few descriptors however deep the path is.
        dir = std::move(next);
    }
    const std::string& file = parts.back();
    struct stat st {};
    // A failing fstatat is let through, since the target normally does not exist yet. An existing
    // folder, link or device with that name is refused.
    if (::fstatat(dir.fd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return fail("cannot write " + path + ": not a regular file (links are not followed)");

    // Rendered into a private folder, then copied in and renamed over the target: a rename
    // replaces a link or hard link in its place instead of writing through it.
    std::error_code ec;
    std::string scratch = (fs::temp_directory_path(ec) / "pp-capture-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so scratch must be a writable buffer
    // and holds the real folder name afterwards.
    if (!::mkdtemp(scratch.data())) return fail("cannot write " + path + ": no scratch folder");
    fs::path shot = fs::path(scratch) / "frame.png";
    std::string bytes;
    bool drawn = engine_.capture(shot);
    if (drawn) {
        // The picture is carried over in memory because the temporary folder may be on another
        // file system, and a rename cannot cross from one to another.
        std::ifstream in(shot, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Comes before the check of drawn, so the scratch folder is removed after a failed capture
    // too.
    fs::remove_all(scratch, ec);
    if (!drawn || bytes.empty()) return fail("cannot write " + path + ": the frame could not be captured");
    // The process id keeps two games that write to one folder from sharing a partial file: process
    // 4242 writes shot.png as .shot.png.part4242.
    std::string part = "." + file + ".part" + std::to_string(::getpid());
    {
        // O_TRUNC clears what an earlier run with the same id may have left. The inner scope
        // closes the file before the rename.
        Fd out(::openat(dir.fd, part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.fd < 0 || !writeAll(out.fd, bytes)) {
            ::unlinkat(dir.fd, part.c_str(), 0);
            return fail("cannot write " + path + ": " + std::strerror(errno));
        }
    }
    // Both names are relative to the descriptor reached by the walk, so the file lands in that
    // very folder even if its path has changed meanwhile.
    if (::renameat(dir.fd, part.c_str(), dir.fd, file.c_str()) != 0) {
        // Read before unlinkat, which may set errno itself.
        std::string reason = std::strerror(errno);
        ::unlinkat(dir.fd, part.c_str(), 0);
        return fail("cannot write " + path + ": " + reason);
    }
    return {{"ok", true}, {"path", path}, {"frame", engine_.frame()}};
}

int Automation::port() const { return server_->port(); }

// Frames run only while a request has a job, so between requests the game stands still and a
// script sees exactly the frames it asked for.
void Automation::driveHeadless() {
    // step() also reaches the end-of-frame hook; without this flag the hook and the loop below
    // would both pump the job, and each frame would count twice.
    driving_ = true;
    const int frameLimit = engine_.frameLimit();
    while (!engine_.quitRequested()) {
        // The timeout only bounds how long a quit from elsewhere goes unnoticed; no work is done.
        if (!server_->waitForRequest(std::chrono::milliseconds(500))) continue;
        std::optional<std::string> line = server_->takeRequest();
        if (!line) continue;
        serveOne(*line);
        // serveOne has already pumped the job once, so input for the first frame is in place
        // before the first step().
        while (job_) {
            engine_.step();
            pumpJob();
        }
        // --frames N: the game ends once frame N has run (N 0 lets a script look before any frame).
        if (frameLimit > 0 && engine_.frame() >= static_cast<uint64_t>(frameLimit)) engine_.quit();
    }
    driving_ = false;
}

// The counterpart of driveHeadless for a game that runs its own frames: each end of frame moves
// the current job on by one, or serves what has queued up.
void Automation::serveEndOfFrame() {
    if (driving_) return;
    if (job_) {
        pumpJob();
        return;
    }
    // Several quick requests can be served in one frame, such as a row of touches. The first one
    // that starts a job ends the loop, and those behind it wait, so requests keep their order.
    while (!job_) {
        std::optional<std::string> line = server_->takeRequest();
        if (!line) break;
        serveOne(*line);
    }
}

void Automation::reply(const json& answer) {
    // Texts from content may hold invalid UTF-8: replaced, never a reason to throw.
    std::string line = answer.dump(-1, ' ', false, json::error_handler_t::replace);
    // Set only while serveNow runs; the answer then goes to its caller and not to the server's
    // client.
    if (collect_) {
        *collect_ = std::move(line);
    } else {
        server_->answer(std::move(line));
    }
}

// Serves one line and returns its answer directly, running any frames it needs before returning.
// The result is empty if no answer was given.
std::string Automation::serveNow(const std::string& line) {
    std::optional<std::string> answer;
    collect_ = &answer;
    // Restored at the end instead of cleared, so a call made while driveHeadless is running leaves
    // that loop's flag set.
    const bool wasDriving = driving_;
    driving_ = true;  // the frames run here: the end-of-frame hook keeps out of the job
    serveOne(line);
    while (job_) {
        engine_.step();
        pumpJob();
    }
    driving_ = wasDriving;
    // Must be cleared before returning, because it points at a local variable.
    collect_ = nullptr;
    return answer.value_or(std::string());
}

void Automation::serveOne(const std::string& line) {
    // With exceptions turned off, malformed text gives a discarded value, which is tested next.
    json request = json::parse(line, nullptr, false);
    json answer;
    if (request.is_discarded()) {
        answer = fail("bad JSON");
    } else if (!request.is_object()) {
        answer = fail("a request is a JSON object");
    } else {
        // RequestError carries the wording meant for the client; json::exception catches type and
        // access errors from the JSON library, including those raised in added commands. Other
        // exceptions are not caught here.
        try {
            answer = dispatch(request);
        } catch (const RequestError& e) {
            answer = fail(e.what());
        } catch (const json::exception& e) {
            answer = fail(std::string("bad request: ") + e.what());
        }
    }
    // A command that starts a job returns a null value, which is dropped here in favour of the
    // job's own answer.
    if (job_) {
        pumpJob();  // answers through the job once its frames have run
    } else {
        reply(answer);
    }
}

// Call once before the first frame and once after each frame; true means the job has answered and
// is gone. For a click: call 1 injects the press, call 2 counts frame 1 (1 left) and injects the
// release, call 3 counts frame 2 (0 left) and answers.
bool Automation::pumpJob() {
    Job& j = *job_;
    if (j.scheduled) {
        --j.frames;
        ++j.done;
        j.scheduled = false;
    }
    // Evaluated before the frame count is looked at, so a condition first met on the very last
    // frame still counts as reached.
    bool held = j.until && j.until();
    // A quit ends the job early. A job without a condition then still gives its normal answer, and
    // one that waits reports that it was not reached.
    if (held || j.frames <= 0 || engine_.quitRequested()) {
        json answer = j.answer(held || !j.until);
        // The answer is built first because j refers to the object destroyed here. job_ is already
        // empty when reply runs.
        job_.reset();
        reply(answer);
        return true;
    }
    if (j.beforeFrame) j.beforeFrame(j.done);
    j.scheduled = true;
    return false;
}

namespace {
// Shared by the whole process, not held per Automation, and created on first use.
std::map<std::string, Automation::Command>& addedCommands() {
    static std::map<std::string, Automation::Command> commands;
    return commands;
}
}  // namespace

// A second handler with the same name replaces the first. One named like a built-in command is not
// reached, since dispatch looks here last.
void Automation::addCommand(const std::string& name, Command handler) { addedCommands()[name] = std::move(handler); }

// Either returns the finished answer, or puts a Job in job_ and returns a null value. Bad input
// leaves through fail() or a thrown RequestError.
json Automation::dispatch(const json& req) {
    std::string cmd = stringField(req, "cmd");
    Frame& engine = engine_;
    // engine is a reference to the Frame itself, so the captured reference stays valid when the
    // job calls this after dispatch has returned. The frame number is read at that moment, after
    // the frames have run.
    auto frameAnswer = [&engine](bool) { return json{{"ok", true}, {"frame", engine.frame()}}; };

    if (cmd == "focus") {
        // Switch play set as the parents' page would; then the focus as the child sees it.
        if (const json* sw = field(req, "switch")) {
            if (!sw->is_boolean()) return fail("\"switch\" must be true or false");
            // Starts from the current settings, so a request with only "switch" keeps the interval
            // and the number of switches. A bad field throws before setSwitchPlay, which leaves
            // the settings as they were.
            SwitchPlay v = Focus::switchPlay();
            v.on = sw->get<bool>();
            v.interval = static_cast<float>(numberField(req, "interval", v.interval));
            v.switches = static_cast<int>(intField(req, "switches", 1, 2, v.switches));
            Focus::setSwitchPlay(v);
        }
        json candidates = json::array();
        for (SceneObject* o : Focus::candidates()) candidates.push_back(o->path());
        SceneObject* f = Focus::focused();
        json answer{{"ok", true},
                    {"visible", Focus::visible()},
                    {"path", f ? json(f->path()) : json(nullptr)},
                    {"object", f ? describe(engine, f) : json(nullptr)},
                    {"candidates", std::move(candidates)},
                    {"switch", Focus::switchPlay().on},
                    {"interval", Focus::switchPlay().interval},
                    {"switches", Focus::switchPlay().switches}};
        return answer;
    }
    if (cmd == "scene") {
        return {{"ok", true},
                {"scene", SceneManager::activeSceneName()},
                {"frame", engine.frame()},
                {"screen", {Screen::width(), Screen::height()}}};
    }
    if (cmd == "tree") {
        json objects = json::array();
        // Without a world the answer is still ok, with an empty list.
        if (World* world = World::current())
            for (auto* o : world->allObjects(true))
                if (!o->isDestroyed()) objects.push_back(describe(engine, o));
        return {{"ok", true}, {"frame", engine.frame()}, {"objects", std::move(objects)}};
    }
    if (cmd == "find") {
        std::string path = stringField(req, "path");
        SceneObject* o = objectAt(path);
        if (!o) return fail("no object at \"" + path + "\"");
        return {{"ok", true}, {"object", describe(engine, o)}};
    }
    if (cmd == "touch") {
        int finger = static_cast<int>(intField(req, "finger", 0, 63, 0));
        std::string phaseName = stringField(req, "phase");
        auto phase = phaseNamed(phaseName);
        if (!phase) return fail("unknown phase \"" + phaseName + "\" (began, moved, stationary, ended, cancelled)");
        Vec2 p = targetPoint(engine, req);
        // No frame is run for this; the client sends "step" when it wants the game to move on. The
        // single mouse, key and controller actions work the same way.
        Input::injectTouch(finger, *phase, toEngine(p));
        return {{"ok", true}};
    }
    if (cmd == "mouse") {
        std::string action = stringField(req, "action");
        if (action != "down" && action != "move" && action != "up" && action != "wheel")
            return fail("unknown action \"" + action + "\" (down, move, up, wheel)");
        int button = static_cast<int>(intField(req, "button", 0, 2, 0));
        Vec2 p = targetPoint(engine, req);
        if (action == "wheel") {  // the mouse moves there, then the wheel turns (notches, y up)
            // Out-of-range notches are clamped instead of refused: a "dy" of 250 turns the wheel
            // by 100.
            Vec2 notches{static_cast<float>(std::clamp(numberField(req, "dx", 0.0), -100.0, 100.0)),
                         static_cast<float>(std::clamp(numberField(req, "dy", 0.0), -100.0, 100.0))};
            Input::injectMouse("move", toEngine(p));
            Input::injectWheel(notches);
            return {{"ok", true}};
        }
        Input::injectMouse(action, toEngine(p), button);
        return {{"ok", true}};
    }
    if (cmd == "key" || cmd == "gamepad") {
        // One key or controller button: down, up, or "press" (down in one frame, up in the next,
        // answered after both, like "click").
        std::function<void(bool)> inject;
        if (cmd == "key") {
            std::string name = stringField(req, "key");
            auto key = keyNamed(name);
            if (!key) return fail("unknown key \"" + name + "\"");
            inject = [k = *key](bool down) { Input::injectKey(k, down); };
        } else {
            // "connect" is looked at first, then "stick", then "button"; a request that holds
            // several of them does only the first.
            if (auto c = field(req, "connect")) {
                if (!c->is_boolean()) return fail("\"connect\" must be true or false");
                Input::injectPadConnected(c->get<bool>());
                return {{"ok", true}};
            }
            if (field(req, "stick")) {
                Vec2 v = pointField(engine, req, "stick", "");
                // pointField only checks the wide limit for coordinates, so the range of a stick
                // is checked here.
                if (std::abs(v.x) > 1 || std::abs(v.y) > 1) return fail("\"stick\" axes lie in -1..1");
                Input::injectPadStick(v);
                return {{"ok", true}};
            }
            std::string name = stringField(req, "button");
            auto b = padButtonNamed(name);
            // Names that begin with stick_ are refused even if padButtonNamed knows them; the
            // stick is moved through the "stick" field.
            if (!b || name.rfind("stick_", 0) == 0) return fail("unknown button \"" + name + "\"");
            inject = [b = *b](bool down) { Input::injectPadButton(b, down); };
        }
        std::string action = stringField(req, "action", std::string("down"));
        if (action != "down" && action != "up" && action != "press")
            return fail("unknown action \"" + action + "\" (down, up, press)");
        if (action != "press") {
            inject(action == "down");
            return {{"ok", true}};
        }
        auto job = std::make_unique<Job>();
        job->frames = 2;
        // inject is captured by value, because the job outlives this call.
        job->beforeFrame = [inject](int i) { inject(i == 0); };
        job->answer = frameAnswer;
        job_ = std::move(job);
        return {};
    }
    if (cmd == "step") {
        auto job = std::make_unique<Job>();
        // 0 is allowed and answers at once with the current frame number.
        job->frames = static_cast<int>(intField(req, "frames", 0, kMaxStepFrames, 1));
        job->answer = frameAnswer;
        job_ = std::move(job);
        return {};
    }
    if (cmd == "click" || cmd == "tap") {
        // Frame 1: pressed at the point; frame 2: released there.
        Vec2 shown = targetPoint(engine, req);
        // The point is fixed when the request is taken, so press and release share one place even
        // if the object moves in between. The answer reports it in request coordinates.
        Vec2 p = toEngine(shown);
        bool touch = cmd == "tap";
        auto job = std::make_unique<Job>();
        job->frames = 2;
        job->beforeFrame = [p, touch](int i) {
            if (touch) {
                Input::injectTouch(0, i == 0 ? TouchPhase::Began : TouchPhase::Ended, p);
            } else {
                Input::injectMouse(i == 0 ? "down" : "up", p);
            }
        };
        job->answer = [&engine, shown](bool) {
            return json{{"ok", true}, {"frame", engine.frame()}, {"x", rounded(shown.x)}, {"y", rounded(shown.y)}};
        };
        job_ = std::move(job);
        return {};
    }
    if (cmd == "drag") {
        // Frame 1: down at "from"; frames 2..N+1: moved in equal steps, reaching "to"; frame N+2: up.
        Vec2 from = toEngine(pointField(engine, req, "from", "fromPath"));
        Vec2 to = toEngine(pointField(engine, req, "to", "toPath"));
        int n = static_cast<int>(intField(req, "frames", 1, 3600, 10));
        std::string input = stringField(req, "input", std::string("touch"));
        if (input != "touch" && input != "mouse") return fail("unknown input \"" + input + "\" (touch, mouse)");
        bool touch = input == "touch";
        auto job = std::make_unique<Job>();
        // One frame for the press, n for the moves and one for the release.
        job->frames = n + 2;
        job->beforeFrame = [from, to, n, touch](int i) {
            // With n = 10, from x 100 to x 300: i = 0 gives 100, i = 1 gives 120, i = 10 gives
            // 300. The release at i = 11 would overshoot to 320, so t is capped at 1.
            float t = i == 0 ? 0.0f : std::min(1.0f, static_cast<float>(i) / static_cast<float>(n));
            Vec2 p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
            if (touch) {
                TouchPhase phase = i == 0 ? TouchPhase::Began : i <= n ? TouchPhase::Moved : TouchPhase::Ended;
                Input::injectTouch(0, phase, p);
            } else {
                Input::injectMouse(i == 0 ? "down" : i <= n ? "move" : "up", p);
            }
        };
        job->answer = frameAnswer;
        job_ = std::move(job);
        return {};
    }
    if (cmd == "wait") {
        // Until the scene is active and/or the object is active in the hierarchy.
        std::optional<std::string> scene, path;
        // When both are given, both must hold in the same check.
        if (field(req, "scene")) scene = stringField(req, "scene");
        if (field(req, "path")) path = stringField(req, "path");
        if (!scene && !path) return fail("\"wait\" needs \"scene\" or \"path\"");
        auto job = std::make_unique<Job>();
        job->frames = static_cast<int>(intField(req, "frames", 0, kMaxStepFrames, kDefaultWaitFrames));
        // The object is looked up afresh in each check and no pointer is kept, so it may be
        // created or destroyed while the wait runs.
        job->until = [scene, path] {
            if (scene && SceneManager::activeSceneName() != *scene) return false;
            if (path) {
                SceneObject* o = objectAt(*path);
                if (!o || !o->activeInHierarchy()) return false;
            }
            return true;
        };
        job->answer = [&engine](bool held) {
            json a = held ? json{{"ok", true}} : fail("not reached within the frames given");
            a["frame"] = engine.frame();
            return a;
        };
        job_ = std::move(job);
        return {};
    }
    if (cmd == "capture") {
        return capture(stringField(req, "path"));
    }
    if (cmd == "trace") {
        auto since = static_cast<uint64_t>(intField(req, "since", 0, std::numeric_limits<long long>::max(), 0));
        // Read before the list: the other way round, an event recorded in between would be missing
        // from an empty list and yet lie behind the mark handed out.
        uint64_t before = Trace::lastMark();
        json events = json::array();
        auto list = Trace::since(since);
        for (auto& e : list) events.push_back(traceEvent(e));
        // The mark of the last event handed out: nothing recorded meanwhile is skipped next time.
        uint64_t mark = list.empty() ? before : list.back().mark;
        return {{"ok", true}, {"mark", mark}, {"events", std::move(events)}};
    }
    if (cmd == "quit") {
        // The request to quit is only noted here; the answer below still goes out through serveOne
        // before driveHeadless tests for it.
        engine.quit(0);
        return {{"ok", true}, {"frame", engine.frame()}};
    }
    // A name registered with an empty handler is treated as unknown, since calling an empty
    // function would throw.
    if (auto it = addedCommands().find(cmd); it != addedCommands().end() && it->second) return it->second(req);
    return fail("unknown cmd \"" + cmd + "\"");
}

}  // namespace eng
