// A parent's own photos on the built game: pictures made here (a turned JPEG with an orientation
// tag, a PNG, a WebP, an animation and bad files) added from the terminal and by dropping them
// onto the parents' page through the automation channel, framed and saved, shown in the jigsaw's
// theme menu, one played to its end, one removed with every file of it gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/data/Files.h"
#include "tests/support/AutomationClient.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/TestPhotos.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::AutomationClient;
using testsupport::treeOf;

namespace {

// What one command-line run of the game gave back: its exit code and what it wrote to standard
// output. The status stays at -1 when the shell could not be started or the process did not exit
// normally, so it cannot be mistaken for a real exit code.
struct CommandResult {
    int status = -1;
    std::string out;
};

// Runs the game once through the shell to add the files, and blocks until it ends. Each path
// stands in single quotes, so spaces are fine but a path must not hold a single quote itself.
CommandResult addPhotos(const fs::path& data, const std::vector<fs::path>& files) {
    // The test compares English messages, so the locale is fixed here. LC_ALL is emptied because a
    // value in it would override LANG.
    std::string cmd = "LANG=en_US.UTF-8 LC_ALL= '" + AutomationClient::gameBinary() + "' --data-dir '" + data.string() +
                      "' --add-photo";
    for (const auto& f : files) cmd += " '" + f.string() + "'";
    CommandResult r;
    // Standard error is dropped so that log output cannot mix with the per-file messages the test
    // searches.
    FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!p) return r;
    // The size does not limit a line: fgets hands over a longer one in pieces, and they are
    // appended one after the other.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    // Called after the output is read to its end, since closing the pipe earlier could stop the
    // game in the middle of writing. The result is a wait status, not an exit code, and has to be
    // unpacked first.
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The ids of the stored photos, taken from the entries of the photos folder whose names start with
// p. Other entries are left out here, which is why the leftover check further down lists the
// folder itself.
std::vector<std::string> kept(const fs::path& data) {
    std::vector<std::string> ids;
    for (const auto& n : eng::Files::list(data / "photos"))
        if (n[0] == 'p') ids.push_back(n);
    return ids;
}

// The photo libraries (and the codecs libheif brings) mapped into process `pid`: the game loads
// them only while it reads a photo.
std::vector<std::string> photoLibrariesIn(pid_t pid) {
    // Linux lists every mapped file of a process here. If it cannot be opened the result is empty,
    // the same as with no library loaded, so the game must still be running when this is asked.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> found;
    // The slash before the name ties the match to the start of a file name, and any version suffix
    // after it is accepted. A library is usually mapped in several segments, each on its own line,
    // so a name already found is not added again.
    for (std::string line; std::getline(maps, line);)
        for (const char* lib : {"libheif", "libx265", "libde265", "libdav1d", "libaom", "libexif", "liblcms2",
                                "libwebpdemux", "libturbojpeg"})
            if (line.find(std::string("/") + lib) != std::string::npos &&
                std::find(found.begin(), found.end(), lib) == found.end())
                found.push_back(lib);
    return found;
}

// The text of the object at a path, or an empty string if the tree has no such object, so a
// missing label fails the caller's text search instead of throwing. An object that is there must
// have a string as its text.
std::string textAt(AutomationClient& game, const std::string& path) {
    auto tree = treeOf(game);
    return tree.count(path) ? tree[path]["text"].get<std::string>() : "";
}

}  // namespace

