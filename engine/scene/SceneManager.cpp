/*
 * Switches scenes by name and tells registered handlers afterwards. Requests only queue up in one
 * shared state: loadScene() stores a name, and loadSceneAsync() appends an operation that
 * tickAsync() moves on by at most one stage per call. The switch itself waits for endOfFrame(),
 * while loadNow() skips the queue and switches during the call.
 */
#include "engine/scene/SceneManager.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/scene/Template.h"

namespace eng {

namespace {
struct State {
    std::string active;
    std::string pending;
    std::vector<std::shared_ptr<AsyncSceneLoad>> async;
    std::shared_ptr<AsyncSceneLoad> activating;
    std::map<int, std::function<void(const std::string&)>> handlers;
    int nextHandler = 1;
};
State& st() {
    static State s;
    return s;
}

Json readScene(const std::string& name) {
    auto t = Resources::load<TextAsset>("Scenes/" + name);
    if (!t) return nullptr;
    Json j = t->json();
    if (!j.is_object()) {
        Log::error("Scene file is not a JSON object: " + name);
        return nullptr;
    }
    return j;
}

// Gathers strings that could be resource paths, from values at any depth: "Images/ui/panel" is
// taken, "@canvas" and "Untagged" are not. It only guesses; tickAsync() drops those with no
// picture file behind them.
void collectStrings(const Json& j, std::vector<std::string>& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (!s.empty() && s[0] != '@' && s.find('/') != std::string::npos && s.size() < 256) out.push_back(s);
    } else if (j.is_array() || j.is_object()) {
        for (auto& e : j) collectStrings(e, out);
    }
}

bool switchTo(const std::string& name, const Json& data) {
    World* w = World::current();
    if (!w) return false;
    w->destroyUnkept();
    ObjectBuilder b("scene " + name);
    if (auto objects = data.find("objects"); objects != data.end()) {
        if (objects->is_array())
            for (auto& d : *objects) b.build(d, nullptr);
        else
            Log::warning("Scene " + name + ": \"objects\" is not a list, so nothing in it is built");
    }
    // Set before finish(), so code run while the objects awake already sees the new scene's name.
    st().active = name;
    b.finish();
    Trace::record("scene", {{"name", name}});
    Log::info("Scene loaded: " + name);
    // Handlers run from a copy, so one may add or remove handlers without upsetting the loop; such
    // changes count from the next switch.
    auto handlers = st().handlers;
    for (auto& [id, h] : handlers) h(name);
    return true;
}
}  // namespace

// A later call before the end of the frame replaces the earlier name.
void SceneManager::loadScene(const std::string& name) { st().pending = name; }

std::shared_ptr<AsyncSceneLoad> SceneManager::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncSceneLoad>();
    op->sceneName = name;
    st().async.push_back(op);
    return op;
}

std::string SceneManager::activeSceneName() { return st().active; }

bool SceneManager::sceneExists(const std::string& name) {
    return Resources::findFile("Scenes/" + name, {".json"}).has_value();
}

int SceneManager::addSceneLoadedHandler(std::function<void(const std::string&)> handler) {
    int id = st().nextHandler++;
    st().handlers[id] = std::move(handler);
    return id;
}

void SceneManager::removeSceneLoadedHandler(int id) { st().handlers.erase(id); }

bool SceneManager::busy() {
    auto& s = st();
    return !s.pending.empty() || !s.async.empty();
}

void SceneManager::tickAsync() {
    auto& s = st();
    // One operation prepares at a time, in request order.
    if (s.async.empty()) return;
    auto op = s.async.front();
    switch (op->stage) {
        case 0:
            op->data = readScene(op->sceneName);
            if (op->data.is_null()) {
                Log::error("Scene not found: " + op->sceneName);
                op->failed = true;
                op->isDone = true;
                s.async.erase(s.async.begin());
                return;
            }
            collectStrings(op->data, op->toPreload);
            op->progress = 0.3f;
            op->stage = 1;
            break;
        case 1: {
            // Preload a handful of pictures per frame.
            int budget = 8;
            // The budget counts strings tried, found or not: 20 strings take three calls, with
            // progress going 0.4, 0.5, then 0.9.
            while (budget-- > 0 && !op->toPreload.empty()) {
                std::string p = op->toPreload.back();
                op->toPreload.pop_back();
                if (Resources::findFile(p, Texture::extensions()))
                    if (auto t = Resources::load<Texture>(p)) op->preloaded.push_back(t);
            }
            if (op->toPreload.empty()) {
                op->progress = 0.9f;
                op->stage = 2;
            } else {
                op->progress = std::min(0.85f, op->progress + 0.1f);
            }
            break;
        }
        case 2:
            // The operation stays at the front until endOfFrame() removes it, so one held back by
            // allowSceneActivation also holds up those queued behind it.
            if (op->allowSceneActivation && !s.activating) s.activating = op;
            break;
        default: break;
    }
}

void SceneManager::endOfFrame() {
    auto& s = st();
    if (s.activating) {
        auto op = s.activating;
        s.activating.reset();
        std::erase(s.async, op);
        switchTo(op->sceneName, op->data);
        op->progress = 1;
        op->isDone = true;
        op->data = nullptr;
        op->preloaded.clear();
    }
    // Handled after the async switch, so when both are due and both load, the loadScene() name
    // ends up active.
    if (!s.pending.empty()) {
        std::string name = s.pending;
        // Cleared before loading, so a loadScene() made by awakening objects or handlers stays for
        // the next endOfFrame().
        s.pending.clear();
        loadNow(name);
    }
}

bool SceneManager::loadNow(const std::string& name) {
    Json data = readScene(name);
    // Checked before anything is destroyed, so a missing or non-object file leaves the current
    // scene standing.
    if (data.is_null()) {
        Log::error("Scene not found: " + name);
        return false;
    }
    return switchTo(name, data);
}

// Handlers and the id counter survive a reset.
void SceneManager::reset() {
    auto& s = st();
    s.active.clear();
    s.pending.clear();
    s.async.clear();
    s.activating.reset();
}

}  // namespace eng
