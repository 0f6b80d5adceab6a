// The automation channel end to end: the built game driven over loopback, and an engine of this
// process (with objects made here) driven the same way for rects, texts and injected input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "engine/app/Engine.h"
#include "engine/automation/Automation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "tests/support/AutomationClient.h"
#include "tests/support/HeadlessEngine.h"

using json = nlohmann::json;
using testsupport::AutomationClient;

namespace {

// Port 0 asks for a free port, which the client then reports through port(). Captures and data
// share one folder, and a fixed seed and first scene keep the runs alike.
std::vector<std::string> gameArgs(const testsupport::TempDir& data) {
    return {"--headless",         "--automation", "0", "--capture-dir", data.path().string(), "--data-dir",
            data.path().string(), "--seed",       "1", "--first-scene", "EngineDemo"};
}

// Width and height from a PNG's header; {0, 0} when the file is not a PNG.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach to the end of the height: an 8-byte signature, the header chunk's length at 8
    // and type at 12, width at 16, height at 20. A shorter file fails the read and gives {0, 0}.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG numbers are big-endian: bytes 0, 0, 5, 0 give 5 * 256 = 1280.
    auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
    return {be(16), be(20)};
}

// The pointer leads into `tree`, so it is good until that value is reassigned or gone. The tree
// must have its "objects" member, so callers check "ok" first.
const json* objectAt(const json& tree, const std::string& path) {
    for (auto& o : tree["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

// Starts a fresh game process for each test and drives it over the channel; a failed start ends
// the test in SetUp, before its body.
struct GameProcess : ::testing::Test {
    void SetUp() override {
        std::string error;
        game = AutomationClient::spawn(AutomationClient::gameBinary(), gameArgs(data), &error);
        ASSERT_TRUE(game) << error;
    }
    // Declared before `game`, so the folder outlives the client when the fixture is destroyed.
    testsupport::TempDir data;
    std::unique_ptr<AutomationClient> game;
};

}  // namespace

// Walks one session in order: query, step, trace, capture, quit. The trace comes after the step
// because the start-up line it looks for reports the first frame.
TEST_F(GameProcess, SceneTreeStepTraceCaptureQuit) {
    json r = game->request({{"cmd", "scene"}});
    ASSERT_EQ(r["ok"], true) << r;
    EXPECT_EQ(r["scene"], "EngineDemo");
    EXPECT_EQ(r["frame"], 0) << "headless with automation, no frame runs before it is asked for";

    r = game->request({{"cmd", "tree"}});
    ASSERT_EQ(r["ok"], true) << r;
    const json* cam = objectAt(r, "Main Camera");
    ASSERT_TRUE(cam) << r;
    EXPECT_EQ((*cam)["tag"], "MainCamera");
    EXPECT_EQ((*cam)["active"], true);
    EXPECT_EQ((*cam)["components"], json::array({"Camera"}));
    EXPECT_TRUE((*cam)["rect"].is_null());
    EXPECT_TRUE((*cam)["text"].is_null());

    r = game->request({{"cmd", "step"}, {"frames", 5}});
    // The whole reply is compared, so an extra member would fail too.
    EXPECT_EQ(r, (json{{"ok", true}, {"frame", 5}}));
    EXPECT_EQ(game->request({{"cmd", "scene"}})["frame"], 5);

    r = game->request({{"cmd", "trace"}, {"since", 0}});
    ASSERT_EQ(r["ok"], true) << r;
    bool sceneEvent = false, startUpLine = false;
    uint64_t lastMark = 0;
    for (auto& e : r["events"]) {
        EXPECT_GT(e["mark"].get<uint64_t>(), lastMark) << "oldest first, marks increase";
        lastMark = e["mark"];
        if (e["kind"] == "scene" && e["name"] == "EngineDemo") sceneEvent = true;
        if (e["kind"] == "log" && e["level"] == "log" &&
            e["text"].get<std::string>().starts_with("Start-up: first frame after"))
            startUpLine = true;
    }
    EXPECT_TRUE(sceneEvent) << r;
    EXPECT_TRUE(startUpLine) << r;
    // The reply's mark is that of its last event; sent back as `since` it asks for later events
    // alone.
    EXPECT_EQ(r["mark"], lastMark);
    r = game->request({{"cmd", "trace"}, {"since", r["mark"]}});
    EXPECT_EQ(r["events"], json::array()) << "nothing happened since the mark";

    auto png = data.path() / "frame.png";
    r = game->request({{"cmd", "capture"}, {"path", png.string()}});
    ASSERT_EQ(r["ok"], true) << r;
    EXPECT_EQ(pngSize(png), (std::pair{1280, 720}));

    r = game->request({{"cmd", "quit"}});
    EXPECT_EQ(r["ok"], true) << r;
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}

// Each bad line must get an error answer and leave the game serving. The first good step at the
// end still reports frame 1, which shows that the refused requests ran no frames.
TEST_F(GameProcess, BadRequestsAreAnsweredAndTheChannelKeepsWorking) {
    // Arrays nested 200,000 deep, to catch a parser that recurses until its stack runs out. The
    // string must outlive `lines`, which keeps a pointer to its characters.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // These go from broken JSON to wrong shapes, unknown names, bad numbers, refused captures and
    // objects that are missing or cannot be clicked.
    const char* lines[] = {
        "garbage",
        "{\"cmd\":",
        "[1, 2]",
        "{}",
        "{\"cmd\": 5}",
        "{\"cmd\": \"dance\"}",
        "{\"cmd\": \"step\", \"frames\": -1}",
        "{\"cmd\": \"step\", \"frames\": 1.5}",
        "{\"cmd\": \"step\", \"frames\": 99999999999999999999}",
        "{\"cmd\": \"touch\", \"phase\": \"began\", \"x\": \"left\", \"y\": 1}",
        "{\"cmd\": \"touch\", \"phase\": \"wiggle\", \"x\": 1, \"y\": 1}",
        "{\"cmd\": \"touch\", \"phase\": \"began\", \"x\": 1e300, \"y\": 1}",
        "{\"cmd\": \"mouse\", \"action\": \"scroll\", \"x\": 1, \"y\": 1}",
        "{\"cmd\": \"key\", \"key\": \"hyper\", \"action\": \"down\"}",
        "{\"cmd\": \"capture\", \"path\": \"frame.txt\"}",
        "{\"cmd\": \"capture\"}",
        "{\"cmd\": \"find\", \"path\": \"Nobody\"}",
        "{\"cmd\": \"click\", \"path\": \"Main Camera\"}",
        "{\"cmd\": \"trace\", \"since\": -3}",
        "{\"cmd\": \"\xff\xfe\"}",
        deep.c_str(),
    };
    for (const char* line : lines) {
        ASSERT_TRUE(game->sendRaw(std::string(line) + "\n"));
        auto answer = game->readLine();
        ASSERT_TRUE(answer) << "no answer to " << std::string(line).substr(0, 80) << "\n" << game->stderrText();
        json a = json::parse(*answer, nullptr, false);
        EXPECT_EQ(a["ok"], false) << line;
        EXPECT_TRUE(a["error"].is_string() && !a["error"].get<std::string>().empty()) << *answer;
    }
    EXPECT_FALSE(std::filesystem::exists("frame.txt"));
    // The parent of this path is a plain file, so the folder for the capture cannot be made.
    auto blocked = data.write("blocker", "a file where a folder would have to be") / "frame.png";
    EXPECT_EQ(game->request({{"cmd", "capture"}, {"path", blocked.string()}})["ok"], false);

    // A line past the cap gets one error and is skipped up to its end; the next line is served.
    std::string huge(3 << 20, 'x');
    // 3 << 20 is 3,145,728 bytes with no line end: the error has to come before the line is
    // complete.
    ASSERT_TRUE(game->sendRaw(huge));
    auto tooLong = game->readLine();
    ASSERT_TRUE(tooLong);
    EXPECT_NE(tooLong->find("too long"), std::string::npos) << *tooLong;
    // This still belongs to the same overlong line, so it is dropped up to the first line end
    // without a second error. The blank line gets no answer, and a carriage return before the line
    // end is accepted.
    ASSERT_TRUE(game->sendRaw(huge + "\n\n{\"cmd\":\"scene\"}\r\n"));
    auto next = game->readLine();
    ASSERT_TRUE(next);
    EXPECT_EQ(json::parse(*next)["scene"], "EngineDemo") << *next;

    // A client leaving mid-line, then clients one after another.
    ASSERT_TRUE(game->sendRaw("{\"cmd\":\"sce"));
    // The half line has to go with its connection, or it would spoil the next client's request.
    // Frames 1, 2 and 3 show that the game carries on across clients rather than starting over.
    for (int i = 0; i < 3; ++i) {
        game->disconnect();
        ASSERT_TRUE(game->reconnect());
        EXPECT_EQ(game->request({{"cmd", "step"}, {"frames", 1}})["frame"], i + 1);
    }
    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}

// The second process asks for the port the first one holds. It must exit with the reason in the
// error text, and the first must go on answering.
TEST_F(GameProcess, APortInUseFailsStartUpInsteadOfRunningDeaf) {
    testsupport::TempDir otherData;
    std::string error;
    auto other = AutomationClient::spawn(
        AutomationClient::gameBinary(),
        {"--headless", "--automation", std::to_string(game->port()), "--data-dir", otherData.path().string()}, &error);
    EXPECT_FALSE(other);
    EXPECT_NE(error.find("exited before listening"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(game->port())), std::string::npos) << error;
    EXPECT_EQ(game->request({{"cmd", "scene"}})["ok"], true);
}

// ---- an engine of this process, with objects made by the test ------------------------------------

namespace {

// Supplies the text that the tree request reports for its object.
struct ProbeLabel : eng::Component {
    ENG_COMPONENT(ProbeLabel)
public:
    std::string text;
    const std::string* shownText() const override { return &text; }
};

// Records every input edge it sees, in engine screen space: "<frame> touch began 784 432".
struct InputProbe : eng::Component {
    ENG_COMPONENT(InputProbe)
public:
    std::vector<std::string> seen;
    // The order of the checks sets the order of lines within a frame: touches, mouse, keys, wheel.
    // Frame 17 of the input test relies on it, listing the keys before a wheel that was sent
    // first.
    void update() override {
        auto f = std::to_string(eng::Time::frameCount());
        auto at = [](eng::Vec2 p) {
            return " " + std::to_string(std::lround(p.x)) + " " + std::to_string(std::lround(p.y));
        };
        // A finger held still would add a line per frame, so Stationary is left out.
        for (auto& t : eng::Input::touches())
            if (t.phase != eng::TouchPhase::Stationary)
                seen.push_back(f + " touch " + eng::touchPhaseName(t.phase) + at(t.position));
        if (eng::Input::getMouseButtonDown(0)) seen.push_back(f + " mouse down" + at(eng::Input::mousePosition()));
        if (eng::Input::getMouseButtonUp(0)) seen.push_back(f + " mouse up" + at(eng::Input::mousePosition()));
        if (eng::Input::getKeyDown(eng::Key::Escape)) seen.push_back(f + " key escape down");
        if (eng::Input::getKeyUp(eng::Key::Escape)) seen.push_back(f + " key escape up");
        if (eng::Input::getKeyDown(eng::Key::Digit7)) seen.push_back(f + " key 7 down");
        if (eng::Input::getKeyDown(eng::Key::Backspace)) seen.push_back(f + " key backspace down");
        if (eng::Vec2 w = eng::Input::mouseWheel(); !(w == eng::Vec2{0, 0}))
            seen.push_back(f + " wheel " + std::to_string(static_cast<int>(w.y)) + at(eng::Input::mousePosition()));
    }
};

// Shows `target` in the update of frame `atFrame`.
struct Revealer : eng::Component {
    ENG_COMPONENT(Revealer)
public:
    eng::SceneObject* target = nullptr;
    uint64_t atFrame = 0;
    void update() override {
        if (eng::Time::frameCount() == atFrame) target->setActive(true);
    }
};

// Runs the engine inside the test process, so a test can build its own objects and read them
// afterwards. SetUp makes the scene while no loop runs; startGame then puts the loop on its own
// thread and connects a client, and quitGame ends it.
struct InProcessGame : ::testing::Test {
    void SetUp() override {
        eng::EngineConfig cfg;
        cfg.headless = true;
        cfg.quietLog = true;
        cfg.seed = 1;
        cfg.dataDir = data.path();
        cfg.resourceRoots = {resources.path()};
        cfg.automationPort = 0;
        engine = std::make_unique<eng::Engine>(cfg);
        ASSERT_TRUE(engine->init());
        ASSERT_TRUE(engine->automation());

        auto* cam = eng::SceneObject::create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<eng::Camera>()->orthographicSize = 5;  // 72 px per unit at 720 px high
        auto* board = eng::SceneObject::create("Board");
        piece = eng::SceneObject::create("Piece", board);
        piece->setPosition({2, 1, 0});
        piece->addComponent<eng::SpriteRenderer>()->sprite = eng::Texture::solid(100, 50, eng::Color::white());
        eng::SceneObject::create("Label", board)->addComponent<ProbeLabel>()->text = "Hello";
        hidden = eng::SceneObject::create("Hidden");
        eng::SceneObject::create("Child", hidden);
        // Switched off after its child is made: the child's own flag stays on, yet it is inactive
        // through its parent.
        hidden->setActive(false);
        probe = board->addComponent<InputProbe>();
        auto* rev = board->addComponent<Revealer>();
        rev->target = hidden;
        // The wait test expects Hidden to show in exactly this frame.
        rev->atFrame = 4;
    }

    void startGame() {
        // run() lasts until the game quits, so it needs a thread of its own while the test sends
        // requests.
        running = std::async(std::launch::async, [this] { return engine->run(); });
        std::string error;
        client = AutomationClient::connect(engine->automation()->port(), &error);
        ASSERT_TRUE(client) << error;
    }

    // Quits the game and waits for its loop; a loop that does not end is a hang: stop the run.
    void quitGame() {
        // False when startGame never ran or the result was already taken, so TearDown may call
        // this again after a test did.
        if (!running.valid()) return;
        if (client) client->request({{"cmd", "quit"}});
        // Aborting is the way out of a hang: destroying a std::async future waits for its thread,
        // so a plain test failure would block forever.
        if (running.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::fprintf(stderr, "the engine loop did not end after quit\n");
            std::abort();
        }
        EXPECT_EQ(running.get(), 0);
    }

    // The loop thread uses the engine, so it must have ended before the engine is destroyed.
    void TearDown() override {
        quitGame();
        client.reset();
        engine.reset();
    }

    json request(const json& r) { return client->request(r); }

    testsupport::TempDir data, resources;
    std::unique_ptr<eng::Engine> engine;
    std::future<int> running;
    std::unique_ptr<AutomationClient> client;
    eng::SceneObject* piece = nullptr;
    eng::SceneObject* hidden = nullptr;
    InputProbe* probe = nullptr;
};

}  // namespace

TEST_F(InProcessGame, TreeShowsRectsTopLeftTextsAndInactiveObjects) {
    startGame();
    EXPECT_EQ(request({{"cmd", "step"}})["frame"], 1);
    json tree = request({{"cmd", "tree"}});
    ASSERT_EQ(tree["ok"], true) << tree;

    // In top-left pixels the centre is (640 + 144, 360 - 72) = (784, 288); less half of 72 x 36,
    // the corner is (748, 270).
    const json* p = objectAt(tree, "Board/Piece");
    ASSERT_TRUE(p) << tree;
    // 100 x 50 px at 100 px per unit is 1 x 0.5 units = 72 x 36 screen px, centred on (2, 1) units
    // right and above the screen centre (640, 360).
    EXPECT_EQ((*p)["rect"], json::array({748, 270, 72, 36}));
    EXPECT_EQ((*p)["components"], json::array({"SpriteRenderer"}));
    EXPECT_EQ((*p)["name"], "Piece");
    EXPECT_EQ((*p)["tag"], "Untagged");

    const json* label = objectAt(tree, "Board/Label");
    ASSERT_TRUE(label);
    EXPECT_EQ((*label)["text"], "Hello");
    EXPECT_EQ(objectAt(tree, "Board")->at("components"), json::array({"InputProbe", "Revealer"}));

    const json* child = objectAt(tree, "Hidden/Child");
    ASSERT_TRUE(child);
    EXPECT_EQ((*child)["active"], false) << "active in hierarchy, not its own flag";

    // No frame has run since the tree was read, so find must return the identical object.
    json found = request({{"cmd", "find"}, {"path", "Hidden/Child"}});
    EXPECT_EQ(found["object"], *child);
}

// Input sent by a request is seen by the next frame. The expected list at the end names the frame
// of each edge, so an early, late or doubled event fails.
TEST_F(InProcessGame, InputArrivesInTheNextFramesInEngineScreenSpace) {
    startGame();
    auto step = [&] { return request({{"cmd", "step"}})["frame"].get<int>(); };
    // Frame 1 passes without input, so the first touch is seen in frame 2.
    ASSERT_EQ(step(), 1);
    // Requests use top-left y-down pixels: (784, 288) is (784, 720 - 288) in the engine.
    EXPECT_EQ(request({{"cmd", "touch"}, {"finger", 0}, {"phase", "began"}, {"x", 784}, {"y", 288}})["ok"], true);
    step();
    request({{"cmd", "touch"}, {"phase", "moved"}, {"x", 800}, {"y", 300}});
    step();
    request({{"cmd", "touch"}, {"phase", "ended"}, {"x", 800}, {"y", 300}});
    step();
    request({{"cmd", "mouse"}, {"action", "down"}, {"x", 10}, {"y", 700}});
    step();
    request({{"cmd", "mouse"}, {"action", "up"}, {"x", 10}, {"y", 700}});
    step();
    request({{"cmd", "key"}, {"key", "escape"}, {"action", "down"}});
    step();
    request({{"cmd", "key"}, {"key", "escape"}, {"action", "up"}});
    ASSERT_EQ(step(), 8);

    // click aims at the middle of the rect, 748 + 36 and 270 + 18, and runs two frames itself:
    // pressed in 9, released in 10.
    json click = request({{"cmd", "click"}, {"path", "Board/Piece"}});
    EXPECT_EQ(click, (json{{"ok", true}, {"frame", 10}, {"x", 784}, {"y", 288}}));
    EXPECT_EQ(request({{"cmd", "tap"}, {"x", 100}, {"y", 100}})["frame"], 12);
    // Two moving frames plus one to begin and one to end: 12 + 4 = 16, with the halfway point at x
    // 50.
    EXPECT_EQ(request({{"cmd", "drag"}, {"from", {0, 0}}, {"to", {100, 0}}, {"frames", 2}})["frame"], 16);
    // These three are sent without a step between them and so land together in frame 17. The y of
    // 700 becomes 720 - 700 = 20.
    request({{"cmd", "mouse"}, {"action", "wheel"}, {"x", 30}, {"y", 700}, {"dy", -2}});
    request({{"cmd", "key"}, {"key", "7"}});
    request({{"cmd", "key"}, {"key", "backspace"}});
    ASSERT_EQ(step(), 17);
    EXPECT_EQ(request({{"cmd", "key"}, {"key", "77"}})["ok"], false);
    // The loop's thread writes probe->seen, so the loop has to end before the test reads it.
    quitGame();

    EXPECT_EQ(probe->seen, (std::vector<std::string>{
                               "2 touch began 784 432", "3 touch moved 800 420", "4 touch ended 800 420",
                               "5 mouse down 10 20", "6 mouse up 10 20", "7 key escape down", "8 key escape up",
                               "9 mouse down 784 432", "10 mouse up 784 432",  // click: pressed, then released
                               "11 touch began 100 620", "12 touch ended 100 620", "13 touch began 0 720",
                               "14 touch moved 50 720", "15 touch moved 100 720", "16 touch ended 100 720",
                               "17 key 7 down", "17 key backspace down", "17 wheel -2 30 20"}));
}

TEST_F(InProcessGame, FramesAdvanceOnlyThroughRequestsAndWaitStopsWhenTheObjectShows) {
    startGame();
    EXPECT_EQ(request({{"cmd", "scene"}})["frame"], 0);
    // Real time passes here so that a loop running on its own would show up as a higher frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(request({{"cmd", "scene"}})["frame"], 0) << "an idle script holds the game";

    // wait runs frames until the object is active; the Revealer shows Hidden in frame 4.
    EXPECT_EQ(request({{"cmd", "wait"}, {"path", "Hidden/Child"}}), (json{{"ok", true}, {"frame", 4}}));
    // The 3 frames are counted from frame 4, so giving up reports 7.
    json missed = request({{"cmd", "wait"}, {"path", "Nobody"}, {"frames", 3}});
    EXPECT_EQ(missed["ok"], false);
    EXPECT_EQ(missed["frame"], 7);
}

TEST_F(InProcessGame, TraceFlattensEachKindsFieldsAndResumesFromTheMark) {
    // The trace is shared by the whole process and may already hold entries, so marks are checked
    // relative to this one.
    uint64_t start = eng::Trace::lastMark();
    eng::Trace::record("sound", {{"clip", "Sounds/pop"}, {"volume", 0.5}, {"loop", false}});
    eng::Trace::record("analytics", {{"name", "puzzle_done"}, {"params", {{"level", 3}}}});
    eng::Trace::record("eventlog", {{"name", "tap"}, {"data", {{"x", 1}}}});
    startGame();

    // Each event's own fields sit beside kind and mark at the top level, while objects such as
    // params and data stay nested.
    json r = request({{"cmd", "trace"}, {"since", start}});
    ASSERT_EQ(r["ok"], true) << r;
    ASSERT_EQ(r["events"].size(), 3u) << r;
    EXPECT_EQ(r["events"][0],
              (json{{"kind", "sound"}, {"mark", start + 1}, {"clip", "Sounds/pop"}, {"volume", 0.5}, {"loop", false}}));
    EXPECT_EQ(r["events"][1],
              (json{{"kind", "analytics"}, {"mark", start + 2}, {"name", "puzzle_done"}, {"params", {{"level", 3}}}}));
    EXPECT_EQ(r["events"][2], (json{{"kind", "eventlog"}, {"mark", start + 3}, {"name", "tap"}, {"data", {{"x", 1}}}}));
    EXPECT_EQ(r["mark"], start + 3);

    // quietLog is on in SetUp, and the warning must reach the trace all the same.
    eng::Log::warning("low on stickers");
    r = request({{"cmd", "trace"}, {"since", r["mark"]}});
    ASSERT_EQ(r["events"].size(), 1u) << r;
    EXPECT_EQ(r["events"][0]["kind"], "log");
    EXPECT_EQ(r["events"][0]["level"], "warning");
    EXPECT_EQ(r["events"][0]["text"], "low on stickers");
}

// Each refused path would land outside the output folder or go through a link. The folders and the
// target file are checked afterwards, as an error reply alone does not prove that nothing was
// written.
TEST_F(GameProcess, CapturesStayInTheOutputFolderAndNeverFollowALink) {
    namespace fs = std::filesystem;
    testsupport::TempDir outside;
    auto target = outside.write("target.png", "not to be overwritten");
    fs::create_directory_symlink(outside.path(), data.path() / "link");
    // Here the file name itself is the link, so checking the parent folders alone would miss it.
    fs::create_symlink(target, data.path() / "shot.png");
    const std::string refused[] = {
        "../escape.png",
        "sub/../../escape.png",
        (outside.path() / "abs.png").string(),
        (data.path() / ".." / "escape.png").string(),
        "link/inside.png",
        "link/deeper/inside.png",
        "shot.png",
        "/etc/passwd.png",
    };
    for (const std::string& path : refused) {
        json r = game->request({{"cmd", "capture"}, {"path", path}});
        EXPECT_EQ(r["ok"], false) << path << " " << r;
    }
    // The three escape.png paths all lead to this one file.
    EXPECT_FALSE(fs::exists(data.path().parent_path() / "escape.png"));
    // The one entry is target.png: no inside.png, abs.png or deeper folder was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not to be overwritten");

    // Relative paths are below the output folder, parents made; an earlier capture is replaced.
    for (int i = 0; i < 2; ++i) {
        json r = game->request({{"cmd", "capture"}, {"path", "shots/a/frame.png"}});
        ASSERT_EQ(r["ok"], true) << r;
    }
    EXPECT_EQ(pngSize(data.path() / "shots/a/frame.png"), (std::pair{1280, 720}));
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path() / "shots/a"), fs::directory_iterator()), 1)
        << "no part file left behind";
}

TEST_F(InProcessGame, ErrorsEchoOnlyTheStartOfWhatWasSent) {
    startGame();
    // 600 KB of a path of two-byte letters: the answer names its start and its size, cut between
    // letters, never the whole of it.
    std::string path;
    while (path.size() < 600000) path += "é";
    // The path stays under the line cap, so the answer is the lookup's error and not the one for
    // overlong lines.
    json answer = request({{"cmd", "find"}, {"path", path}});
    // The dump is cut as well, so a failure does not print the whole path.
    ASSERT_EQ(answer["ok"], false) << answer.dump().substr(0, 200);
    const std::string error = answer["error"];
    EXPECT_LT(error.size(), 400u);
    EXPECT_NE(error.find("no object at \"éé"), std::string::npos) << error;
    EXPECT_NE(error.find("bytes)"), std::string::npos) << error;
}