// The steps build on each other through one data folder: three photos from the first command, a
// fourth from the second, a fifth from the page, then one removed. A changed step shifts the
// counts and card numbers expected after it.
TEST(PhotosE2ETest, AddFramePlayAndRemoveOwnPhotos) {
    testsupport::TempDir dir;
    fs::path data = dir.path() / "data", pics = dir.path() / "pictures";
    fs::create_directories(pics);
    auto make = [&](const char* name, const testphotos::Bytes& b) {
        testphotos::write(pics / name, b);
        return pics / name;
    };
    fs::path turned = make("turned.jpg", testphotos::jpeg(1600, 1000, 6));
    fs::path flat = make("flat.png", testphotos::png(1280, 800));
    fs::path still = make("still.webp", testphotos::webp(1600, 1000));
    fs::path animated = make("animated.webp", testphotos::animatedWebp(1000, 700));
    fs::path notes = make("notes.txt", {'h', 'i', '\n'});
    testphotos::Bytes jpg = testphotos::jpeg(1600, 1000);
    // Half of a valid JPEG: the start still marks it as a picture but the image data ends early,
    // so the expected reason is damage and not a wrong file type.
    fs::path cut = make("cut.jpg", testphotos::Bytes(jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() / 2)));
    // The height just meets the minimum of 400 and the width is 40 short of 640, so the width
    // alone must be enough for a refusal.
    fs::path small = make("small.png", testphotos::png(600, 400));
    // 65000 × 65000 is 4,225,000,000 pixels, declared in a header with no image behind it. The
    // refusal has to come from the declared size, before memory for the pixels is taken.
    fs::path bomb = make("bomb.jpg", testphotos::jpegHeaderOnly(65000, 65000));

    // From the terminal: one line per file, in order, and status 1 because some were refused.
    CommandResult cli = addPhotos(data, {turned, flat, still, notes, cut, small, bomb, pics / "missing.jpg"});
    EXPECT_EQ(cli.status, 1) << cli.out;
    const std::vector<std::string> lines = {
        "turned.jpg: The photo was added. (p000001)",
        "flat.png: The photo was added. (p000002)",
        "still.webp: The photo was added. (p000003)",
        "notes.txt: This is not a picture",
        "cut.jpg: The picture is damaged or cut short",
        "small.png: The picture is too small: it needs at least 640 × 400 pixels.",
        "bomb.jpg: The picture is too large to open.",
        "missing.jpg: The file cannot be read",
    };
    // Each search starts where the last match began, so the messages must come in this order. A
    // missing one leaves the position alone, and the later ones are still checked.
    size_t at = 0;
    for (const std::string& l : lines) {
        size_t found = cli.out.find(l, at);
        EXPECT_NE(found, std::string::npos) << "missing line: " << l << "\n" << cli.out;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(kept(data), (std::vector<std::string>{"p000001", "p000002", "p000003"}));
    // The same picture a second time is accepted and kept as a photo of its own.
    EXPECT_EQ(addPhotos(data, {flat}).status, 0);
    ASSERT_EQ(kept(data).size(), 4u);

    std::string error;
    auto game =
        AutomationClient::spawn(AutomationClient::gameBinary(),
                                {"--headless", "--automation", "0", "--first-scene", "SubZigsawPuzzleScene", "--seed",
                                 "1", "--data-dir", data.string(), "--capture-dir", dir.path().string()},
                                &error);
    ASSERT_TRUE(game) << error;
    game->request({{"cmd", "step"}, {"frames", 3}});
    EXPECT_EQ(photoLibrariesIn(game->pid()), std::vector<std::string>{}) << "none is loaded before a photo is read";

    // The parents' page: a drop of one picture opens the framing; saved, it is the fifth photo.
    ASSERT_EQ(game->request({{"cmd", "parents"}, {"open", true}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 2}});
    const std::string view = "ParentsPage/Panel/Photos/View";
    game->request({{"cmd", "capture"}, {"path", (dir.path() / "page.png").string()}});
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", "ParentsPage/Panel/Main/PhotosButton"}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 2}});
    // Cards count from 0, so this is the fourth: the page shows what the terminal runs stored.
    EXPECT_EQ(treeOf(*game)[view + "/Grid/Card_3"]["active"], true);
    EXPECT_NE(textAt(*game, view + "/Private").find("never sent"), std::string::npos);
    json r = game->request({{"cmd", "drop"}, {"files", {animated.string()}}});
    ASSERT_EQ(r["ok"], true) << r;
    game->request({{"cmd", "step"}, {"frames", 3}});
    ASSERT_EQ(treeOf(*game)[view + "/Framing"]["active"], true);
    // Zoomed in, the box shrinks about its middle; dragged right, it moves right.
    const std::string box = view + "/Framing/Preview/Picture/Box";
    // A rect is x, y, width and height. This one, taken before the zoom, is what the zoomed width
    // is compared with.
    json whole = treeOf(*game)[box]["rect"];
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", view + "/Framing/ZoomIn"}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 2}});
    json zoomed = treeOf(*game)[box]["rect"];
    EXPECT_LT(zoomed[2].get<double>(), whole[2].get<double>());
    // The drag starts at the middle of the box so that it takes hold of the box itself.
    json from = testsupport::centre(zoomed);
    game->request({{"cmd", "drag"},
                   {"from", from},
                   {"to", {from[0].get<double>() + 60, from[1]}},
                   {"frames", 10},
                   {"input", "mouse"}});
    game->request({{"cmd", "step"}, {"frames", 2}});
    EXPECT_GT(treeOf(*game)[box]["rect"][0].get<double>(), zoomed[0].get<double>());
    // The keys: + zooms in further, the left arrow moves the box back.
    json dragged = treeOf(*game)[box]["rect"];
    for (const char* key : {"plus", "left"})
        for (const char* action : {"down", "up"}) {
            // Press and release are sent apart with a frame after each, so the game sees the key
            // held before it is let go.
            game->request({{"cmd", "key"}, {"key", key}, {"action", action}});
            game->request({{"cmd", "step"}, {"frames", 1}});
        }
    json keyed = treeOf(*game)[box]["rect"];
    EXPECT_LT(keyed[2].get<double>(), dragged[2].get<double>());
    // The middles are compared because zooming moves the left edge too. A box at x 100, 200 wide,
    // has its middle at 200; shrunk to 180 it starts at 110, and moved left by 5 it starts at 105.
    // The edge has gone right, yet the middle has gone left to 195.
    EXPECT_LT(keyed[0].get<double>() + keyed[2].get<double>() / 2,
              dragged[0].get<double>() + dragged[2].get<double>() / 2);
    game->request({{"cmd", "capture"}, {"path", (dir.path() / "framing.png").string()}});
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", view + "/Framing/Save"}})["ok"], true);
    // Written on a worker while the page keeps drawing: the new card shows once it is kept.
    for (int i = 0; i < 250 && !treeOf(*game).count(view + "/Grid/Card_4"); ++i) {
        game->request({{"cmd", "step"}, {"frames", 2}});
        // Frames advance on request but the worker runs in real time, so stepping alone could use
        // up the rounds before the file is written. 250 rounds of 20 ms allow at least five
        // seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(treeOf(*game)[view + "/Framing"]["active"], false);
    EXPECT_EQ(kept(data).size(), 5u);
    EXPECT_EQ(photoLibrariesIn(game->pid()), std::vector<std::string>{}) << "unloaded once the photo is kept";

    // Dropped bad files: the reason, and nothing kept changes.
    game->request({{"cmd", "drop"}, {"files", {notes.string(), small.string()}}});
    game->request({{"cmd", "step"}, {"frames", 3}});
    // Both files are refused, and the status is expected to show the reason for the last one
    // dropped.
    EXPECT_NE(textAt(*game, view + "/Status").find("too small"), std::string::npos) << textAt(*game, view + "/Status");
    EXPECT_EQ(kept(data).size(), 5u);

    // No portal here: the page says to drop a picture instead.
    game->request({{"cmd", "click"}, {"path", view + "/Add"}});
    game->request({{"cmd", "step"}, {"frames", 2}});
    EXPECT_NE(textAt(*game, view + "/Status").find("drop a picture"), std::string::npos);
    game->request({{"cmd", "capture"}, {"path", (dir.path() / "photos.png").string()}});

    // Remove the first photo: its folder and every file in it are gone.
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", view + "/Grid/Card_0/Remove"}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 2}});
    EXPECT_FALSE(fs::exists(data / "photos" / "p000001"));
    EXPECT_EQ(kept(data).size(), 4u);
    EXPECT_EQ(eng::Files::list(data / "photos").size(), 4u) << "no leftovers beside the kept photos";
    // The what-leaves view agrees.
    game->request({{"cmd", "parents"}, {"open", true}, {"data", true}});
    game->request({{"cmd", "step"}, {"frames", 2}});
    EXPECT_NE(textAt(*game, "ParentsPage/Panel/Data/PhotosPrivate").find("never sent"), std::string::npos);
    ASSERT_EQ(game->request({{"cmd", "parents"}, {"open", false}})["ok"], true);

    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    // The first game must be gone before the next one starts on the same data folder.
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();

    // The jigsaw's theme menu: the four kept photos follow the built-in boards.
    game = AutomationClient::spawn(AutomationClient::gameBinary(),
                                   {"--headless", "--automation", "0", "--first-scene", "SubZigsawPuzzleScene",
                                    "--seed", "1", "--data-dir", data.string(), "--capture-dir", dir.path().string()},
                                   &error);
    ASSERT_TRUE(game) << error;
    game->request({{"cmd", "step"}, {"frames", 3}});
    const std::string strip = "Canvas/Scroll View/Content/";
    auto tree = treeOf(*game);
    // The cards are numbered by position and not by id: with p000001 removed they still run from
    // Photo_0 to Photo_3.
    EXPECT_TRUE(tree.count(strip + "Photo_3"));
    EXPECT_FALSE(tree.count(strip + "Photo_4"));
    EXPECT_LT(tree[strip + "Theme_13"]["rect"][0].get<double>(), tree[strip + "Photo_0"]["rect"][0].get<double>());
    // Swiped along until the first photo is in view.
    for (int i = 0; i < 12 && treeOf(*game)[strip + "Photo_0"]["rect"][0].get<double>() > 900; ++i) {
        game->request({{"cmd", "drag"}, {"from", {1100, 400}}, {"to", {200, 400}}, {"frames", 8}, {"input", "mouse"}});
        // Lets the strip come to rest before the loop reads the card's position again.
        game->request({{"cmd", "step"}, {"frames", 30}});
    }
    game->request({{"cmd", "capture"}, {"path", (dir.path() / "menu.png").string()}});
    // This is a new process with its own trace, so reading starts from the beginning.
    uint64_t mark = 0;
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", strip + "Photo_0"}})["ok"], true);
    ASSERT_EQ(game->request({{"cmd", "wait"}, {"scene", "GameScene"}, {"frames", 10}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 3}});
    game->request({{"cmd", "capture"}, {"path", (dir.path() / "board.png").string()}});

    // Played to its end at four pieces, like any board.
    std::ifstream in(std::string(PP_GEN_ASSETS_DIR) + "/Data/jigsaw/4.json");
    json layout = json::parse(in, nullptr, false);
    // Parsing is told not to throw, so a missing or broken layout file shows up here as a value
    // that is not an object.
    ASSERT_TRUE(layout.is_object());
    // No piece count is clicked first: four is what the choice offers by default, and the
    // analytics name below confirms it.
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", "Canvas/Choice/Start"}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 2}});
    for (int placed = 0; placed < 4; ++placed) {
        // Read afresh for each piece, because a placed piece leaves the list and the others move
        // up.
        tree = treeOf(*game);
        std::string piece;
        for (auto& [path, o] : tree)
            if (path.rfind("Canvas/Scroll View/List/Piece_", 0) == 0 && o["active"] == true && !o["rect"].is_null() &&
                (piece.empty() || o["rect"][1] < tree[piece]["rect"][1]))
                piece = path;
        ASSERT_FALSE(piece.empty()) << "piece " << placed;
        const json& board = tree["Canvas/BoardArea/Board"]["rect"];
        // The number at the end of the piece's name is its index in the layout file.
        const json& box = layout["pieces"][static_cast<size_t>(std::stoi(piece.substr(piece.rfind('_') + 1)))]["rect"];
        // Layout boxes are measured on a board of 960 × 600 and scaled to the board on screen.
        // With the board at x 200 and 480 wide, a box at x 100 with width 200 has its middle at
        // 200, which becomes 100 on screen, so the drop goes to x 300.
        json to = {
            board[0].get<double>() + (box[0].get<double>() + box[2].get<double>() / 2) * board[2].get<double>() / 960,
            board[1].get<double>() + (box[1].get<double>() + box[3].get<double>() / 2) * board[3].get<double>() / 600};
        game->request(
            {{"cmd", "drag"}, {"from", testsupport::centre(tree[piece]["rect"])}, {"to", to}, {"frames", 12}});
        game->request({{"cmd", "step"}, {"frames", 2}});
    }
    game->request({{"cmd", "step"}, {"frames", 80}});
    EXPECT_EQ(treeOf(*game)["Canvas/Praise"]["active"], true);
    int right = 0;
    // Gathered in a list so that the comparison below also fails if the play is reported twice or
    // not at all.
    std::vector<std::string> themes;
    for (auto& e : testsupport::traceSince(*game, mark)) {
        if (e["kind"] == "sound" && e["clip"] == "Sounds/right") ++right;
        if (e["kind"] == "analytics" && e["name"] == "game_play") themes.push_back(e["params"]["resType"]);
    }
    EXPECT_EQ(right, 4);
    // Analytics name the board an own photo, and nothing of it.
    EXPECT_EQ(themes, std::vector<std::string>{"4_own_photo"});
    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
    // PP_PHOTOS_KEEP=DIR keeps the captures for a look (docs/own-photos.md).
    if (const char* keep = std::getenv("PP_PHOTOS_KEEP"))
        for (const char* f : {"page.png", "framing.png", "photos.png", "menu.png", "board.png"})
            fs::copy_file(dir.path() / f, fs::path(keep) / f, fs::copy_options::overwrite_existing);
}
