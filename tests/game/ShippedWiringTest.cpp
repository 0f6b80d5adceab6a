// Every scene and template the game ships loads without a wiring warning: no unknown key in a
// component entry, no reference that names no object, no missing required reference, no value of
// the wrong type, no unknown component. And such faults in a file are reported, once, with their place.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "tests/support/HeadlessEngine.h"

namespace fs = std::filesystem;

namespace {

// Fragments of the engine's log messages, matched as plain text. The search is case-sensitive,
// which is why the unknown component type appears in two spellings. If a message is reworded, its
// fragment must follow, or the scene and template tests stop noticing that fault.
const char* const kWiringFaults[] = {
    ": unknown key",      "names no object",        "has no component of the referenced",
    "required reference", "Unknown component type", "unknown component type",
    ": expected ",        "missing template",       "without a type"};

std::vector<std::string> wiringWarnings(const eng::LogCapture& log) {
    std::vector<std::string> out;
    for (auto& l : log.lines()) {
        if (l.level == eng::LogLevel::Info) continue;
        for (const char* f : kWiringFaults)
            if (l.text.find(f) != std::string::npos) {
                out.push_back(l.text);
                // A line that holds several fragments is still kept once; the test of single
                // reporting depends on that when it counts lines.
                break;
            }
    }
    return out;
}

// Resource paths (without extension) of the JSON files below `folder` of each root.
std::set<std::string> jsonUnder(const std::string& folder) {
    // A set, so a file found under both roots is listed once and the order is the same on every
    // run.
    std::set<std::string> out;
    for (const fs::path& root : {fs::path(PP_SOURCE_ASSETS_DIR), fs::path(PP_GEN_ASSETS_DIR)}) {
        std::error_code ec;
        // With an error code, a root that lacks the folder gives an end iterator instead of an
        // exception, so that root simply adds nothing.
        for (auto it = fs::recursive_directory_iterator(root / folder, ec); !ec && it != fs::end(it);
             it.increment(ec)) {
            if (it->path().extension() != ".json") continue;
            // For example, <root>/Scenes/GameScene.json becomes "Scenes/GameScene". generic_string
            // keeps forward slashes on every platform, as resource paths use them.
            out.insert(fs::relative(it->path(), root).replace_extension().generic_string());
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines) s += "\n  " + l;
    return s;
}

}  // namespace

TEST(ShippedWiringTest, EverySceneLoadsWithoutAWiringWarning) {
    auto scenes = jsonUnder("Scenes");
    // A wrong or empty asset folder would leave nothing to loop over and let the test pass, so a
    // minimum number of scenes is required first.
    ASSERT_GE(scenes.size(), 10u);
    for (const std::string& path : scenes) {
        testsupport::HeadlessEngine h{{.builtInAssets = true}};
        // The capture starts once the engine is up, so it covers the scene load and not the
        // engine's start.
        eng::LogCapture log;
        // loadNow takes the bare name: "Scenes/GameScene" is cut after its last slash to
        // "GameScene". A path with no slash would stay whole, since npos + 1 wraps to 0.
        std::string name = path.substr(path.rfind('/') + 1);
        ASSERT_TRUE(eng::SceneManager::loadNow(name)) << name;
        EXPECT_TRUE(wiringWarnings(log).empty()) << name << joined(wiringWarnings(log));
    }
}

TEST(ShippedWiringTest, EveryTemplateInstantiatesWithoutAWiringWarning) {
    std::set<std::string> templates;
    for (const char* folder : {"Prefabs", "_common/prefabs", "SimplePopupResources"})
        for (auto& p : jsonUnder(folder)) templates.insert(p);
    ASSERT_GE(templates.size(), 20u);
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    for (const std::string& path : templates) {
        // A new capture for each template, opened before the load, so faults found while reading
        // the file count as well as those found while instantiating, and each is blamed on its own
        // path.
        eng::LogCapture log;
        auto t = eng::Resources::load<eng::Template>(path);
        if (!t) continue;  // a data file beside the templates, not a template
        eng::SceneObject* o = t->instantiate(nullptr);
        EXPECT_TRUE(wiringWarnings(log).empty()) << path << joined(wiringWarnings(log));
        // One engine serves all the templates, so each instance is destroyed and a frame run
        // before the next, to keep them from piling up in the world.
        if (o) eng::SceneObject::destroy(o);
        h.step();
    }
}

TEST(ShippedWiringTest, FaultsAreReportedOnceWithFileObjectPathAndKey) {
    testsupport::HeadlessEngine h;
    // Each child carries its own faults: a misspelt key and a string for a boolean, a reference to
    // no object, wrong types for name, tag and active, and an unregistered component type. None of
    // them may stop the template from loading or instantiating.
    h.resources().write("Prefabs/Broken.json", R"({"object": {"name": "Root", "children": [
        {"name": "Panel", "components": [{"type": "Image", "colr": "#ff0000", "raycastTarget": "yes"}]},
        {"name": "Knob", "components": [{"type": "Button", "targetGraphic": "@nothing"}]},
        {"name": 7, "tag": ["x"], "active": null},
        {"name": "Odd", "components": [{"type": "NoSuchComponent"}]}]}})");
    eng::LogCapture log;
    auto t = eng::Resources::load<eng::Template>("Prefabs/Broken");
    ASSERT_TRUE(t);
    ASSERT_NE(t->instantiate(nullptr), nullptr);
    ASSERT_NE(t->instantiate(nullptr), nullptr);  // the same faults again: no second warning
    auto w = wiringWarnings(log);
    // Counts the lines that hold both fragments. Comparing with exactly 1 catches a fault that
    // goes unreported as well as one reported again by the second instantiate.
    auto has = [&](const std::string& a, const std::string& b) {
        int n = 0;
        for (auto& l : w)
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) ++n;
        return n;
    };
    EXPECT_EQ(has("Broken", "Root/Panel.Image: unknown key \"colr\""), 1) << joined(w);
    EXPECT_EQ(has("Root/Panel.Image.raycastTarget", "expected"), 1) << joined(w);
    EXPECT_EQ(has("Root/Knob.Button.targetGraphic", "@nothing names no object"), 1) << joined(w);
    EXPECT_EQ(has("Broken", ".name: expected a string"), 1) << joined(w);
    // The name 7 is refused, so this child appears in paths under the name "Object".
    EXPECT_EQ(has("Root/Object.tag", "expected a string"), 1) << joined(w);
    EXPECT_EQ(has("Root/Object.active", "expected true or false"), 1) << joined(w);
    EXPECT_EQ(has("Root/Odd", "NoSuchComponent"), 1) << joined(w);
}
