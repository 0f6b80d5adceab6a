/*
 * Turns JSON descriptions into scene objects, and copies live objects by describing them in the
 * same JSON. ObjectBuilder works in two steps: build() creates dormant objects recursively and
 * reads their fields, then finish() resolves the references and activates the roots. A reference
 * can therefore name an object that is built later. Instantiating a template and copying a live
 * object each use a builder of their own, and finish() has to follow the last build().
 */
#include "engine/scene/Template.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

const std::vector<std::string>& Template::extensions() {
    static const std::vector<std::string> e{".json"};
    return e;
}

std::shared_ptr<Template> Template::loadFromFile(const std::filesystem::path& file) {
    Json j = Resources::readJsonFile(file, "Template");
    if (j.is_null()) return nullptr;
    return fromJson(std::move(j), file.string());
}

// Picks the root by precedence: "object", then the first entry of "objects", then the document
// itself if it has a name or components. Further entries of "objects" are ignored.
std::shared_ptr<Template> Template::fromJson(Json j, std::string name) {
    Json root;
    if (j.is_object() && j.contains("object") && j["object"].is_object())
        root = j["object"];
    else if (j.is_object() && j.contains("objects") && j["objects"].is_array() && !j["objects"].empty())
        root = j["objects"][0];
    else if (j.is_object() && (j.contains("name") || j.contains("components")))
        root = j;
    if (root.is_null()) {
        Log::error("Template has no object: " + name);
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->root_ = std::move(root);
    return t;
}

struct ObjectBuilder::Impl : RefResolver {
    std::string context;
    // "@id" names belong to the file they are written in: every template instance gets a scope of
    // its own inside the scope of the file that placed it, so two instances of one template never
    // share ids. A reference is looked up in its own scope, then in the enclosing ones.
    struct Scope {
        std::map<std::string, SceneObject*> ids;
        int parent = -1;
    };
    std::vector<Scope> scopes{Scope{}};
    int scope = 0;                            // the file being built
    int resolving = 0;                        // the file of the fields being fixed up
    std::map<uint64_t, SceneObject*> copies;  // original serial -> copy
    // Each component's field reader with the scope it was read in, kept until finish() runs its
    // reference fixups.
    std::vector<std::pair<std::unique_ptr<Fields>, int>> fields;
    std::vector<SceneObject*>* roots = nullptr;
    int depth = 0;

    // Tries several forms in turn. "~42" means the object with serial 42: its copy if this builder
    // made one, so links inside a copied hierarchy stay inside it, otherwise the live object.
    // Other text is tried as an id, from the scope being resolved outwards, and then as a path:
    // with a built root "Canvas", "Canvas/Panel/Ok" asks that root to find "Panel/Ok".
    SceneObject* resolveObject(const std::string& ref) override {
        if (!ref.empty() && ref[0] == '~') {
            uint64_t serial = std::strtoull(ref.c_str() + 1, nullptr, 10);
            if (auto it = copies.find(serial); it != copies.end()) return it->second;
            if (World* w = World::current())
                for (auto* o : w->allObjects(true))
                    if (o->serial() == serial) return o;
            return nullptr;
        }
        for (int sc = resolving; sc >= 0; sc = scopes[static_cast<size_t>(sc)].parent) {
            const auto& ids = scopes[static_cast<size_t>(sc)].ids;
            if (auto it = ids.find(ref); it != ids.end()) return it->second;
        }
        // A path of names from one of the built roots.
        for (auto* r : *roots) {
            if (r->name() == ref) return r;
            std::string prefix = r->name() + "/";
            if (ref.rfind(prefix, 0) == 0)
                if (auto* hit = r->find(ref.substr(prefix.size()))) return hit;
        }
        return nullptr;  // the field that asked warns, naming itself
    }
};

ObjectBuilder::ObjectBuilder(std::string context) : impl_(std::make_unique<Impl>()) {
    impl_->context = std::move(context);
    impl_->roots = &roots_;
}

ObjectBuilder::~ObjectBuilder() = default;

namespace {

void applyTransform(SceneObject* o, const Json& d, const std::string& where) {
    auto readVec = [&](const char* key, auto& target) {
        if (!d.contains(key)) return false;
        Fields f(d, where);
        f.field(key, target);
        return true;
    };
    // Starts from the current value, and an absent key changes nothing, so a template instance
    // keeps whatever its entry does not override.
    Vec3 p = o->localPosition();
    if (readVec("position", p)) o->setLocalPosition(p);
    if (d.contains("rotation") && d["rotation"].is_number()) o->setLocalRotation(d["rotation"].get<float>());
    Vec3 s = o->localScale();
    if (readVec("scale", s)) o->setLocalScale(s);
    if (d.contains("rect") && d["rect"].is_object()) {
        const Json& r = d["rect"];
        RectData& rd = o->rect();
        Fields f(r, where + ".rect");
        f.field("anchorMin", rd.anchorMin).field("anchorMax", rd.anchorMax).field("pivot", rd.pivot);
        // Both size keys write the same value; sizeDelta is read last and wins when both are
        // given.
        f.field("anchoredPosition", rd.anchoredPosition).field("size", rd.sizeDelta).field("sizeDelta", rd.sizeDelta);
        // "anchors": "stretch" is a shorthand for anchorMin [0,0], anchorMax [1,1].
        if (r.contains("anchors") && r["anchors"] == "stretch") {
            rd.anchorMin = {0, 0};
            rd.anchorMax = {1, 1};
            // An earlier size, such as one from a template, is reset to zero unless this entry
            // gives one.
            if (!r.contains("size") && !r.contains("sizeDelta")) rd.sizeDelta = {0, 0};
        }
    }
}

}  // namespace

// Creates one entry with its children and returns the object, or null when there is no world, the
// entry is not an object or its template cannot be built. An entry with a "template" path
// contributes only name, id, transform, rect and active; its tag, layer, components and children
// are not read.
SceneObject* ObjectBuilder::build(const Json& d, SceneObject* parent) {
    World* w = World::current();
    if (!w || !d.is_object()) {
        if (!d.is_object()) Log::warning(impl_->context + ": an object entry is not a JSON object");
        return nullptr;
    }
    SceneObject* o = nullptr;
    const std::string& where = impl_->context;
    if (d.contains("template") && !d["template"].is_string()) Fields::warnOnce(where + ": \"template\" is not a path");
    if (d.contains("template") && d["template"].is_string()) {
        auto t = Resources::load<Template>(d["template"].get<std::string>());
        if (!t) {
            Log::error(impl_->context + ": missing template " + d["template"].get<std::string>());
            return nullptr;
        }
        // Stops a template that contains itself: 32 levels may be open at once, and the 33rd is
        // refused.
        if (++impl_->depth > 32) {
            Log::error(impl_->context + ": templates nest too deep");
            --impl_->depth;
            return nullptr;
        }
        int outer = impl_->scope;
        // Ids inside the template go to a new scope, tracked by index because the vector may move
        // as it grows. The outer scope is restored before the end of this method, so the entry's
        // own id is registered in the file that placed the instance.
        impl_->scopes.push_back({{}, outer});
        impl_->scope = static_cast<int>(impl_->scopes.size()) - 1;
        o = build(t->root(), parent);
        impl_->scope = outer;
        --impl_->depth;
        if (!o) return nullptr;
        o->setName(Fields::stringOf(d, "name", o->name(), where + ":" + o->path()));
    } else {
        std::string name = Fields::stringOf(d, "name", "Object", where);
        o = w->createDormant(name, parent);
        if (!parent) roots_.push_back(o);
        const std::string at = where + ":" + o->path();
        o->setTag(Fields::stringOf(d, "tag", o->tag(), at));
        o->setLayer(static_cast<int>(Fields::numberOf(d, "layer", o->layer(), at)));
        if (d.contains("components") && d["components"].is_array()) {
            for (const Json& cd : d["components"]) {
                if (!cd.is_object() || !cd.contains("type") || !cd["type"].is_string()) {
                    Fields::warnOnce(at + ": a component entry without a type");
                    continue;
                }
                Component* c = o->addComponentByName(cd["type"].get<std::string>());
                if (!c) {
                    Fields::warnOnce(at + ": unknown component type \"" + cd["type"].get<std::string>() + "\"");
                    continue;
                }
                // reflect() reads the fields now; the reader is kept because its references can
                // only be resolved once everything is built.
                auto f = std::make_unique<Fields>(cd, at + "." + c->typeName());
                c->reflect(*f);
                f->warnUnknownKeys();
                impl_->fields.emplace_back(std::move(f), impl_->scope);
            }
        }
        if (d.contains("children") && d["children"].is_array())
            for (const Json& cd : d["children"]) build(cd, o);
        if (d.contains("original") && d["original"].is_number_unsigned())
            impl_->copies[d["original"].get<uint64_t>()] = o;
    }
    // A template root was already listed by the inner build(); the search keeps it from being
    // activated twice.
    if (!parent && std::find(roots_.begin(), roots_.end(), o) == roots_.end()) roots_.push_back(o);
    if (d.contains("id") && d["id"].is_string())
        impl_->scopes[static_cast<size_t>(impl_->scope)].ids[d["id"].get<std::string>()] = o;
    applyTransform(o, d, impl_->context + ":" + o->name());
    if (d.contains("active")) o->setActive(Fields::boolOf(d, "active", o->activeSelf(), where + ":" + o->path()));
    return o;
}

void ObjectBuilder::finish() {
    // All fixups run before the first activation, so awakening code finds its resolved references
    // already set.
    for (auto& [f, sc] : impl_->fields) {
        impl_->resolving = sc;
        f->runFixups(*impl_);
    }
    impl_->fields.clear();
    World* w = World::current();
    if (!w) return;
    // Parents of built objects may be live: activate each built top object.
    std::vector<SceneObject*> tops = roots_;
    for (auto* r : tops) w->activateNew(r);
}

SceneObject* Template::instantiate(SceneObject* parent, bool worldPositionStays) const {
    ObjectBuilder b("template " + resourcePath());
    SceneObject* o = b.build(root_, parent);
    if (!o) return nullptr;
    if (worldPositionStays && parent) {
        // The local position is applied again as a world position: x = 5 under an unscaled,
        // unrotated parent at x = 100 ends at world 5, not 105.
        Vec3 p = o->localPosition();
        o->setPosition(p);
    }
    b.finish();
    // roots_ lists only parentless objects, so finish() does not activate one built under a
    // parent.
    if (parent && World::current()) World::current()->activateNew(o);
    return o;
}

SceneObject* instantiate(const std::string& templatePath, SceneObject* parent, bool worldPositionStays) {
    auto t = Resources::load<Template>(templatePath);
    if (!t) {
        Log::warning(templatePath + " 이(가) 존재하지 않습니다.");
        return nullptr;
    }
    return t->instantiate(parent, worldPositionStays);
}

namespace {
// Writes a live object in the form build() reads, plus "original", its serial, for remapping
// references to the copy. Components contribute only what their reflect() exposes, so other state
// is not copied.
Json describe(SceneObject* o) {
    Json d;
    d["name"] = o->name();
    d["tag"] = o->tag();
    d["layer"] = o->layer();
    d["active"] = o->activeSelf();
    d["original"] = o->serial();
    Vec3 p = o->localPosition(), s = o->localScale();
    d["position"] = {p.x, p.y, p.z};
    d["rotation"] = o->localRotation();
    d["scale"] = {s.x, s.y, s.z};
    if (o->hasRect()) {
        const RectData& r = o->rect();
        d["rect"] = {{"anchorMin", {r.anchorMin.x, r.anchorMin.y}},
                     {"anchorMax", {r.anchorMax.x, r.anchorMax.y}},
                     {"pivot", {r.pivot.x, r.pivot.y}},
                     {"anchoredPosition", {r.anchoredPosition.x, r.anchoredPosition.y}},
                     {"size", {r.sizeDelta.x, r.sizeDelta.y}}};
    }
    Json comps = Json::array();
    for (auto& c : o->components()) {
        if (c->engineState().destroyed) continue;
        Fields f;
        c->reflect(f);
        Json cj = f.out();
        cj["type"] = c->typeName();
        comps.push_back(cj);
    }
    d["components"] = comps;
    Json kids = Json::array();
    for (auto* k : o->children()) kids.push_back(describe(k));
    d["children"] = kids;
    return d;
}
}  // namespace

SceneObject* instantiate(SceneObject* original, SceneObject* parent, bool worldPositionStays) {
    if (!original) return nullptr;
    // The snapshot is complete before anything is built, so copying an object under itself does
    // not recurse without end.
    Json d = describe(original);
    Vec3 worldPos = original->position();
    ObjectBuilder b("copy of " + original->name());
    SceneObject* o = b.build(d, parent);
    if (!o) return nullptr;
    o->setName(original->name() + "(Clone)");
    // Objects with a rect keep their local placement, as does any copy when worldPositionStays is
    // false.
    if (worldPositionStays && !original->hasRect()) o->setPosition(worldPos);
    b.finish();
    if (parent && World::current()) World::current()->activateNew(o);
    return o;
}

}  // namespace eng
