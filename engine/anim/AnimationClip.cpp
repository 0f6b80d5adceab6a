/*
 * Turns JSON keyframe clips into typed tracks and writes their values at a given time onto scene
 * objects. Loading runs from loadFromFile through fromJson to parseTrack, which refuses unusable
 * tracks and leaves the rest with at least one key, sorted by time. Playback relies on both: apply
 * finds the key in force by binary search, then interpolates numbers or steps pictures and flags.
 * clipTime maps running time into the clip and belongs before apply, which neither wraps nor
 * clamps. The one thing apply changes in a track is its texture cache, filled on first use.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/AnimTargets.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

// Maps a property name in a clip file to the components it may write. `first` is the component
// that receives the first number of a key, `maxCount` the most numbers used; 0 marks properties
// whose keys are not numbers.
struct PropertyName {
    const char* name;
    AnimProperty property;
    int first, maxCount;
};

// Alpha is the colour's fourth component: it starts at 3 and takes one number, so an alpha track
// leaves r, g and b alone.
constexpr PropertyName kProperties[] = {
    {"localPosition", AnimProperty::LocalPosition, 0, 3},
    {"localScale", AnimProperty::LocalScale, 0, 3},
    {"anchoredPosition", AnimProperty::AnchoredPosition, 0, 2},
    {"localRotation", AnimProperty::LocalRotation, 0, 1},
    {"color", AnimProperty::Color, 0, 4},
    {"alpha", AnimProperty::Alpha, 3, 1},
    {"picture", AnimProperty::Picture, 0, 0},
    {"active", AnimProperty::Active, 0, 0},
};

bool isVector(AnimProperty p) {
    return p == AnimProperty::LocalPosition || p == AnimProperty::LocalScale || p == AnimProperty::AnchoredPosition;
}

// Reads one key value into `k`; returns the number of components it gave (0: unusable).
int readNumbers(const Json& v, AnimKey& k, AnimProperty property) {
    if (v.is_number()) {
        k.v[0] = v.get<float>();
        return 1;
    }
    // Numbers beyond the fourth are ignored, but one non-number among the first four makes the
    // whole key unusable. An empty array gives 0, which the caller rejects too.
    if (v.is_array()) {
        int n = 0;
        for (size_t i = 0; i < v.size() && i < 4; ++i) {
            if (!v[i].is_number()) return 0;
            k.v[i] = v[i].get<float>();
            ++n;
        }
        return n;
    }
    // The string is wrapped in a small object so that Fields can parse it like a colour field. It
    // reports four components even when the string has no alpha part.
    if (property == AnimProperty::Color && v.is_string()) {
        Color c;
        Json holder = {{"c", v}};
        Fields f(holder, "colour key");
        f.field("c", c);
        k.v[0] = c.r;
        k.v[1] = c.g;
        k.v[2] = c.b;
        k.v[3] = c.a;
        return 4;
    }
    return 0;
}

// False means the track must be dropped; `t` may then be half filled. A bad key costs only that
// key, while a bad property, a bad axis or no usable key costs the whole track.
bool parseTrack(const Json& tj, AnimTrack& t, const std::string& where) {
    if (!tj.is_object() || !tj.contains("property") || !tj["property"].is_string()) {
        Log::warning(where + ": track without a property");
        return false;
    }
    std::string prop = tj["property"].get<std::string>();
    if (prop == "rotation") prop = "localRotation";
    if (prop == "sprite") prop = "picture";
    if (prop == "position") prop = "localPosition";
    if (prop == "scale") prop = "localScale";
    std::string axis;
    if (auto dot = prop.find('.'); dot != std::string::npos) {
        axis = prop.substr(dot + 1);
        prop = prop.substr(0, dot);
    }
    const PropertyName* pn = nullptr;
    for (auto& p : kProperties)
        if (prop == p.name) pn = &p;
    if (!pn || (!axis.empty() && !isVector(pn->property))) {
        Log::warning(where + ": unknown property " + tj["property"].get<std::string>());
        return false;
    }
    t.property = pn->property;
    t.first = pn->first;
    int axisIndex = -1;
    if (!axis.empty()) {
        // The axis must also fit the property: "anchoredPosition.z" gives index 2 against a
        // maxCount of 2 and is refused. "localPosition.y" gives 1, which becomes the track's first
        // component.
        axisIndex = axis == "x" ? 0 : axis == "y" ? 1 : axis == "z" ? 2 : -1;
        if (axisIndex < 0 || axisIndex >= pn->maxCount) {
            Log::warning(where + ": unknown axis " + axis);
            return false;
        }
        t.first = axisIndex;
    }
    if (tj.contains("path") && tj["path"].is_string()) t.path = tj["path"].get<std::string>();
    if (!tj.contains("keys") || !tj["keys"].is_array() || tj["keys"].empty()) {
        Log::warning(where + ": track " + prop + " has no keys");
        return false;
    }
    // Fixed by the first accepted numeric key, since a track has one count for all its keys. After
    // [0, 0] sets 2, a localPosition key [1, 2, 3] is dropped.
    int count = -1;
    for (const Json& kj : tj["keys"]) {
        if (!kj.is_object() || !kj.contains("t") || !kj["t"].is_number() || !kj.contains("v")) {
            Log::warning(where + ": key without \"t\" and \"v\" in track " + prop);
            continue;
        }
        AnimKey k;
        k.time = kj["t"].get<float>();
        // A NaN time would break the ordering that the sort and the binary search depend on, and
        // an infinite one would spoil the clip length.
        if (!std::isfinite(k.time)) continue;
        const Json& v = kj["v"];
        if (t.property == AnimProperty::Picture) {
            if (!v.is_string() && !v.is_null()) {
                Log::warning(where + ": picture key is not a path");
                continue;
            }
            // Null is stored as an empty path, meaning no picture. apply() treats that as a real
            // value, unlike a path that fails to load.
            k.picture = v.is_string() ? v.get<std::string>() : "";
        } else if (t.property == AnimProperty::Active) {
            if (!v.is_boolean() && !v.is_number()) {
                Log::warning(where + ": active key is not true/false");
                continue;
            }
            k.flag = v.is_boolean() ? v.get<bool>() : v.get<double>() != 0;
        } else {
            int n = readNumbers(v, k, t.property);
            if (axisIndex >= 0 || t.property == AnimProperty::LocalRotation || t.property == AnimProperty::Alpha)
                n = std::min(n, 1);
            // A single 1.2 becomes [1.2, 1.2, 1.2] and counts as three components, so it cannot
            // share a track with [x, y] keys.
            if (t.property == AnimProperty::LocalScale && axisIndex < 0 && v.is_number()) {
                k.v[1] = k.v[2] = k.v[0];
                n = 3;
            }
            n = std::min(n, axisIndex >= 0 ? 1 : (pn->maxCount > 0 ? pn->maxCount : 1));
            if (n <= 0 || (count >= 0 && n != count)) {
                Log::warning(where + ": bad value in track " + prop);
                continue;
            }
            // Tested before `count` is set, so a colour key that is too short cannot fix the count
            // for the keys after it.
            if (t.property == AnimProperty::Color && n < 3) {
                Log::warning(where + ": a colour key needs [r, g, b]");
                continue;
            }
            count = n;
        }
        t.keys.push_back(std::move(k));
    }
    // Sampling indexes the keys without a check, so an empty track must not get through.
    if (t.keys.empty()) return false;
    t.count = count > 0 ? count : 1;
    // Stable, so keys with equal times keep their file order. Two keys at 0.3 make a jump: values
    // run towards the first, and from 0.3 on the second counts.
    std::stable_sort(t.keys.begin(), t.keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
    return true;
}

// Index of the last key at or before `time` (0 before the first).
size_t keyAt(const std::vector<AnimKey>& keys, float time) {
    // With keys at 0, 0.3 and 0.6, time 0.3 finds the key at 0.6 as the first later one and
    // returns index 1.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimKey& k) { return t < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Interpolates all four components, used or not; the caller writes only `count` of them. Between 0
// at 0 s and 1.5 at 0.3 s, time 0.1 gives u = 1/3 and the value 0.5.
void sample(const AnimTrack& t, float time, float out[4]) {
    size_t i = keyAt(t.keys, time);
    const AnimKey& a = t.keys[i];
    if (i + 1 >= t.keys.size() || time <= a.time) {
        std::copy(a.v, a.v + 4, out);
        return;
    }
    const AnimKey& b = t.keys[i + 1];
    float span = b.time - a.time;
    float u = span > 0 ? clamp01((time - a.time) / span) : 1.0f;
    for (int c = 0; c < 4; ++c) out[c] = lerpf(a.v[c], b.v[c], u);
}

// Component order decides when several match. Components marked destroyed can still be in the list
// and are passed over. The result is a borrowed pointer, or null.
template <class I>
I* findTarget(SceneObject* o) {
    for (auto& c : o->components()) {
        if (c->engineState().destroyed) continue;
        if (auto* t = dynamic_cast<I*>(c.get())) return t;
    }
    return nullptr;
}

// Clips are applied again and again, so a lasting problem would otherwise flood the log. The whole
// text is the key, shared by all clips and guarded by the mutex.
void warnOnce(const std::string& text) {
    static std::mutex m;
    static std::set<std::string> warned;
    std::lock_guard<std::mutex> lock(m);
    if (warned.insert(text).second) Log::warning(text);
}

}  // namespace

const std::vector<std::string>& AnimationClip::extensions() {
    static const std::vector<std::string> e{".json"};
    return e;
}

std::shared_ptr<AnimationClip> AnimationClip::loadFromFile(const std::filesystem::path& file) {
    Json j = Resources::readJsonFile(file, "Animation clip");
    if (j.is_null()) return nullptr;
    return fromJson(j, file.string());
}

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const Json& j, const std::string& context) {
    if (!j.is_object()) {
        Log::error("Animation clip is not a JSON object: " + context);
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    if (j.contains("loop") && j["loop"].is_boolean()) clip->loop = j["loop"].get<bool>();
    float lastKey = 0;
    if (j.contains("tracks") && j["tracks"].is_array()) {
        int i = 0;
        for (const Json& tj : j["tracks"]) {
            AnimTrack t;
            // The index also advances for dropped tracks, so the number in a warning matches the
            // position in the file.
            if (parseTrack(tj, t, context + " track " + std::to_string(i++))) {
                lastKey = std::max(lastKey, t.keys.back().time);
                clip->tracks.push_back(std::move(t));
            }
        }
    }
    clip->length = lastKey;
    // An explicit length may differ from the last key. A longer one holds the last values until
    // the end or the wrap; a shorter one keeps clipTime() from reaching the later keys.
    if (j.contains("length") && j["length"].is_number()) {
        float l = j["length"].get<float>();
        if (std::isfinite(l) && l >= 0)
            clip->length = l;
        else
            Log::warning(context + ": bad clip length");
    }
    return clip;
}

// For a length of 0.6, 1.5 seconds gives 0.3 when looping and 0.6 otherwise. Negative time gives 0
// even in a loop, and the length test keeps fmod from dividing by zero.
float AnimationClip::clipTime(float seconds) const {
    if (length <= 0) return 0;
    if (seconds <= 0) return 0;
    if (loop) return std::fmod(seconds, length);
    return std::min(seconds, length);
}

// Paths are resolved anew on each call, and a missing object skips only its own track. Tracks run
// in file order, so the later of two that write the same component wins.
void AnimationClip::apply(SceneObject* root, float time) const {
    if (!root) return;
    for (const AnimTrack& t : tracks) {
        SceneObject* o = t.path.empty() ? root : root->find(t.path);
        if (!o) {
            warnOnce("Animation: no object '" + t.path + "' below " + root->path() + " (" + resourcePath() + ")");
            continue;
        }
        switch (t.property) {
            case AnimProperty::Active: {
                bool on = t.keys[keyAt(t.keys, time)].flag;
                if (o->activeSelf() != on) o->setActive(on);
                break;
            }
            case AnimProperty::Picture: {
                auto* target = findTarget<ISpriteTarget>(o);
                if (!target) {
                    warnOnce("Animation: " + o->path() + " has no picture to animate (" + resourcePath() + ")");
                    break;
                }
                // `pictures` gets one entry per key, null included, so both lists share their
                // indices. The flag is set first and stays set, so a failed load is not tried
                // again.
                if (!t.picturesLoaded) {
                    t.picturesLoaded = true;
                    for (auto& k : t.keys) {
                        auto tex = k.picture.empty() ? nullptr : Resources::load<Texture>(k.picture);
                        if (!tex && !k.picture.empty()) warnOnce(k.picture + " 이(가) 존재하지 않습니다.");
                        t.pictures.push_back(tex);
                    }
                }
                // A key whose picture did not load gives way to the key before it, so the pose at a
                // time never depends on what was shown earlier.
                size_t k = keyAt(t.keys, time) + 1;
                while (k > 0 && !t.pictures[k - 1] && !t.keys[k - 1].picture.empty()) --k;
                // If the first key's picture failed, the loop steps from 1 to 0 and the current
                // sprite stays.
                if (k == 0) break;
                const auto& tex = t.pictures[k - 1];
                if (target->getSprite() != tex) target->setSprite(tex);
                break;
            }
            default: {
                float v[4];
                sample(t, time, v);
                if (t.property == AnimProperty::LocalPosition || t.property == AnimProperty::LocalScale) {
                    // The current value is read first so that components outside the track
                    // survive: "localPosition.y" has first 1 and count 1, so only a[1] changes.
                    Vec3 cur = t.property == AnimProperty::LocalPosition ? o->localPosition() : o->localScale();
                    float a[3] = {cur.x, cur.y, cur.z};
                    for (int c = 0; c < t.count && t.first + c < 3; ++c) a[t.first + c] = v[c];
                    if (t.property == AnimProperty::LocalPosition)
                        o->setLocalPosition({a[0], a[1], a[2]});
                    else
                        o->setLocalScale({a[0], a[1], a[2]});
                } else if (t.property == AnimProperty::AnchoredPosition) {
                    Vec2 cur = o->anchoredPosition();
                    float a[2] = {cur.x, cur.y};
                    for (int c = 0; c < t.count && t.first + c < 2; ++c) a[t.first + c] = v[c];
                    o->setAnchoredPosition({a[0], a[1]});
                } else if (t.property == AnimProperty::LocalRotation) {
                    o->setLocalRotation(v[0]);
                } else {
                    auto* target = findTarget<IColorTarget>(o);
                    if (!target) {
                        warnOnce("Animation: " + o->path() + " has no colour to animate (" + resourcePath() + ")");
                        break;
                    }
                    // The same merge lets colour and alpha tracks work together: an [r, g, b]
                    // track writes three components and leaves alpha as it was.
                    Color c = target->getColor();
                    float a[4] = {c.r, c.g, c.b, c.a};
                    for (int k = 0; k < t.count && t.first + k < 4; ++k) a[t.first + k] = v[k];
                    target->setColor({a[0], a[1], a[2], a[3]});
                }
                break;
            }
        }
    }
}

}  // namespace eng
